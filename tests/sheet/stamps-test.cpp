// The stamp page and its dialogs over the sample model, in a sheet whose
// page list is the stamp page with its sub-entries, opened by the sheet
// driver: the stamp of the settings reconciled with the per-user store, the
// stamp list's choices, deleting, the add and edit dialog's name, colours
// and store, and the print options' rows and locks.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/fmap.h"
#include "common/module.h"
#include "common/stp.h"
#include "common/values.h"
#include "ctl-lists.h"
#include "page-entries.h"
#include "pngw.h"
#include "sheet-fixture.h"
#include "sht.h"
#include "stamp-pages.h"
#include "ui-utils.h"

namespace {

// One stamp setting as the test writes and reads it.
struct Field {
  DDMID id;
  WORD type;
  DWORD size;
};
constexpr Field kFields[] = {{297, CMN_TYPE_WSTR, 66},  {299, CMN_TYPE_WSTR, 130}, {301, CMN_TYPE_DWORD, 4},
                             {1287, CMN_TYPE_FLAGS, 4}, {302, CMN_TYPE_WORD, 2},   {303, CMN_TYPE_WORD, 2},
                             {1288, CMN_TYPE_FLAGS, 4}, {300, CMN_TYPE_WORD, 2},   {304, CMN_TYPE_LOGFONT, 92}};

DWORD local_Number(const StampRecord& r, DDMID id) {
  switch (id) {
    case 301: return r.value1;
    case 300: return r.value2;
    case 1287: return r.value3;
    case 302: return static_cast<WORD>(r.value4);
    case 303: return static_cast<WORD>(r.value5);
    case 1288: return r.value6;
    default: return 0;
  }
}

// The record's nine settings written into the set.
void local_WriteStamp(SettingsSet* set, const StampRecord& r) {
  for (const Field& f : kFields) {
    WORD rc = 0;
    if (f.id == 297 || f.id == 299) {
      const WCHAR* text = f.id == 297 ? r.name : r.text;
      rc = fmap_SetValue(f.id, set->devmode, set->printerData, f.type, f.size, &text);
    } else if (f.id == 304) {
      const LOGFONTW* font = &r.font;
      rc = fmap_SetValue(f.id, set->devmode, set->printerData, f.type, f.size, &font);
    } else {
      DdmValue v{};
      if (f.size == 2) {
        v.u16 = static_cast<WORD>(local_Number(r, f.id));
      } else {
        v.u32 = local_Number(r, f.id);
      }
      rc = fmap_SetValue(f.id, set->devmode, set->printerData, f.type, f.size, &v);
    }
    ASSERT_EQ(rc, 0) << f.id;
  }
}

std::u16string local_Text(const SettingsSet* set, DDMID id) {
  WORD type = 0;
  DWORD size = 0;
  DdmValue v{};
  if (fmap_GetValue(id, set->devmode, set->printerData, &type, &size, &v) != 0 || type != CMN_TYPE_WSTR) return u"?";
  return v.text ? v.text : u"";
}

// A stamp of the tests: the first built-in stamp under another name and
// text, with its own appearance.
StampRecord local_Stamp(const std::u16string& name, const std::u16string& text) {
  StampRecord r;
  std::memset(&r, 0, sizeof r);
  stp_LoadBuiltinStamp(&r, 1);
  std::memset(r.name, 0, sizeof r.name);
  std::memset(r.text, 0, sizeof r.text);
  name.copy(r.name, STP_NAME_CHARS);
  text.copy(r.text, STP_TEXT_CHARS);
  r.value1 = RGB(10, 20, 30);
  r.value2 = 3;
  r.value3 = 1;
  r.value4 = 1;
  r.value5 = 4;
  r.value6 = 0;
  return r;
}

std::u16string local_String(UINT id) {
  WCHAR text[512] = {};
  LoadStringW(cmn_GetResourceModule(), id, text, 512);
  return text;
}

// The message boxes of the run, their texts in order.
std::vector<std::u16string> local_Boxes() {
  std::vector<std::u16string> texts;
  for (DWORD i = 0; i < plat_ModalCount(); ++i) {
    PlatModalRecord record{};
    if (plat_ModalGet(i, &record) && record.kind == PLAT_MODAL_MESSAGEBOX) texts.push_back(record.text);
  }
  return texts;
}

const PageEntry* const kRoots[] = {&PageEntry17};

class StampPageTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    if (HasFatalFailure()) return;
    state_.printer = printer_;
    state_.session = session_;
    state_.permission = 1;
    state_.sheetMode = UI_SHEET_DOCUMENT;
    entries_ = ui_FlattenPageEntries(kRoots, 1, &entryCount_);
    ASSERT_NE(entries_, nullptr);
    state_.pageTable = ui_CreatePageTable(entries_, entryCount_);
    ASSERT_NE(state_.pageTable, nullptr);
    set_ = defaultsSet();
    // The store seeded with the built-in stamps before any test writes.
    DWORD count = 0;
    ASSERT_EQ(stp_CountStamps(printer_, &count, session_), STP_OK);
  }
  void TearDown() override {
    ses_Destroy(&sheet_);
    ui_FreePageTable(state_.pageTable);
    ses_FreeSettingsSet(&set_);
    if (entries_) GlobalFree(entries_);
    if (state_.stampAddName) GlobalFree(state_.stampAddName);
    SheetTest::TearDown();
  }

  // The sheet over set_ with the script's steps; the settings it leaves
  // in sheet_->current.
  ShtResult run(const std::string& script) {
    ShtResult result;
    ses_Destroy(&sheet_);
    sheet_ = ses_Create(nullptr, &state_, &set_, nullptr);
    EXPECT_NE(sheet_, nullptr);
    if (!sheet_) return result;
    LONG records = 0;
    PROPSHEETPAGEW* built = ui_BuildPropSheetPages(entries_, &state_, entryCount_, &records);
    EXPECT_NE(built, nullptr);
    if (!built) return result;
    for (LONG i = 0; i < records; ++i) {
      ui_PropSheetPageAt(built, i)->hInstance = cmn_GetResourceModule();
      ui_PropSheetPageAt(built, i)->lParam = reinterpret_cast<LPARAM>(sheet_);
    }
    PROPSHEETHEADERW header{};
    header.dwSize = PROPSHEETHEADERW_V2_SIZE;
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.pszCaption = u"Stamps";
    header.nPages = static_cast<UINT>(records);
    header.ppsp = built;
    ShtRequest request;
    request.host = SHT_HOST_PLAIN;
    request.plain = &header;
    std::string why;
    EXPECT_TRUE(sht_ParseScript(script, &request.steps, &why)) << why;
    plat_ModalClear();
    EXPECT_TRUE(sht_Run(request, &result)) << script << (result.failures.empty() ? "" : result.failures[0]);
    GlobalFree(built);
    ui_FreePageTitles(&state_);
    return result;
  }
  SettingsSet* current() const { return sheet_ ? sheet_->current : nullptr; }
  // The stored user stamp of the name, or a zero record.
  StampRecord stored(const std::u16string& name) const {
    StampRecord r;
    std::memset(&r, 0, sizeof r);
    EXPECT_EQ(stp_GetStamp(printer_, name.c_str(), &r, FALSE, session_), STP_OK) << test_Ascii(name);
    return r;
  }
  // Stamps added until the store is full.
  void fillStore() {
    for (int i = 0; i < 40 && stp_CanAddStamp(printer_, (u"Full " + std::u16string(1, u'A' + i)).c_str(), session_) ==
                                  STP_OK;
         ++i) {
      StampRecord r = local_Stamp(u"Full " + std::u16string(1, u'A' + i), u"Full");
      ASSERT_EQ(stp_SaveStamp(printer_, &r, session_), STP_OK);
    }
    ASSERT_EQ(stp_CanAddStamp(printer_, u"One more", session_), STP_LIMIT);
  }

  UiState state_{};
  SettingsSet set_{};
  SheetSession* sheet_ = nullptr;
  const PageEntry** entries_ = nullptr;
  LONG entryCount_ = 0;
};

}  // namespace

// ------------------------------------------------------------ the page

TEST_F(StampPageTest, ThePageListHoldsTheStampPageAndItsDialogs) {
  ASSERT_EQ(entryCount_, 4);
  EXPECT_EQ(entries_[0]->pageIndex, 17);
  EXPECT_EQ(entries_[1]->pageIndex, 18);
  EXPECT_EQ(entries_[2]->pageIndex, 19);
  EXPECT_EQ(entries_[3]->pageIndex, 25);
  EXPECT_EQ(PageEntry17.controls->count, 9);
  EXPECT_EQ(PageEntry17.descriptor->templateId, 524u);
  EXPECT_EQ(PageEntry17.descriptor->titleItem, 0x901E);
  EXPECT_EQ(StampAddDialog.templateId, 525u);
  EXPECT_EQ(StampEditDialog.templateId, 525u);
  EXPECT_EQ(StampOptionsDialog.templateId, 536u);
  // No root list of the sheets holds the page.
  for (const PageEntry* root : DocumentRootPages) EXPECT_NE(root, &PageEntry17);
  for (const PageEntry* root : DeviceRootPages) EXPECT_NE(root, &PageEntry17);
  std::vector<WORD> ids(StampRefreshIds, StampRefreshIds + STPG_REFRESH_COUNT);
  EXPECT_EQ(ids.size(), 26u);
  EXPECT_EQ(ids.front(), 297);
  EXPECT_EQ(ids.back(), 319);
}

TEST_F(StampPageTest, ThePageOpensWithItsPictureAndTheHiddenButton) {
  const std::string folder = test_ProgramFolder() + "/pictures";
  std::filesystem::create_directories(folder);
  const ShtResult result = run("read 1547\npng " + folder + "\nok\n");
  EXPECT_TRUE(result.ok);
  ASSERT_FALSE(result.reads.empty());
  EXPECT_NE(result.reads[0].find("hidden"), std::string::npos) << result.reads[0];
  ASSERT_EQ(result.pictures.size(), 1u);
  EXPECT_NE(result.pictures[0].find("524-"), std::string::npos) << result.pictures[0];
  // An empty stamp asks nothing.
  EXPECT_TRUE(local_Boxes().empty());
}

// ------------------------------------------------------ reconciliation

TEST_F(StampPageTest, AStampOfTheSettingsIsReconciledWithTheStoreWhenThePageOpens) {
  struct Case {
    const char* what;
    bool storeFirst;      // a stamp of the name is in the store
    bool storedDiffers;   // with another text
    bool full;            // the store holds 32 user stamps
    const char* answer;   // to the message, or null for none
    UINT message;
    const char16_t* textAfter;  // the settings' stamp text after the run
    const char16_t* storedText;  // the store's text after, or null for none
  };
  const Case cases[] = {
      {"not stored", false, false, false, "ok", 430, u"From the document", u"From the document"},
      {"not stored, store full", false, false, true, "ok", 431, u"", nullptr},
      {"differs, OK keeps the settings'", true, true, false, "ok", 429, u"From the document", u"From the document"},
      {"differs, Cancel loads the stored", true, true, false, "cancel", 429, u"From the store", u"From the store"},
      {"equal", true, false, false, nullptr, 0, u"From the document", u"From the document"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string name = u"Doc Stamp";
    stp_DeleteStamp(printer_, name.c_str(), session_);
    if (c.full) fillStore();
    if (HasFatalFailure()) return;
    if (c.storeFirst) {
      StampRecord kept = local_Stamp(name, c.storedDiffers ? u"From the store" : u"From the document");
      ASSERT_EQ(stp_SaveStamp(printer_, &kept, session_), STP_OK);
    }
    local_WriteStamp(&set_, local_Stamp(name, u"From the document"));
    std::string script;
    if (c.answer) {
      script += std::string("expect message answer ") + c.answer + "\n";
    }
    script += "read 1361\nok\n";
    const ShtResult result = run(script);
    const std::vector<std::u16string> boxes = local_Boxes();
    ASSERT_EQ(boxes.size(), c.answer ? 1u : 0u);
    if (!boxes.empty()) {
      EXPECT_EQ(test_Ascii(boxes[0]), test_Ascii(local_String(c.message)));
    }
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(test_Ascii(local_Text(current(), 299)), test_Ascii(c.textAfter));
    if (c.storedText) {
      EXPECT_EQ(test_Ascii(stored(name).text), test_Ascii(c.storedText));
      // The list shows the stamp.
      ASSERT_FALSE(result.reads.empty());
      EXPECT_NE(result.reads[0].find("selection=7 count=8"), std::string::npos) << result.reads[0];
    } else {
      EXPECT_EQ(stp_IsStampNameUsed(printer_, name.c_str(), session_), 99);
      EXPECT_EQ(test_Ascii(local_Text(current(), 297)), "");
    }
    // The next case starts from a store without the test's stamps.
    for (int i = 0; i < 40; ++i) stp_DeleteStamp(printer_, (u"Full " + std::u16string(1, u'A' + i)).c_str(), session_);
    ses_FreeSettingsSet(&set_);
    set_ = defaultsSet();
  }
}

TEST_F(StampPageTest, TheStoredStampIsItsThreeHundredEightBytes) {
  const StampRecord expected = local_Stamp(u"Doc Stamp", u"From the document");
  local_WriteStamp(&set_, expected);
  run("expect message answer ok\nok\n");
  BYTE bytes[STP_RECORD_BYTES];
  stp_RecordToBytes(&expected, bytes);
  std::string hex = test_HexDigits(bytes, STP_RECORD_BYTES, false);
  int found = 0;
  for (std::string line : sht_UserValues()) {
    if (line.find("\\Stamps\\Doc Stamp ") == std::string::npos) continue;
    ++found;
    for (char& ch : line) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_NE(line.find(" 308 "), std::string::npos) << line;
    EXPECT_NE(line.find(hex), std::string::npos) << line;
  }
  EXPECT_EQ(found, 1);
}

// ------------------------------------------------------ choosing, deleting

TEST_F(StampPageTest, ChoosingAUserStampLoadsItAndTheEmptyEntryClearsIt) {
  const StampRecord user = local_Stamp(u"User One", u"Chosen text");
  ASSERT_EQ(stp_SaveStamp(printer_, &user, session_), STP_OK);
  run("choose 1361 \"User One\"\nok\n");
  ASSERT_NE(current(), nullptr);
  StampRecord read;
  ASSERT_TRUE(stpg_StampFromSettings(nullptr, session_, current()->devmode, current()->printerData, &read));
  EXPECT_EQ(std::memcmp(&read, &user, sizeof read), 0);
  // From there the empty entry clears the stamp.
  ses_CopySettingsSet(&set_, current());
  run("choose 1361 0\nok\n");
  EXPECT_TRUE(local_Boxes().empty());
  EXPECT_EQ(test_Ascii(local_Text(current(), 297)), "");
  EXPECT_EQ(test_Ascii(local_Text(current(), 299)), "");
}

TEST_F(StampPageTest, ADoubleClickOpensTheEditDialogWhileEditIsEnabled) {
  const StampRecord user = local_Stamp(u"User One", u"Chosen text");
  ASSERT_EQ(stp_SaveStamp(printer_, &user, session_), STP_OK);
  local_WriteStamp(&set_, user);
  const ShtResult result = run("dblclick 1361\nexpect dialog 525 {\n read 1369\n click 1091\n}\nok\n");
  EXPECT_TRUE(result.ok);
  // The dialog shows the stamp the click chose.
  ASSERT_EQ(result.reads.size(), 1u);
  EXPECT_NE(result.reads[0].find("Edit text=\"" + test_Ascii(local_Text(current(), 297)) + "\""), std::string::npos)
      << result.reads[0];
}

TEST_F(StampPageTest, DeleteAsksAndRemovesAUserStampButNotABuiltInOne) {
  const StampRecord user = local_Stamp(u"User One", u"Chosen text");
  ASSERT_EQ(stp_SaveStamp(printer_, &user, session_), STP_OK);
  local_WriteStamp(&set_, user);
  run("click 1360\nexpect message answer cancel\nok\n");
  EXPECT_EQ(stp_IsStampNameUsed(printer_, u"User One", session_), STP_OK);
  run("click 1360\nexpect message answer ok\nok\n");
  const std::vector<std::u16string> boxes = local_Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  WCHAR* text = nullptr;
  ASSERT_TRUE(ui_LoadFormatString(nullptr, &text, 0, 484, u"User One"));
  EXPECT_EQ(test_Ascii(boxes[0]), test_Ascii(text));
  GlobalFree(text);
  EXPECT_EQ(stp_IsStampNameUsed(printer_, u"User One", session_), 99);
  EXPECT_EQ(test_Ascii(local_Text(current(), 297)), "");
  // A built-in stamp is no user stamp: nothing is asked or deleted.
  StampRecord builtin;
  ASSERT_TRUE(stp_LoadBuiltinStamp(&builtin, 1));
  ses_FreeSettingsSet(&set_);
  set_ = defaultsSet();
  local_WriteStamp(&set_, builtin);
  const ShtResult result = run("read 1360\nok\n");
  ASSERT_EQ(result.reads.size(), 1u);
  EXPECT_NE(result.reads[0].find("disabled"), std::string::npos) << result.reads[0];
  EXPECT_TRUE(local_Boxes().empty());
  EXPECT_EQ(stp_IsStampNameUsed(printer_, builtin.name, session_), STP_BUILTIN_NAME);
}
