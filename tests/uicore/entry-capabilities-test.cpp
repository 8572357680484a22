// DrvDeviceCapabilities, DrvQueryColorProfile, DrvConvertDevMode and
// DevQueryPrintEx on the installed machine, with and without the model's
// settings database, and their trace lines.
#include <algorithm>
#include <cstring>
#include <functional>

#include "common/bytes.h"
#include "common/devcaps.h"
#include "common/spl.h"
#include "entry-fixture.h"

namespace {

// Looks up the driver's exports by name through the fixture, calls them directly, and checks
// return values, output buffers, last errors and trace text. CapabilitiesTest resolves four
// exports in SetUp; its tests feed them the default devmode, altered copies of it, null arguments
// and a printer whose data file is missing. LastErrorTest runs one list of failing calls twice,
// untraced and traced, and EntryTraceTest compares the complete trace of a fixed series of calls.
// One sum recurs throughout: 220 public bytes plus 1,348 private bytes make a devmode of 1,568.
constexpr const char16_t* kNoModel = u"Orim No Model";
constexpr const char16_t* kNoDefault = u"Orim No Default";
// The answer for a capability that cannot be given: -1 seen as a DWORD. Being the largest value,
// it passes a plain greater-than-zero check, so a count needs an upper bound as well.
constexpr DWORD kFailed = 0xFFFFFFFF;

class CapabilitiesTest : public UiEntryTest {
 protected:
  void SetUp() override {
    UiEntryTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so the failure has to
    // be checked here before exports are looked up.
    if (HasFatalFailure()) return;
    caps_ = entry<DeviceCapabilitiesFn>("DrvDeviceCapabilities");
    profile_ = entry<QueryColorProfileFn>("DrvQueryColorProfile");
    convert_ = entry<ConvertDevModeFn>("DrvConvertDevMode");
    query_ = entry<QueryPrintFn>("DevQueryPrintEx");
  }
  // A null output asks for the value or the count alone. Without a devmode the answer rests on
  // what the driver finds for the printer itself.
  DWORD caps(HANDLE printer, WORD code, void* output = nullptr, std::vector<BYTE>* devmode = nullptr) {
    return caps_(printer, nullptr, code, output, devmode ? reinterpret_cast<DEVMODEW*>(devmode->data()) : nullptr);
  }
  // A devmode the merge refuses: a form name without its terminator.
  std::vector<BYTE> unmergeable() {
    std::vector<BYTE> devmode = defaultDevmode();
    DEVMODEW head;
    // The public part is copied out, changed and copied back, so the private bytes behind it stay
    // those of the default devmode and a refusal can be put down to the form name.
    std::memcpy(&head, devmode.data(), sizeof head);
    head.dmFields |= DM_FORMNAME;
    // Fills the whole array, last element included, which leaves no place for a terminating zero.
    for (WCHAR& c : head.dmFormName) c = u'x';
    std::memcpy(devmode.data(), &head, sizeof head);
    return devmode;
  }

  DeviceCapabilitiesFn caps_ = nullptr;
  QueryColorProfileFn profile_ = nullptr;
  ConvertDevModeFn convert_ = nullptr;
  QueryPrintFn query_ = nullptr;
};

// One capability code with its expected answers in three situations, from the most information
// available to the least.
struct CapabilityCase {
  WORD code;
  DWORD full;       // settings database, devmode and printer data
  DWORD noMerge;    // the caller's devmode does not merge: the database alone
  DWORD noModel;    // no settings database
};

}  // namespace

TEST_F(CapabilitiesTest, AnswersByWhatCouldBeBuilt) {
  HANDLE printer = openPrinter(kSamplePrinter);
  // The data file named here is missing, which makes this printer the case without a settings
  // database.
  ASSERT_TRUE(plat_SpoolerAddPrinter(kNoModel, u"Orim C5 Driver", u"FILE:", u"c:\\drv\\gfxcore.dll",
                                     u"c:\\drv\\MISSING.DDD"));
  HANDLE noModel = openPrinter(kNoModel);
  std::vector<BYTE> good = defaultDevmode();
  std::vector<BYTE> bad = unmergeable();
  // Codes answered alike in all three columns do not depend on the database or the devmode.
  // DC_COLORDEVICE and DC_PRINTRATE need the database, while DC_STAPLE needs the merge too. The
  // first DC_STAPLE value comes from a query without a devmode, so that row states that merging
  // the default devmode leaves the answer unchanged. Code 200 is one the driver does not know.
  const CapabilityCase cases[] = {
      {DC_SIZE, 220, 220, 220},
      {DC_EXTRA, 1348, 1348, 1348},
      {DC_VERSION, 0x401, 1280, 1280},
      {DC_DRIVER, 8546, 8546, 8546},
      {DC_COPIES, 999, 999, 999},
      {DC_COLORDEVICE, 1, 1, kFailed},
      {DC_PRINTRATE, 35, 35, kFailed},
      {DC_PRINTRATEUNIT, 1, 1, 1},
      {DC_ORIENTATION, 90, 90, 90},
      {DC_TRUETYPE, 6, 6, 6},
      {DC_STAPLE, caps(printer, DC_STAPLE), kFailed, kFailed},
      {200, kFailed, kFailed, kFailed},
  };
  for (const CapabilityCase& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(caps(printer, c.code, nullptr, &good), c.full);
    EXPECT_EQ(caps(printer, c.code, nullptr, &bad), c.noMerge);
    // The good devmode is passed here, so a failed answer comes from the absent database and not
    // from a refused merge.
    EXPECT_EQ(caps(noModel, c.code, nullptr, &good), c.noModel);
  }
  // Duplex follows the same pattern as stapling, but its value is not pinned: it has an answer
  // after a merge and none when the merge is refused.
  EXPECT_NE(caps(printer, DC_DUPLEX, nullptr, &good), kFailed);
  EXPECT_EQ(caps(printer, DC_DUPLEX, nullptr, &bad), kFailed);
  // The printer's devmode's fields (the caller's merged into it), or the
  // model's default fields.
  DEVMODEW head;
  std::memcpy(&head, good.data(), sizeof head);
  EXPECT_EQ(caps(printer, DC_FIELDS), head.dmFields);
  EXPECT_NE(caps(printer, DC_FIELDS, nullptr, &good), kFailed);
  // Unlike duplex, the field mask survives a refused merge, because the model's default fields can
  // stand in.
  EXPECT_NE(caps(printer, DC_FIELDS, nullptr, &bad), kFailed);
  EXPECT_EQ(caps(noModel, DC_FIELDS), 0x1FF13u);
  // A list: the count first, then the codes.
  const DWORD papers = caps(printer, DC_PAPERS);
  ASSERT_GT(papers, 0u);
  // Rules out the failure value, 0xFFFFFFFF, which would pass the check above and then be used as
  // the length of the vector.
  ASSERT_LT(papers, 100u);
  std::vector<WORD> codes(papers);
  // The first call gave the count that sizes this buffer; the second fills it and has to return
  // the same count.
  EXPECT_EQ(caps(printer, DC_PAPERS, codes.data()), papers);
  EXPECT_NE(std::find(codes.begin(), codes.end(), 9), codes.end());
  EXPECT_EQ(caps(noModel, DC_PAPERS), kFailed);
}

TEST_F(CapabilitiesTest, ColourProfileFromTheModel) {
  useModel("uicore-models/profile");
  HANDLE printer = openPrinter(kSamplePrinter);
  std::vector<BYTE> devmode = defaultDevmode();
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
  WCHAR buffer[32] = {};
  // Ten bytes are too few for the profile name, and 77 is a marker that shows whether a failed
  // call touches the flags.
  ULONG size = 10, flags = 77;
  SetLastError(0);
  EXPECT_FALSE(profile_(printer, dm, QCP_DEVICEPROFILE, buffer, &size, &flags));
  // The size is in bytes and includes the terminator: the name has 20 characters, so (20 + 1) * 2
  // = 42.
  EXPECT_EQ(size, 42u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(flags, 77u);
  EXPECT_EQ(buffer[0], 0);
  // Exactly the reported size has to be enough, so the limit itself is accepted.
  size = 42;
  EXPECT_TRUE(profile_(printer, dm, QCP_DEVICEPROFILE, buffer, &size, &flags));
  EXPECT_EQ(std::u16string(buffer), u"ORIMC5-PROFILE00.ICM");
  EXPECT_EQ(flags, static_cast<ULONG>(QCP_PROFILEDISK));
  // Every argument is needed, and only the device's profile is known.
  size = 64;
  // The size of 64 covers the whole buffer of 32 characters, so this refusal is due to the kind of
  // profile asked for and not to lack of room.
  EXPECT_FALSE(profile_(printer, dm, QCP_SOURCEPROFILE, buffer, &size, &flags));
  EXPECT_FALSE(profile_(nullptr, dm, QCP_DEVICEPROFILE, buffer, &size, &flags));
  EXPECT_FALSE(profile_(printer, nullptr, QCP_DEVICEPROFILE, buffer, &size, &flags));
  EXPECT_FALSE(profile_(printer, dm, QCP_DEVICEPROFILE, nullptr, &size, &flags));
  EXPECT_FALSE(profile_(printer, dm, QCP_DEVICEPROFILE, buffer, nullptr, &flags));
  EXPECT_FALSE(profile_(printer, dm, QCP_DEVICEPROFILE, buffer, &size, nullptr));
  ASSERT_TRUE(plat_SpoolerAddPrinter(kNoModel, u"Orim C5 Driver", u"FILE:", u"c:\\drv\\gfxcore.dll",
                                     u"c:\\drv\\MISSING.DDD"));
  // The arguments are those of the successful call except for the printer, which has no database
  // to take a profile name from.
  EXPECT_FALSE(profile_(openPrinter(kNoModel), dm, QCP_DEVICEPROFILE, buffer, &size, &flags));
}

TEST_F(CapabilitiesTest, ConvertDevMode) {
  std::vector<BYTE> in = defaultDevmode();
  std::vector<BYTE> out(2000, 0xEE);
  auto* inDm = reinterpret_cast<DEVMODEW*>(in.data());
  auto* outDm = reinterpret_cast<DEVMODEW*>(out.data());
  LPWSTR name = const_cast<LPWSTR>(kSamplePrinter);
  // Too small on purpose: the call has to fail, report the 1,568 bytes it needs and leave the 0xEE
  // filling alone.
  LONG size = 100;
  SetLastError(0);
  EXPECT_FALSE(convert_(name, inDm, outDm, &size, CDM_CONVERT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 1568);
  EXPECT_EQ(out[0], 0xEE);
  // The first call left the needed 1,568 in size, so these refusals come from the missing size,
  // the missing or unknown printer name, the missing input and the unknown mode, not from a short
  // buffer.
  EXPECT_FALSE(convert_(name, inDm, outDm, nullptr, CDM_CONVERT));
  EXPECT_FALSE(convert_(nullptr, inDm, outDm, &size, CDM_CONVERT));
  EXPECT_FALSE(convert_(const_cast<LPWSTR>(u"Nobody"), inDm, outDm, &size, CDM_CONVERT));
  EXPECT_FALSE(convert_(name, nullptr, outDm, &size, CDM_CONVERT));
  EXPECT_FALSE(convert_(name, inDm, outDm, &size, 77));
  // The driver's own devmode is copied; the driver default is the one the
  // install stored.
  size = 2000;
  EXPECT_TRUE(convert_(name, inDm, outDm, &size, CDM_CONVERT));
  // The size goes in as the room available, 2,000, and comes back as the bytes written.
  EXPECT_EQ(size, 1568);
  EXPECT_EQ(std::vector<BYTE>(out.begin(), out.begin() + 1568), in);
  // Cleared so that the sizes checked next cannot be left over from the conversion before. The
  // size still holds 1,568, which is just enough.
  std::fill(out.begin(), out.end(), 0);
  EXPECT_TRUE(convert_(name, nullptr, outDm, &size, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(outDm->dmSize, 220);
  EXPECT_EQ(outDm->dmDriverExtra, 1348);
  // Another driver's public devmode gives the defaults.
  DEVMODEW other{};
  other.dmSize = sizeof other;
  other.dmSpecVersion = 0x401;
  std::fill(out.begin(), out.end(), 0);
  EXPECT_TRUE(convert_(name, &other, outDm, &size, CDM_CONVERT));
  EXPECT_EQ(outDm->dmDriverExtra, 1348);
}

// The driver's own devmode claiming a longer private part than the 1,348
// bytes of its own, in a block of exactly the bytes it claims: the copy
// handed back describes the 1,568 bytes written, and nothing behind them is
// written.
TEST_F(CapabilitiesTest, AConvertedDevmodeDescribesTheBytesWritten) {
  const std::vector<BYTE> own = defaultDevmode();
  ASSERT_EQ(own.size(), 1568u);
  LPWSTR name = const_cast<LPWSTR>(kSamplePrinter);
  // Starts with the true length, then goes one byte over it and then far over it.
  for (WORD extra : {WORD{1348}, WORD{1349}, WORD{2000}, WORD{5348}}) {
    SCOPED_TRACE(extra);
    // The filler 0x3C differs from the 0xEE in the output, so input bytes copied past the driver's
    // own part would show up there.
    std::vector<BYTE> in(220u + extra, 0x3C);
    std::copy(own.begin(), own.end(), in.begin());
    // Bytes 70 and 71 hold dmDriverExtra, low byte first: 2,000 is 0x07D0, stored as 0xD0 and
    // 0x07.
    in[70] = static_cast<BYTE>(extra);
    in[71] = static_cast<BYTE>(extra >> 8);
    // The own devmode's bytes with its own sizes.
    std::vector<BYTE> expected(own);
    // The 64 bytes at the end are a guard. The size passed in counts them, so the driver is told
    // it has 1,632 bytes and still has to stop at 1,568.
    std::vector<BYTE> out(1568 + 64, 0xEE);
    LONG size = static_cast<LONG>(out.size());
    ASSERT_TRUE(convert_(name, reinterpret_cast<DEVMODEW*>(in.data()), reinterpret_cast<DEVMODEW*>(out.data()),
                         &size, CDM_CONVERT));
    EXPECT_EQ(size, 1568);
    EXPECT_EQ(cmn_GetLE16(out, 68), 220);
    EXPECT_EQ(cmn_GetLE16(out, 70), 1348);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
    EXPECT_TRUE(std::all_of(out.begin() + 1568, out.end(), [](BYTE b) { return b == 0xEE; }));
  }
}

TEST_F(CapabilitiesTest, QueryPrintNamesAnInvalidDevmode) {
  EXPECT_FALSE(query_(nullptr));
  WCHAR error[64];
  DEVQUERYPRINT_INFO info{};
  info.cbSize = sizeof info;
  info.Level = 1;
  info.hPrinter = openPrinter(kSamplePrinter);
  info.pszErrorStr = error;
  // Ten characters hold "untouched" and its terminator exactly, and later force the error text to
  // be cut.
  info.cchErrorStr = 10;
  std::memcpy(error, u"untouched", sizeof u"untouched");
  // No devmode is set yet, and that counts as valid.
  EXPECT_TRUE(query_(&info));
  std::vector<BYTE> good = defaultDevmode();
  info.pDevMode = reinterpret_cast<DEVMODEW*>(good.data());
  EXPECT_TRUE(query_(&info));
  EXPECT_EQ(std::u16string(error), u"untouched");
  // A valid devmode leaves both the text and the needed length as they were.
  EXPECT_EQ(info.cchNeeded, 0u);

  std::vector<BYTE> bad = good;
  bad[70] = 5;  // dmDriverExtra of no driver version
  bad[71] = 0;
  info.pDevMode = reinterpret_cast<DEVMODEW*>(bad.data());
  EXPECT_FALSE(query_(&info));
  // Nine characters and a terminator fill the ten allowed, so a cut text is still terminated.
  EXPECT_EQ(std::u16string(error), u"Invalid D");
  // The needed length is that of the full text, 26 characters and the terminator, even though the
  // text was cut.
  EXPECT_EQ(info.cchNeeded, 27u);
  info.cchErrorStr = 64;
  EXPECT_FALSE(query_(&info));
  EXPECT_EQ(std::u16string(error), u"Invalid DEVMODE structure.");
  info.pszErrorStr = nullptr;
  // Reset so that the 27 below has to come from this call, which has no buffer to write to.
  info.cchNeeded = 0;
  EXPECT_FALSE(query_(&info));
  EXPECT_EQ(info.cchNeeded, 27u);
}

// The last error each failing export leaves, with the trace switch off and
// with every call traced: the exit line is written after the error is set.
class LastErrorTest : public UiEntryTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    // Set before the base SetUp runs, so the choice is in place while the fixture is being built.
    traceOn_ = GetParam();
    UiEntryTest::SetUp();
  }
};

TEST_P(LastErrorTest, EachFailureKeepsItsLastError) {
  useModel("uicore-models/profile");
  HANDLE printer = openPrinter(kSamplePrinter);
  std::vector<BYTE> in = defaultDevmode();
  auto* dm = reinterpret_cast<DEVMODEW*>(in.data());
  // Large enough for a whole devmode, so the short conversion fails on the size it is told and not
  // on the real room.
  std::vector<BYTE> out(1568);
  auto* outDm = reinterpret_cast<DEVMODEW*>(out.data());
  LPWSTR name = const_cast<LPWSTR>(kSamplePrinter);
  auto profile = entry<QueryColorProfileFn>("DrvQueryColorProfile");
  auto convert = entry<ConvertDevModeFn>("DrvConvertDevMode");
  auto upgrade = entry<UpgradePrinterFn>("DrvUpgradePrinter");
  // A well-formed level 1 record whose printer does not exist, which separates that failure from a
  // missing record.
  DRIVER_UPGRADE_INFO_1 nobody{const_cast<LPWSTR>(u"Nobody"), nullptr};
  struct Case {
    const char* what;
    std::function<BOOL()> call;
    DWORD error;
  };
  // The calls run later, in the loop, and capture the locals above by reference. Each lambda has
  // its own size variable, so a size reported by one case cannot reach the next. A size query
  // counts as a failure too: it returns FALSE with the short-buffer error.
  const Case cases[] = {
      {"colour profile, short buffer",
       [&] {
         WCHAR buffer[8] = {};
         ULONG size = 10, flags = 0;
         return profile(printer, dm, QCP_DEVICEPROFILE, buffer, &size, &flags);
       },
       ERROR_INSUFFICIENT_BUFFER},
      {"conversion, short size",
       [&] {
         LONG size = 100;
         return convert(name, dm, outDm, &size, CDM_CONVERT);
       },
       ERROR_INSUFFICIENT_BUFFER},
      {"conversion, size query",
       [&] {
         LONG size = 0;
         return convert(name, dm, nullptr, &size, CDM_CONVERT);
       },
       ERROR_INSUFFICIENT_BUFFER},
      {"driver default, size query",
       [&] {
         LONG size = 0;
         return convert(name, nullptr, nullptr, &size, CDM_DRIVER_DEFAULT);
       },
       ERROR_INSUFFICIENT_BUFFER},
      {"upgrade, level 2 without a record", [&] { return upgrade(2, nullptr); }, ERROR_INVALID_PARAMETER},
      {"upgrade, no record", [&] { return upgrade(1, nullptr); }, ERROR_INVALID_PARAMETER},
      {"upgrade, unknown printer", [&] { return upgrade(1, reinterpret_cast<LPBYTE>(&nobody)); },
       ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Neighbouring cases expect the same error, so without this reset a call that sets none would
    // pass on the value left by the case before.
    SetLastError(0);
    EXPECT_FALSE(c.call());
    EXPECT_EQ(GetLastError(), c.error);
  }
  // The calls were traced exactly when the switch is on.
  EXPECT_EQ(trace().find("OUT>>DrvUpgradePrinter RetValue = 0") != std::string::npos, GetParam());
}

// Runs the test once for each value, with false named Untraced and true named Traced.
INSTANTIATE_TEST_SUITE_P(TraceSwitch, LastErrorTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Traced" : "Untraced"; });

class EntryTraceTest : public UiEntryTest {
 protected:
  void SetUp() override {
    // As in LastErrorTest, the switch comes before the base SetUp.
    traceOn_ = true;
    UiEntryTest::SetUp();
  }
};

TEST_F(EntryTraceTest, EachEntryPointsExitLine) {
  HANDLE printer = openPrinter(kSamplePrinter);
  // The whole trace is compared below, so anything logged while the printer was opened has to go
  // first.
  clearTrace();
  // DC_SIZE is code 8 and its answer is 220, which the exit line shows as 0x000000DC.
  entry<DeviceCapabilitiesFn>("DrvDeviceCapabilities")(printer, nullptr, DC_SIZE, nullptr, nullptr);
  entry<DeviceCapabilitiesFn>("DrvDeviceCapabilities")(printer, nullptr, 200, nullptr, nullptr);
  ULONG size = 0, flags = 0;
  entry<QueryColorProfileFn>("DrvQueryColorProfile")(printer, nullptr, 0, nullptr, &size, &flags);
  // Exactly the size needed, so this call succeeds and traces 1, while the profile, upgrade and
  // query calls around it fail and trace 0.
  LONG needed = 1568;
  std::vector<BYTE> out(1568);
  entry<ConvertDevModeFn>("DrvConvertDevMode")(const_cast<LPWSTR>(kSamplePrinter), nullptr,
                                                reinterpret_cast<DEVMODEW*>(out.data()), &needed, CDM_DRIVER_DEFAULT);
  entry<PrinterEventFn>("DrvPrinterEvent")(const_cast<LPWSTR>(kSamplePrinter), PRINTER_EVENT_DELETE, 0, 0);
  entry<UpgradePrinterFn>("DrvUpgradePrinter")(2, nullptr);
  entry<QueryPrintFn>("DevQueryPrintEx")(nullptr);
  // The text follows the order of the calls above, so a call added or moved there needs the same
  // change here. The printer event's exit line carries no return value.
  EXPECT_EQ(trace(),
            "IN <<DrvDeviceCapabilities\nOUT>>DrvDeviceCapabilities RetValue = 0x000000DC, wCap = 8\n\n"
            "IN <<DrvDeviceCapabilities\nOUT>>DrvDeviceCapabilities RetValue = 0xFFFFFFFF, wCap = 200\n\n"
            "IN <<DrvQueryColorProfile\nOUT>>DrvQueryColorProfile RetValue = 0\n\n"
            "IN <<DrvConvertDevMode\nOUT>>DrvConvertDevMode RetValue = 1\n\n"
            "IN <<DrvPrinterEvent\nOUT>>DrvPrinterEvent\n\n"
            "IN <<DrvUpgradePrinter\nOUT>>DrvUpgradePrinter RetValue = 0\n\n"
            "IN <<DevQueryPrintEx\nOUT>>DevQueryPrintEx RetValue = 0\n\n");
}
