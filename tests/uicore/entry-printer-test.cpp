// DrvPrinterEvent and DrvUpgradePrinter: the printer's identifier, its
// stored settings in the current layout and the model's forms, on the
// machine the print host installed (its install step already sends
// PRINTER_EVENT_INITIALIZE) and on printers added by the tests.
#include <algorithm>
#include <cstring>
#include <string>
#include <sstream>

#include "common/fmap.h"
#include "common/spl.h"
#include "common/values.h"
#include "entry-fixture.h"

namespace {

// The tests add this printer themselves, so it starts without the stored values that the installed
// sample printer already has.
constexpr const char16_t* kFresh = u"Orim Fresh";
constexpr DDMID kDriverVersion = 0x200B;
constexpr DDMID kLayoutVersion = 0x200C;
// The upgrade test writes a marker number under this id to see that a stored setting survives the
// change of layout.
constexpr DDMID kSlot0Width = 5889;

// Drives the two driver entry points and then reads the spooler to see what they left behind.
// SetUp fetches the functions, event() and upgrade() call them with the arguments the tests do not
// vary, and the remaining helpers read or alter the stored printer data. Tests judge by the stored
// values as well as the return value, because an event that does nothing also returns TRUE.
class PrinterEventTest : public UiEntryTest {
 protected:
  void SetUp() override {
    UiEntryTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so without this check
    // the lookups below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    event_ = entry<PrinterEventFn>("DrvPrinterEvent");
    upgrade_ = entry<UpgradePrinterFn>("DrvUpgradePrinter");
  }
  // A printer on the sample model that nobody initialised.
  void addFresh(const char16_t* name = kFresh) {
    // A failure here ends this helper and not the calling test, which runs on without the printer.
    ASSERT_TRUE(plat_SpoolerAddPrinter(name, u"Orim C5 Driver", u"FILE:", u"c:\\drv\\gfxcore.dll",
                                       u"c:\\drv\\ORIMC5.DDD"));
  }
  BOOL event(const char16_t* printer, int code) { return event_(const_cast<LPWSTR>(printer), code, 0, 0); }
  BOOL upgrade(const char16_t* printer, DWORD level = 1) {
    // The structure matches level 1, the default. Tests of other levels or of a null structure
    // call upgrade_ directly.
    DRIVER_UPGRADE_INFO_1 info{const_cast<LPWSTR>(printer), const_cast<LPWSTR>(u"c:\\old")};
    return upgrade_(level, reinterpret_cast<LPBYTE>(&info));
  }
  std::vector<BYTE> prnId(const char16_t* printer) {
    HANDLE handle = openPrinter(printer);
    std::vector<BYTE> id(16);
    DWORD needed = 0;
    // An empty vector means the read failed, which includes a value longer than the 16 bytes
    // offered. Callers therefore check for size 16 before trusting a comparison of identifiers.
    if (GetPrinterDataW(handle, const_cast<LPWSTR>(u"PRNID"), nullptr, id.data(), 16, &needed) != ERROR_SUCCESS)
      id.clear();
    return id;
  }
  // The stored printer-data buffer of a printer, and a number in it.
  std::vector<BYTE> storedPrinterData(const char16_t* printer) {
    HANDLE handle = openPrinter(printer);
    void* holder = nullptr;
    DWORD size = 0;
    std::vector<BYTE> out;
    if (spl_GetChunkedData(handle, &size, SPL_KIND_PRINTERDATA, 0, &holder, FALSE)) {
      // The holder is a global memory block that this helper has to free, so the bytes are copied
      // out first. If the read fails the result stays empty, which pdNumber turns into its failure
      // number.
      out.assign(static_cast<BYTE*>(holder), static_cast<BYTE*>(holder) + size);
      GlobalFree(holder);
    }
    return out;
  }
  long pdNumber(std::vector<BYTE>& pd, DDMID id) {
    WORD type = 0;
    DWORD size = 0;
    DdmValue value{};
    // The size is tested before the cast, since a shorter buffer would be read past its end. A
    // failed lookup gives -99999, a number no test expects, so it shows up plainly in the failure
    // text.
    if (pd.size() < SPL_PRINTERDATA_BUFFER_BYTES ||
        fmap_GetValue(id, nullptr, reinterpret_cast<PrinterDataBuffer*>(pd.data()), &type, &size, &value) != 0)
      return -99999;
    return val_GetInt(type, &value);
  }
  void pdSet(std::vector<BYTE>& pd, DDMID id, long value) {
    WORD type = 0;
    DWORD size = 0;
    DdmValue current{};
    auto* buffer = reinterpret_cast<PrinterDataBuffer*>(pd.data());
    // Reading the value first yields its type and size, which the write below needs. The old value
    // itself is not used.
    ASSERT_EQ(fmap_GetValue(id, nullptr, buffer, &type, &size, &current), 0) << id;
    DdmValue number{};
    number.i32 = static_cast<LONG>(value);
    ASSERT_EQ(fmap_SetValue(id, nullptr, buffer, type, size, &number), 0) << id;
  }

  static std::vector<std::string> sortedLines(const std::string& text) {
    // Sorting makes two dumps comparable when the same values were written in a different order.
    // Repeated lines are kept, so a value stored twice would still show as a difference.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  PrinterEventFn event_ = nullptr;
  UpgradePrinterFn upgrade_ = nullptr;
};

// The forms the sample model's papers give: those the spooler has built in
// (A4, Letter, A5, A6) stay as they are.
// Each of the twenty custom-size papers registers its slot's form.
const std::vector<FormRecord> kSampleForms = [] {
  // Sizes are in thousandths of a millimetre: 100 x 148 mm is 100000 x 148000. A margin of 4200 on
  // each side puts the right edge at 95800 and the bottom edge at 143800.
  std::vector<FormRecord> forms = {
      {u"Postcard (100 x 148 mm)", FORM_USER, 100000, 148000, 4200, 4200, 100000 - 4200, 148000 - 4200}};
  // The list is compared element by element, so order counts: the postcard first, then slots 1 to
  // 20, which makes 21 forms. Each slot starts at 210 x 297 mm, with its far edges at 205800 and
  // 292800.
  for (int slot = 1; slot <= 20; ++slot) {
    const std::string name = "Custom Size " + std::to_string(slot);
    forms.push_back({std::u16string(name.begin(), name.end()), FORM_USER, 210000, 297000, 4200, 4200,
                     210000 - 4200, 297000 - 4200});
  }
  return forms;
}();

// Compared as a whole with the names the spooler lists, so both the order and the number of chunks
// matter. A buffer that grows into another chunk needs a further name here.
const std::vector<std::string> kInitialisedValues = {
    "SPLUserModePrinterDriver", "PRNID",         "PrinterData1", "PrinterData2", "PrinterData3",
    "PrinterData4",             "PrinterData5",  "PrinterData6", "PrinterData7", "PrinterDataSize",
    "N_Dev1",                   "N_Dev2",        "N_Dev3",       "N_Dev4",       "N_Dev5",
    "N_Dev6",                   "N_DevSize",     "TMBInfo1",     "TMBInfoSize",  "FontSubTable1",
    "FontSubTableSize"};

}  // namespace

TEST_F(PrinterEventTest, TheInstalledPrinterIsInitialised) {
  // No event is sent in this test; what it reads was left by the installation.
  EXPECT_EQ(valueNames(), kInitialisedValues);
  EXPECT_NE(printerData().find("SPLUserModePrinterDriver REG_SZ 20 4f00520049004d00430035002e0048004c005000\n"),
            std::string::npos);
  EXPECT_EQ(prnId(kSamplePrinter).size(), 16u);
  EXPECT_EQ(userForms(), kSampleForms);
  std::vector<BYTE> pd = storedPrinterData(kSamplePrinter);
  EXPECT_EQ(pd.size(), SPL_PRINTERDATA_BUFFER_BYTES);
  EXPECT_EQ(pdNumber(pd, kDriverVersion), 8546);
}

TEST_F(PrinterEventTest, InitializeTwiceKeepsTheFirstIdentifierAndForms) {
  const std::vector<BYTE> id = prnId(kSamplePrinter);
  // Taken before the event, as the event rewrites the values.
  const std::vector<std::string> before = sortedLines(printerData());
  EXPECT_TRUE(event(kSamplePrinter, PRINTER_EVENT_INITIALIZE));
  EXPECT_EQ(prnId(kSamplePrinter), id);
  // The same values again (rewritten, so in another order).
  EXPECT_EQ(sortedLines(printerData()), before);
  EXPECT_EQ(userForms(), kSampleForms);
}

TEST_F(PrinterEventTest, EachEventDoesItsOwnWork) {
  addFresh();
  EXPECT_EQ(printerData(kFresh), "");
  // These codes run while the printer has no data, so a single value written by one of them would
  // be seen at once. They have to come before the two events below that do write.
  for (int other : {0, PRINTER_EVENT_DELETE_CONNECTION, PRINTER_EVENT_DELETE, PRINTER_EVENT_CACHE_REFRESH,
                    PRINTER_EVENT_CACHE_DELETE, PRINTER_EVENT_ATTRIBUTES_CHANGED, PRINTER_EVENT_CONFIGURATION_CHANGE,
                    99}) {
    EXPECT_TRUE(event(kFresh, other)) << other;
    EXPECT_EQ(printerData(kFresh), "") << other;
  }
  // Adding a connection writes one value, the first in the initialised list. Initialising
  // afterwards still has to end with the full list in its usual order.
  EXPECT_TRUE(event(kFresh, PRINTER_EVENT_ADD_CONNECTION));
  EXPECT_EQ(valueNames(kFresh), std::vector<std::string>{"SPLUserModePrinterDriver"});
  EXPECT_TRUE(event(kFresh, PRINTER_EVENT_INITIALIZE));
  EXPECT_EQ(valueNames(kFresh), kInitialisedValues);
  // The identifier belongs to one printer and is not a constant of the model.
  EXPECT_NE(prnId(kFresh), prnId(kSamplePrinter));
  // Printers that cannot be opened with full access are passed over.
  for (const char16_t* name : {static_cast<const char16_t*>(nullptr), u"Nobody"}) {
    EXPECT_TRUE(event(name, PRINTER_EVENT_INITIALIZE));
    EXPECT_TRUE(event(name, PRINTER_EVENT_ADD_CONNECTION));
  }
  addFresh(u"Orim Locked");
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(u"Orim Locked", PLAT_SPL_DENY_FULL_ACCESS));
  EXPECT_TRUE(event(u"Orim Locked", PRINTER_EVENT_INITIALIZE));
  EXPECT_TRUE(event(u"Orim Locked", PRINTER_EVENT_ADD_CONNECTION));
  // Both calls returned TRUE, so the empty data is what shows that nothing was written.
  EXPECT_EQ(printerData(u"Orim Locked"), "");
}

TEST_F(PrinterEventTest, UpgradeOnlyAtLevelOneOfAPrinterThatOpens) {
  addFresh();
  DRIVER_UPGRADE_INFO_1 info{const_cast<LPWSTR>(kFresh), nullptr};
  // Clearing the error before each call makes sure the code read afterwards comes from that call
  // and not from the one before.
  SetLastError(0);
  // The structure names a printer that exists, so the level is the one thing wrong here. The next
  // two calls in turn spoil the pointer and the printer name.
  EXPECT_FALSE(upgrade_(2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(upgrade_(1, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(upgrade(u"Nobody"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(printerData(kFresh), "");

  // No event has been sent to this printer, so the identifier and the data can only come from the
  // upgrade.
  EXPECT_TRUE(upgrade(kFresh));
  EXPECT_EQ(prnId(kFresh).size(), 16u);
  EXPECT_EQ(storedPrinterData(kFresh).size(), SPL_PRINTERDATA_BUFFER_BYTES);
  // A printer with an identifier keeps it.
  const std::vector<BYTE> id = prnId(kSamplePrinter);
  EXPECT_TRUE(upgrade(kSamplePrinter));
  EXPECT_EQ(prnId(kSamplePrinter), id);
  EXPECT_EQ(userForms(), kSampleForms);
}

TEST_F(PrinterEventTest, UpgradeBringsOlderPrinterDataIntoTheCurrentLayout) {
  std::vector<BYTE> pd = storedPrinterData(kSamplePrinter);
  ASSERT_EQ(pd.size(), SPL_PRINTERDATA_BUFFER_BYTES);
  // Remembered before it is overwritten, so the test does not depend on the number of the current
  // layout.
  const long layout = pdNumber(pd, kLayoutVersion);
  pdSet(pd, kDriverVersion, 8000);
  pdSet(pd, kLayoutVersion, 0x5001);
  pdSet(pd, kSlot0Width, 1234);
  HANDLE printer = openPrinter(kSamplePrinter);
  ASSERT_TRUE(spl_SetChunkedData(printer, pd.data(), static_cast<DWORD>(pd.size()), SPL_KIND_PRINTERDATA));
  // Reads the buffer back from the spooler to prove that the old version was really stored.
  // Without this, the 8546 expected below could simply be the value that was there from the start.
  ASSERT_EQ(pdNumber(pd = storedPrinterData(kSamplePrinter), kDriverVersion), 8000);

  EXPECT_TRUE(upgrade(kSamplePrinter));
  pd = storedPrinterData(kSamplePrinter);
  EXPECT_EQ(pdNumber(pd, kDriverVersion), 8546);
  EXPECT_EQ(pdNumber(pd, kLayoutVersion), layout);
  EXPECT_EQ(pdNumber(pd, kSlot0Width), 1234);  // the stored value stays
}

TEST_F(PrinterEventTest, UpgradeKeepsThePrivateSettingsAndMakesMissingParts) {
  HANDLE printer = openPrinter(kSamplePrinter);
  // Without a font table or a private blob, both are made again.
  ASSERT_TRUE(spl_DeleteChunkedData(printer, SPL_KIND_FONTSUB));
  // This removes the size value and leaves the N_Dev chunks in place, so the check below looks for
  // the size to return.
  ASSERT_EQ(DeletePrinterDataW(printer, const_cast<LPWSTR>(u"N_DevSize")), 0u);
  EXPECT_TRUE(upgrade(kSamplePrinter));
  const std::vector<std::string> names = valueNames();
  // TMBInfoSize was not deleted; it is listed to show that the upgrade leaves it there.
  for (const char* name : {"N_DevSize", "TMBInfoSize", "FontSubTableSize", "FontSubTable1"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  // A new PrinterData chunk set: the forms are not added twice.
  EXPECT_EQ(userForms(), kSampleForms);
}
