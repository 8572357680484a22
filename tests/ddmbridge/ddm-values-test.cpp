// Values, devmodes, record images, TMB data and the font table of a
// field-map session of the sample printer with the system's field map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ddm-fixture.h"
#include "fieldmap/ksp.h"

namespace {

class DdmValuesTest : public DdmSessionTest {
 protected:
  // Fetches the session's devmode in two calls: a null buffer with size 0 asks for the length,
  // then a buffer of that length is filled. Size has to start at 0, because a null buffer with
  // another size is an error and not a query. Flags other than 0 take the Ex entry point, whose
  // buffer is plain bytes.
  std::vector<BYTE> devmode(DDMHANDLE h, DWORD flags = 0) {
    DWORD size = 0;
    EXPECT_EQ(flags ? ddm_.extractDevmodeEx(h, &size, nullptr, flags, 0) : ddm_.extractDevmode(h, &size, nullptr),
              DDM_ERR_MORE_DATA);
    std::vector<BYTE> out(size);
    EXPECT_EQ(flags ? ddm_.extractDevmodeEx(h, &size, out.data(), flags, 0)
                    : ddm_.extractDevmode(h, &size, reinterpret_cast<DEVMODEW*>(out.data())),
              1);
    return out;
  }
  // Fetches the access record in one call, since its size is fixed by DdmAccessRecord. The image
  // carries the session's pointers as they are, not the data behind them, so it means something
  // only while that session keeps the same buffers.
  std::vector<BYTE> image(DDMHANDLE h) {
    DWORD size = sizeof(DdmAccessRecord);
    std::vector<BYTE> out(size);
    EXPECT_EQ(ddm_.extractData(h, &size, out.data()), 1);
    return out;
  }
};

TEST_F(DdmValuesTest, TheLibraryVersionAndNullHandles) {
  DWORD value = 0;
  // The version field is answered without a session, but it still needs a place for the result.
  EXPECT_EQ(ddm_.getValue(nullptr, DDM_VERSION_DMAID, &value), 1);
  EXPECT_EQ(value, 0x01010009u);
  EXPECT_EQ(ddm_.getValue(h_, DDM_VERSION_DMAID, &value), 1);
  EXPECT_EQ(ddm_.getValue(nullptr, DDM_VERSION_DMAID, nullptr), DDM_ERR_FAILED);
  // A null handle goes to the field-map back end, which answers -10.
  DWORD size = 0;
  WORD count = 0;
  CHAR text[8];
  EXPECT_EQ(ddm_.getValue(nullptr, 0x0102, &value), DDM_ERR_FAILED);
  EXPECT_EQ(ddm_.setValue(nullptr, 0x0102, 1), DDM_ERR_FAILED);
  EXPECT_EQ(ddm_.getStringData(nullptr, 0x0203, text, &size), DDM_ERR_FAILED);
  EXPECT_EQ(ddm_.extractDevmode(nullptr, &size, nullptr), DDM_ERR_FAILED);
  EXPECT_EQ(ddm_.extractData(nullptr, &size, nullptr), DDM_ERR_FAILED);
  EXPECT_EQ(ddm_.getTMBData(nullptr, &size, nullptr), DDM_ERR_FAILED);
  EXPECT_EQ(ddm_.getFontTable(nullptr, &size, nullptr), DDM_ERR_FAILED);
  EXPECT_EQ(ddm_.getSupportIDList(nullptr, 1, &size, &count, nullptr), DDM_ERR_FAILED);
  EXPECT_EQ(ddm_.getDDMSetting(nullptr, &size, nullptr), DDM_ERR_FAILED);
  EXPECT_EQ(ddm_.saveData(nullptr), DDM_ERR_FAILED);
  EXPECT_EQ(ddm_.termination(nullptr), DDM_ERR_FAILED);
}

TEST_F(DdmValuesTest, PasswordsBecomeProtectedText) {
  int context = 0;
  struct SizeCase {
    const char* source;
    WORD needed;
  };
  // The size covers base64 text plus a terminator: four characters for each started group of three
  // bytes. "abcd" makes two groups, so 8 + 1 = 9; "abcdefg" makes three, so 13; the empty password
  // needs the terminator alone. The source size of 32 is just an upper bound, as the string's own
  // terminator ends it earlier.
  for (const SizeCase& c : {SizeCase{"a", 5}, SizeCase{"abc", 5}, SizeCase{"abcd", 9}, SizeCase{"abcdef", 9},
                            SizeCase{"abcdefg", 13}, SizeCase{"", 1}}) {
    WORD size = 0;
    EXPECT_EQ(ddm_.encryptString(&context, 0, 0, c.source, 32, nullptr, &size), DDM_ERR_MORE_DATA) << c.source;
    EXPECT_EQ(size, c.needed) << c.source;
  }
  // The text decodes and unscrambles to the password.
  const char password[] = "Secret#1";
  CHAR target[16];
  WORD size = sizeof target;
  ASSERT_EQ(ddm_.encryptString(&context, 0, 0, password, sizeof password, target, &size), 1);
  // Eight password bytes make three base64 groups, so twelve characters.
  ASSERT_EQ(strlen(target), 12u);
  BYTE scrambled[16];
  DWORD got = 0;
  ASSERT_EQ(KSPB64ToBin(target, 12, scrambled, &got, sizeof scrambled), 0);
  ASSERT_EQ(got, 8u);
  CHAR plain[16] = {};
  // Running the same routine over the scrambled bytes gives the password back, so it serves both
  // directions. The zeroed buffer supplies the terminator that the string comparison needs,
  // because eight bytes are converted without one.
  ASSERT_EQ(KSPEncrypt(scrambled, 8, plain, &got, sizeof plain), 0);
  EXPECT_STREQ(plain, password);
  // Without this check a routine that copied its input unchanged would pass the round trip above.
  EXPECT_NE(memcmp(scrambled, password, 8), 0);
  // An empty password is the empty text.
  size = 4;
  // The marker shows that the call really writes the terminator and does not just report success.
  target[0] = 'x';
  EXPECT_EQ(ddm_.encryptString(&context, 0, 0, "", 1, target, &size), 1);
  EXPECT_EQ(target[0], 0);
  // Errors.
  size = 8;
  EXPECT_EQ(ddm_.encryptString(&context, 0, 0, password, sizeof password, target, &size), DDM_ERR_MORE_DATA);
  // A null target is a size query when the size is 0; with 3 it is an error.
  size = 3;
  EXPECT_EQ(ddm_.encryptString(&context, 0, 0, "ab", 3, nullptr, &size), DDM_ERR_FAILED);
  size = sizeof target;
  EXPECT_EQ(ddm_.encryptString(nullptr, 0, 0, password, sizeof password, target, &size), DDM_ERR_FAILED);
  EXPECT_EQ(ddm_.encryptString(&context, 1, 0, password, sizeof password, target, &size), DDM_ERR_FAILED);
  EXPECT_EQ(ddm_.encryptString(&context, 0, 0, nullptr, 4, target, &size), DDM_ERR_FAILED);
  // Size 8 covers the characters of the password but not its terminator, and a source with no end
  // inside its size is refused. The calls above pass 9.
  EXPECT_EQ(ddm_.encryptString(&context, 0, 0, password, 8, target, &size), DDM_ERR_FAILED);
}

// Values of each kind read and write with the field map's codes.
TEST_F(DdmValuesTest, ValuesOfEachKind) {
  DWORD value = 0;
  ASSERT_EQ(ddm_.setValue(h_, 0x0102, 7), 1);
  ASSERT_EQ(ddm_.getValue(h_, 0x0102, &value), 1);
  EXPECT_EQ(value, 7u);
  DWORD size = 0;
  EXPECT_EQ(ddm_.getStringData(h_, 0x0203, nullptr, &size), DDM_ERR_MORE_DATA);
  // This is the room the field offers and not the length of the text in it, so the same number
  // serves as the buffer size after a short text is stored.
  EXPECT_EQ(size, 129u);
  // The length here leaves out the terminator, and the text still reads back terminated.
  ASSERT_EQ(ddm_.setStringData(h_, 0x0203, "Comment", 7), 1);
  std::vector<CHAR> text(size);
  ASSERT_EQ(ddm_.getStringData(h_, 0x0203, text.data(), &size), 1);
  EXPECT_STREQ(text.data(), "Comment");
  LOGFONTA font{};
  font.lfHeight = -20;
  strcpy(font.lfFaceName, "Courier");
  ASSERT_EQ(ddm_.setLogFontData(h_, 0x0130, &font, sizeof font), 1);
  LOGFONTA back{};
  size = sizeof back;
  ASSERT_EQ(ddm_.getLogFontData(h_, 0x0130, &back, &size), 1);
  EXPECT_EQ(back.lfHeight, -20);
  EXPECT_STREQ(back.lfFaceName, "Courier");
  struct Case {
    const char* what;
    INT rc;
    INT expected;
  };
  CHAR small[4];
  size = sizeof small;
  // Braced initialisers run from left to right, so the calls are made here, in this order, and the
  // loop below just compares their results. The first four ask for a missing field or for the
  // wrong kind, and the error code names the kind the field really has.
  const Case cases[] = {
      {"no field", ddm_.getValue(h_, 0x001A, &value), DDM_ERR_NO_FIELD},
      {"string as value", ddm_.getValue(h_, 0x0001, &value), DDM_ERR_STRING},
      {"font as value", ddm_.getValue(h_, 0x0130, &value), DDM_ERR_LOGFONT},
      {"value as string", ddm_.getStringData(h_, 0x0102, small, &size), DDM_ERR_VALUE},
      {"too long", ddm_.setStringData(h_, 0x0203, std::string(130, 'x').c_str(), 130), DDM_ERR_TOO_LONG},
      {"small buffer", ddm_.getStringData(h_, 0x0203, small, &size), DDM_ERR_MORE_DATA},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rc, c.expected) << c.what;
  // Passwords are written only, as the field map keeps them.
  DWORD capacity = 0;
  EXPECT_EQ(ddm_.getStringData(h_, 0x9001, nullptr, &capacity), DDM_ERR_MORE_DATA);
  EXPECT_EQ(capacity, 13u);
  EXPECT_EQ(ddm_.setStringData(h_, 0x9001, "pw12", 4), 1);
  std::vector<CHAR> secret(capacity);
  // The buffer has the full capacity the query asked for, so the failure comes from the field
  // being write-only and not from the size.
  EXPECT_EQ(ddm_.getStringData(h_, 0x9001, secret.data(), &capacity), DDM_ERR_FAILED);
}

TEST_F(DdmValuesTest, DevmodesComeOutWideAndGoBack) {
  std::vector<BYTE> wide = devmode(h_);
  ASSERT_EQ(wide.size(), DMA_DEVMODE_BYTES);
  // A session that has changed nothing must hand back the stored bytes exactly.
  EXPECT_EQ(wide, storedDevmode(kPrinter, 8));
  DWORD size = 100;
  EXPECT_EQ(ddm_.extractDevmode(h_, &size, reinterpret_cast<DEVMODEW*>(wide.data())), DDM_ERR_MORE_DATA);
  // The same size that gave "more data" with a buffer is a plain failure without one.
  size = 100;
  EXPECT_EQ(ddm_.extractDevmode(h_, &size, nullptr), DDM_ERR_FAILED);
  // A changed devmode of the same size and version replaces the session's.
  std::vector<BYTE> changed = wide;
  // Writes the low byte of the 16-bit copy count; comparing the whole devmode afterwards shows
  // that nothing else moved.
  changed[offsetof(DEVMODEW, dmCopies)] = 9;
  ASSERT_EQ(ddm_.replaceDevmode(h_, DMA_DEVMODE_BYTES, reinterpret_cast<DEVMODEW*>(changed.data())), 1);
  EXPECT_EQ(devmode(h_), changed);
  // Another size, sizes that do not add up, another version word.
  EXPECT_EQ(ddm_.replaceDevmode(h_, DMA_DEVMODE_BYTES - 1, reinterpret_cast<DEVMODEW*>(changed.data())), DDM_ERR_SIZE);
  std::vector<BYTE> forged = changed;
  // Flipping the lowest bit changes dmDriverExtra by one, so dmSize + dmDriverExtra no longer
  // matches the size passed, although that argument is the right one.
  forged[offsetof(DEVMODEW, dmDriverExtra)] ^= 1;
  EXPECT_EQ(ddm_.replaceDevmode(h_, DMA_DEVMODE_BYTES, reinterpret_cast<DEVMODEW*>(forged.data())), DDM_ERR_SIZE);
  std::vector<BYTE> other = changed;
  // Byte 220 is the low half of the version word that ddmtest_SeedPrinter reads from bytes 220 and
  // 221. The copy count is changed as well, so that a refused devmode which was partly taken over
  // would show in the comparison below.
  other[220] ^= 0xFF;
  other[offsetof(DEVMODEW, dmCopies)] = 3;
  EXPECT_EQ(ddm_.replaceDevmode(h_, DMA_DEVMODE_BYTES, reinterpret_cast<DEVMODEW*>(other.data())), DDM_ERR_MISMATCH);
  EXPECT_EQ(devmode(h_), changed);
  EXPECT_EQ(ddm_.replaceDevmode(h_, DMA_DEVMODE_BYTES, nullptr), DDM_ERR_FAILED);
}

// The system's field map has no one-time, item or settings-image entries.
TEST_F(DdmValuesTest, WithTheSystemsFieldMapTheOptionalFunctionsAreUnsupported) {
  DWORD size = 0;
  std::vector<BYTE> wide = devmode(h_);
  const INT results[] = {
      ddm_.extractDevmodeEx(h_, &size, nullptr, DDM_DEVMODE_ANSI, 0),
      ddm_.extractDevmodeEx(h_, &size, nullptr, DDM_DEVMODE_ONE_TIME, 0),
      ddm_.replaceDevmodeEx(h_, DMA_DEVMODE_BYTES, wide.data(), 0, 0),
      ddm_.accessibleData(h_, DDM_KIND_STAMP, "S", 0),
      ddm_.applyData(h_, DDM_KIND_STAMP, "S", 0),
      ddm_.deleteData(h_, DDM_KIND_STAMP, "S", 0),
      ddm_.deleteAllData(h_, DDM_KIND_FAX_ADDRESS),
      ddm_.getSupportNameList(h_, DDM_KIND_STAMP, &size, nullptr),
      ddm_.getDDMSetting(h_, &size, nullptr),
      ddm_.setDDMSetting(h_, 4, wide.data()),
  };
  // The index is the position in the array above, the one hint in a failure message to which call
  // went wrong.
  for (size_t i = 0; i < sizeof results / sizeof results[0]; ++i) EXPECT_EQ(results[i], DDM_ERR_UNSUPPORTED) << i;
  // The kind is judged before the support: fax addresses are an accepted kind and get
  // "unsupported" above, while stamps are refused as a kind for this call.
  EXPECT_EQ(ddm_.deleteAllData(h_, DDM_KIND_STAMP), DDM_ERR_KIND);
  EXPECT_EQ(ddm_.getSupportNameList(h_, 9, &size, nullptr), DDM_ERR_KIND);
  // Fax addresses have no names: the empty list.
  CHAR names[4] = {'x', 'x', 'x', 'x'};
  // The buffer is filled with 'x' so that the two zeros must come from the library. They are the
  // end of a list with no names in it.
  size = sizeof names;
  EXPECT_EQ(ddm_.getSupportNameList(h_, DDM_KIND_FAX_ADDRESS, &size, names), 1);
  EXPECT_EQ(names[0], 0);
  EXPECT_EQ(names[1], 0);
}

// An unchanged image replays; one that differs only in the open mode
// changes that mode; any pointer, handle or size of another session is -9.
TEST_F(DdmValuesTest, RecordImagesReplayOnlyIntoTheirSession) {
  const std::vector<BYTE> bytes = image(h_);
  ASSERT_EQ(ddm_.replaceData(h_, static_cast<DWORD>(bytes.size()), bytes.data()), 1);
  DdmAccessRecord r;
  // Copying into a real record avoids reading fields through a byte buffer.
  memcpy(&r, bytes.data(), sizeof r);
  r.openMode = DDM_MODE_CURRENT_USER;
  ASSERT_EQ(ddm_.replaceData(h_, sizeof r, &r), 1);
  DdmAccessRecord now;
  // The vector returned by image() lives until the end of this statement, long enough for the
  // copy. From here on "now" is an image that the session accepts, and the cases below start from
  // it.
  memcpy(&now, image(h_).data(), sizeof now);
  EXPECT_EQ(now.openMode, DDM_MODE_CURRENT_USER);

  struct Case {
    const char* field;
    void (*change)(DdmAccessRecord*);
  };
  // Each entry spoils one field and leaves the rest valid, so a field dropped from the comparison
  // fails under its own name. Several pointers are aimed at the record itself, which is readable
  // memory, so the refusal has to come from comparing the pointer and not from a failed read. A
  // new field in the record that must match the session needs an entry here.
  const Case cases[] = {
      {"devmode version", [](DdmAccessRecord* x) { x->devmodeVersion ^= 1; }},
      {"printer-data version", [](DdmAccessRecord* x) { x->printerDataVersion ^= 1; }},
      {"printer name", [](DdmAccessRecord* x) { x->printerName[0] ^= 1; }},
      {"driver name", [](DdmAccessRecord* x) { x->driverName[1] ^= 1; }},
      {"devmode", [](DdmAccessRecord* x) { x->devmode = static_cast<BYTE*>(x->devmode) + 8; }},
      {"printer data", [](DdmAccessRecord* x) { x->printerData = nullptr; }},
      {"library version", [](DdmAccessRecord* x) { x->libraryVersion = 0; }},
      {"record size", [](DdmAccessRecord* x) { x->recordSize = 780; }},
      {"fax header", [](DdmAccessRecord* x) { x->faxHeader = reinterpret_cast<BYTE*>(x); }},
      {"fax address count", [](DdmAccessRecord* x) { x->faxAddresses.count = 3; }},
      {"margin item size", [](DdmAccessRecord* x) { x->paperMargins.itemSize = 40; }},
      {"stamp flags", [](DdmAccessRecord* x) { x->stamps.flags = reinterpret_cast<BYTE*>(x); }},
      {"fax sender items", [](DdmAccessRecord* x) { x->faxSenders.items = reinterpret_cast<BYTE*>(x); }},
      {"second list count", [](DdmAccessRecord* x) { x->faxSenders2.count = 1; }},
      {"reserved", [](DdmAccessRecord* x) { x->reserved = 1; }},
      {"driver version", [](DdmAccessRecord* x) { x->driverVersion = 2; }},
      {"devmode size", [](DdmAccessRecord* x) { x->devmodeSize = 5000; }},
      {"printer-data size", [](DdmAccessRecord* x) { x->printerDataSize += 1; }},
      {"N_Dev", [](DdmAccessRecord* x) { x->nDev = nullptr; }},
      {"N_Dev size", [](DdmAccessRecord* x) { x->nDevSize = 0xFFFFFF; }},
      {"TMB", [](DdmAccessRecord* x) { x->tmbInfo += 4; }},
      {"TMB size", [](DdmAccessRecord* x) { x->tmbInfoSize = 0x10000; }},
      {"font table", [](DdmAccessRecord* x) { x->fontTable = nullptr; }},
      {"font table size", [](DdmAccessRecord* x) { x->fontTableSize += 2; }},
      {"one-time file", [](DdmAccessRecord* x) { x->oneTimeFile = x->printerName; }},
      {"module", [](DdmAccessRecord* x) { x->fieldMap = nullptr; }},
      {"entry point", [](DdmAccessRecord* x) { x->setValue = x->getValue; }},
      {"optional entry point", [](DdmAccessRecord* x) { x->applyData = x->getValue; }},
      {"user record", [](DdmAccessRecord* x) { x->userSettings = nullptr; }},
      {"user record size", [](DdmAccessRecord* x) { x->userSettingsSize = 1; }},
      {"SPInfo", [](DdmAccessRecord* x) { x->spInfo = x->tmbInfo; }},
      {"SPInfo size", [](DdmAccessRecord* x) { x->spInfoSize = 40; }},
  };
  for (const Case& c : cases) {
    DdmAccessRecord changed = now;
    c.change(&changed);
    // The open mode is the one field an image may change. Setting it in each spoiled image shows,
    // once the loop is done, that a refused image does not get even its permitted change applied.
    changed.openMode = DDM_MODE_ADMINISTRATOR;
    EXPECT_EQ(ddm_.replaceData(h_, sizeof changed, &changed), DDM_ERR_MISMATCH) << c.field;
  }
  memcpy(&now, image(h_).data(), sizeof now);
  EXPECT_EQ(now.openMode, DDM_MODE_CURRENT_USER);
  // The bytes are those of a complete image, so it is the size argument alone that is refused,
  // with its own code and not as a mismatch.
  EXPECT_EQ(ddm_.replaceData(h_, 780, bytes.data()), DDM_ERR_SIZE);
  EXPECT_EQ(ddm_.replaceData(h_, sizeof r, nullptr), DDM_ERR_FAILED);
  // A new TMB block makes older images stale; closing still frees each buffer once.
  const BYTE payload[] = {1, 2, 3};
  // The three new bytes replace the stored payload, so the TMB fields kept in "now" no longer
  // describe the session.
  ASSERT_EQ(ddm_.setTMBData(h_, sizeof payload, payload), 1);
  EXPECT_EQ(ddm_.replaceData(h_, sizeof now, &now), DDM_ERR_MISMATCH);
}

TEST_F(DdmValuesTest, TheTmbPayload) {
  DWORD size = 0;
  ASSERT_EQ(ddm_.getTMBData(h_, &size, nullptr), DDM_ERR_MORE_DATA);
  // The sample printer's payload is ten bytes counting up from 0xA0, the pattern that
  // ddmtest_SeedPrinter writes.
  EXPECT_EQ(size, 10u);
  std::vector<BYTE> payload(size);
  DWORD small = 4;
  EXPECT_EQ(ddm_.getTMBData(h_, &small, payload.data()), DDM_ERR_MORE_DATA);
  // A buffer that is too small gets the needed size written back, so the caller can retry with it.
  EXPECT_EQ(small, 10u);
  DWORD nonzero = 10;
  EXPECT_EQ(ddm_.getTMBData(h_, &nonzero, nullptr), DDM_ERR_FAILED);
  ASSERT_EQ(ddm_.getTMBData(h_, &size, payload.data()), 1);
  for (DWORD i = 0; i < size; ++i) EXPECT_EQ(payload[i], 0xA0 + i);
  // Twelve bytes, two more than the stored payload, so the block has to take a new size and not
  // just new content.
  const BYTE fresh[] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2};
  ASSERT_EQ(ddm_.setTMBData(h_, sizeof fresh, fresh), 1);
  size = sizeof fresh;
  std::vector<BYTE> back(size);
  ASSERT_EQ(ddm_.getTMBData(h_, &size, back.data()), 1);
  EXPECT_EQ(back, std::vector<BYTE>(fresh, fresh + sizeof fresh));
  // An empty payload cannot be set through the library, which is why the empty case below needs a
  // printer seeded that way.
  EXPECT_EQ(ddm_.setTMBData(h_, 0, fresh), DDM_ERR_FAILED);
  EXPECT_EQ(ddm_.setTMBData(h_, 4, nullptr), DDM_ERR_FAILED);
  // A printer whose TMB block is empty answers -11.
  addSamplePrinter(u"Empty Tmb");
  seedPrinter(u"Empty Tmb", 0);
  DDMHANDLE empty = open("Empty Tmb");
  ASSERT_NE(empty, nullptr);
  size = 0;
  EXPECT_EQ(ddm_.getTMBData(empty, &size, nullptr), DDM_ERR_NO_DATA);
}

TEST_F(DdmValuesTest, TheFontTableAsAnsiStrings) {
  DWORD size = 0;
  ASSERT_EQ(ddm_.getFontTable(h_, &size, nullptr), DDM_ERR_MORE_DATA);
  std::vector<CHAR> list(size);
  ASSERT_EQ(ddm_.getFontTable(h_, &size, list.data()), 1);
  // Keeps back() off an empty vector, where it would be undefined.
  ASSERT_GE(size, 1u);
  EXPECT_EQ(list.back(), 0);
  const char fresh[] = "Arial\0Helvetica\0Times\0\0";
  // The names take 6 + 10 + 6 bytes with their terminators and the closing zero makes 23. The
  // compiler adds one more zero to the literal, and the - 1 leaves it out.
  ASSERT_EQ(ddm_.setFontTable(h_, sizeof fresh - 1, fresh), 1);
  size = 0;
  ASSERT_EQ(ddm_.getFontTable(h_, &size, nullptr), DDM_ERR_MORE_DATA);
  EXPECT_EQ(size, sizeof fresh - 1);
  list.assign(size, 'x');
  ASSERT_EQ(ddm_.getFontTable(h_, &size, list.data()), 1);
  // The list has zeros inside it, so both strings are built with an explicit length; a plain C
  // string would stop after "Arial".
  EXPECT_EQ(std::string(list.data(), size), std::string(fresh, sizeof fresh - 1));
  // A list without its ending inside the size is refused.
  EXPECT_EQ(ddm_.setFontTable(h_, 10, fresh), DDM_ERR_FAILED);
  EXPECT_EQ(ddm_.setFontTable(h_, 4, nullptr), DDM_ERR_FAILED);
  const char empty[] = "";
  // One zero byte is a complete list with no names, and it is accepted where a size of 0 is not
  // tried.
  ASSERT_EQ(ddm_.setFontTable(h_, 1, empty), 1);
  size = 8;
  list.assign(8, 'x');
  ASSERT_EQ(ddm_.getFontTable(h_, &size, list.data()), 1);
  EXPECT_EQ(list[0], 0);
}

TEST_F(DdmValuesTest, TheSupportedSettingsAreListedInOrder) {
  DWORD size = 0;
  WORD count = 0;
  ASSERT_EQ(ddm_.getSupportIDList(h_, 1, &size, &count, nullptr), DDM_ERR_MORE_DATA);
  ASSERT_GT(size, 200u);
  // The size is in bytes and an ID takes two, so a size above 200 means more than 100 IDs.
  std::vector<WORD> ids(size / 2);
  ASSERT_EQ(ddm_.getSupportIDList(h_, 1, &size, &count, ids.data()), 1);
  ASSERT_EQ(count, ids.size());
  // Strictly rising, so the list has no duplicates either.
  for (size_t i = 1; i < ids.size(); ++i) EXPECT_LT(ids[i - 1], ids[i]);
  // Every kind of field is among them.
  for (WORD id : {0x0001, 0x0102, 0x0130, 0x0203, 0x9001}) EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
  EXPECT_EQ(std::find(ids.begin(), ids.end(), 0x001A), ids.end());
  EXPECT_EQ(ddm_.getSupportIDList(h_, 2, &size, &count, ids.data()), DDM_ERR_KIND);
  EXPECT_EQ(ddm_.getSupportIDList(h_, 1, &size, nullptr, ids.data()), DDM_ERR_FAILED);
}

// The list holds exactly the DMAIDs that read as a value, or whose text or
// font size query answers "more data", asked one by one through the library.
TEST_F(DdmValuesTest, TheSupportListIsEveryDmaidThatReadsAsValueTextOrFont) {
  DWORD size = 0;
  WORD count = 0;
  ASSERT_EQ(ddm_.getSupportIDList(h_, 1, &size, &count, nullptr), DDM_ERR_MORE_DATA);
  std::vector<WORD> listed(size / 2);
  ASSERT_EQ(ddm_.getSupportIDList(h_, 1, &size, &count, listed.data()), 1);
  std::vector<WORD> probed;
  // The counter is wider than an ID on purpose: a WORD would wrap from 0xFFFF to 0 and the loop
  // would not end.
  for (DWORD id = 1; id <= 0xFFFF; ++id) {
    const WORD dmaid = static_cast<WORD>(id);
    if (dmaid == DDM_VERSION_DMAID) continue;  // answered by the library, not the field map
    DWORD value = 0;
    DWORD textSize = 0;
    DWORD fontSize = 0;
    // The three probes run in this order and stop at the first that answers. Text and font are
    // asked for their size with a null buffer and a size of 0, which also catches write-only
    // passwords, because their size query succeeds where reading fails. Each query has its own
    // size variable, so one answer cannot spoil the next question.
    if (ddm_.getValue(h_, dmaid, &value) == 1 ||
        ddm_.getStringData(h_, dmaid, nullptr, &textSize) == DDM_ERR_MORE_DATA ||
        ddm_.getLogFontData(h_, dmaid, nullptr, &fontSize) == DDM_ERR_MORE_DATA)
      probed.push_back(dmaid);
  }
  // Both lists rise by ID, so a plain comparison finds missing, extra and misplaced entries alike.
  EXPECT_EQ(listed, probed);
}

}  // namespace
