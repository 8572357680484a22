// Buttons and the simple controls on a page of their own (39140), opened as
// a sub-dialog of a sheet over the controls test model: sub-dialogs and
// sub-sheets run as scripted modals whose settings come back, file dialogs,
// documents opened by the shell, check boxes, radio groups, scroll bars,
// trackbars, statics, pictures, plain controls and show conditions.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/cfg.h"
#include "common/cst.h"
#include "common/fmap.h"
#include "common/opt.h"
#include "common/module.h"
#include "common/values.h"
#include "ctl-buttons.h"
#include "ctl-numberlist.h"
#include "sheet-spy.h"

#if TEST_SHEET_PICTURES
#include "pngw.h"
#include "script-steps.h"
#endif

namespace {

// The name the printer is opened under in preparePrinter, together with the controls model
// ORIMC5.DDD.
constexpr const char16_t* kControlsPrinter = u"Orim Controls";
// Index 42 ties the main page together: it is in the page entry, in the procedure parameters and
// in the context that open() fills. The sub-dialog and the sub-sheet pages use 43 to 45, so a new
// page needs an index outside 42 to 45.
constexpr LONG kButtonsPageIndex = 42;
constexpr DWORD kButtonsTemplate = 39140;
// The sample's colour-samples switch: a check box whose first option (on)
// stands for the checked box.
constexpr DDMID kFlag = 1315;
// Its three choices are reinterpreted as a range of -50 to 50 by offsetAsRange(), which gives the
// scroll bar tests a negative minimum to work with.
constexpr DDMID kOffset = 1825;
// The trackbar's item. Read as a range it runs from 0 to 999, which is what the trackbar test
// expects from the control.
constexpr DDMID kNumber = 1835;

// The records below keep pointers to these arrays, not copies, so the arrays have static storage.
// The count in a record must match the length of its array.
constexpr DWORD kIdsFlag[] = {kFlag};
constexpr DWORD kIdsDuplex[] = {16};
constexpr DWORD kIdsOffset[] = {kOffset};
constexpr DWORD kIdsOrientation[] = {7};
constexpr DWORD kIdsNumber[] = {kNumber};

// The sub-dialog and the two pages of the sub-sheet.
const PageProcedureParams kDetailsProc = {43, UI_KIND_SUBDIALOG, nullptr, 0};
// The index in the procedure parameters has to agree in four places: here, in the last field of
// the control list, in the page descriptor and in the slot of pageTable->lists that SetUp fills.
// For this page that is 44 each time.
const PageProcedureParams kFirstProc = {44, UI_KIND_SUBSHEET, nullptr, 0};
const PageProcedureParams kSecondProc = {45, UI_KIND_SUBSHEET, nullptr, 0};
// One record table serves two pages, the sub-dialog (43) and the first sub-sheet page (44). Both
// edit the same item as check box 1210 of the main page, so a change made in the sub-dialog can be
// seen on the main page afterwards.
const ControlRecord kFlagRecords[] = {{1301, 1, kIdsFlag, CTL_CHECKBOX, nullptr, nullptr, UI_NONE, UI_NONE, nullptr}};
constexpr StaticParams kNoteText = {CTL_STATIC_RESOURCE_TEXT, 1813};
// Control 1302 is on the second sub-sheet page and not in the first page's records, which is why
// the sub-sheet test can tell by its presence which page was shown first.
const ControlRecord kSecondRecords[] = {
    {1302, 1, kIdsOrientation, CTL_STATIC, nullptr, &kNoteText, UI_NONE, UI_NONE, nullptr}};
const ControlList kDetailsList = {kFlagRecords, 1, 0, nullptr, nullptr, 0, 43};
const ControlList kFirstList = {kFlagRecords, 1, 0, nullptr, nullptr, 0, 44};
const ControlList kSecondList = {kSecondRecords, 1, 0, nullptr, nullptr, 0, 45};
// The procedure is a template over the address of its parameters, so each page gets a window
// procedure of its own and the parameters must be objects with static storage.
const PageDescriptor kDetailsPage = {39141, ui_PageProcedure<&kDetailsProc>, 43, UI_NONE, 0, nullptr, 0};
const PageDescriptor kFirstPage = {39142, ui_PageProcedure<&kFirstProc>, 44, UI_NONE, 0, nullptr, 0};
const PageDescriptor kSecondPage = {39143, ui_PageProcedure<&kSecondProc>, 45, UI_NONE, 0, nullptr, 0};
const PageEntry kFirstEntry = {44, &kFirstList, &kFirstPage};
const PageEntry kSecondEntry = {45, &kSecondList, &kSecondPage};
const PageEntry* const kSheetPages[] = {&kFirstEntry, &kSecondEntry};

const SubDialogTarget kDetails = {&kDetailsPage, 0, 0};
// Two pages, started on the one with template 39143 and not on the first in the array, under a
// caption from string 39150.
const SubSheetTarget kMore = {kSheetPages, 2, 39143, 0, 0, 39150, 0};
// The same pages with UI_NONE in place of the start template and the caption string.
// ctl_RunSubSheet answers -1 for it and shows no sheet.
const SubSheetTarget kUntitled = {kSheetPages, 2, UI_NONE, 0, 0, UI_NONE, 0};
const ButtonParams kOpenDetails = {CTL_ACTION_SUBDIALOG, &kDetails};
const ButtonParams kOpenMore = {CTL_ACTION_SUBSHEET, &kMore};
const ButtonParams kOpenUntitled = {CTL_ACTION_SUBSHEET, &kUntitled};

// The tests' file dialog, with 1797 refreshed after a name was taken.
FileDialogRecord local_File() {
  // The list of ids to refresh ends with a zero; the file dialog test reads 1797 and then 0 from
  // the list that reaches the context.
  FileDialogRecord file = spyFileDialog(0);
  file.refreshIds[0] = 1797;
  return file;
}
// Filled by a function call when the program starts, so it cannot be constexpr like the tables
// around it. kBrowse merely takes its address.
const FileDialogRecord kFile = local_File();
const ButtonParams kBrowse = {CTL_ACTION_OPEN_FILE, &kFile};

// UI_NONE is not a string id: it makes the button open the document named by the driver data,
// manual.pdf in this model. The other two name a string resource.
constexpr LONG kGuide = UI_NONE;
constexpr LONG kReadMe = 39151;
// The button with this string opens nothing: three buttons are clicked in the shell test and two
// documents are recorded.
constexpr LONG kMissing = 39152;
const ButtonParams kOpenGuide = {CTL_ACTION_SHELL, &kGuide};
const ButtonParams kOpenReadMe = {CTL_ACTION_SHELL, &kReadMe};
const ButtonParams kOpenMissing = {CTL_ACTION_SHELL, &kMissing};

// The position in this array is the option index: option 0 belongs to 1211, option 1 to 1212 and
// option 2 to 1213. Reordering the ids would make the buttons store other options.
constexpr LONG kRadioIds[] = {1211, 1212, 1213};
constexpr RadioGroupParams kRadios = {3, kRadioIds};
// Direction 0 and a page of 10. With direction 0 a line up raises the value, with direction 1 it
// lowers it; the scroll bar test passes its own parameters to cover both.
constexpr ScrollParams kScroll = {0, 10};
// The first number is the page size, which the test reads back from the trackbar as 5.
constexpr SliderParams kSlider = {5, 0, 0};
constexpr StaticParams kOptionText = {CTL_STATIC_OPTION_TEXT, UI_NONE};
constexpr StaticParams kStateOnly = {CTL_STATIC_STATE_ONLY, UI_NONE};
// The leading 1 asks for the picture to be subclassed; the control then runs ctl_PictureWndProc
// until the page is applied or reset.
constexpr PictureParams kPicture = {1, 0, 0};
constexpr DWORD kIdsDuplexOrientation[] = {16, 7};
// The id of another control, not of a setting. Record 1222 uses it to follow static 1217, so of
// its two settings 16 and 7 the current one is 7, the setting of 1217.
constexpr LONG kFollowOrientation = 1217;

// Buttons 1201 to 1207 have no settings and act through their ButtonParams alone. The three radio
// records share one id and one group, so a call for one of them can update the whole group. The
// number list at the end names its own handler instead of relying on the default of its type,
// CTL_EDIT. record() finds entries by control id, so the order of the rows does not matter to the
// tests.
const ControlRecord kButtonRecords[] = {
    {1201, 0, nullptr, CTL_PUSHBUTTON, nullptr, &kOpenDetails, UI_NONE, UI_NONE, nullptr},
    {1202, 0, nullptr, CTL_PUSHBUTTON, nullptr, &kOpenMore, UI_NONE, UI_NONE, nullptr},
    {1203, 0, nullptr, CTL_PUSHBUTTON, nullptr, &kOpenUntitled, UI_NONE, UI_NONE, nullptr},
    {1204, 0, nullptr, CTL_PUSHBUTTON, nullptr, &kBrowse, UI_NONE, UI_NONE, nullptr},
    {1205, 0, nullptr, CTL_PUSHBUTTON, nullptr, &kOpenGuide, UI_NONE, UI_NONE, nullptr},
    {1206, 0, nullptr, CTL_PUSHBUTTON, nullptr, &kOpenReadMe, UI_NONE, UI_NONE, nullptr},
    {1207, 0, nullptr, CTL_PUSHBUTTON, nullptr, &kOpenMissing, UI_NONE, UI_NONE, nullptr},
    {1210, 1, kIdsFlag, CTL_CHECKBOX, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1211, 1, kIdsDuplex, CTL_RADIO, nullptr, &kRadios, UI_NONE, UI_NONE, nullptr},
    {1212, 1, kIdsDuplex, CTL_RADIO, nullptr, &kRadios, UI_NONE, UI_NONE, nullptr},
    {1213, 1, kIdsDuplex, CTL_RADIO, nullptr, &kRadios, UI_NONE, UI_NONE, nullptr},
    {1214, 1, kIdsOffset, CTL_SCROLLBAR, nullptr, &kScroll, UI_NONE, UI_NONE, nullptr},
    {1215, 1, kIdsNumber, CTL_SLIDER, nullptr, &kSlider, UI_NONE, UI_NONE, nullptr},
    {1216, 1, kIdsOrientation, CTL_STATIC, nullptr, &kNoteText, UI_NONE, UI_NONE, nullptr},
    {1217, 1, kIdsOrientation, CTL_STATIC, nullptr, &kOptionText, UI_NONE, UI_NONE, nullptr},
    {1218, 1, kIdsDuplex, CTL_STATIC, nullptr, &kStateOnly, UI_NONE, UI_NONE, nullptr},
    {1219, 1, kIdsDuplex, CTL_PICTURE, nullptr, &kPicture, UI_NONE, UI_NONE, nullptr},
    {1220, 1, kIdsDuplex, CTL_DEFAULT, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1221, 1, kIdsOrientation, CTL_FILENAME, nullptr, nullptr, UI_NONE, UI_NONE, nullptr},
    {1222, 2, kIdsDuplexOrientation, CTL_FILENAME, nullptr, &kFollowOrientation, UI_NONE, UI_NONE, nullptr},
    {NL_CONTROL_ID, NL_COUNT, NumberListIds, CTL_EDIT, nl_NumberListEdit, &NumberListParams, UI_NONE, UI_NONE,
     nullptr},
};
constexpr LONG kButtonRecordCount = sizeof kButtonRecords / sizeof kButtonRecords[0];
const ControlList kButtonList = {kButtonRecords, kButtonRecordCount, 0, nullptr, nullptr, 0, kButtonsTemplate};
// There is no page descriptor because open() creates the dialog itself from the template. The
// entries of the sub-sheet pages need one, since those are opened through it.
const PageEntry kButtonEntry = {kButtonsPageIndex, &kButtonList, nullptr};
const PageProcedureParams kButtonsDialog = {kButtonsPageIndex, UI_KIND_SUBDIALOG, nullptr, 0};

// A scripted step that runs fn inside the modal.
struct Inside {
  // A std::function, so that a step can be a lambda that captures locals of the test.
  std::function<void(HWND)> fn;
};
// The script takes a plain function and a data pointer; this casts the pointer back to the Inside
// and hands it the modal's window. The Inside must therefore still exist when the modal runs,
// which insides_ in the fixture takes care of.
void CALLBACK local_Inside(const PlatModalInfo* modal, void* data) {
  static_cast<Inside*>(data)->fn(modal->window);
}

}  // namespace

// Fixture that shows the buttons page as a stand-alone dialog on top of the sheet the base class
// provides. A test calls open(), may write settings with store() and show them with reload(), and
// then either clicks controls, which goes through the page procedure, or calls a handler directly
// with context_. Modals are scripted beforehand with step() and answer(), because the click that
// opens one does not return until the modal has ended.
class ButtonsTest : public SpySheetTest {
 protected:
  const PageEntry* pageEntry() const override { return &kButtonEntry; }
  // Both driver files must be in place before the printer is opened with the controls model, and
  // the printer opened before is closed first.
  void preparePrinter() override {
    std::error_code ec;
    std::filesystem::create_directories(rootPath("c/driver/controls"), ec);
    installDriverFile("sheet-models/controls/ORIMC5.DDD", "controls/ORIMC5.DDD");
    installDriverFile("sheet-models/controls/ORIMC5L.DDD", "controls/ORIMC5L.DDD");
    closePrinter();
    ASSERT_TRUE(openPrinter(kControlsPrinter, "controls\\ORIMC5.DDD"));
  }
  void SetUp() override {
    SpySheetTest::SetUp();
    // A fatal assertion leaves just the function it is in, so a failure in the base SetUp or in
    // preparePrinter has to be looked for here before state_ is used.
    if (HasFatalFailure()) return;
    // Puts the control lists of the sub-pages in the table under their page indexes. The indexes
    // must be those of the page descriptors, 43 to 45.
    state_.pageTable->lists[43] = &kDetailsList;
    state_.pageTable->lists[44] = &kFirstList;
    state_.pageTable->lists[45] = &kSecondList;
  }
  // The dialog goes first, because close() still works with the sheet's state and the handlers
  // that the base class is about to take down.
  void TearDown() override {
    close();
    SpySheetTest::TearDown();
  }

  // Called by the tests and not by SetUp, so that a test can write settings before the page is
  // created. The assertion in here ends open() alone; that is why the tests check dialog_ again
  // after the call.
  void open() {
    dialog_ = CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(kButtonsTemplate), nullptr,
                                 ui_PageProcedure<&kButtonsDialog>, reinterpret_cast<LPARAM>(sheet_));
    ASSERT_NE(dialog_, nullptr);
    ShowWindow(dialog_, SW_SHOW);
    // The fixture's own context, for the tests that call handlers without going through a window
    // message. It starts as a WM_COMMAND context of the sub-dialog kind, matching kButtonsDialog.
    ctx_Init(&context_, dialog_, nullptr, kButtonsPageIndex, WM_COMMAND, UI_KIND_SUBDIALOG);
    // The number list holds a number, so that the page can be left.
    asRange(NL_FIRST_ID);
    // This fills the field but not the settings: a test that goes on to read the stored numbers
    // still finds zeros until the field is committed.
    SetDlgItemTextW(dialog_, NL_CONTROL_ID, u"5");
  }
  // Takes the page down in the order its parts depend on each other: refresh list, handlers,
  // control states, tooltip, window. With no dialog open it does nothing, so TearDown can call it
  // even after a failed open().
  void close() {
    if (!dialog_) return;
    // A file dialog action leaves a list of ids in the context that is global memory owned by the
    // context. It is freed here and the pointer cleared before the context is used again for the
    // reset.
    if (context_.refreshIds) GlobalFree(context_.refreshIds);
    context_.refreshIds = nullptr;
    // The handlers see a reset while the windows still exist, so that they can undo what they
    // attached to them, such as the picture's window procedure. Destroying the dialog first would
    // leave them without a window to work on.
    NMHDR reset{dialog_, 0, PSN_RESET};
    ui_CallControlHandlers(&context_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&reset), kButtonRecords,
                           kButtonRecordCount, 0);
    ui_ReleaseControlStates(&context_, kButtonRecords, kButtonRecordCount);
    // The tooltip window is taken out of the shared state before it is destroyed, so the state
    // does not keep a handle to a window that is gone.
    HWND tooltip = ui_GetTooltipWindow(&state_, UI_KIND_SUBDIALOG);
    ui_SetTooltipWindow(&state_, UI_KIND_SUBDIALOG, nullptr);
    if (tooltip) DestroyWindow(tooltip);
    DestroyWindow(dialog_);
    dialog_ = nullptr;
  }
  HWND item(LONG id) const { return GetDlgItem(dialog_, id); }
  // Looks a record up by control id and gives null for an id that is not in the table. Handlers
  // get pointers into the table itself, not copies.
  const ControlRecord* record(LONG id) const {
    for (const ControlRecord& r : kButtonRecords)
      if (r.controlId == id) return &r;
    return nullptr;
  }
  // Reads the sheet's current settings and not the control, so a test can tell a change that was
  // stored from one that is merely shown.
  long stored(DDMID id) { return numberOf(sheet_->current, id); }
  // Writes the DEVMODE and the private printer data directly, past the page and its handlers. The
  // controls keep showing the old value until reload() runs.
  bool store(DDMID id, long value) {
    return test_SetTypedNumber(sheet_->current->devmode, sheet_->current->printerData, id, value);
  }
  // Reloads the page's values after the test wrote settings.
  void reload() {
    // Replays PSN_SETACTIVE, the notification a page gets when it comes to the front, for the
    // whole record table.
    NMHDR active{dialog_, 0, PSN_SETACTIVE};
    ui_OnSetActive(&context_, dialog_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active), kButtonRecords,
                   kButtonRecordCount);
  }
  // The three choices of a test-model item read as its range: lowest,
  // highest, default (the settings database gives every list of choices
  // kind 2).
  void asRange(DDMID id) {
    // The option list is looked up through the dialog, so open() must have run. The kind is
    // changed in the list itself, which is why exactly three choices are required: for the offset
    // item they are read as lowest -50, highest 50 and a default.
    OptionList* list = ui_FindSheetOptionList(dialog_, id);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 3);
    opt_SetKind(list, OPT_KIND_RANGE);
  }
  void offsetAsRange() { asRange(kOffset); }
  void step(DWORD kind, DWORD templateId, std::function<void(HWND)> fn) {
    // Each Inside is allocated on its own, so the pointer given to the script stays valid when the
    // vector grows with the next step.
    insides_.push_back(std::make_unique<Inside>(Inside{std::move(fn)}));
    test_ScriptAction(kind, local_Inside, insides_.back().get(), templateId);
  }
  // Queues a modal that is answered at once, without running code inside it. Steps are used up in
  // the order they are queued, so the calls must follow the order in which the modals will open.
  void answer(DWORD kind, INT_PTR value, const char16_t* text = nullptr) {
    PlatModalStep s{};
    s.kind = kind;
    s.action = PLAT_STEP_ANSWER;
    s.answer = value;
    s.answerText = text;
    plat_ScriptAdd(&s);
  }
  // The record starts zeroed and the result of plat_ModalGet is not passed on. Tests therefore
  // check plat_ModalCount() before they read fields by index.
  static PlatModalRecord modal(DWORD i) {
    PlatModalRecord r{};
    plat_ModalGet(i, &r);
    return r;
  }

  HWND dialog_ = nullptr;
  ControlContext context_{};
  // Keeps the callbacks of all scripted steps alive until the fixture is destroyed.
  std::vector<std::unique_ptr<Inside>> insides_;
};

// Needs no sheet: it checks the table from control type to handler and two edge cases of
// ctl_ButtonActions that do not touch a window.
TEST(ControlTypes, ButtonsAndSimpleControlsHaveTheirDefaultHandlers) {
  struct Row {
    WORD type;
    ControlHandler handler;
  };
  const Row rows[] = {{CTL_RADIO, ctl_RadioButton},   {CTL_PUSHBUTTON, ctl_PushButton}, {CTL_CHECKBOX, ctl_CheckBox},
                      {CTL_SCROLLBAR, ctl_ScrollBar}, {CTL_STATIC, ctl_StaticText},     {CTL_FILENAME, ctl_FileNameText},
                      {CTL_SLIDER, ctl_Slider},       {CTL_PICTURE, ctl_Picture},       {CTL_DEFAULT, ctl_DefaultControl}};
  for (const Row& row : rows) EXPECT_EQ(ctl_GetTypeHandler(row.type), row.handler) << row.type;
  ControlContext context{};
  const ControlRecord bare{1201, 0, nullptr, CTL_PUSHBUTTON, nullptr, nullptr, UI_NONE, UI_NONE, nullptr};
  // The two answers differ in meaning: a button without parameters is answered with 0, while a
  // missing record gives 1 even though the parameters are there.
  EXPECT_EQ(ctl_ButtonActions(&context, WM_COMMAND, 0, 0, &bare, nullptr), 0);
  EXPECT_EQ(ctl_ButtonActions(&context, WM_COMMAND, 0, 0, nullptr, &kOpenGuide), 1);
}

TEST_F(ButtonsTest, ThePageIsDrawnForAPersonToLookAt) {
  open();
  ASSERT_NE(dialog_, nullptr);
  // The range kind has to be set before 20 is stored and shown, because 20 is a position in the
  // range and not one of the item's three choices.
  offsetAsRange();
  ASSERT_TRUE(store(kOffset, 20));
  ASSERT_TRUE(store(NL_FIRST_ID, 5));
  ASSERT_TRUE(store(NL_FIRST_ID + 1, 3));
  reload();
  EXPECT_EQ(windowText(item(NL_CONTROL_ID)), u"5,3");
  plat_PaintTree(dialog_);
  // After painting, neither the dialog nor a child may still ask for paint; TRUE includes the
  // children.
  EXPECT_FALSE(plat_WindowNeedsPaint(dialog_, TRUE));
#if TEST_SHEET_PICTURES
  const std::string folder = test_PictureFolder("sheets");
  std::filesystem::create_directories(folder);
  std::string why;
  EXPECT_TRUE(pngw_WriteWindow(dialog_, folder + "/buttons-page.png", &why)) << why;
#endif
}

// The sub-dialog edits settings of its own: OK brings them back into the sheet and refreshes the
// page behind it, Cancel drops them. Both runs click the same check box, so the closing button,
// 1092 or 1091, is the one difference between them.
TEST_F(ButtonsTest, SubDialogBringsItsSettingsBackAfterOkAndNoneAfterCancel) {
  open();
  ASSERT_NE(dialog_, nullptr);
  const long before = stored(kFlag);
  // The flag must be one of its two known values, as the expected result is worked out by flipping
  // it: 0 becomes 1 and 1 becomes 0.
  ASSERT_TRUE(before == 0 || before == 1);
  plat_ScriptBegin();
  step(PLAT_MODAL_DIALOG, 39141, [](HWND sub) {
    plat_Click(GetDlgItem(sub, 1301));
    plat_Click(GetDlgItem(sub, 1092));
  });
  // Set to 1 beforehand so that the 0 expected after OK proves that accepting the sub-dialog
  // cleared it.
  state_.sheetStepDone = 1;
  EXPECT_TRUE(plat_Click(item(1201)));
  EXPECT_EQ(plat_ScriptRemaining(), 0u);
  ASSERT_EQ(plat_ModalCount(), 1u);
  EXPECT_EQ(modal(0).templateId, 39141u);
  EXPECT_EQ(modal(0).answer, 1);
  EXPECT_EQ(modal(0).owner, dialog_);
  const long afterOk = stored(kFlag);
  EXPECT_EQ(afterOk, before ? 0 : 1);
  EXPECT_EQ(state_.sheetStepDone, 0);
  EXPECT_EQ(GetFocus(), item(1201));
  // The page shows what came back.
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 1210), afterOk == 1 ? BST_CHECKED : BST_UNCHECKED);

  // Empties the list of recorded modals, so that the second run is record 0 again and the count of
  // 1 covers it alone.
  plat_ModalClear();
  step(PLAT_MODAL_DIALOG, 39141, [](HWND sub) {
    plat_Click(GetDlgItem(sub, 1301));
    plat_Click(GetDlgItem(sub, 1091));
  });
  EXPECT_TRUE(plat_Click(item(1201)));
  ASSERT_EQ(plat_ModalCount(), 1u);
  EXPECT_EQ(modal(0).answer, 2);
  // The box was clicked before Cancel, so an unchanged value shows that the click stayed within
  // the sub-dialog's own settings.
  EXPECT_EQ(stored(kFlag), afterOk);
  plat_ScriptEnd();
}

// Opening a sub-page first asks the current page whether it can be left. If a control refuses,
// ctl_OpenSubPage answers 1 and the sole modal recorded is the message box; a target without a
// page descriptor gives 0.
TEST_F(ButtonsTest, APageThatRefusesToLetGoKeepsTheSubDialogClosed) {
  open();
  ASSERT_NE(dialog_, nullptr);
  // An empty number list is refused when the page is left.
  SetDlgItemTextW(dialog_, NL_CONTROL_ID, u"");
  plat_MessageBoxClear();
  plat_ScriptBegin();
  answer(PLAT_MODAL_MESSAGEBOX, IDOK);
  EXPECT_EQ(ctl_OpenSubPage(dialog_, &context_, record(1201), &kOpenDetails), 1);
  plat_ScriptEnd();
  ASSERT_EQ(plat_ModalCount(), 1u);
  EXPECT_EQ(modal(0).kind, static_cast<DWORD>(PLAT_MODAL_MESSAGEBOX));
  // Without a descriptor nothing opens.
  const SubDialogTarget empty = {nullptr, 0, 0};
  const ButtonParams none = {CTL_ACTION_SUBDIALOG, &empty};
  EXPECT_EQ(ctl_OpenSubPage(dialog_, &context_, record(1201), &none), 0);
}

// Runs the sub-sheet through its button and looks at it from inside the modal, then calls
// ctl_RunSubSheet directly for the target without a caption.
TEST_F(ButtonsTest, SubSheetRunsWithItsCaptionAndStartPage) {
  open();
  ASSERT_NE(dialog_, nullptr);
  const long before = stored(kFlag);
  plat_ScriptBegin();
  HWND current = nullptr;
  bool startShown = false;
  // The lambda writes to locals of the test by reference. That works because the click below
  // returns after the modal has ended, while both locals are still in scope.
  step(PLAT_MODAL_PROPSHEET, 0, [&current, &startShown](HWND frame) {
    // The current page has to be asked for and searched here: after the click on OK the frame and
    // its pages are gone, and the handle is good for no more than the null check further down.
    current = reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
    startShown = current && GetDlgItem(current, 1302) != nullptr;
    plat_Click(GetDlgItem(frame, IDOK));
  });
  EXPECT_TRUE(plat_Click(item(1202)));
  EXPECT_EQ(plat_ScriptRemaining(), 0u);
  ASSERT_EQ(plat_ModalCount(), 1u);
  EXPECT_EQ(modal(0).kind, static_cast<DWORD>(PLAT_MODAL_PROPSHEET));
  EXPECT_EQ(std::u16string(modal(0).caption), u"More settings");
  EXPECT_EQ(modal(0).answer, 1);
  // The start page is the one of template 39143, with its static.
  ASSERT_NE(current, nullptr);
  EXPECT_TRUE(startShown);
  // The flag was not touched in the sheet, so bringing the settings back after OK must leave it as
  // it was.
  EXPECT_EQ(stored(kFlag), before);

  // Without a caption the sheet is not shown.
  plat_ModalClear();
  // ctl_RunSubSheet works on a session made by its caller, so calling it directly means creating
  // one here and destroying it afterwards, whatever the answer was.
  SheetSession* sub = ses_Create(dialog_, &state_, sheet_->current, nullptr);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(ctl_RunSubSheet(dialog_, &context_, record(1203), &kOpenUntitled, sub), -1);
  ses_Destroy(&sub);
  EXPECT_EQ(plat_ModalCount(), 0u);
  plat_ScriptEnd();
}

// A refused name does not end the action: the message box is shown and the dialog opens again.
// ctl_RunFileDialog answers 2 for a cancel and -1 for a dialog error, and a taken name gives
// outcome 1.
TEST_F(ButtonsTest, FileDialogShowsAgainAfterARefusedNameAndReportsCancelAndErrors) {
  open();
  ASSERT_NE(dialog_, nullptr);
  plat_ScriptBegin();
  answer(PLAT_MODAL_OPENFILE, IDOK, u"c:\\docs\\BAD.TXT");
  answer(PLAT_MODAL_MESSAGEBOX, IDOK);
  answer(PLAT_MODAL_OPENFILE, IDOK, u"c:\\docs\\good.txt");
  EXPECT_TRUE(plat_Click(item(1204)));
  EXPECT_EQ(plat_ScriptRemaining(), 0u);
  // Three modals for one click: the dialog with the refused name, the message box and the second
  // dialog with the accepted name.
  EXPECT_EQ(plat_ModalCount(), 3u);
  EXPECT_EQ(test_Ascii(modal(2).text), "c:\\docs\\good.txt");
  WORD type = 0;
  DWORD size = 0;
  DdmValue holder{};
  ASSERT_EQ(fmap_GetValue(1797, sheet_->current->devmode, sheet_->current->printerData, &type, &size, &holder), 0);
  // The setting holds the bare name: the folder c:\docs is cut off, although the dialog returned
  // the full path.
  EXPECT_EQ(std::u16string(holder.text), u"good.txt");

  // Through the actions: taken (refresh of 1797 with outcome 1), cancelled,
  // failed.
  answer(PLAT_MODAL_OPENFILE, IDOK, u"c:\\docs\\next.txt");
  EXPECT_EQ(ctl_ButtonActions(&context_, WM_COMMAND, 0, 0, record(1204), &kBrowse), 0);
  EXPECT_EQ(ctx_GetActionResult(&context_), 1);
  EXPECT_EQ(context_.outcome, 1);
  // The ids go to the caller as a list in the context that ends with a zero, here 1797 and 0. The
  // fixture's close() frees it.
  ASSERT_NE(context_.refreshIds, nullptr);
  EXPECT_EQ(context_.refreshIds[0], 1797);
  EXPECT_EQ(context_.refreshIds[1], 0);
  answer(PLAT_MODAL_OPENFILE, IDCANCEL);
  EXPECT_EQ(ctl_RunFileDialog(dialog_, &context_, record(1204), &kBrowse), 2);
  plat_ScriptEnd();
  // A file name that does not fit the dialog's buffer is a dialog error.
  plat_ScriptBegin();
  // Three characters for the drive and 300 for the name make 303, more than the dialog's buffer
  // takes.
  answer(PLAT_MODAL_OPENFILE, IDOK, (std::u16string(u"c:\\") + std::u16string(300, u'a')).c_str());
  EXPECT_EQ(ctl_RunFileDialog(dialog_, &context_, record(1204), &kBrowse), -1);
  plat_ScriptEnd();
}

// Clicks the three document buttons in a row and compares what the shell was asked to open, in
// click order. A button whose string gives no document adds no record, hence two records for three
// clicks.
TEST_F(ButtonsTest, ShellOpensTheDocumentOfTheDriverDataOrAResourceString) {
  open();
  ASSERT_NE(dialog_, nullptr);
  plat_ModalClear();
  EXPECT_TRUE(plat_Click(item(1205)));
  EXPECT_TRUE(plat_Click(item(1206)));
  EXPECT_TRUE(plat_Click(item(1207)));
  ASSERT_EQ(plat_ModalCount(), 2u);
  const struct {
    const char* file;
  } expected[] = {{"manual.pdf"}, {"readme.txt"}};
  for (DWORD i = 0; i < 2; ++i) {
    PlatModalRecord r = modal(i);
    EXPECT_EQ(r.kind, static_cast<DWORD>(PLAT_MODAL_SHELLEXECUTE));
    EXPECT_EQ(test_Ascii(r.caption), "open");
    EXPECT_EQ(test_Ascii(r.text), expected[i].file);
    EXPECT_EQ(test_Ascii(r.detail), "|");
    EXPECT_EQ(r.style, static_cast<UINT>(SW_SHOW));
  }
}

// Option 0 stands for on and has the value 1, so index and value run in opposite directions.
// Starting from 1, the first click stores 0 and clears the box, the second stores 1 and checks it.
TEST_F(ButtonsTest, CheckBoxesStoreTheOptionOfTheirState) {
  open();
  ASSERT_NE(dialog_, nullptr);
  // Option 0 (on, 1) checks the box.
  ASSERT_TRUE(store(kFlag, 1));
  reload();
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 1210), BST_CHECKED);
  EXPECT_TRUE(plat_Click(item(1210)));
  EXPECT_EQ(stored(kFlag), 0);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 1210), BST_UNCHECKED);
  EXPECT_TRUE(plat_Click(item(1210)));
  EXPECT_EQ(stored(kFlag), 1);
  // Any other selected option clears the box.
  ASSERT_TRUE(ui_SetSelectedOption(dialog_, record(1210), 0, -1));
  EXPECT_TRUE(ctl_ShowCheckBox(&context_, record(1210)));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 1210), BST_UNCHECKED);
  // Other notifications are not the box's.
  EXPECT_EQ(ctl_CheckBox(&context_, WM_COMMAND, MAKEWPARAM(1210, BN_SETFOCUS), 0, record(1210), nullptr), 1);
}

// The group is handled as a unit: any of its three records leads to the same setting, and
// kRadioIds turns an option index into the button to check, disable or hide.
TEST_F(ButtonsTest, RadioButtonsFollowTheOptionsAndTheirStates) {
  open();
  ASSERT_NE(dialog_, nullptr);
  const LONG selected = ui_GetCurrentSelectedOption(dialog_, record(1211));
  ASSERT_GE(selected, 0);
  for (LONG i = 0; i < 3; ++i)
    EXPECT_EQ(IsDlgButtonChecked(dialog_, kRadioIds[i]), i == selected ? BST_CHECKED : BST_UNCHECKED) << i;
  // A click on another button stores its option.
  const LONG other = selected == 0 ? 1 : 0;
  OptionList* list = ui_FindSheetOptionList(dialog_, 16);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(plat_Click(item(kRadioIds[other])));
  // What is stored is the option's value and not its index, so the expected number is read from
  // the option list.
  EXPECT_EQ(stored(16), val_GetInt(list->valueType, &list->items[other].value));
  // Options in state 1 disable their button, in state 6 hide it.
  const LONG now = ui_GetCurrentSelectedOption(dialog_, record(1211));
  // The two options that are not selected. With option 1 selected these are 0 and 2, so button
  // 1211 is to be disabled and 1213 hidden while 1212 stays enabled.
  std::vector<LONG> rest;
  for (LONG i = 0; i < 3; ++i)
    if (i != now) rest.push_back(i);
  ASSERT_TRUE(ui_SetOptionDisplayState(dialog_, 16, rest[0], UI_STATE_DISABLED));
  ASSERT_TRUE(ui_SetOptionDisplayState(dialog_, 16, rest[1], UI_STATE_HIDDEN));
  EXPECT_TRUE(ctl_ShowRadioButtons(&context_, record(1211), &kRadios, TRUE));
  EXPECT_FALSE(IsWindowEnabled(item(kRadioIds[rest[0]])));
  EXPECT_TRUE(IsWindowVisible(item(kRadioIds[rest[0]])));
  EXPECT_FALSE(IsWindowVisible(item(kRadioIds[rest[1]])));
  EXPECT_TRUE(IsWindowEnabled(item(kRadioIds[now])));
  // No selected option: no button checked.
  ASSERT_TRUE(ui_SetSelectedOption(dialog_, record(1211), 0, -1));
  EXPECT_TRUE(ctl_ShowRadioButtons(&context_, record(1211), &kRadios, TRUE));
  for (LONG id : kRadioIds) EXPECT_EQ(IsDlgButtonChecked(dialog_, id), BST_UNCHECKED) << id;
}

// The bar itself runs from 0, so the control subtracts the minimum when it shows a value and adds
// it when it reads one. With a range of -50 to 50 the bar gets 0 to 100, and -20 is shown at -20 +
// 50 = 30.
TEST_F(ButtonsTest, ScrollBarShiftsANegativeMinimumAndFollowsItsDirection) {
  open();
  ASSERT_NE(dialog_, nullptr);
  offsetAsRange();
  ASSERT_TRUE(store(kOffset, -20));
  reload();
  HWND bar = item(1214);
  int low = 0;
  int high = 0;
  GetScrollRange(bar, SB_CTL, &low, &high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 100);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 30);
  struct Case {
    LONG direction;
    WORD code;
    WORD position;
    long from;
    long expected;
  };
  // Lines move by 1 and pages by the page size of 10, and direction 1 swaps the sense of up and
  // down. Results stop at the ends of the range: a page up from 45 would be 55 and is held at 50,
  // and one from -45 in direction 1 is held at -50. A thumb position is counted from the minimum,
  // so 70 becomes 70 - 50 = 20.
  const Case cases[] = {
      {0, SB_LINEUP, 0, -20, -19},        {1, SB_LINEUP, 0, -20, -21},      {0, SB_LINEDOWN, 0, -20, -21},
      {1, SB_LINEDOWN, 0, -20, -19},      {0, SB_PAGEUP, 0, -20, -10},      {1, SB_PAGEDOWN, 0, -20, -10},
      {0, SB_TOP, 0, 0, 50},              {1, SB_TOP, 0, 0, -50},           {0, SB_BOTTOM, 0, 0, -50},
      {0, SB_THUMBPOSITION, 70, 0, 20},   {1, SB_THUMBTRACK, 0, 0, -50},    {0, SB_PAGEUP, 0, 45, 50},
      {1, SB_PAGEUP, 0, -45, -50},
  };
  for (const Case& c : cases) {
    // Every case starts from its own value, and the page has to take that value over before the
    // scroll, so the cases do not depend on each other.
    ASSERT_TRUE(store(kOffset, c.from));
    reload();
    const ScrollParams params = {c.direction, 10};
    EXPECT_TRUE(ctl_OnScroll(&context_, MAKEWPARAM(c.code, c.position), record(1214), &params));
    EXPECT_EQ(stored(kOffset), c.expected) << c.direction << " " << c.code;
  }
  // The end of a scroll carries no new position, so it is reported as not handled and changes
  // nothing.
  EXPECT_FALSE(ctl_OnScroll(&context_, MAKEWPARAM(SB_ENDSCROLL, 0), record(1214), &kScroll));
  // Through the window: the thumb maps back by adding the minimum.
  ASSERT_TRUE(store(kOffset, 0));
  reload();
  EXPECT_TRUE(plat_Scroll(bar, SB_THUMBPOSITION, 10));
  // Position 10 on the bar is 10 + (-50) = -40 as a setting, while the bar itself stays at 10.
  EXPECT_EQ(stored(kOffset), -40);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10);

  // A control of DDMID 0xFFFF stores nothing.
  constexpr DWORD kUnstored[] = {0xFFFF};
  const ControlRecord unstored{1214, 1, kUnstored, CTL_SCROLLBAR, nullptr, &kScroll, UI_NONE, UI_NONE, nullptr};
  EXPECT_FALSE(ctl_OnScroll(&context_, MAKEWPARAM(SB_LINEUP, 0), &unstored, &kScroll));
  EXPECT_EQ(stored(kOffset), -40);
}

// Positions on the way are not stored; the setting is written when the tracking ends. This keeps
// one drag from causing a series of value changes.
TEST_F(ButtonsTest, TrackbarStoresItsPositionAtTheEndOfADrag) {
  open();
  ASSERT_NE(dialog_, nullptr);
  asRange(kNumber);
  ASSERT_TRUE(store(kNumber, 5));
  reload();
  HWND slider = item(1215);
  EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMIN, 0, 0), 0);
  EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), 999);
  EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 5);
  EXPECT_EQ(SendMessageW(slider, TBM_GETPAGESIZE, 0, 0), 5);
  EXPECT_TRUE(plat_Track(slider, 999));
  EXPECT_EQ(stored(kNumber), 999);
  // A page step alone stores nothing; its end of tracking does.
  SendMessageW(slider, TBM_SETPOS, TRUE, 70);
  EXPECT_EQ(ctl_OnSliderScroll(&context_, MAKEWPARAM(TB_PAGEUP, 0), record(1215), &kSlider), 1);
  EXPECT_EQ(stored(kNumber), 999);
  EXPECT_EQ(ctl_OnSliderScroll(&context_, MAKEWPARAM(TB_ENDTRACK, 0), record(1215), &kSlider), 0);
  EXPECT_EQ(stored(kNumber), 70);
}

// Goes through the controls that show a setting but do not change it: texts, the picture and plain
// controls, first with their normal display and then hidden, without permission and in a read-only
// page.
TEST_F(ButtonsTest, StaticsPicturesAndPlainControlsShowTheirSettings) {
  open();
  ASSERT_NE(dialog_, nullptr);
  WCHAR text[300] = {};
  GetWindowTextW(item(1216), text, 300);
  WCHAR expected[300] = {};
  LoadStringW(cmn_GetResourceModule(), 1813, expected, 300);
  EXPECT_EQ(std::u16string(text), std::u16string(expected));
  GetWindowTextW(item(1217), text, 300);
  const WCHAR* orientation = nullptr;
  ASSERT_TRUE(ui_GetCurrentOptionText(&context_, 7, &orientation));
  EXPECT_EQ(std::u16string(text), std::u16string(orientation));
  GetWindowTextW(item(1218), text, 300);
  // This static takes over the display state and leaves its text alone, so the text of the dialog
  // template is still there.
  EXPECT_EQ(std::u16string(text), u"state");

  // The picture is one icon large and answers its params.
  RECT client{};
  GetClientRect(item(1219), &client);
  EXPECT_EQ(client.right - client.left, GetSystemMetrics(SM_CXICON));
  EXPECT_EQ(client.bottom - client.top, GetSystemMetrics(SM_CYICON));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(item(1219), GWLP_WNDPROC)), ctl_PictureWndProc);
  PictureParams out{};
  // The picture copies its parameters to the address in lParam and answers 0. Without an address,
  // as in the next call, it answers 1.
  EXPECT_EQ(ctl_Picture(&context_, WM_UI_GETCONTROLDATA, 1219, reinterpret_cast<LPARAM>(&out), record(1219), &kPicture),
            0);
  EXPECT_EQ(out.subclass, 1);
  EXPECT_EQ(ctl_Picture(&context_, WM_UI_GETCONTROLDATA, 1219, 0, record(1219), &kPicture), 1);
  NMHDR apply{dialog_, 0, PSN_APPLY};
  ctl_Picture(&context_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&apply), record(1219), &kPicture);
  // PSN_APPLY takes the subclass off again, so the control is back on another window procedure
  // than ctl_PictureWndProc.
  EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(item(1219), GWLP_WNDPROC)), ctl_PictureWndProc);

  // Statics and plain controls take the display state; in a read-only
  // sheet state 15 shows disabled and state 6 stays hidden.
  ASSERT_TRUE(ui_SetSettingDisplayState(dialog_, 16, UI_STATE_HIDDEN));
  ctl_StaticText(&context_, WM_UI_REFRESH, 0, 0, record(1218), &kStateOnly);
  EXPECT_FALSE(IsWindowVisible(item(1218)));
  // The plain control shows the state the constraint check gives now; in a
  // sheet without permission only 0 keeps it enabled.
  ConflictResult* result = cst_AllocResult();
  ASSERT_NE(result, nullptr);
  // The expected state is worked out with the same constraint check the control uses, because it
  // depends on the model's rules and on the settings of the moment. The test then holds whatever
  // state the model gives.
  ASSERT_EQ(cst_CheckItem(0, state_.printer, session_, sheet_->current->devmode, sheet_->current->printerData,
                          nullptr, 16, 0, nullptr, result, nullptr, 0),
            0);
  // The status is copied out before the result is freed; the two expectations below use the copy.
  const SHORT checked = static_cast<SHORT>(result->status);
  cst_FreeResult(result);
  context_.permission = 0;
  ctl_DefaultControl(&context_, WM_UI_REFRESH, 0, 0, record(1220), nullptr);
  // IsWindowVisible and IsWindowEnabled promise no more than a nonzero answer, so both are turned
  // into a bool before they are compared.
  EXPECT_EQ(IsWindowVisible(item(1220)) != 0, checked != UI_STATE_HIDDEN);
  EXPECT_EQ(IsWindowEnabled(item(1220)) != 0, checked == UI_STATE_SHOWN);
  context_.permission = 1;
  // A read-only sheet shows state 15 disabled and keeps state 6 hidden.
  PageMessageInfo info{&context_, kButtonRecords, kButtonRecordCount, UI_KIND_SUBDIALOG};
  ASSERT_TRUE(ui_SetSettingDisplayState(dialog_, 16, UI_STATE_DISABLED_KEEP));
  ctl_DefaultControl(&context_, WM_UI_REFRESH, 0, 0, record(1220), nullptr);
  // The control is forced to be visible and enabled first, so that the disabled state found
  // afterwards must come from ui_MakePageReadOnly.
  ShowWindow(item(1220), SW_SHOW);
  EnableWindow(item(1220), TRUE);
  ASSERT_TRUE(ui_MakePageReadOnly(dialog_, kButtonsPageIndex, &info));
  EXPECT_TRUE(IsWindowVisible(item(1220)));
  EXPECT_FALSE(IsWindowEnabled(item(1220)));
  ASSERT_TRUE(ui_SetSettingDisplayState(dialog_, 16, UI_STATE_HIDDEN));
  ctl_ShowControlById(dialog_, record(1218), nullptr);
  ASSERT_TRUE(ui_MakePageReadOnly(dialog_, kButtonsPageIndex, &info));
  EXPECT_FALSE(IsWindowVisible(item(1218)));
}

// The option's text is split at carriage returns and the field shows what follows the last one. A
// text without a return has no such part, and the field is empty.
TEST_F(ButtonsTest, FileNameTextsShowThePartBehindTheLastReturn) {
  open();
  ASSERT_NE(dialog_, nullptr);
  OptionList* list = ui_FindSheetOptionList(dialog_, 7);
  const LONG selected = ui_GetCurrentSelectedOption(dialog_, record(1221));
  ASSERT_NE(list, nullptr);
  ASSERT_GE(selected, 0);
  // The option's text as a folder and a name on lines of their own.
  const std::u16string plain = list->items[selected].text ? list->items[selected].text : u"";
  auto replace = [&](const std::u16string& text) {
    // The list owns its texts as global memory, so the new one is allocated in the same way as the
    // old one is freed. GPTR clears the block, which supplies the terminating zero that copy()
    // does not write.
    auto* copy = static_cast<WCHAR*>(GlobalAlloc(GPTR, (text.size() + 1) * sizeof(WCHAR)));
    ASSERT_NE(copy, nullptr);
    text.copy(copy, text.size());
    if (list->items[selected].text) GlobalFree(list->items[selected].text);
    list->items[selected].text = copy;
  };
  replace(u"Folder\rc:\\docs\rreport.txt");
  EXPECT_EQ(ctl_FileNameText(&context_, WM_UI_REFRESH, 0, 0, record(1221), nullptr), 0);
  EXPECT_EQ(windowText(item(1221)), u"report.txt");
  replace(plain);
  ctl_FileNameText(&context_, WM_UI_REFRESH, 0, 0, record(1221), nullptr);
  EXPECT_EQ(windowText(item(1221)), u"");
  // A text that follows another control shows that control's setting.
  EXPECT_EQ(ui_GetCurrentSettingId(dialog_, record(1222)), 7);
}

// A condition names a deciding control, the setting it must have and, when the third field is 1,
// the value to compare. It also names a second control that is shown or hidden along with the
// first.
TEST_F(ButtonsTest, ShowConditionsFollowTheDecidingControl) {
  open();
  ASSERT_NE(dialog_, nullptr);
  const SettingValue* duplex = ui_GetCurrentValue(dialog_, record(1211));
  ASSERT_NE(duplex, nullptr);
  const LONG value = val_GetInt(duplex->type, &duplex->value);
  // The first two differ in the value alone. In the third, control 1211 has setting 16 and not 7,
  // so the condition is not met. Button 1201 in the fourth has no setting at all, and such a
  // condition counts as met although the value 99 occurs nowhere.
  const ShowCondition matches = {1211, 16, 1, value, 1218};
  const ShowCondition differs = {1211, 16, 1, value + 7, 1218};
  const ShowCondition otherId = {1211, 7, 0, 0, UI_NONE};
  const ShowCondition noValue = {1201, 16, 1, 99, UI_NONE};
  struct Case {
    const ShowCondition* condition;
    BOOL met;
  } cases[] = {{&matches, TRUE}, {&differs, FALSE}, {&otherId, FALSE}, {&noValue, TRUE}};
  for (const Case& c : cases) {
    // Starts at -1, which is neither TRUE nor FALSE, so a function that forgot to write its result
    // would be noticed.
    BOOL met = -1;
    EXPECT_TRUE(ctl_EvalShowCondition(&context_, dialog_, record(1220), c.condition, &met));
    EXPECT_EQ(met, c.met);
  }
  // An unmet condition hides both the control of the record, 1220, and the second one it names,
  // 1218. The condition used after it names no second control and brings back 1220 alone.
  EXPECT_TRUE(ctl_ApplyShowCondition(&context_, dialog_, record(1220), &differs));
  EXPECT_FALSE(IsWindowVisible(item(1220)));
  EXPECT_FALSE(IsWindowVisible(item(1218)));
  EXPECT_TRUE(ctl_ApplyShowCondition(&context_, dialog_, record(1220), &noValue));
  EXPECT_TRUE(IsWindowVisible(item(1220)));
  EXPECT_TRUE(IsWindowEnabled(item(1220)));
}

// Rebuilding replaces the list of an item and starts its constraint state afresh. The hidden state
// set beforehand must be gone afterwards, and the number of references must stay the same, since
// the new list takes the place of the old one and is not added to it.
TEST_F(ButtonsTest, OptionListsAreRebuiltWithANewConstraintState) {
  open();
  ASSERT_NE(dialog_, nullptr);
  ASSERT_TRUE(ui_SetSettingDisplayState(dialog_, kFlag, UI_STATE_HIDDEN));
  const LONG references = lst_GetCount(state_.pageTable->optionRefs);
  EXPECT_TRUE(ui_RebuildOptionList(dialog_, kButtonsPageIndex, kFlag));
  EXPECT_EQ(lst_GetCount(state_.pageTable->optionRefs), references);
  ASSERT_NE(ui_FindSheetOptionList(dialog_, kFlag), nullptr);
  ConstraintState* constraints = ui_FindConstraintState(dialog_, kFlag);
  ASSERT_NE(constraints, nullptr);
  EXPECT_EQ(constraints->optionCount, 2);
  SHORT shown = -1;
  ASSERT_TRUE(ui_GetSettingDisplayState(dialog_, kFlag, &shown, nullptr));
  EXPECT_EQ(shown, UI_STATE_SHOWN);
  // An id without an option list cannot be rebuilt and is answered with FALSE.
  EXPECT_FALSE(ui_RebuildOptionList(dialog_, kButtonsPageIndex, 4711));
}

// ---------------------------------------------------------------- number list

class NumberListTest : public ButtonsTest {
 protected:
  // The field's text committed as if it lost the focus: the commit's answer.
  LONG commit(const char16_t* text) {
    // The answer is 1 for a list that was stored, 2 for one that was refused with a message and 3
    // for a field that may not be written. The message boxes are cleared first, so a test counts
    // those of this commit alone.
    SetDlgItemTextW(dialog_, NL_CONTROL_ID, text);
    plat_MessageBoxClear();
    return nl_CommitNumberList(&context_, record(NL_CONTROL_ID), &NumberListParams);
  }
  // Reads the whole block of NL_COUNT consecutive ids, unused places included, so stale numbers
  // behind a shorter list would show up.
  std::vector<long> values() {
    std::vector<long> out;
    for (DDMID id = NL_FIRST_ID; id < NL_FIRST_ID + NL_COUNT; ++id) out.push_back(stored(id));
    return out;
  }
  // Fills the given numbers up with zeros to NL_COUNT places, as a stored list has them: list({5,
  // 3}) is 5, 3 and then zeros.
  static std::vector<long> list(std::initializer_list<long> first) {
    std::vector<long> out(first);
    out.resize(NL_COUNT, 0);
    return out;
  }
  // Writes the settings without telling the field, which goes on showing its old text until a
  // refresh.
  void storeValues(const std::vector<long>& v) {
    for (size_t i = 0; i < v.size(); ++i) ASSERT_TRUE(store(static_cast<DDMID>(NL_FIRST_ID + i), v[i]));
  }
  std::u16string fieldText() { return windowText(item(NL_CONTROL_ID)); }
  std::u16string boxText(DWORD i = 0) {
    WCHAR caption[200] = {};
    WCHAR text[600] = {};
    UINT style = 0;
    if (!plat_MessageBoxGet(i, caption, 200, text, 600, &style)) return u"<none>";
    return text;
  }
  std::u16string resource(UINT id) {
    WCHAR text[600] = {};
    LoadStringW(cmn_GetResourceModule(), id, text, 600);
    return text;
  }
  // The configuration file's rules with DDMID 1834 enforced.
  void lockFirst() {
    // The session owns its rules and they are released with cfg_FreeSpecialSettings, so the
    // replacement is built from global memory, with the feature array in a block of its own. Both
    // allocations are made before the old rules are freed.
    auto* rules = static_cast<DependencyRules*>(GlobalAlloc(GPTR, sizeof(DependencyRules)));
    ASSERT_NE(rules, nullptr);
    rules->featureCount = 1;
    rules->features = static_cast<DependencyFeature*>(GlobalAlloc(GPTR, sizeof(DependencyFeature)));
    ASSERT_NE(rules->features, nullptr);
    rules->features[0] = {NL_FIRST_ID, 0, DEP_FLAG_ENFORCED};
    cfg_FreeSpecialSettings(session_->rules);
    session_->rules = rules;
  }
};

// A list is accepted or refused as a whole: one bad entry keeps the good ones from being stored
// too. Empty entries between commas are skipped, so ",5,,3," is 5 and 3.
TEST_F(NumberListTest, TypedListsAreCheckedAsAWhole) {
  open();
  ASSERT_NE(dialog_, nullptr);
  std::u16string twenty;
  for (int i = 1; i <= 20; ++i) twenty += (i > 1 ? u"," : u"") + test_W(std::to_string(i).c_str());
  struct Case {
    const char* what;
    std::u16string text;
    LONG answer;
    LONG message;  // 0: none
    std::vector<long> stored;
  };
  // The order of the cases matters. The separators case stores 5 and 3, and the refused cases
  // after it expect to find exactly these two numbers still there. "0000000005" is refused for its
  // length although its value would be 5.
  const Case cases[] = {
      {"twenty numbers", twenty, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      {"separators", u",5,,3,", 1, 0, list({5, 3})},
      {"twenty-one numbers", twenty + u",21", 2, NL_STR_TOO_MANY, list({5, 3})},
      {"a letter", u"5,a", 2, NL_STR_BAD_NUMBER, list({5, 3})},
      {"only commas", u",,", 2, NL_STR_BAD_NUMBER, list({5, 3})},
      {"above the range", u"1000", 2, NL_STR_BAD_NUMBER, list({5, 3})},
      {"ten digits", u"0000000005", 2, NL_STR_BAD_NUMBER, list({5, 3})},
      {"a zero inside", u"5,0,3", 2, NL_STR_BAD_NUMBER, list({5, 3})},
      {"duplicates without mode 1", u"5,3,5", 1, 0, list({5, 3, 5})},
      {"empty", u"", 1, 0, list({})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(commit(c.text.c_str()), c.answer) << c.what;
    EXPECT_EQ(values(), c.stored) << c.what;
    if (c.message) {
      EXPECT_EQ(plat_MessageBoxCount(), 1) << c.what;
      EXPECT_EQ(boxText(), resource(static_cast<UINT>(c.message))) << c.what;
      EXPECT_EQ(GetFocus(), item(NL_CONTROL_ID)) << c.what;
    } else {
      EXPECT_EQ(plat_MessageBoxCount(), 0) << c.what;
    }
  }
  // Mode 1 refuses a number typed twice.
  state_.featureWords[0] |= 0x8000000;
  EXPECT_EQ(commit(u"5,3,5"), 2);
  EXPECT_EQ(boxText(), resource(NL_STR_DUPLICATE));
  EXPECT_EQ(commit(u"5,3,7"), 1);
  EXPECT_EQ(values(), list({5, 3, 7}));
  // A box already open keeps a second one from opening.
  NumberListText* text = nl_FindEditText(dialog_, record(NL_CONTROL_ID));
  ASSERT_NE(text, nullptr);
  // Marks a message as already open. The text is refused as before, but the count of boxes stays
  // at 0.
  text->messageShown = 1;
  EXPECT_EQ(commit(u"x"), 2);
  EXPECT_EQ(plat_MessageBoxCount(), 0);
  text->messageShown = 0;
  // A disabled field stores nothing.
  EnableWindow(item(NL_CONTROL_ID), FALSE);
  EXPECT_EQ(commit(u"9"), 3);
  EXPECT_EQ(values(), list({5, 3, 7}));
}

// The list writes its numbers straight into the settings. With the guard set, a write that went
// through the constraint check would fail and the stored numbers would not change.
TEST_F(NumberListTest, ValuesAreWrittenWithoutAConstraintCall) {
  open();
  ASSERT_NE(dialog_, nullptr);
  // Every value change through the constraint check would be refused now.
  state_.valueCheckGuard = 1;
  EXPECT_EQ(commit(u"7,8"), 1);
  state_.valueCheckGuard = 0;
  EXPECT_EQ(values(), list({7, 8}));
  // Looks at both ends of the block, since the second and later places are mostly written as zeros
  // and must still get the type WORD.
  for (DDMID id : {NL_FIRST_ID, static_cast<DDMID>(NL_FIRST_ID + 19)}) {
    WORD type = 0;
    DWORD size = 0;
    BYTE holder[8] = {};
    ASSERT_EQ(fmap_GetValue(id, sheet_->current->devmode, sheet_->current->printerData, &type, &size, holder), 0);
    EXPECT_EQ(type, CMN_TYPE_WORD);
  }
}

// Zeros before the first number are skipped, and the first zero after a number ends the list: 0,
// 5, 3 gives "5,3", but 5, 0, 3 gives "5".
TEST_F(NumberListTest, StoredListsAreJoinedUpToTheFirstZeroAfterANumber) {
  const struct {
    std::vector<WORD> values;
    const char16_t* text;
  } joins[] = {{{5, 0, 3}, u"5"}, {{0, 5, 3}, u"5,3"}, {{0, 0, 0}, u""}, {{999, 1}, u"999,1"}};
  for (const auto& j : joins) {
    WCHAR text[NL_MAX_CHARS + 1] = {};
    // The size is given in bytes and not in characters, hence sizeof.
    nl_JoinNumbers(text, sizeof text, j.values.data(), static_cast<LONG>(j.values.size()));
    EXPECT_EQ(std::u16string(text), std::u16string(j.text));
  }
  // Room for three characters and the terminator. "123" fits; ",456" does not and is left out as a
  // whole instead of being cut.
  WCHAR small[4] = {};
  const WORD many[] = {123, 456};
  nl_JoinNumbers(small, sizeof small, many, 2);
  EXPECT_EQ(std::u16string(small), u"123");
  WORD sorted[] = {9, 3, 7, 3, 1};
  nl_SortValues(sorted, 5);
  EXPECT_EQ(std::vector<WORD>(sorted, sorted + 5), (std::vector<WORD>{1, 3, 3, 7, 9}));

  storeValues(list({5, 0, 3}));
  open();
  ASSERT_NE(dialog_, nullptr);
  EXPECT_EQ(fieldText(), u"5");
}

// The focus decides which side wins a refresh. While the user is in the field, the typed text
// stays; once button 1090 has the focus, the stored list replaces it.
TEST_F(NumberListTest, ARefreshKeepsTypedTextUnlessTheDefaultsButtonHasTheFocus) {
  open();
  ASSERT_NE(dialog_, nullptr);
  SetFocus(item(NL_CONTROL_ID));
  plat_SetText(item(NL_CONTROL_ID), u"4,2");
  storeValues(list({8}));
  // The refresh message carries the changed ids as a list that ends with a zero.
  const WORD ids[] = {NL_FIRST_ID, 0};
  EXPECT_EQ(nl_NumberListEdit(&context_, WM_UI_REFRESH, 0, reinterpret_cast<LPARAM>(ids), record(NL_CONTROL_ID),
                              &NumberListParams),
            0);
  EXPECT_EQ(fieldText(), u"4,2");
  // The button takes the focus (the field stores what was typed), then the
  // defaults change the settings.
  SetFocus(item(1090));
  EXPECT_EQ(values(), list({4, 2}));
  storeValues(list({8}));
  nl_NumberListEdit(&context_, WM_UI_REFRESH, 0, reinterpret_cast<LPARAM>(ids), record(NL_CONTROL_ID),
                    &NumberListParams);
  EXPECT_EQ(fieldText(), u"8");
  // Typing stores nothing; losing the focus does.
  plat_SetText(item(NL_CONTROL_ID), u"6");
  EXPECT_EQ(values(), list({8}));
  SetFocus(item(1090));
  plat_Pump();
  EXPECT_EQ(values(), list({6}));
}

// PSN_KILLACTIVE is answered with 1 when the page may not be left and with 0 when it may. The test
// goes through both, first with a writable list and then with one that is locked.
TEST_F(NumberListTest, LeavingThePageRefusesAnEmptyFieldUnlessTheListIsLocked) {
  open();
  ASSERT_NE(dialog_, nullptr);
  NMHDR kill{dialog_, 0, PSN_KILLACTIVE};
  SetDlgItemTextW(dialog_, NL_CONTROL_ID, u"");
  plat_MessageBoxClear();
  EXPECT_EQ(nl_NumberListEdit(&context_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&kill), record(NL_CONTROL_ID),
                              &NumberListParams),
            1);
  EXPECT_EQ(plat_MessageBoxCount(), 1);
  EXPECT_EQ(boxText(), resource(NL_STR_BAD_NUMBER));
  // The field's text record is still there after a refusal, because the page stays open. When the
  // page is left at the end of the test, the record is gone.
  EXPECT_NE(nl_FindEditText(dialog_, record(NL_CONTROL_ID)), nullptr);
  // Cancel of a sub-dialog and a reset test nothing.
  ctx_SetMode(&context_, CTL_ACTION_CANCEL);
  EXPECT_EQ(nl_Validate(&context_, WM_NOTIFY, PSN_KILLACTIVE, record(NL_CONTROL_ID), &NumberListParams, TRUE), 0);
  ctx_SetMode(&context_, 0);
  EXPECT_EQ(nl_Validate(&context_, WM_NOTIFY, PSN_RESET, record(NL_CONTROL_ID), &NumberListParams, TRUE), 0);

  // A list the configuration file enforces is never written and can be left
  // empty; the stored list is shown again.
  storeValues(list({4}));
  // From here on the first number is enforced, and that locks the field as a whole: the commit
  // answers 3 and puts the stored 4 back in place of the typed "9,9".
  lockFirst();
  plat_MessageBoxClear();
  EXPECT_EQ(commit(u"9,9"), 3);
  EXPECT_EQ(values(), list({4}));
  EXPECT_EQ(fieldText(), u"4");
  storeValues(list({}));
  SetDlgItemTextW(dialog_, NL_CONTROL_ID, u"");
  EXPECT_EQ(nl_NumberListEdit(&context_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&kill), record(NL_CONTROL_ID),
                              &NumberListParams),
            0);
  EXPECT_EQ(plat_MessageBoxCount(), 0);
  EXPECT_EQ(nl_FindEditText(dialog_, record(NL_CONTROL_ID)), nullptr);
}

// The field remembers the last text it accepted. A change that is too long is undone by writing
// that text back, and neither step stores a number.
TEST_F(NumberListTest, AnOverlongChangeIsReplacedByTheTextShownBefore) {
  open();
  ASSERT_NE(dialog_, nullptr);
  plat_SetText(item(NL_CONTROL_ID), u"1,2");
  NumberListText* text = nl_FindEditText(dialog_, record(NL_CONTROL_ID));
  ASSERT_NE(text, nullptr);
  // This is the text that must come back after the overlong change below.
  EXPECT_EQ(std::u16string(text->accepted), u"1,2");
  // A text past the limit (set without the limit the typing has).
  SendMessageW(item(NL_CONTROL_ID), EM_LIMITTEXT, 200, 0);
  plat_SetText(item(NL_CONTROL_ID), std::u16string(120, u'1').c_str());
  EXPECT_EQ(fieldText(), u"1,2");
  EXPECT_EQ(values(), list({}));
}
