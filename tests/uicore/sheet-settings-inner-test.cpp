// The settings a sheet opens on, over the module's static build: the
// printer's defaults with the caller's devmode, the user paper slots' sizes
// from the spooler's forms, and the private settings from the side-data
// file or the store with their fall-backs.
#include <cstring>

#include "common/devmode.h"
#include "common/fmap.h"
#include "common/merge.h"
#include "common/migrate.h"
#include "common/ndev.h"
#include "common/text.h"
#include "common/values.h"
#include "uicore-inner.h"
#include "ui.h"

namespace {

constexpr DDMID kSideDataPath = 374;
constexpr DDMID kPerUserSettings = 439;
constexpr DDMID kMarginsPerUser = 463;
constexpr DDMID kSlotWidth = 5889;
constexpr DDMID kSlotLength = 5909;

class SheetSettingsTest : public UiInnerTest {
 protected:
  void TearDown() override {
    ui_FreeSheetSettings(&loaded_);
    UiInnerTest::TearDown();
  }
  // Loads from in (1,568 bytes of it, or none).
  int load(const std::vector<BYTE>* in = nullptr) {
    ui_FreeSheetSettings(&loaded_);
    std::vector<BYTE> copy;
    if (in) copy.assign(in->begin(), in->begin() + DM_EXCHANGE_BYTES);
    return ui_LoadSheetSettings(printer_, in ? reinterpret_cast<DEVMODEW*>(copy.data()) : nullptr, &loaded_);
  }
  std::vector<BYTE> devmode() const {
    const auto* bytes = reinterpret_cast<const BYTE*>(loaded_.devmode);
    return std::vector<BYTE>(bytes, bytes + DM_FULL_BYTES);
  }
  std::vector<BYTE> extra() const {
    return loaded_.extraData ? std::vector<BYTE>(loaded_.extraData, loaded_.extraData + loaded_.extraSize)
                             : std::vector<BYTE>{};
  }
  std::u16string sideDataPath() {
    WORD type = 0;
    DWORD size = 0;
    DdmValue value{};
    if (fmap_GetValue(kSideDataPath, loaded_.devmode, nullptr, &type, &size, &value) != 0 || !value.text) return u"?";
    return value.text;
  }
  // Saves the defaults' private settings with section to the file or store.
  void savePrivate(const WCHAR* path, int store, const std::vector<BYTE>& section) {
    std::vector<BYTE> settings = defaults();
    ASSERT_TRUE(ndev_SaveSettings(printer_, session_, path, store, section.data(),
                                  static_cast<DWORD>(section.size()), settings.data() + DM_EXCHANGE_BYTES, nullptr,
                                  0));
  }
  std::vector<BYTE> withPath(const WCHAR* path, long perUser = 0) {
    std::vector<BYTE> in = defaults({{kPerUserSettings, perUser}});
    EXPECT_EQ(fmap_SetTyped(dm(in), nullptr, kSideDataPath, CMN_TYPE_WSTR, path), 0);
    return in;
  }
  long slot(DDMID base, int n) {
    LONG value = 0;
    return dm_GetNumber(static_cast<DDMID>(base + n), nullptr, loaded_.printerData, &value) ? value : -1;
  }

  UiSheetSettings loaded_{};
};

}  // namespace

TEST_F(SheetSettingsTest, ThePrintersDefaultsWithTheCallersDevmode) {
  EXPECT_EQ(ui_LoadSheetSettings(nullptr, nullptr, &loaded_), 0);
  EXPECT_EQ(loaded_.devmode, nullptr);
  ASSERT_EQ(load(), 1);
  EXPECT_EQ(std::u16string(loaded_.printerName), kInnerPrinter);
  ASSERT_NE(loaded_.driverString30, nullptr);
  EXPECT_NE(loaded_.driverString30[0], 0);
  EXPECT_EQ(loaded_.extraData, nullptr);
  const std::vector<BYTE> plain = devmode();
  EXPECT_EQ(number(const_cast<std::vector<BYTE>&>(plain), kMarginsPerUser), 0);

  std::vector<BYTE> in = defaults({{kMarginsPerUser, 1}});
  ASSERT_EQ(load(&in), 1);
  std::vector<BYTE> merged = devmode();
  EXPECT_EQ(number(merged, kMarginsPerUser), 1);

  // A dmSize the model does not know: the printer's defaults.
  in[offsetof(DEVMODEW, dmSize)] = 200;
  in[offsetof(DEVMODEW, dmSize) + 1] = 0;
  ASSERT_EQ(load(&in), 1);
  const std::vector<BYTE> ignored = devmode();
  EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + DM_EXCHANGE_BYTES, ignored.begin()));
}

TEST_F(SheetSettingsTest, UserPaperSlotsFromTheSpoolersForms) {
  WCHAR name[CMN_USER_PAPER_NAME_CHARS] = {};
  ASSERT_TRUE(cmn_MakeUserPaperName(19, name));
  FORM_INFO_1W form{0, name, {100049, 200050}, {0, 0, 100049, 200050}};
  ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form)));
  ASSERT_EQ(load(), 1);
  EXPECT_EQ(slot(kSlotWidth, 19), 1000);
  EXPECT_EQ(slot(kSlotLength, 19), 2001);
  for (int n = 0; n < 19; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(slot(kSlotWidth, n), 2100);
    EXPECT_EQ(slot(kSlotLength, n), 2970);
  }
  // The model's papers are forms now: a custom-size one under its slot's name.
  DWORD needed = 0, count = 0;
  EnumFormsW(printer_, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> all(needed);
  ASSERT_TRUE(EnumFormsW(printer_, 1, all.data(), needed, &needed, &count));
  size_t user = 0;
  for (DWORD i = 0; i < count; ++i) {
    FORM_INFO_1W entry;
    std::memcpy(&entry, all.data() + i * sizeof entry, sizeof entry);
    user += !(entry.Flags & FORM_BUILTIN);
  }
  EXPECT_GE(user, 3u);
}

TEST_F(SheetSettingsTest, PrivateSettingsFromTheSideDataFileOrTheStore) {
  const std::vector<BYTE> fromFile = test_FaxSection(1), fromStore = test_FaxSection(2),
                          fromUser = test_FaxSection(3);
  savePrivate(nullptr, NDEV_STORE_PRINTER_DATA, fromStore);
  savePrivate(nullptr, NDEV_STORE_USER, fromUser);
  WCHAR path[UI_SIDE_DATA_PATH_CHARS + 1] = {};
  ASSERT_TRUE(ui_MakeSideDataPath(path, UI_SIDE_DATA_PATH_CHARS + 1));
  savePrivate(path, 0, fromFile);

  std::vector<BYTE> in = withPath(path);
  ASSERT_EQ(load(&in), 1);
  EXPECT_EQ(extra(), fromFile);
  EXPECT_EQ(sideDataPath(), std::u16string(path));

  // A file that does not load: the path is cleared and the store named by
  // 439 is taken.
  in = withPath(u"c:\\temp\\VTFmissing.tmp");
  ASSERT_EQ(load(&in), 1);
  EXPECT_EQ(extra(), fromStore);
  EXPECT_EQ(sideDataPath(), u"");
  in = withPath(u"c:\\temp\\VTFmissing.tmp", 1);
  ASSERT_EQ(load(&in), 1);
  EXPECT_EQ(extra(), fromUser);

  // A fax section the sheet cannot keep counts as a file that does not load.
  savePrivate(path, 0, test_FaxSection(87));
  in = withPath(path);
  ASSERT_EQ(load(&in), 1);
  EXPECT_EQ(extra(), fromStore);
  EXPECT_EQ(sideDataPath(), u"");

  // Nothing stored at all: the defaults, without extra data.
  ASSERT_TRUE(DeleteFileW(path));
  ASSERT_EQ(DeletePrinterDataW(printer_, const_cast<LPWSTR>(NDEV_VALUE_NONDEV_SIZE)), ERROR_SUCCESS);
  in = withPath(path);
  ASSERT_EQ(load(&in), 1);
  EXPECT_TRUE(extra().empty());
  std::vector<BYTE> defaultBlock(DM_FULL_BYTES - DM_EXCHANGE_BYTES);
  ASSERT_TRUE(ndev_GetDefaultNonDevDataFor(session_, defaultBlock.data()));
  const std::vector<BYTE> loaded = devmode();
  EXPECT_TRUE(std::equal(defaultBlock.begin(), defaultBlock.end(), loaded.begin() + DM_EXCHANGE_BYTES));
}
