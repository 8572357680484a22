// Where a document sheet's result goes, over the module's static build: the
// side-data file of an application's print dialog, the user's stores of
// the Printing Preferences window and the printer's data of the printers
// folder, by the window the sheet's owner hangs under.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "common/devmode.h"
#include "common/fax.h"
#include "common/fmap.h"
#include "common/merge.h"
#include "common/ndev.h"
#include "common/spl.h"
#include "common/ui-state.h"
#include "common/usr.h"
#include "uicore-inner.h"
#include "ui.h"

namespace {

// A text setting: the path of the side-data file, or an empty string when the result went to a
// store instead.
constexpr DDMID kSideDataPath = 374;
// Expected to be 1 after a result is kept for the user and 0 after it becomes the printer's
// default.
constexpr DDMID kPerUserSettings = 439;

// Feeds a finished sheet's settings to ui_StoreDocumentResult and looks at each place they might
// have gone. settings_ is the input and out_ the devmode handed back; the window from hostWindow()
// and the mode given to store() choose the destination. The has and load helpers then tell the
// printer's data from the user's store, so a test can also show that the other place stayed empty.
class ResultInnerTest : public UiInnerTest {
 protected:
  void SetUp() override {
    UiInnerTest::SetUp();
    if (HasFatalFailure()) return;
    settings_ = defaults();
    printerData_.assign(SPL_PRINTERDATA_BUFFER_BYTES, 0);
    // The 16 bytes beyond the exchange size keep the fill pattern, which lets a test notice a
    // write past the end. The pattern also marks bytes that were never written.
    out_.assign(DM_EXCHANGE_BYTES + 16, 0xA5);
  }
  void TearDown() override {
    // The list holds top-level windows; destroying one takes its frame and page with it. This
    // comes before the base class takes down its own state.
    for (HWND window : windows_) DestroyWindow(window);
    UiInnerTest::TearDown();
  }
  // A page of a sheet under a top-level window titled title (the sheet's
  // frame the title is read from lies between them).
  HWND hostWindow(const char16_t* title) {
    HWND top = plat_CreateTestWindow(nullptr, nullptr, nullptr, nullptr);
    HWND frame = plat_CreateTestWindow(top, nullptr, nullptr, nullptr);
    HWND page = plat_CreateTestWindow(frame, nullptr, nullptr, nullptr);
    EXPECT_TRUE(SetWindowTextW(frame, title));
    windows_.push_back(top);
    return page;
  }
  LONG store(HWND owner, SHORT mode, const std::vector<BYTE>& extra = {}) {
    // Built anew for each call because it points into the fixture's vectors, which tests reassign
    // between calls. Without extra data it carries a length of 0 and a null pointer.
    UiDocumentResult result{owner,
                            printer_,
                            kInnerPrinter,
                            mode,
                            session_,
                            dm(settings_),
                            reinterpret_cast<PrinterDataBuffer*>(printerData_.data()),
                            static_cast<WORD>(extra.size()),
                            extra.empty() ? nullptr : extra.data()};
    return ui_StoreDocumentResult(&result, reinterpret_cast<DEVMODEW*>(out_.data()));
  }
  std::u16string sideDataPath(std::vector<BYTE>& settings) {
    WORD type = 0;
    DWORD size = 0;
    DdmValue value{};
    // The question mark stands for a failed lookup, so it cannot be mistaken for the empty path
    // that a per-user store is expected to leave.
    if (fmap_GetValue(kSideDataPath, dm(settings), nullptr, &type, &size, &value) != 0 || !value.text) return u"?";
    return value.text;
  }
  bool hasValue(const char16_t* name) {
    DWORD type = 0, needed = 0;
    // Asks with no buffer: a value that holds data answers ERROR_MORE_DATA and an empty one
    // ERROR_SUCCESS, so both count as present.
    const DWORD rc = GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, nullptr, 0, &needed);
    return rc == ERROR_MORE_DATA || rc == ERROR_SUCCESS;
  }
  bool userPrivateSettings() {
    // Room for the part of the full devmode that lies beyond the exchange bytes. The call names
    // the user's store, so settings kept with the printer do not count.
    std::vector<BYTE> nonDev(DM_FULL_BYTES - DM_EXCHANGE_BYTES);
    return ndev_LoadSettings(printer_, session_, nullptr, NDEV_STORE_USER, nullptr, nonDev.data(), nullptr,
                             nullptr) != FALSE;
  }
  std::vector<BYTE> hostFile(const std::u16string& path) {
    std::string bytes = test_ReadHostFile(machinePath(path));
    return std::vector<BYTE>(bytes.begin(), bytes.end());
  }
  // The host file of a "c:\\..." path of the machine.
  std::string machinePath(const std::u16string& path) {
    std::string relative = test_Ascii(path);
    // A path on another drive, or one that failed to resolve, gives an empty string. Otherwise
    // c:\temp\VTF1.tmp becomes c/temp/VTF1.tmp below the test root.
    if (relative.rfind("c:\\", 0) != 0) return {};
    relative = "c/" + relative.substr(3);
    for (char& c : relative) c = c == '\\' ? '/' : c;
    return rootPath(relative);
  }

  std::vector<BYTE> settings_, printerData_, out_;
  std::vector<HWND> windows_;
};

bool local_Contains(const std::vector<BYTE>& bytes, const char16_t* tag) {
  const auto* begin = reinterpret_cast<const BYTE*>(tag);
  // Two bytes for each character and no terminator: the seven characters of NDEV001 are searched
  // as 14 bytes. The search goes byte by byte, so the tag may start at an odd offset.
  const auto* end = begin + std::char_traits<char16_t>::length(tag) * 2;
  return std::search(bytes.begin(), bytes.end(), begin, end) != bytes.end();
}

}  // namespace

TEST_F(ResultInnerTest, AnApplicationsDialogGetsASideDataFile) {
  HWND dialog = hostWindow(u"Print");
  // The fax section travels as extra data, which is why its tag is expected in the file below.
  ASSERT_EQ(store(dialog, UI_SHEET_DOCUMENT, test_FaxSection(1)), 1);
  std::vector<BYTE> out(out_.begin(), out_.begin() + DM_EXCHANGE_BYTES);
  // The result covers the exchange bytes alone, so the copy is filled with zeros to the full size
  // before the lookup helpers treat it as a whole devmode.
  out.resize(DM_FULL_BYTES, 0);
  const std::u16string path = sideDataPath(out);
  EXPECT_EQ(path.substr(0, 11), u"c:\\temp\\VTF");
  EXPECT_EQ(path.substr(path.size() - 4), u".tmp");
  EXPECT_EQ(number(out, kPerUserSettings), 1);
  EXPECT_EQ(out_[DM_EXCHANGE_BYTES], 0xA5) << "1,568 bytes only";
  const std::vector<BYTE> file = hostFile(path);
  EXPECT_TRUE(local_Contains(file, u"NDEV001"));
  EXPECT_TRUE(local_Contains(file, u"TMBINFO"));
  EXPECT_TRUE(local_Contains(file, u"RFAX001"));
  // Listed for clean-up under the user's key.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, fax_GetTempFileKey(), 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD values = 0;
  RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                   nullptr);
  RegCloseKey(key);
  EXPECT_GE(values, 1u);
  // The user's document record, and nothing in the printer's data.
  std::vector<BYTE> record(USR_RECORD_BYTES);
  EXPECT_TRUE(usr_LoadUserSettingInfo(printer_, session_, record.data(), USR_PART_KEEP_PRINTER));
  // Application settings must not become defaults for everyone who uses the printer.
  EXPECT_FALSE(hasValue(u"N_DevSize"));
  EXPECT_FALSE(hasValue(u"UserSettingInfoSize"));

  // A second OK with the devmode the application got reuses the file.
  settings_ = out;
  ASSERT_EQ(store(dialog, UI_SHEET_DOCUMENT), 1);
  std::vector<BYTE> again(out_.begin(), out_.begin() + DM_EXCHANGE_BYTES);
  again.resize(DM_FULL_BYTES, 0);
  EXPECT_EQ(sideDataPath(again), path);
  EXPECT_FALSE(local_Contains(hostFile(path), u"RFAX001")) << "rewritten without fax data";
  // An equal path alone would not reveal a second file left behind, so the files are counted. The
  // count has to come before the third store, which creates another one.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(machinePath(u"c:\\temp")))
    files += entry.path().filename().string().rfind("VTF", 0) == 0;
  EXPECT_EQ(files, 1u);

  // The Printing Preferences window counts as an application in mode 33.
  settings_ = defaults();
  ASSERT_EQ(store(hostWindow(u"Orim Office Printing Preferences"), UI_SHEET_DOCUMENT), 1);
  std::vector<BYTE> third(out_.begin(), out_.begin() + DM_EXCHANGE_BYTES);
  third.resize(DM_FULL_BYTES, 0);
  EXPECT_NE(sideDataPath(third), path);
  EXPECT_EQ(sideDataPath(third).substr(0, 11), u"c:\\temp\\VTF");
}

TEST_F(ResultInnerTest, ThePrintingPreferencesWindowStoresPerUser) {
  // The window title is the same as in the last case of the previous test; the mode alone sends
  // the result to the user's store instead of a file.
  ASSERT_EQ(store(hostWindow(u"Orim Office Printing Preferences"), UI_SHEET_USER_DEFAULT), 1);
  std::vector<BYTE> out(out_.begin(), out_.begin() + DM_EXCHANGE_BYTES);
  out.resize(DM_FULL_BYTES, 0);
  EXPECT_EQ(sideDataPath(out), u"");
  EXPECT_EQ(number(out, kPerUserSettings), 1);
  EXPECT_TRUE(userPrivateSettings());
  EXPECT_FALSE(hasValue(u"N_DevSize"));
  EXPECT_FALSE(hasValue(u"UserSettingInfoSize"));
}

TEST_F(ResultInnerTest, ThePrintersFolderStoresThePrintersDefaults) {
  // Starting from 1 makes the 0 expected below proof that the store cleared it.
  EXPECT_TRUE(dm_SetNumber(kPerUserSettings, dm(settings_), nullptr, 1));
  ASSERT_EQ(store(hostWindow(u"Printers"), UI_SHEET_USER_DEFAULT), 1);
  std::vector<BYTE> out(out_.begin(), out_.begin() + DM_EXCHANGE_BYTES);
  out.resize(DM_FULL_BYTES, 0);
  EXPECT_EQ(number(out, kPerUserSettings), 0);
  for (const char16_t* value : {u"N_DevSize", u"TMBInfoSize", u"UserSettingInfoSize"}) EXPECT_TRUE(hasValue(value));
  EXPECT_FALSE(hasValue(u"PrinterDataSize")) << "only the device sheet writes it";
  EXPECT_FALSE(userPrivateSettings());

  // Without full access nothing is stored, but the caller has the settings.
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(kInnerPrinter, PLAT_SPL_DENY_FULL_ACCESS));
  settings_ = defaults({{kPerUserSettings, 1}});
  // Refilled so that the comparison below cannot pass on bytes left from the successful store.
  out_.assign(out_.size(), 0xA5);
  EXPECT_EQ(store(hostWindow(u"Printers"), UI_SHEET_USER_DEFAULT), -1);
  // The settings come back exactly as given, so the per-user number is still 1 here, unlike after
  // the successful store.
  EXPECT_TRUE(std::equal(settings_.begin(), settings_.begin() + DM_EXCHANGE_BYTES, out_.begin()));
  // Access is restored first, so the -1 for a null result cannot be blamed on the refusal.
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(kInnerPrinter, 0));
  EXPECT_EQ(ui_StoreDocumentResult(nullptr, reinterpret_cast<DEVMODEW*>(out_.data())), -1);
}

TEST_F(ResultInnerTest, SideDataFileFolders) {
  WCHAR path[UI_SIDE_DATA_PATH_CHARS + 1] = {};
  // With no room for a path the function reports failure, while in the cases below a missing
  // folder makes it fall back to another place.
  EXPECT_EQ(ui_MakeSideDataPath(path, 0), FALSE);
  plat_FailFolderGetters(PLAT_FOLDER_TEMP);
  ASSERT_EQ(ui_MakeSideDataPath(path, UI_SIDE_DATA_PATH_CHARS + 1), TRUE);
  EXPECT_EQ(std::u16string(path).substr(0, 14), u"c:\\windows\\VTF");
  // With each of these folders failing, what is left is a fixed name in the root of the drive,
  // without the VTF prefix.
  plat_FailFolderGetters(PLAT_FOLDER_TEMP | PLAT_FOLDER_WINDOWS | PLAT_FOLDER_SYSTEM | PLAT_FOLDER_CURRENT);
  ASSERT_EQ(ui_MakeSideDataPath(path, UI_SIDE_DATA_PATH_CHARS + 1), TRUE);
  EXPECT_EQ(std::u16string(path), u"c:\\vtfdp.tmp");
  // The function creates the file as well as naming it, and the repeated call below has to accept
  // the file it finds.
  EXPECT_TRUE(std::filesystem::is_regular_file(machinePath(path)));
  // It is there already: the same name.
  ASSERT_EQ(ui_MakeSideDataPath(path, UI_SIDE_DATA_PATH_CHARS + 1), TRUE);
  EXPECT_EQ(std::u16string(path), u"c:\\vtfdp.tmp");
  // Clears the failure mask so that folder lookups work again after this test.
  plat_FailFolderGetters(0);
}
