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
#include "layout-measure.h"
#include "page-entries.h"
#include "pngw.h"
#include "script-steps.h"
#include "sheet-fixture.h"
#include "sht.h"
#include "stamp-pages.h"
#include "ui-utils.h"
#include "ui.h"

namespace {

// One stamp setting as the test writes and reads it.
struct Field {
  // The setting's id in the field map. The switch in local_Number and the branches in
  // local_WriteStamp go by it, so an id added to the table needs a place in one of them.
  DDMID id;
  WORD type;
  // Size in bytes as fmap_SetValue takes it. For the two texts it counts the terminator: 66 bytes
  // are 33 UTF-16 units and 130 bytes are 65.
  DWORD size;
};
// The two FLAGS settings are four bytes wide and travel like DWORDs. The three WORD settings 302,
// 303 and 300 are two bytes wide, and local_WriteStamp tells the groups apart by size, not by
// type.
constexpr Field kFields[] = {{297, CMN_TYPE_WSTR, 66},  {299, CMN_TYPE_WSTR, 130}, {301, CMN_TYPE_DWORD, 4},
                             {1287, CMN_TYPE_FLAGS, 4}, {302, CMN_TYPE_WORD, 2},   {303, CMN_TYPE_WORD, 2},
                             {1288, CMN_TYPE_FLAGS, 4}, {300, CMN_TYPE_WORD, 2},   {304, CMN_TYPE_LOGFONT, 92}};

// Maps a numeric setting to the record member that holds it. The pointer-valued settings 297, 299
// and 304 have no case because local_WriteStamp handles them before it asks here, so the default
// is not reached from the table.
DWORD local_Number(const StampRecord& r, DDMID id) {
  switch (id) {
    case 301: return r.value1;
    case 300: return r.value2;
    case 1287: return r.value3;
    // Settings 302 and 303 are two bytes wide, so the low 16 bits of the member are taken; the
    // 0x202 of local_Stamp passes through unchanged.
    case 302: return static_cast<WORD>(r.value4);
    case 303: return static_cast<WORD>(r.value5);
    case 1288: return r.value6;
    default: return 0;
  }
}

// The record's nine settings written into the set.
void local_WriteStamp(SettingsSet* set, const StampRecord& r) {
  // The assertion at the end of the loop leaves this helper, not the test that called it. After a
  // failure the remaining settings keep their old values while the caller goes on.
  for (const Field& f : kFields) {
    WORD rc = 0;
    if (f.id == 297 || f.id == 299) {
      // A text setting is passed as the address of a pointer to the text, not as the text itself,
      // which is why the pointer needs a variable of its own here.
      const WCHAR* text = f.id == 297 ? r.name : r.text;
      rc = fmap_SetValue(f.id, set->devmode, set->printerData, f.type, f.size, &text);
    } else if (f.id == 304) {
      // The font goes the same way as the texts: the call gets the address of a pointer to the
      // LOGFONTW, with the size of the structure itself, 92 bytes.
      const LOGFONTW* font = &r.font;
      rc = fmap_SetValue(f.id, set->devmode, set->printerData, f.type, f.size, &font);
    } else {
      DdmValue v{};
      // The union member written has to match the width given to fmap_SetValue: 300, 302 and 303
      // go through u16, while 301, 1287 and 1288 go through u32.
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

// Gives a copy of a text setting, so the result outlives a closed dialog or a freed set. A failed
// read gives "?" and a null text gives "", so a test that expects an empty setting cannot pass
// because the lookup failed.
std::u16string local_Text(const SettingsSet* set, DDMID id) {
  WORD type = 0;
  DWORD size = 0;
  DdmValue v{};
  // The type is checked before v.text is used: for a numeric setting the same bytes would be a
  // number read as a pointer.
  if (fmap_GetValue(id, set->devmode, set->printerData, &type, &size, &v) != 0 || type != CMN_TYPE_WSTR) return u"?";
  return v.text ? v.text : u"";
}

// A stamp of the tests: the first built-in stamp under another name and
// text, with its own appearance.
StampRecord local_Stamp(const std::u16string& name, const std::u16string& text) {
  StampRecord r;
  // The tests compare whole records with memcmp, so bytes that no member assignment reaches must
  // have a known value too.
  std::memset(&r, 0, sizeof r);
  stp_LoadBuiltinStamp(&r, 1);
  // The built-in name and text are wiped completely. A shorter new name would otherwise leave the
  // end of the old one behind its own last character and break the byte comparisons.
  std::memset(r.name, 0, sizeof r.name);
  std::memset(r.text, 0, sizeof r.text);
  // The string's copy function writes no terminator and stops at the given count. The zeroed array
  // ends the text, and a longer name is cut at STP_NAME_CHARS.
  name.copy(r.name, STP_NAME_CHARS);
  text.copy(r.text, STP_TEXT_CHARS);
  // These six values become the settings 301, 300, 1287, 302, 303 and 1288 in that order when
  // local_WriteStamp sends them through local_Number. The font stays that of the built-in stamp.
  r.value1 = RGB(10, 20, 30);
  r.value2 = 3;
  r.value3 = 1;
  r.value4 = 1;
  r.value5 = 0x202;
  r.value6 = 0;
  return r;
}

// Expected texts are loaded from the resource module by id, so the tests compare with the
// resource's wording and not with a copy of it. A missing string comes back empty, and a text is
// cut at 511 units.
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
    // The log also records other modal kinds, such as the colour dialog, so the kind is checked.
    // The run helper clears the log before it starts, so the result covers the latest run.
    if (plat_ModalGet(i, &record) && record.kind == PLAT_MODAL_MESSAGEBOX) texts.push_back(record.text);
  }
  return texts;
}

// The root list names the stamp page alone. ui_FlattenPageEntries adds its sub-entries, which
// makes the four entries that the first test counts.
const PageEntry* const kRoots[] = {&PageEntry17};

// Settings flow from set_ into a session and are changed in sheet_->current. Both ways of showing
// something, the run helper for a whole sheet and openDialog for one dialog, replace the session,
// so a pointer from current() ends with the next call. To carry a result into the next run a test
// copies current() back into set_; otherwise the next run starts from the old set_.
class StampPageTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so the failure has to
    // be asked for here before its printer and session are used.
    if (HasFatalFailure()) return;
    state_.printer = printer_;
    state_.session = session_;
    state_.permission = 1;
    // The document sheet is the default of these tests. A test of another mode changes it before
    // it opens the dialog, because the locks are already applied when the dialog appears.
    state_.sheetMode = UI_SHEET_DOCUMENT;
    entries_ = ui_FlattenPageEntries(kRoots, 1, &entryCount_);
    ASSERT_NE(entries_, nullptr);
    // The table is built from entries_, which this fixture keeps until TearDown and releases after
    // the table.
    state_.pageTable = ui_CreatePageTable(entries_, entryCount_);
    ASSERT_NE(state_.pageTable, nullptr);
    set_ = defaultsSet();
    // The store seeded with the built-in stamps before any test writes.
    DWORD count = 0;
    ASSERT_EQ(stp_CountStamps(printer_, &count, session_), STP_OK);
  }
  void TearDown() override {
    while (!open_.empty()) closeDialog(open_.back().first, open_.back().second);
    // The order runs from user to used: dialogs hold the session, the session was made over state_
    // and set_, and the page table was built from entries_. The base fixture comes last because
    // its printer and session served them all.
    ses_Destroy(&sheet_);
    ui_FreePageTable(state_.pageTable);
    ses_FreeSettingsSet(&set_);
    if (entries_) GlobalFree(entries_);
    // Opening the add dialog leaves the name it started with in the state. closeDialog does not
    // free it itself, so what is left at the end of the test is freed here.
    if (state_.stampAddName) GlobalFree(state_.stampAddName);
    SheetTest::TearDown();
  }

  // The sheet over set_ with the script's steps; the settings it leaves
  // in sheet_->current.
  ShtResult run(const std::string& script) {
    // The script is parsed into steps, and the plain host then plays them against the header that
    // the show helper prepares. The session outlives the call, so tests can read current()
    // afterwards.
    ShtResult result;
    show([&](PROPSHEETHEADERW* header) {
      ShtRequest request;
      request.host = SHT_HOST_PLAIN;
      request.plain = header;
      std::string why;
      // A script that does not parse is a non-fatal failure: the reason is reported and the run
      // still goes ahead with the steps collected so far.
      EXPECT_TRUE(sht_ParseScript(script, &request.steps, &why)) << why;
      // Clearing just before the run lets a test demand an exact number of message boxes even when
      // it runs several scripts in a row.
      plat_ModalClear();
      EXPECT_TRUE(sht_Run(request, &result)) << script << (result.failures.empty() ? "" : result.failures[0]);
    });
    return result;
  }
  // The sheet's pages over a new session of set_, handed to shown in a
  // plain sheet's header.
  template <typename Shown>
  void show(Shown shown) {
    // The old session goes first, and with it the settings that current() pointed to. Whatever a
    // test still needs from the previous run must be copied out before this call.
    ses_Destroy(&sheet_);
    sheet_ = ses_Create(nullptr, &state_, &set_, nullptr);
    EXPECT_NE(sheet_, nullptr);
    if (!sheet_) return;
    LONG records = 0;
    PROPSHEETPAGEW* built = ui_BuildPropSheetPages(entries_, &state_, entryCount_, &records);
    EXPECT_NE(built, nullptr);
    if (!built) return;
    // The loop and nPages go by the number of records the builder reports, not by entryCount_,
    // which also counts the entries of the dialogs.
    for (LONG i = 0; i < records; ++i) {
      ui_PropSheetPageAt(built, i)->hInstance = cmn_GetResourceModule();
      // The page procedure finds its session through this value. openDialog hands the same session
      // over as the dialog's init parameter.
      ui_PropSheetPageAt(built, i)->lParam = reinterpret_cast<LPARAM>(sheet_);
    }
    PROPSHEETHEADERW header{};
    header.dwSize = PROPSHEETHEADERW_V2_SIZE;
    // This flag tells the property sheet that ppsp points to an array of page records; without it
    // the header's union would be read as page handles.
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.pszCaption = u"Stamps";
    header.nPages = static_cast<UINT>(records);
    header.ppsp = built;
    // The callback must be done with the sheet when it returns, since the page records and their
    // titles are freed right after it. A modal run satisfies this.
    shown(&header);
    GlobalFree(built);
    ui_FreePageTitles(&state_);
  }
  SettingsSet* current() const { return sheet_ ? sheet_->current : nullptr; }
  // One of the stamp dialogs on its own over a session of set_, modeless
  // and shown, as the page's button opens it.
  HWND openDialog(const PageDescriptor& dialog, HWND parent = nullptr) {
    // A dialog that is still open was given the old session, so it has to be closed before the
    // next one is opened. The tests do this at the end of each loop pass.
    ses_Destroy(&sheet_);
    sheet_ = ses_Create(nullptr, &state_, &set_, nullptr);
    EXPECT_NE(sheet_, nullptr);
    HWND window = CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(dialog.templateId), parent,
                                     dialog.procedure, reinterpret_cast<LPARAM>(sheet_));
    EXPECT_NE(window, nullptr);
    if (window) {
      ShowWindow(window, SW_SHOW);
      // The entry lets TearDown close the dialog when a fatal assertion ends the test before its
      // own closeDialog. The page index is kept along with the window because the controls are
      // looked up by it.
      open_.push_back({window, dialog.pageIndex});
    }
    return window;
  }
  void closeDialog(HWND window, LONG pageIndex) {
    if (!window) return;
    // The entry is removed before anything else happens to the window. The loop in TearDown runs
    // until the list is empty, so an entry left behind would keep it going forever.
    for (auto it = open_.begin(); it != open_.end(); ++it) {
      if (it->first == window) {
        open_.erase(it);
        break;
      }
    }
    ControlContext context{};
    // The control states are released through a context for WM_DESTROY, made while the window
    // still exists; DestroyWindow has to stay behind the release because the lookup of the
    // controls needs the window.
    ctx_Init(&context, window, nullptr, pageIndex, WM_DESTROY, UI_KIND_SUBDIALOG);
    const ControlRecord* records = nullptr;
    LONG count = 0;
    if (ui_GetPageControls(window, pageIndex, &records, &count)) ui_ReleaseControlStates(&context, records, count);
    // A context made with ctx_Init can end up holding a list of refresh ids. Whoever made the
    // context frees it, here and in the tests that build their own.
    if (context.refreshIds) GlobalFree(context.refreshIds);
    DestroyWindow(window);
    // What the dialog's deactivation would have deleted.
    for (HANDLE* font : {&state_.sampleFontBold, &state_.sampleFontBoldItalic}) {
      // The state outlives the dialog, so both font handles are deleted and then nulled. The next
      // dialog would otherwise find handles of deleted fonts.
      if (*font) DeleteObject(*font);
      *font = nullptr;
    }
  }
  // The stored user stamp of the name, or a zero record.
  StampRecord stored(const std::u16string& name) const {
    // The record is zeroed so that a failed lookup gives an empty text to compare, next to the
    // failure that names the stamp.
    StampRecord r;
    std::memset(&r, 0, sizeof r);
    EXPECT_EQ(stp_GetStamp(printer_, name.c_str(), &r, FALSE, session_), STP_OK) << test_Ascii(name);
    return r;
  }
  // Stamps added until the store is full.
  void fillStore() {
    // Names run from "Full A" upwards by character code, past Z if need be. With the limit of 32
    // an empty store takes 32 of them, and one that already holds three stamps takes 29. The bound
    // of 40 merely keeps the loop finite.
    for (int i = 0; i < 40 && stp_CanAddStamp(printer_, (u"Full " + std::u16string(1, u'A' + i)).c_str(), session_) ==
                                  STP_OK;
         ++i) {
      StampRecord r = local_Stamp(u"Full " + std::u16string(1, u'A' + i), u"Full");
      ASSERT_EQ(stp_SaveStamp(printer_, &r, session_), STP_OK);
    }
    // The loop also ends on other results than a full store, or after 40 names. This check makes
    // sure the reason was the limit, which is what the callers rely on.
    ASSERT_EQ(stp_CanAddStamp(printer_, u"One more", session_), STP_LIMIT);
  }

  UiState state_{};
  SettingsSet set_{};
  SheetSession* sheet_ = nullptr;
  const PageEntry** entries_ = nullptr;
  LONG entryCount_ = 0;
  // Open dialogs with their page indexes, the newest at the back. TearDown closes from the back.
  std::vector<std::pair<HWND, LONG>> open_;
};

}  // namespace

// ------------------------------------------------------------ the page

TEST_F(StampPageTest, ThePageListHoldsTheStampPageAndItsDialogs) {
  // The root comes first and its sub-entries follow, so a page can be checked by its position as
  // well as by its index.
  ASSERT_EQ(entryCount_, 4);
  EXPECT_EQ(entries_[0]->pageIndex, 17);
  EXPECT_EQ(entries_[1]->pageIndex, 18);
  EXPECT_EQ(entries_[2]->pageIndex, 19);
  EXPECT_EQ(entries_[3]->pageIndex, 25);
  EXPECT_EQ(PageEntry17.controls->count, 9);
  EXPECT_EQ(PageEntry17.descriptor->templateId, 524u);
  EXPECT_EQ(PageEntry17.descriptor->titleItem, 0x901E);
  // The add and edit dialogs share template 525. They differ in page index, which is why
  // closeDialog is given an index and cannot work from the template.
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
  const std::string folder = test_PictureFolder("sheets");
  std::filesystem::create_directories(folder);
  // The read comes before the picture and before OK, so it describes the button while the sheet is
  // still open.
  const ShtResult result = run("read 1547\npng " + folder + "\nok\n");
  EXPECT_TRUE(result.ok);
  ASSERT_FALSE(result.reads.empty());
  EXPECT_NE(result.reads[0].find("hidden"), std::string::npos) << result.reads[0];
  ASSERT_EQ(result.pictures.size(), 1u);
  // The picture's file name carries the template id, which shows that it was the stamp page that
  // was drawn.
  EXPECT_NE(result.pictures[0].find("524-"), std::string::npos) << result.pictures[0];
  // An empty stamp asks nothing.
  EXPECT_TRUE(local_Boxes().empty());
}

// The layout check of the stamp page as it runs and of the dialogs its
// buttons open (buttons on handlers of their own): the resource module's
// templates measured with the texts and states the page gives them.
struct StampLayout {
  std::vector<LayFault> faults;
  // Template ids in the order they were measured. An empty list of faults proves nothing by
  // itself; this list shows that the windows were really opened and looked at.
  std::vector<DWORD> measured;
};

void local_MeasureStampWindow(StampLayout* layout, HWND window, DWORD id, const ControlList* controls) {
  ASSERT_NE(window, nullptr) << id;
  // A window without children would pass the layout check with nothing in it to measure, so at
  // least one control is required.
  ASSERT_NE(GetWindow(window, GW_CHILD), nullptr) << id;
  HMODULE module = cmn_GetResourceModule();
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
  ASSERT_NE(found, nullptr) << id;
  // Memory from LockResource belongs to the loaded module and needs no release, so the check can
  // work on the template bytes in place.
  const auto* data = static_cast<const std::byte*>(LockResource(LoadResource(module, found)));
  // Noted after the assertions, so an id in the list means that the window existed, had controls
  // and had its template in the module.
  layout->measured.push_back(id);
  lay_CheckDialog({"texbank.rsb", module, id, 0, {data, SizeofResource(module, found)}, controls}, window,
                  &layout->faults);
}

// A dialog with the control list its descriptor names, for its labels.
void CALLBACK local_MeasureStampDialog(const PlatModalInfo* modal, void* data) {
  const ControlList* controls = nullptr;
  for (const PageDescriptor* d : {&StampAddDialog, &StampEditDialog, &StampOptionsDialog})
    if (d->templateId == modal->templateId) controls = ui_GetPageControlList(modal->window, d->pageIndex);
  EXPECT_NE(controls, nullptr) << modal->templateId;
  local_MeasureStampWindow(static_cast<StampLayout*>(data), modal->window, modal->templateId, controls);
}

// Runs inside the modal sheet: it measures the page first and then opens two dialogs from it. The
// edit dialog has no entry of its own because template 525 is already covered by the add button.
void CALLBACK local_MeasureStampPage(const PlatModalInfo* modal, void* data) {
  auto* layout = static_cast<StampLayout*>(data);
  HWND page = plat_PropSheetPageWindow(modal->window, 0);
  local_MeasureStampWindow(layout, page, plat_PropSheetPageTemplate(modal->window, 0), PageEntry17.controls);
  const struct {
    LONG button;
    DWORD templateId;
  } opened[] = {{1358, StampAddDialog.templateId}, {1091, StampOptionsDialog.templateId}};
  for (const auto& o : opened) {
    // Both script entries are queued before the click, because the click does not return until the
    // modal dialog has closed. The action measures the open dialog and the answer then cancels it.
    EXPECT_TRUE(test_ScriptAction(PLAT_MODAL_DIALOG, local_MeasureStampDialog, layout, o.templateId));
    EXPECT_TRUE(test_ScriptAnswer(PLAT_MODAL_DIALOG, IDCANCEL, o.templateId));
    EXPECT_TRUE(plat_Click(GetDlgItem(page, o.button))) << o.button;
    plat_Pump();
  }
  // Ends the sheet itself. Without this answer the PropertySheetW call in the test would have
  // nothing to close it.
  EXPECT_TRUE(test_ScriptAnswer(PLAT_MODAL_PROPSHEET, IDCANCEL));
}

// Also with the print options locked (the restriction, for a user in an
// application's dialog), where their labels must go grey with them.
TEST_F(StampPageTest, ThePageAndItsDialogsAreLaidOutAsTheyRun) {
  plat_SetAdministrator(FALSE);
  for (long restriction : {0L, 1L}) {
    SCOPED_TRACE(restriction);
    // The restriction is written into set_ before the sheet is shown, because the session takes
    // its settings from there when it is created.
    ASSERT_TRUE(test_SetTypedNumber(set_.devmode, set_.printerData, 5138, restriction));
    StampLayout layout;
    show([&layout](PROPSHEETHEADERW* header) {
      plat_ModalClear();
      plat_ScriptBegin();
      ASSERT_TRUE(test_ScriptAction(PLAT_MODAL_PROPSHEET, local_MeasureStampPage, &layout));
      PropertySheetW(header);
      // An entry left over would mean that a dialog expected by the script never opened.
      EXPECT_EQ(plat_ScriptRemaining(), 0u);
      plat_ScriptEnd();
    });
    // The page comes before its dialogs, giving 524, 525 and 536. A missing or extra id means that
    // a button opened nothing or something else.
    EXPECT_EQ(layout.measured, (std::vector<DWORD>{524, StampAddDialog.templateId, StampOptionsDialog.templateId}));
    for (const LayFault& fault : layout.faults) ADD_FAILURE() << lay_Describe(fault);
    EXPECT_EQ(plat_ModalErrorCount(), 0u);
  }
  plat_SetAdministrator(TRUE);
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
  // The settings always bring "From the document"; the rows vary what the store holds. In the
  // Cancel row the store has "From the store", message 429 is answered with cancel, and both sides
  // end with "From the store". With a full store the settings' stamp is cleared instead.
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
    // The store keeps its content from one case to the next, so the name is removed first. This
    // also leaves fillStore the whole room up to the limit.
    stp_DeleteStamp(printer_, name.c_str(), session_);
    if (c.full) fillStore();
    // The assertions in fillStore leave that helper only, so its failure is picked up here before
    // the case relies on a full store.
    if (HasFatalFailure()) return;
    if (c.storeFirst) {
      StampRecord kept = local_Stamp(name, c.storedDiffers ? u"From the store" : u"From the document");
      ASSERT_EQ(stp_SaveStamp(printer_, &kept, session_), STP_OK);
    }
    local_WriteStamp(&set_, local_Stamp(name, u"From the document"));
    std::string script;
    if (c.answer) {
      // The expectation comes before the first step because the page raises its question while it
      // opens, before the script reads anything.
      script += std::string("expect message answer ") + c.answer + "\n";
    }
    script += "read 1361\nok\n";
    const ShtResult result = run(script);
    const std::vector<std::u16string> boxes = local_Boxes();
    // Fatal, because the next check reads the first box. The case of equal stamps must raise none.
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
      // Positions count from zero, so selection 7 is the last of eight entries: the one user stamp
      // stands behind the fixed ones.
      EXPECT_NE(result.reads[0].find("selection=7 count=8"), std::string::npos) << result.reads[0];
    } else {
      // The value 99 is the answer for a name the store does not hold; the delete test sees it as
      // well once its stamp is gone.
      EXPECT_EQ(stp_IsStampNameUsed(printer_, name.c_str(), session_), 99);
      EXPECT_EQ(test_Ascii(local_Text(current(), 297)), "");
    }
    // The next case starts from a store without the test's stamps.
    for (int i = 0; i < 40; ++i) stp_DeleteStamp(printer_, (u"Full " + std::u16string(1, u'A' + i)).c_str(), session_);
    // The set is freed before it is assigned again, since the assignment would lose what the old
    // one holds. The fresh defaults carry no stamp into the next case.
    ses_FreeSettingsSet(&set_);
    set_ = defaultsSet();
  }
}

TEST_F(StampPageTest, TheStoredStampIsItsThreeHundredEightBytes) {
  const StampRecord expected = local_Stamp(u"Doc Stamp", u"From the document");
  local_WriteStamp(&set_, expected);
  // The settings hold a stamp that the store lacks, so opening the page asks, and the ok answer
  // writes the record that is examined below.
  run("expect message answer ok\nok\n");
  BYTE bytes[STP_RECORD_BYTES];
  stp_RecordToBytes(&expected, bytes);
  std::string hex = test_HexDigits(bytes, STP_RECORD_BYTES, false);
  int found = 0;
  for (std::string line : sht_UserValues()) {
    // Matched before the line is lowered, as the pattern has capitals. The space behind the name
    // keeps out longer names that begin the same way.
    if (line.find("\\Stamps\\Doc Stamp ") == std::string::npos) continue;
    ++found;
    // The case of the hex digits in the listing does not matter after this. The cast to unsigned
    // char is needed because tolower is undefined for negative values.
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
  // The whole record is compared, including the unused ends of the name and text, so the way from
  // the store through the settings and back must not leave stray bytes.
  EXPECT_EQ(std::memcmp(&read, &user, sizeof read), 0);
  // From there the empty entry clears the stamp.
  ses_CopySettingsSet(&set_, current());
  // This run starts from the copied settings, so there is a stamp to clear. Entry 0 of the list is
  // the empty one.
  run("choose 1361 0\nok\n");
  EXPECT_TRUE(local_Boxes().empty());
  EXPECT_EQ(test_Ascii(local_Text(current(), 297)), "");
  EXPECT_EQ(test_Ascii(local_Text(current(), 299)), "");
}

TEST_F(StampPageTest, TheListLabelKeepsItsWholeTextAtActivationAndAfterAChoice) {
  // The stamp list is shaped by its item's own operations and has no name,
  // so its label is not reduced to the suffix: it reads the template's text
  // when the page opens and after a choice refreshed the page.
  const StampRecord user = local_Stamp(u"User One", u"Chosen text");
  ASSERT_EQ(stp_SaveStamp(printer_, &user, session_), STP_OK);
  // The label is read before and after the choice, and the list last, so the first two results
  // belong to 1363 and the third to 1361.
  const ShtResult result = run("read 1363\nchoose 1361 \"User One\"\nread 1363\nread 1361\nok\n");
  EXPECT_TRUE(result.ok);
  ASSERT_EQ(result.reads.size(), 3u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NE(result.reads[i].find("text=\"&Stamps:\" enabled visible"), std::string::npos) << result.reads[i];
  }
  // The choice went in, so the second read followed a refresh.
  EXPECT_EQ(result.reads[2].find("selection=0 "), std::string::npos) << result.reads[2];
  ASSERT_NE(current(), nullptr);
  EXPECT_EQ(test_Ascii(local_Text(current(), 297)), "User One");
}

TEST_F(StampPageTest, ADoubleClickOpensTheEditDialogWhileEditIsEnabled) {
  const StampRecord user = local_Stamp(u"User One", u"Chosen text");
  ASSERT_EQ(stp_SaveStamp(printer_, &user, session_), STP_OK);
  local_WriteStamp(&set_, user);
  // Button numbers depend on the window: 1091 opens the print options on the page, but in dialog
  // 525 it leaves without storing, while 1408 is the OK that stores.
  const ShtResult result = run("dblclick 1361\nexpect dialog 525 {\n read 1369\n click 1091\n}\nok\n");
  EXPECT_TRUE(result.ok);
  // The dialog shows the stamp the click chose.
  ASSERT_EQ(result.reads.size(), 1u);
  // The expected name is taken from setting 297 after the run, so the test does not depend on
  // which row the double click lands on.
  EXPECT_NE(result.reads[0].find("Edit text=\"" + test_Ascii(local_Text(current(), 297)) + "\""), std::string::npos)
      << result.reads[0];
}

TEST_F(StampPageTest, DeleteAsksAndRemovesAUserStampButNotABuiltInOne) {
  const StampRecord user = local_Stamp(u"User One", u"Chosen text");
  ASSERT_EQ(stp_SaveStamp(printer_, &user, session_), STP_OK);
  // The settings hold exactly the stored stamp, so the page opens without the reconciliation
  // message and the single box counted below is the delete question.
  local_WriteStamp(&set_, user);
  run("click 1360\nexpect message answer cancel\nok\n");
  EXPECT_EQ(stp_IsStampNameUsed(printer_, u"User One", session_), STP_OK);
  // The cancelled run did not write back to set_, so this one starts with the same stamp and can
  // delete it.
  run("click 1360\nexpect message answer ok\nok\n");
  const std::vector<std::u16string> boxes = local_Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  WCHAR* text = nullptr;
  // The text is allocated for the caller, who frees it with GlobalFree after the comparison.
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

// ------------------------------------------------- add and edit dialog

std::u16string local_WindowText(HWND window) {
  WCHAR text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

TEST_F(StampPageTest, TheAddAndEditDialogsHaveTheirTitlesAndPictures) {
  // The edit dialog over a boxed, turned stamp; its preview is drawn by
  // the preview control.
  StampRecord boxed = local_Stamp(u"Boxed", u"Turned and boxed");
  boxed.value4 = 1;
  // The escapement counts tenths of a degree, so 300 turns the text by 30 degrees.
  boxed.font.lfEscapement = 300;
  local_WriteStamp(&set_, boxed);
  HWND edit = openDialog(StampEditDialog);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(test_Ascii(local_WindowText(edit)), test_Ascii(local_String(424)));
  EXPECT_EQ(test_Ascii(local_Text(current(), 297)), "Boxed");
  RECT client{};
  GetClientRect(GetDlgItem(edit, 1453), &client);
  EXPECT_GE(client.right - client.left, 160);
  EXPECT_GE(client.bottom - client.top, 160);
  const std::string folder = test_PictureFolder("dialogs");
  std::filesystem::create_directories(folder);
  // The window is painted explicitly before it is saved, so that the picture contains the drawn
  // preview.
  plat_PaintTree(edit);
  std::string why;
  EXPECT_TRUE(pngw_WriteWindow(edit, folder + "/525.png", &why)) << why;
  // Closed before the add dialog is opened, since openDialog destroys the session this one still
  // uses.
  closeDialog(edit, STPG_EDIT_INDEX);
  HWND add = openDialog(StampAddDialog);
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(test_Ascii(local_WindowText(add)), test_Ascii(local_String(423)));
  // The add dialog starts from the default stamp and keeps its name.
  ASSERT_NE(state_.stampAddName, nullptr);
  EXPECT_EQ(test_Ascii(state_.stampAddName), test_Ascii(local_Text(current(), 297)));
  closeDialog(add, STPG_ADD_INDEX);
}

TEST_F(StampPageTest, InTheAddDialogTheNameFollowsTheTextInTheAnsiCodePage) {
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  // In code page 932 each of the two kanji takes two bytes and the name holds 32. Thirty letters
  // and one kanji make exactly 32, so it stays and the second is dropped. Thirty-one letters leave
  // room for half a character, so the name ends after the letters.
  const std::u16string a30(30, u'A');
  const std::u16string a31(31, u'A');
  struct Case {
    const char16_t* typedName;  // typed before the text, or null
    std::u16string text;
    std::u16string nameAfter;
  };
  const Case cases[] = {
      {nullptr, u"Short text", u"Short text"},
      // 31 bytes and the lead byte of a double-byte character: 31 kept.
      {nullptr, a31 + u"\u6f22\u5b57", a31},
      {nullptr, a30 + u"\u6f22\u5b57", a30 + u"\u6f22"},
      {u"Mine", u"Other text", u"Mine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test_Ascii(c.text));
    HWND add = openDialog(StampAddDialog);
    ASSERT_NE(add, nullptr);
    if (c.typedName) {
      // A name typed by hand breaks the link: the text entered afterwards must leave it alone, as
      // the last case expects.
      ASSERT_TRUE(plat_SetText(GetDlgItem(add, 1369), c.typedName));
    }
    ASSERT_TRUE(plat_SetText(GetDlgItem(add, 1388), c.text.c_str()));
    // The focus leaves the text field and the pending messages are run before anything is read, as
    // when a user moves on to the next control.
    SetFocus(GetDlgItem(add, 1390));
    plat_Pump();
    // The setting and the name field are checked separately, because the name could be stored
    // without being shown, or shown without being stored.
    EXPECT_EQ(test_Utf8(local_Text(current(), 297)), test_Utf8(c.nameAfter));
    EXPECT_EQ(test_Utf8(local_WindowText(GetDlgItem(add, 1369))), test_Utf8(c.nameAfter));
    closeDialog(add, STPG_ADD_INDEX);
  }
  plat_SetAnsiCodePage(1252);
}

TEST_F(StampPageTest, DefaultsRestoresTheStampAndKeepsTheName) {
  StampRecord fallback;
  // No name together with TRUE asks for the default stamp, which is what the add dialog is
  // expected to go back to.
  ASSERT_EQ(stp_GetStamp(printer_, nullptr, &fallback, TRUE, session_), STP_OK);
  StampRecord builtin;
  ASSERT_TRUE(stp_LoadBuiltinStamp(&builtin, 2));
  struct Case {
    const PageDescriptor* dialog;
    LONG pageIndex;
    const StampRecord* start;
    const StampRecord* restored;
  };
  const Case cases[] = {{&StampAddDialog, STPG_ADD_INDEX, nullptr, &fallback},
                        {&StampEditDialog, STPG_EDIT_INDEX, &builtin, &builtin}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pageIndex);
    // The add dialog needs no stamp in the settings because it starts from the default one; the
    // edit dialog goes back to the built-in stamp it was opened on.
    if (c.start) local_WriteStamp(&set_, *c.start);
    HWND dialog = openDialog(*c.dialog);
    ASSERT_NE(dialog, nullptr);
    // Taken before anything is typed, so that the name can be compared with the one left after
    // Restore Defaults.
    const std::u16string name = local_Text(current(), 297);
    ASSERT_TRUE(plat_SetText(GetDlgItem(dialog, 1388), u"Typed over"));
    SetFocus(GetDlgItem(dialog, 1406));
    ASSERT_TRUE(plat_Click(GetDlgItem(dialog, 1406)));
    plat_Pump();
    StampRecord now;
    ASSERT_TRUE(stpg_StampFromSettings(dialog, session_, current()->devmode, current()->printerData, &now));
    StampRecord expected = *c.restored;
    // The restored stamp is expected under the dialog's name. The array is zeroed first so that no
    // rest of a longer name remains, which the byte comparison would see.
    std::memset(expected.name, 0, sizeof expected.name);
    name.copy(expected.name, STP_NAME_CHARS);
    EXPECT_EQ(test_Ascii(now.text), test_Ascii(expected.text));
    EXPECT_EQ(std::memcmp(&now, &expected, sizeof now), 0);
    EXPECT_EQ(test_Ascii(local_WindowText(GetDlgItem(dialog, 1388))), test_Ascii(expected.text));
    closeDialog(dialog, c.pageIndex);
  }
}

TEST_F(StampPageTest, TheColourButtonOpensTheColourDialogOverTheCustomColour) {
  ASSERT_TRUE(test_SetTypedNumber(set_.devmode, set_.printerData, 1855, RGB(1, 2, 3)));
  // The expect line follows the click that opens the colour dialog. Cancel there returns to dialog
  // 525, which 1091 then leaves.
  ShtResult result = run("click 1358\nexpect dialog 525 {\n click 1424\n expect colour cancel\n click 1091\n}\nok\n");
  EXPECT_TRUE(result.ok);
  bool seen = false;
  for (DWORD i = 0; i < plat_ModalCount(); ++i) {
    PlatModalRecord record{};
    if (!plat_ModalGet(i, &record) || record.kind != PLAT_MODAL_COLOR) continue;
    seen = true;
    // CC_RGBINIT makes the dialog start with the colour it is given and CC_FULLOPEN shows its
    // custom part at once. The recorded text is the start colour, so RGB(1, 2, 3) reads #010203.
    EXPECT_EQ(record.style, static_cast<UINT>(CC_RGBINIT | CC_FULLOPEN));
    EXPECT_EQ(test_Ascii(record.text), "#010203");
  }
  EXPECT_TRUE(seen);
  EXPECT_EQ(numberOf(current(), 1855), static_cast<long>(RGB(1, 2, 3)));
  ses_CopySettingsSet(&set_, current());
  result = run("click 1358\nexpect dialog 525 {\n click 1424\n expect colour answer #102030\n read 1424\n click 1408\n}\nok\n");
  EXPECT_TRUE(result.ok);
  // The chosen colour goes both to the custom colour 1855 and to the stamp's own 301. A COLORREF
  // keeps red in the low byte, so #102030 is stored as 0x302010.
  EXPECT_EQ(numberOf(current(), 1855), static_cast<long>(RGB(0x10, 0x20, 0x30)));
  EXPECT_EQ(numberOf(current(), 301), static_cast<long>(RGB(0x10, 0x20, 0x30)));
}

TEST_F(StampPageTest, OkStoresTheStampOrKeepsTheDialogOpen) {
  const StampRecord one = local_Stamp(u"User One", u"First");
  const StampRecord two = local_Stamp(u"User Two", u"Second");
  ASSERT_EQ(stp_SaveStamp(printer_, &one, session_), STP_OK);
  ASSERT_EQ(stp_SaveStamp(printer_, &two, session_), STP_OK);
  // A new name: stored, and the dialog closes.
  ShtResult result = run(
      "click 1358\nexpect dialog 525 {\n settext 1369 \"New One\"\n settext 1388 \"New text\"\n click 1408\n}\nok\n");
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(local_Boxes().empty());
  EXPECT_EQ(test_Ascii(stored(u"New One").text), "New text");
  // Editing without renaming stores over the stamp without a question.
  ses_FreeSettingsSet(&set_);
  set_ = defaultsSet();
  // The settings get the stamp exactly as stored, so the page raises no question of its own and an
  // empty list of boxes says something about the edit dialog.
  local_WriteStamp(&set_, one);
  result = run("click 1359\nexpect dialog 525 {\n settext 1388 \"Changed\"\n click 1408\n}\nok\n");
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(local_Boxes().empty());
  EXPECT_EQ(test_Ascii(stored(u"User One").text), "Changed");
  // The store now has "Changed" while set_ still has "First". Without this copy the next run would
  // open with the message about differing stamps, and the count of one box would be wrong.
  ses_CopySettingsSet(&set_, current());
  // Renaming it to another stored stamp asks; Cancel keeps the dialog.
  result = run(
      "click 1359\nexpect dialog 525 {\n settext 1369 \"User Two\"\n click 1408\n expect message answer cancel\n"
      " click 1091\n}\nok\n");
  EXPECT_TRUE(result.ok);
  std::vector<std::u16string> boxes = local_Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  WCHAR* text = nullptr;
  ASSERT_TRUE(ui_LoadFormatString(nullptr, &text, 0, 428, u"User Two"));
  EXPECT_EQ(test_Ascii(boxes[0]), test_Ascii(text));
  GlobalFree(text);
  // The refused rename must not have touched the other stamp.
  EXPECT_EQ(test_Ascii(stored(u"User Two").text), "Second");
  // A 33rd stamp is refused with 427; the dialog stays.
  fillStore();
  // Renaming to an unused name counts as adding a stamp, so the limit applies although the dialog
  // was opened to edit one.
  result = run("click 1359\nexpect dialog 525 {\n settext 1369 \"One more\"\n click 1408\n expect message answer ok\n"
               " click 1091\n}\nok\n");
  EXPECT_TRUE(result.ok);
  boxes = local_Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(test_Ascii(boxes[0]), test_Ascii(local_String(427)));
  EXPECT_EQ(stp_IsStampNameUsed(printer_, u"One more", session_), 99);
}

TEST_F(StampPageTest, AStoreThatCannotBeWrittenKeepsTheDialogOpenWithTheMessage) {
  plat_RegistryFail(PLAT_REG_FAIL_WRITE, 1);
  const ShtResult result = run(
      "click 1358\nexpect dialog 525 {\n settext 1369 \"New One\"\n click 1408\n expect message answer ok\n"
      " click 1091\n}\nok\n");
  // Switched off before the first assertion, so that a failed check cannot leave the registry
  // refusing writes.
  plat_RegistryFail(PLAT_REG_FAIL_WRITE, 0);
  EXPECT_TRUE(result.ok);
  const std::vector<std::u16string> boxes = local_Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(test_Ascii(boxes[0]), test_Ascii(local_String(9990)));
  EXPECT_EQ(stp_IsStampNameUsed(printer_, u"New One", session_), 99);
}

// ------------------------------------------------------ print options

std::vector<std::u16string> local_Rows(HWND list) {
  std::vector<std::u16string> rows;
  // If the window is no list box or the call fails, the count is zero or negative and the loop
  // gives no rows.
  const LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    WCHAR text[512] = {};
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    rows.push_back(text);
  }
  return rows;
}

TEST_F(StampPageTest, ThePrintOptionsListOneRowPerOfferedSlot) {
  ASSERT_TRUE(test_SetTypedNumber(set_.devmode, set_.printerData, 1296, 1));
  ASSERT_TRUE(test_SetTypedNumber(set_.devmode, set_.printerData, 351, 0x101));
  HWND options = openDialog(StampOptionsDialog);
  ASSERT_NE(options, nullptr);
  HWND list = GetDlgItem(options, 1578);
  // Columns are separated by tabs: the slot, its state and its position. Setting 1296 switches the
  // first slot on, and a slot that is off leaves the position empty but keeps its tab.
  const std::vector<std::u16string> expected = {u"User Name\tOn\tTop Left", u"Host\tOff\t", u"Document Name\tOff\t",
                                                u"Page Number\tOff\t",      u"Date\tOff\t", u"Time\tOff\t"};
  // Both lists are turned into plain strings so that a failed comparison prints readable rows.
  std::vector<std::string> got;
  for (const std::u16string& row : local_Rows(list)) got.push_back(test_Ascii(row));
  std::vector<std::string> want;
  for (const std::u16string& row : expected) want.push_back(test_Ascii(row));
  EXPECT_EQ(got, want);
  const std::string folder = test_PictureFolder("dialogs");
  std::filesystem::create_directories(folder);
  plat_PaintTree(options);
  std::string why;
  EXPECT_TRUE(pngw_WriteWindow(options, folder + "/536.png", &why)) << why;
  // Slots that are hidden or disabled have no row; without any the list
  // says so.
  const ControlRecord* record = ui_FindPageControl(options, STO_PAGE_INDEX, 1578);
  ASSERT_NE(record, nullptr);
  const auto* params = static_cast<const ListControlParams*>(record->extra);
  struct Case {
    int hidden;  // slots hidden from the first on
    size_t rows;
  };
  // The six slots are the settings 1296 to 1301. Hiding the first leaves five rows starting with
  // the host; taking away all six leaves the single row with string 391.
  for (const Case& c : {Case{1, 5}, Case{6, 1}}) {
    SCOPED_TRACE(c.hidden);
    for (int i = 0; i < c.hidden; ++i)
      ASSERT_TRUE(ui_SetSettingDisplayState(options, static_cast<DDMID>(1296 + i), i % 2 ? UI_STATE_DISABLED
                                                                                       : UI_STATE_HIDDEN));
    ControlContext context{};
    ctx_Init(&context, options, nullptr, STO_PAGE_INDEX, WM_UI_REFRESH, UI_KIND_SUBDIALOG);
    // The rows of the earlier fill are removed first, so that the count below belongs to this fill
    // alone.
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(sto_FillStampList(&context, record, params, LIST_KIND_LISTBOX), 1);
    if (context.refreshIds) GlobalFree(context.refreshIds);
    const std::vector<std::u16string> rows = local_Rows(list);
    ASSERT_EQ(rows.size(), c.rows);
    if (c.hidden == 6) {
      EXPECT_EQ(test_Ascii(rows[0]), test_Ascii(local_String(391)));
    } else {
      EXPECT_EQ(test_Ascii(rows[0]), "Host\tOff\t");
    }
  }
  closeDialog(options, STO_PAGE_INDEX);
}

TEST_F(StampPageTest, ThePrintOptionsAreLockedByTheRestrictionOutsideTheDeviceSheet) {
  struct Case {
    SHORT sheetMode;
    long restriction;
    bool locked;
  };
  // The controls that must follow the lock. They are checked next to the result of sto_IsLocked,
  // because the function could be right while a control failed to ask it.
  constexpr LONG kLockable[] = {1587, 1583, 1584, 1585, 1369};
  plat_SetAdministrator(FALSE);
  for (const Case& c : {Case{UI_SHEET_DEVICE, 1, false}, Case{UI_SHEET_DOCUMENT, 0, false},
                        Case{UI_SHEET_DOCUMENT, 1, true}}) {
    SCOPED_TRACE(c.sheetMode * 10 + c.restriction);
    // Mode and restriction are set before the dialog opens, so they take part in the first fill of
    // its controls.
    state_.sheetMode = c.sheetMode;
    ASSERT_TRUE(test_SetTypedNumber(set_.devmode, set_.printerData, 5138, c.restriction));
    HWND options = openDialog(StampOptionsDialog);
    ASSERT_NE(options, nullptr);
    ControlContext context{};
    ctx_Init(&context, options, nullptr, STO_PAGE_INDEX, WM_UI_REFRESH, UI_KIND_SUBDIALOG);
    const LONG locked = sto_IsLocked(&context);
    if (context.refreshIds) GlobalFree(context.refreshIds);
    EXPECT_EQ(locked == 1, c.locked) << locked;
    for (LONG id : kLockable) EXPECT_EQ(IsWindowEnabled(GetDlgItem(options, id)) == FALSE, c.locked) << id;
    // A double click on a slot steps it, except while locked.
    const long before = numberOf(current(), 1296);
    // The first row belongs to slot setting 1296, and TRUE makes the choice a double click. The
    // value has to stay the same exactly when the dialog is locked.
    ASSERT_TRUE(plat_ChooseIndex(GetDlgItem(options, 1578), 0, TRUE));
    plat_Pump();
    EXPECT_EQ(numberOf(current(), 1296) == before, c.locked);
    closeDialog(options, STO_PAGE_INDEX);
  }
  plat_SetAdministrator(TRUE);
}

// A person reads a black label as a live control: under the restriction the
// labels of the size and option combos go grey with them, when the dialog
// opens and after a refresh of their settings; without it all are black.
TEST_F(StampPageTest, TheLabelsOfLockedPrintOptionsGoGreyWithTheirCombos) {
  plat_SetAdministrator(FALSE);
  state_.sheetMode = UI_SHEET_DOCUMENT;
  struct Pair {
    LONG label;
    LONG combo;
  };
  constexpr Pair kPairs[] = {{1582, 1583}, {1586, 1587}};
  for (long restriction : {1L, 0L}) {
    SCOPED_TRACE(restriction);
    ASSERT_TRUE(test_SetTypedNumber(set_.devmode, set_.printerData, 5138, restriction));
    HWND options = openDialog(StampOptionsDialog);
    ASSERT_NE(options, nullptr);
    // Assertions inside the lambda leave the lambda, not the test, so a missing control in one
    // check does not stop the dialog from being closed at the end.
    const auto expectPairs = [&](const char* when) {
      for (const Pair& p : kPairs) {
        SCOPED_TRACE(testing::Message() << when << " " << p.combo);
        HWND combo = GetDlgItem(options, p.combo);
        HWND label = GetDlgItem(options, p.label);
        ASSERT_NE(combo, nullptr);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(IsWindowEnabled(combo) == FALSE, restriction == 1);
        // The label is compared with its combo and not with the restriction, since the point is
        // that the two never look different.
        EXPECT_EQ(IsWindowEnabled(label) != FALSE, IsWindowEnabled(combo) != FALSE);
        EXPECT_TRUE(IsWindowVisible(label));
      }
    };
    expectPairs("opened");
    ControlContext context{};
    ctx_Init(&context, options, nullptr, STO_PAGE_INDEX, WM_UI_REFRESH, UI_KIND_SUBDIALOG);
    // The list of settings to refresh ends with a zero. This path is separate from opening the
    // dialog and could bring a label back to black by itself.
    const WORD refresh[] = {359, 373, 0};
    EXPECT_TRUE(ui_RefreshPage(&context, refresh));
    if (context.refreshIds) GlobalFree(context.refreshIds);
    expectPairs("refreshed");
    if (restriction == 1) {
      // The locked dialog, for a person to look at.
      const std::string folder = test_PictureFolder("dialogs");
      std::filesystem::create_directories(folder);
      plat_PaintTree(options);
      std::string why;
      EXPECT_TRUE(pngw_WriteWindow(options, folder + "/536-locked.png", &why)) << why;
    }
    closeDialog(options, STO_PAGE_INDEX);
  }
  plat_SetAdministrator(TRUE);
}

// Every setting of the print options is locked under the restriction, so
// the dialog's Restore Defaults, which would set them back, is grey with
// them: a click leaves the font size the user had. Without the
// restriction it restores it.
TEST_F(StampPageTest, RestoreDefaultsOfThePrintOptionsIsLockedWithThem) {
  plat_SetAdministrator(FALSE);
  state_.sheetMode = UI_SHEET_DOCUMENT;
  const long standard = numberOf(&set_, 359);
  // Picks a size that differs from the default whatever that is: 12 when the default is 14, and 14
  // otherwise. Equal values would hide whether the button did anything.
  const long chosen = standard == 14 ? 12 : 14;
  for (long restriction : {1L, 0L}) {
    SCOPED_TRACE(restriction);
    ASSERT_TRUE(test_SetTypedNumber(set_.devmode, set_.printerData, 5138, restriction));
    ASSERT_TRUE(test_SetTypedNumber(set_.devmode, set_.printerData, 359, chosen));
    HWND options = openDialog(StampOptionsDialog);
    ASSERT_NE(options, nullptr);
    HWND restore = GetDlgItem(options, 1614);
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(IsWindowEnabled(restore) == FALSE, restriction == 1);
    // The result of the click is not checked, because under the restriction the button is
    // disabled; the setting read below decides the test.
    plat_Click(restore);
    plat_Pump();
    EXPECT_EQ(numberOf(current(), 359), restriction == 1 ? chosen : standard);
    closeDialog(options, STO_PAGE_INDEX);
  }
  plat_SetAdministrator(TRUE);
}

// ------------------------------------------- locks by host and administrator

TEST_F(StampPageTest, TheLockFollowsTheSheetTheHostClassAndTheAdministrator) {
  // The options dialog owned by a sheet frame of the title, which a
  // top-level window owns; the frame's title gives the host class of a
  // user-default sheet.
  constexpr const char16_t* kPrinter = u"Orim Office";
  // The state takes a writable pointer, but this is a literal: it may be neither written to nor
  // freed. The member is set back to null at the end of the test.
  state_.printerName = const_cast<WCHAR*>(kPrinter);
  struct Case {
    SHORT sheetMode;
    const char16_t* title;
    SHORT hostClass;
    BOOL admin;
    long restriction;
    bool locked;
  } const cases[] = {
      // The device sheet is never locked.
      {UI_SHEET_DEVICE, u"Orim Office Properties", UI_HOST_SHELL, FALSE, 1, false},
      // An application's sheet locks by the restriction alone.
      {UI_SHEET_DOCUMENT, u"Print", UI_HOST_APPLICATION, TRUE, 1, true},
      {UI_SHEET_DOCUMENT, u"Print", UI_HOST_APPLICATION, FALSE, 1, true},
      {UI_SHEET_DOCUMENT, u"Print", UI_HOST_APPLICATION, TRUE, 0, false},
      // The preferences hosts: administrators are never locked.
      {UI_SHEET_USER_DEFAULT, u"Orim Office Printing Settings", UI_HOST_OWN_TITLE, TRUE, 1, false},
      {UI_SHEET_USER_DEFAULT, u"Orim Office Printing Settings", UI_HOST_OWN_TITLE, FALSE, 1, true},
      {UI_SHEET_USER_DEFAULT, u"Orim Office Printing Preferences", UI_HOST_KNOWN_TITLE, TRUE, 1, false},
      {UI_SHEET_USER_DEFAULT, u"Orim Office Printing Preferences", UI_HOST_KNOWN_TITLE, FALSE, 1, true},
      {UI_SHEET_USER_DEFAULT, u"Orim Office Printing Preferences", UI_HOST_KNOWN_TITLE, FALSE, 0, false},
      {UI_SHEET_USER_DEFAULT, u"Orim Office Properties", UI_HOST_SHELL, TRUE, 1, false},
      {UI_SHEET_USER_DEFAULT, u"Orim Office Properties", UI_HOST_SHELL, FALSE, 1, true},
  };
  constexpr LONG kLockable[] = {1587, 1583, 1584, 1585, 1369};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sheetMode << " " << test_Ascii(c.title) << " admin " << c.admin << " "
                                    << c.restriction);
    plat_SetAdministrator(c.admin);
    state_.sheetMode = c.sheetMode;
    ASSERT_TRUE(test_SetTypedNumber(set_.devmode, set_.printerData, 5138, c.restriction));
    HWND top = plat_CreateTestWindow(nullptr, nullptr, nullptr, nullptr);
    // The frame is owned by the top window and in turn owns the options dialog, which gives the
    // host check a chain of windows like that of a real sheet.
    HWND frame = plat_CreateTestWindow(nullptr, top, nullptr, nullptr);
    // The title has to be there before the dialog opens, because in a user-default sheet the host
    // class, and with it the lock, is read from it.
    ASSERT_TRUE(SetWindowTextW(frame, c.title));
    HWND options = openDialog(StampOptionsDialog, frame);
    ASSERT_NE(options, nullptr);
    // The host class is checked by itself, so a wrong lock can be told apart from a title that was
    // not recognised.
    EXPECT_EQ(ui_IsPrintingPreferencesHost(options, kPrinter, c.sheetMode), c.hostClass);
    ControlContext context{};
    ctx_Init(&context, options, nullptr, STO_PAGE_INDEX, WM_UI_REFRESH, UI_KIND_SUBDIALOG);
    const LONG locked = sto_IsLocked(&context);
    if (context.refreshIds) GlobalFree(context.refreshIds);
    EXPECT_EQ(locked == 1, c.locked) << locked;
    for (LONG id : kLockable) EXPECT_EQ(IsWindowEnabled(GetDlgItem(options, id)) == FALSE, c.locked) << id;
    closeDialog(options, STO_PAGE_INDEX);
    // The dialog is closed before its owners. Destroying an owner also destroys the windows it
    // owns, and closeDialog needs a living window to release the control states.
    DestroyWindow(frame);
    DestroyWindow(top);
  }
  state_.printerName = nullptr;
  plat_SetAdministrator(TRUE);
}

TEST_F(StampPageTest, AStoredFaceThatIsNotInstalledIsReplacedWhenTheOptionsOpen) {
  ASSERT_TRUE(test_SetTypedText(set_.devmode, set_.printerData, 358, u"Not Installed Face"));
  // On the page 1091 opens the print options; in dialog 536 button 1092 closes them again. Nothing
  // else is touched, so any change of the face comes from opening the dialog.
  const ShtResult result = run("click 1091\nexpect dialog 536 {\n click 1092\n}\nok\n");
  EXPECT_TRUE(result.ok);
  const std::u16string face = local_Text(current(), 358);
  // Which face takes its place depends on the installed fonts, so the test asks for a different,
  // non-empty name and not for a certain one.
  EXPECT_NE(test_Ascii(face), "Not Installed Face");
  EXPECT_FALSE(face.empty());
}

// A combo whose setting has no option list is greyed by its fill; its label
// goes grey with it, and the labels of the filled combos stay black.
TEST_F(StampPageTest, TheLabelsOfThePrintOptionsAreGreyExactlyWithTheirCombos) {
  HWND options = openDialog(StampOptionsDialog);
  ASSERT_NE(options, nullptr);
  struct Pair {
    LONG label;
    LONG combo;
    bool filled;
  };
  // Combo 1581 is the one without an option list: it has no entries, so it and label 1580 are
  // disabled. The other two pairs are filled and enabled.
  for (const Pair& p : {Pair{1580, 1581, false}, Pair{1582, 1583, true}, Pair{1586, 1587, true}}) {
    SCOPED_TRACE(p.combo);
    HWND combo = GetDlgItem(options, p.combo);
    HWND label = GetDlgItem(options, p.label);
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(label, nullptr);
    // The number of entries is checked as well as the enabled state, so that a combo greyed for
    // another reason, such as the lock, is not mistaken for an empty one.
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0) > 0, p.filled);
    EXPECT_EQ(IsWindowEnabled(combo) != FALSE, p.filled);
    EXPECT_EQ(IsWindowEnabled(label) != FALSE, p.filled);
    EXPECT_TRUE(IsWindowVisible(label));
  }
  closeDialog(options, STO_PAGE_INDEX);
}
