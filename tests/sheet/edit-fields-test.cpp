// Edit fields and their up-down on a page of their own over a small model
// of lengths, numbers and texts, opened as a sub-dialog of the sheet: the
// shown formats, typed numbers stored or refused, encoded texts, the range
// message of a refused text, the unit radio pair and the spin arithmetic.
#include <filesystem>
#include <string>
#include <vector>

#include "common/fmap.h"
#include "common/module.h"
#include "common/text.h"
#include "common/values.h"
#include "ctl-buttons.h"
#include "ctl-edits.h"
#include "ctl-lists.h"
#include "sheet-spy.h"
#include "sht.h"

namespace {

constexpr LONG kEditPageIndex = 42;
constexpr DWORD kEditTemplate = 39170;

constexpr LONG kGutter = 1201;
constexpr LONG kGutterSpin = 1202;
constexpr LONG kShift = 1203;
constexpr LONG kCounter = 1204;
constexpr LONG kSecret = 1205;
constexpr LONG kNote = 1206;
constexpr LONG kMillimetres = 1207;
constexpr LONG kInches = 1208;
constexpr LONG kRangeLabel = 1209;
constexpr LONG kUnitLabel = 1210;
constexpr LONG kZoom = 1211;
constexpr LONG kZoomRows = 1212;

constexpr DWORD kIds268[] = {268};
constexpr DWORD kIds460[] = {460};
constexpr DWORD kIds354[] = {354};
constexpr DWORD kIds5147[] = {5147};
constexpr DWORD kIds297[] = {297};
constexpr DWORD kIds306[] = {306};
constexpr DWORD kAllIds[] = {268, 460, 354, 5147, 297};

constexpr NumberFormat kWholeScaled = {0, 1};
constexpr NumberFormat kOneDecimal = {1, 0};
constexpr NumberFormat kWhole = {0, 0};
constexpr LONG kLetters[] = {9220, 0};
constexpr EditCharRules kSecretRules = {nullptr, nullptr, nullptr, nullptr, 738};
constexpr EditCharRules kNoteRules = {kLetters, nullptr, nullptr, nullptr, 425};
constexpr BYTE kAllEvents = 0xFF;
constexpr EditParams kGutterEdit = {EDIT_NUMBER | EDIT_UNIT_LENGTH, 8, nullptr, &kWholeScaled, kAllEvents};
constexpr EditParams kShiftEdit = {EDIT_NUMBER | EDIT_SIGNED | EDIT_FIXED_DECIMALS | EDIT_UNIT_LENGTH, 8, nullptr,
                                   &kOneDecimal, kAllEvents};
constexpr EditParams kCounterEdit = {EDIT_NUMBER, 8, nullptr, &kWhole, kAllEvents};
constexpr EditParams kSecretEdit = {EDIT_TEXT | EDIT_ENCODED | EDIT_CUT_DECIMALS, 20, &kSecretRules, nullptr,
                                    kAllEvents};
constexpr EditParams kNoteEdit = {EDIT_TEXT, 20, &kNoteRules, nullptr, kAllEvents};
constexpr EditParams kZoomEdit = {EDIT_NUMBER, 3, nullptr, &kWhole, kAllEvents};
constexpr ListControlParams kZoomList = {LIST_ROWS_OPTIONS, 0, 0, LIST_EDITABLE, &kZoomEdit, {}, nullptr};
constexpr ListControlParams kZoomRowList = {LIST_ROWS_OPTIONS, 0, 0, LIST_STATE_ICONS, nullptr, {}, nullptr};
constexpr LONG kScaled = 1;
constexpr LONG kUnitButtons[] = {kMillimetres, kInches};
constexpr RadioGroupParams kUnitPair = {2, kUnitButtons};

// The page's ranges: its lengths and numbers (4) and texts (6). The
// settings database reads these items' shapes as ranges already; the
// page's first record sets the kinds again, so the fields stay ranges
// whatever the model's defaults are.
LONG local_MakeRanges(ControlContext* context, UINT, WPARAM, LPARAM, const ControlRecord*, const void*) {
  for (DDMID id : {DDMID{268}, DDMID{460}, DDMID{354}, DDMID{5147}, DDMID{297}}) {
    OptionList* list = ui_FindSheetOptionList(ctx_GetWindow(context), id);
    if (list) list->kind = (id == 5147 || id == 297) ? OPT_KIND_RANGE_NOVALUE : OPT_KIND_RANGE;
  }
  return 0;
}

const ControlRecord kEditRecords[] = {
    {UI_NONE, 5, kAllIds, CTL_NONE, local_MakeRanges, nullptr, UI_NONE, UI_NONE, nullptr},
    {kGutter, 1, kIds268, CTL_EDIT, nullptr, &kGutterEdit, UI_NONE, UI_NONE, nullptr},
    {kGutterSpin, 1, kIds268, CTL_SPIN, nullptr, &kScaled, UI_NONE, UI_NONE, nullptr},
    {kRangeLabel, 1, kIds268, CTL_STATIC, ctl_RangeLabel, nullptr, UI_NONE, UI_NONE, nullptr},
    {kShift, 1, kIds460, CTL_EDIT, nullptr, &kShiftEdit, UI_NONE, UI_NONE, nullptr},
    {kUnitLabel, 1, kIds460, CTL_STATIC, ctl_UnitLabel, nullptr, UI_NONE, UI_NONE, nullptr},
    {kCounter, 1, kIds354, CTL_EDIT, nullptr, &kCounterEdit, UI_NONE, UI_NONE, nullptr},
    {kSecret, 1, kIds5147, CTL_EDIT, nullptr, &kSecretEdit, UI_NONE, UI_NONE, nullptr},
    {kNote, 1, kIds297, CTL_EDIT, nullptr, &kNoteEdit, UI_NONE, UI_NONE, nullptr},
    {kMillimetres, 0, nullptr, CTL_DEFAULT, ctl_UnitRadioHandler, &kUnitPair, UI_NONE, UI_NONE, nullptr},
    {kInches, 0, nullptr, CTL_DEFAULT, ctl_UnitRadioHandler, &kUnitPair, UI_NONE, UI_NONE, nullptr},
    {kZoom, 1, kIds306, CTL_COMBOBOX, nullptr, &kZoomList, UI_NONE, UI_NONE, nullptr},
    {kZoomRows, 1, kIds306, CTL_LISTBOX, nullptr, &kZoomRowList, UI_NONE, UI_NONE, nullptr},
};
constexpr LONG kEditRecordCount = sizeof kEditRecords / sizeof kEditRecords[0];
const ControlList kEditList = {kEditRecords, kEditRecordCount, 0, nullptr, nullptr, 0, kEditTemplate};
const PageEntry kEditEntry = {kEditPageIndex, &kEditList, nullptr};
const PageProcedureParams kEditDialog = {kEditPageIndex, UI_KIND_SUBDIALOG, nullptr, 0};
const PageProcedureParams kEditPage = {kEditPageIndex, UI_KIND_PAGE, nullptr, 0};

class EditFieldTest : public SpySheetTest {
 protected:
  const PageEntry* pageEntry() const override { return &kEditEntry; }
  void SetUp() override {
    // The sample's sheet gives way to one over the edit model.
    SheetTest::SetUp();
    if (HasFatalFailure()) return;
    closePrinter();
    installDriverFiles({"sheet-edits"});
    ASSERT_TRUE(openPrinter(u"Orim Edits", "EDITS.DDD"));
    state_.printer = printer_;
    state_.session = session_;
    state_.permission = 1;
    state_.sheetMode = UI_SHEET_DOCUMENT;
    const PageEntry* pages[] = {pageEntry()};
    state_.pageTable = ui_CreatePageTable(pages, 1);
    ASSERT_NE(state_.pageTable, nullptr);
    set_ = defaultsSet();
    sheet_ = ses_Create(nullptr, &state_, &set_, nullptr);
    ASSERT_NE(sheet_, nullptr);
    plat_MessageBoxClear();
  }
  void TearDown() override {
    close();
    plat_SetAnsiCodePage(1252);
    SpySheetTest::TearDown();
  }

  void open() {
    dialog_ = CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(kEditTemplate), nullptr,
                                 ui_PageProcedure<&kEditDialog>, reinterpret_cast<LPARAM>(sheet_));
    ASSERT_NE(dialog_, nullptr);
    ShowWindow(dialog_, SW_SHOW);
    ctx_Init(&context_, dialog_, nullptr, kEditPageIndex, WM_COMMAND, UI_KIND_SUBDIALOG);
  }
  void close() {
    if (!dialog_) return;
    if (context_.refreshIds) GlobalFree(context_.refreshIds);
    context_.refreshIds = nullptr;
    for (const ControlRecord& r : kEditRecords) ctl_FreeEditState(&context_, &r);
    ui_ReleaseControlStates(&context_, kEditRecords, kEditRecordCount);
    DestroyWindow(dialog_);
    dialog_ = nullptr;
  }

  // The page alone in a property sheet of the sheet driver, run with the
  // steps; each failure of the run fails the test.
  void runSheet(const std::string& steps, ShtResult* result) {
    HANDLE handles[1] = {reinterpret_cast<HANDLE>(0x4711)};
    state_.hostCallback = reinterpret_cast<void*>(spyHost);
    state_.pageHandles = handles;
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof(PROPSHEETPAGEW);
    page.dwFlags = PSP_HASHELP;
    page.hInstance = cmn_GetResourceModule();
    page.pszTemplate = MAKEINTRESOURCEW(kEditTemplate);
    page.pfnDlgProc = ui_PageProcedure<&kEditPage>;
    page.lParam = reinterpret_cast<LPARAM>(sheet_);
    PROPSHEETHEADERW header{};
    header.dwSize = PROPSHEETHEADERW_V2_SIZE;
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.pszCaption = u"Edits";
    header.nPages = 1;
    header.ppsp = &page;
    ShtRequest request;
    request.host = SHT_HOST_PLAIN;
    request.plain = &header;
    std::string why;
    ASSERT_TRUE(sht_ParseScript(steps, &request.steps, &why)) << why;
    EXPECT_TRUE(sht_Run(request, result));
    for (const std::string& failure : result->failures) ADD_FAILURE() << failure;
    state_.pageHandles = nullptr;
  }

  HWND item(LONG id) const { return GetDlgItem(dialog_, id); }
  std::u16string text(LONG id) const { return windowText(item(id)); }
  const ControlRecord* record(LONG id) const {
    for (const ControlRecord& r : kEditRecords)
      if (r.controlId == id) return &r;
    return nullptr;
  }
  long stored(DDMID id) { return numberOf(sheet_->current, id); }
  std::u16string storedText(DDMID id) {
    WORD type = 0;
    DWORD size = 0;
    DdmValue holder{};
    if (fmap_GetValue(id, sheet_->current->devmode, sheet_->current->printerData, &type, &size, &holder) != 0 ||
        type != CMN_TYPE_WSTR || !holder.text)
      return u"<unread>";
    return holder.text;
  }
  bool storeText(DDMID id, const std::u16string& value) {
    DdmValue holder{};
    holder.text = const_cast<WCHAR*>(value.c_str());
    return fmap_SetValue(id, sheet_->current->devmode, sheet_->current->printerData, CMN_TYPE_WSTR,
                         static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)), &holder) == 0;
  }
  // A person's text typed into a field (EN_CHANGE follows), then the focus
  // leaving it.
  void type(LONG id, const std::u16string& typed) { SetWindowTextW(item(id), typed.c_str()); }
  void leave(LONG id) {
    SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(item(id)));
  }
  void restore() { SendMessageW(dialog_, WM_UI_RESTORE, 0, 0); }
  LONG killActive(LONG id) {
    NMHDR kill{dialog_, 0, static_cast<UINT>(PSN_KILLACTIVE)};
    return ctl_EditField(&context_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&kill), record(id), record(id)->extra);
  }
  std::u16string lastBox() {
    WCHAR caption[200] = {};
    WCHAR body[600] = {};
    UINT style = 0;
    int n = plat_MessageBoxCount();
    if (n == 0 || !plat_MessageBoxGet(n - 1, caption, 200, body, 600, &style)) return u"";
    return body;
  }

  HWND dialog_ = nullptr;
  ControlContext context_{};
};

// The same fields without the handler that makes the lists ranges: the
// texts' lists hold their numeric limits as options.
const ControlList kPlainList = {kEditRecords + 1, kEditRecordCount - 1, 0, nullptr, nullptr, 0, kEditTemplate};
const PageEntry kPlainEntry = {kEditPageIndex, &kPlainList, nullptr};

class PlainListEditTest : public EditFieldTest {
 protected:
  const PageEntry* pageEntry() const override { return &kPlainEntry; }
};

}  // namespace

TEST(ControlTypes, EditsAndSpinsHaveTheirDefaultHandlers) {
  EXPECT_EQ(ctl_GetTypeHandler(CTL_EDIT), ctl_EditField);
  EXPECT_EQ(ctl_GetTypeHandler(CTL_SPIN), ctl_SpinEdit);
  ControlContext context{};
  EXPECT_EQ(ctl_EditField(&context, WM_UI_REFRESH, 0, 0, &kEditRecords[1], nullptr), 0);
}

TEST(ControlValues, OptionsCompareOnlyWithValuesOfTheirKind) {
  OptionItem numbers[3] = {};
  numbers[0].value.u16 = 2;
  numbers[1].value.u16 = 20;
  OptionList numberList{297, nullptr, OPT_KIND_LIST, 3, 3, numbers};
  OptionItem texts[2] = {};
  texts[0].value.text = u"A4";
  texts[1].value.text = u"A5";
  OptionList textList{8, nullptr, OPT_KIND_LIST, CMN_TYPE_WSTR, 2, texts};
  DdmValue number{};
  number.u16 = 20;
  DdmValue text{};
  text.text = u"A5";
  DdmValue missing{};
  missing.text = u"A3";
  struct Case {
    const OptionList* list;
    const DdmValue* value;
    WORD type;
    LONG index;
  };
  const Case cases[] = {
      {&numberList, &number, 3, 1},
      {&numberList, &text, CMN_TYPE_WSTR, -1},  // a text never reads a number as its pointer
      {&textList, &text, CMN_TYPE_WSTR, 1},
      {&textList, &missing, CMN_TYPE_WSTR, -1},
      {&textList, &number, 3, -1},  // nor a number a pointer as its value
      {nullptr, &number, 3, -1},
      {&numberList, nullptr, 3, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui_FindOptionIndex(c.list, c.value, c.type), c.index) << c.type << " " << c.index;
}

TEST_F(PlainListEditTest, TextsAreNeverLookedUpAmongTheirNumericLimits) {
  ASSERT_TRUE(storeText(297, u"Notes"));
  ASSERT_TRUE(storeText(5147, u"plain?"));
  open();
  for (DDMID id : {DDMID{297}, DDMID{5147}}) {
    OptionList* limits = ui_FindSheetOptionList(dialog_, id);
    ASSERT_NE(limits, nullptr) << id;
    EXPECT_NE(limits->valueType, CMN_TYPE_WSTR) << id;
    // The stored text has no option; its look-up used to read the limits
    // as text pointers.
    OptionItem* item = reinterpret_cast<OptionItem*>(1);
    EXPECT_FALSE(ui_GetCurrentOptionItem(&context_, id, &item)) << id;
    EXPECT_EQ(item, nullptr) << id;
  }
  EXPECT_EQ(text(kNote), u"Notes");
  // The numbers of the page still find their options.
  EXPECT_EQ(ui_GetSelectedOption(dialog_, record(kZoom), 0), 1);
  OptionItem* zoom = nullptr;
  ASSERT_TRUE(ui_GetCurrentOptionItem(&context_, 306, &zoom));
  EXPECT_EQ(zoom->value.u16, 100);
}

TEST_F(EditFieldTest, ValuesShowInTheirFormatsAndTheUpDownHasTheRange) {
  open();
  EXPECT_EQ(text(kGutter), u"10");
  EXPECT_EQ(text(kShift), u"-2.5");
  EXPECT_EQ(text(kCounter), u"1000");
  EXPECT_EQ(text(kUnitLabel), u"mm");
  // 16-bit range: the upper limit in the low word, in the shown scale.
  LRESULT range = SendMessageW(item(kGutterSpin), UDM_GETRANGE, 0, 0);
  EXPECT_EQ(LOWORD(range), 49);
  EXPECT_EQ(HIWORD(range), 0);
  EXPECT_EQ(SendMessageW(item(kGutterSpin), UDM_GETPOS, 0, 0) & 0xFFFF, 10);
  EXPECT_NE(text(kRangeLabel).find(u"0 - 49 mm"), std::u16string::npos) << test_Ascii(text(kRangeLabel).c_str());
  // The text states exist while the page is active.
  EXPECT_NE(ctl_FindEditText(dialog_, kSecret), nullptr);
  EXPECT_NE(ctl_FindEditText(dialog_, kGutter), nullptr);
  EXPECT_EQ(ctl_FindEditText(dialog_, kGutter)->typed, nullptr);
}

TEST_F(EditFieldTest, TypedNumbersAreStoredAndRefusedOnesNever) {
  open();
  type(kGutter, u"20");
  leave(kGutter);
  EXPECT_EQ(stored(268), 200);
  EXPECT_EQ(text(kGutter), u"20");
  EXPECT_EQ(plat_MessageBoxCount(), 0);
  // Above the range: the value check tells the range and keeps the value.
  type(kGutter, u"60");
  leave(kGutter);
  EXPECT_EQ(stored(268), 200);
  EXPECT_EQ(text(kGutter), u"20");
  EXPECT_EQ(plat_MessageBoxCount(), 1);
  // Signed with one decimal; more decimals reach the check as out of range.
  type(kShift, u"-12.5");
  leave(kShift);
  EXPECT_EQ(stored(460), -125);
  type(kShift, u"12.35");
  leave(kShift);
  EXPECT_EQ(stored(460), -125);
  EXPECT_EQ(text(kShift), u"-12.5");
  EXPECT_EQ(plat_MessageBoxCount(), 2);
  // The 16-bit number: its largest value is taken; garbage and 65536 have
  // no out-of-range value of the type and are refused at once.
  type(kCounter, u"65535");
  leave(kCounter);
  EXPECT_EQ(stored(354), 65535);
  for (const char16_t* garbage : {u"abc", u"65536", u"-1", u"4294967296", u"12a"}) {
    type(kCounter, garbage);
    leave(kCounter);
    EXPECT_EQ(stored(354), 65535) << test_Ascii(garbage);
    EXPECT_EQ(text(kCounter), u"65535") << test_Ascii(garbage);
    EXPECT_EQ(GetFocus(), item(kCounter));
  }
  EXPECT_EQ(plat_MessageBoxCount(), 2);
  type(kCounter, u"0");
  leave(kCounter);
  EXPECT_EQ(stored(354), 0);
}

TEST_F(EditFieldTest, EncodedTextsStoreTheEncodedFormAndShowTheDecodedOne) {
  open();
  type(kSecret, u"Secret 1");
  WCHAR* encoded = nullptr;
  ASSERT_TRUE(cmn_EncodeDecodeString64(1, u"Secret 1", &encoded));
  EXPECT_EQ(storedText(5147), std::u16string(encoded));
  EXPECT_NE(storedText(5147), u"Secret 1");
  restore();
  EXPECT_EQ(text(kSecret), u"Secret 1");
  leave(kSecret);
  EXPECT_EQ(storedText(5147), std::u16string(encoded));
  GlobalFree(encoded);
  // A stored text that is no encoded form is shown as it is and stays.
  ASSERT_TRUE(storeText(5147, u"plain?"));
  close();
  open();
  EXPECT_EQ(text(kSecret), u"plain?");
  EXPECT_EQ(storedText(5147), u"plain?");
  EXPECT_EQ(plat_MessageBoxCount(), 0);
}

TEST_F(EditFieldTest, ARefusedTextShowsItsMessageOnceAndKeepsTheFocus) {
  open();
  type(kNote, u"Notes");
  EXPECT_EQ(storedText(297), u"Notes");
  // A digit is no letter: at the focus loss the message, the focus back and
  // the stored text again; a refused text never reached the settings.
  type(kNote, u"ab1");
  EXPECT_EQ(storedText(297), u"Notes");
  leave(kNote);
  EXPECT_EQ(storedText(297), u"Notes");
  EXPECT_EQ(text(kNote), u"Notes");
  ASSERT_EQ(plat_MessageBoxCount(), 1);
  EXPECT_NE(lastBox().find(u"Note"), std::u16string::npos);
  EXPECT_NE(lastBox().find(u"20"), std::u16string::npos);
  EXPECT_EQ(GetFocus(), item(kNote));
  // The page cannot be left with a refused text.
  type(kNote, u"x1");
  EXPECT_EQ(killActive(kNote), 1);
  EXPECT_EQ(plat_MessageBoxCount(), 2);
  EXPECT_EQ(storedText(297), u"Notes");
  // The page stays and is activated again.
  NMHDR again{dialog_, 0, static_cast<UINT>(PSN_SETACTIVE)};
  ctl_EditField(&context_, WM_NOTIFY, UI_REACTIVATE, reinterpret_cast<LPARAM>(&again), record(kNote), &kNoteEdit);
  // Past the maximum the last text comes back while typing.
  type(kNote, u"Letters");
  EXPECT_EQ(storedText(297), u"Letters");
  type(kNote, u"abcdefghijklmnopqrstu");
  EXPECT_EQ(text(kNote), u"Letters");
  EXPECT_EQ(storedText(297), u"Letters");
  // An empty text only where the field takes one whatever its minimum.
  type(kNote, u"");
  leave(kNote);
  EXPECT_EQ(storedText(297), u"Letters");
  EXPECT_EQ(plat_MessageBoxCount(), 3);
  type(kSecret, u"Secret");
  type(kSecret, u"");
  leave(kSecret);
  EXPECT_EQ(storedText(5147), u"");
  EXPECT_EQ(plat_MessageBoxCount(), 3);
  // Mode 2 tests nothing.
  type(kNote, u"9");
  ctx_SetMode(&context_, 2);
  EXPECT_EQ(ctl_ValidateEdit(&context_, WM_UI_VALIDATE, 0, record(kNote), &kNoteEdit, TRUE), 0);
  ctx_SetMode(&context_, 0);
  EXPECT_EQ(plat_MessageBoxCount(), 3);
}

TEST_F(EditFieldTest, DoubleByteTextsOfTheMaximumStayInTheirBuffers) {
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  open();
  // Twenty double-byte characters: 40 bytes, the range's maximum.
  std::u16string wide(20, u'\u3042');
  type(kSecret, wide);
  leave(kSecret);
  WCHAR* decoded = nullptr;
  ASSERT_TRUE(cmn_EncodeDecodeString64(2, storedText(5147).c_str(), &decoded));
  EXPECT_EQ(std::u16string(decoded), wide);
  GlobalFree(decoded);
  EditText* state = ctl_FindEditText(dialog_, kSecret);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(std::u16string(state->typed), wide);
  EXPECT_EQ(std::u16string(state->stored), storedText(5147));
  close();
  open();
  EXPECT_EQ(text(kSecret), wide);
}

TEST_F(EditFieldTest, TheUnitPairShowsEveryLengthInInches) {
  open();
  type(kGutter, u"49");
  leave(kGutter);
  ASSERT_EQ(stored(268), 490);
  SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(kInches, BN_CLICKED), reinterpret_cast<LPARAM>(item(kInches)));
  EXPECT_EQ(ui_GetUnit(&state_), UI_MEASURE_US);
  EXPECT_EQ(text(kGutter), u"1.9");
  EXPECT_EQ(text(kShift), u"-0.10");
  EXPECT_EQ(text(kUnitLabel), u"in");
  EXPECT_NE(text(kRangeLabel).find(u"0.0 - 1.9 in"), std::u16string::npos) << test_Ascii(text(kRangeLabel).c_str());
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kInches), BST_CHECKED);
  // Typed in inches, stored in tenths of a millimetre.
  type(kShift, u"1.00");
  leave(kShift);
  EXPECT_EQ(stored(460), 254);
  SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(kMillimetres, BN_CLICKED),
               reinterpret_cast<LPARAM>(item(kMillimetres)));
  EXPECT_EQ(text(kGutter), u"49");
  EXPECT_EQ(text(kShift), u"25.4");
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kMillimetres), BST_CHECKED);
}

TEST_F(EditFieldTest, TheUpDownContinuesFromATypedNumber) {
  open();
  EXPECT_TRUE(plat_Spin(item(kGutterSpin), 1));
  EXPECT_EQ(stored(268), 110);
  EXPECT_EQ(text(kGutter), u"11");
  // Typed, not stored yet: the step starts from it.
  type(kGutter, u"30");
  EXPECT_TRUE(plat_Spin(item(kGutterSpin), 1));
  EXPECT_EQ(stored(268), 310);
  EXPECT_EQ(text(kGutter), u"31");
  // A typed number outside the range leaves the stored value as the base;
  // the step stops at the maximum.
  type(kGutter, u"48");
  EXPECT_TRUE(plat_Spin(item(kGutterSpin), 3));
  EXPECT_EQ(stored(268), 490);
  EXPECT_EQ(text(kGutter), u"49");
  EXPECT_EQ(plat_MessageBoxCount(), 0);
}

// The driver's pages give their up-downs UDS_SETBUDDYINT: the up-down
// steps from the buddy's number and writes its new position there before
// the page hears of the step, which must count once.
TEST_F(EditFieldTest, AnUpDownWritingIntoItsBuddyStepsOncePerClick) {
  open();
  HWND spin = item(kGutterSpin);
  SetWindowLongW(spin, GWL_STYLE, GetWindowLongW(spin, GWL_STYLE) | UDS_SETBUDDYINT);
  SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(item(kGutter)), 0);
  ASSERT_EQ(text(kGutter), u"10");
  struct Case {
    const char16_t* typed;  // null: nothing typed before the clicks
    int steps;
    LONG stored;
    const char16_t* shown;
  };
  const Case cases[] = {
      {nullptr, 1, 110, u"11"}, {nullptr, 1, 120, u"12"}, {nullptr, -2, 100, u"10"},
      {u"30", 1, 310, u"31"},   {u"47", 3, 490, u"49"},   {nullptr, -1, 480, u"48"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    if (c.typed) type(kGutter, c.typed);
    ASSERT_TRUE(plat_Spin(spin, c.steps));
    EXPECT_EQ(stored(268), c.stored);
    EXPECT_EQ(text(kGutter), c.shown);
    EXPECT_EQ(SendMessageW(spin, UDM_GETPOS, 0, 0) & 0xFFFF, c.stored / 10);
  }
  EXPECT_EQ(plat_MessageBoxCount(), 0);
}

TEST_F(EditFieldTest, RangeMessagesTakeTheArgumentsOfTheirText) {
  open();
  struct Case {
    LONG messageId;
    LONG controlId;
    const char16_t* text;  // null: no box
  };
  const Case cases[] = {
      {425, kNote, u"Note must hold 2 to 20 single-byte characters (20 bytes, or at most 10 double-byte characters)."},
      {445, kNote, u"Note must hold 2 to 20 characters."},
      {447, kNote, u"Note must hold 2 to 20 single-byte letters, digits or signs."},
      {743, kNote, u"Note must hold 2 to 20 digits."},
      {737, kNote, u"Note must hold at most 20 characters."},
      {738, kNote, u"Note must hold 2 to 20 letters and digits."},
      {738, kSecret, u"Secret must hold 1 to 40 letters and digits."},
      {427, kNote, u"This setting cannot be changed with the current settings."},
      {UI_NONE, kNote, nullptr},
  };
  for (const Case& c : cases) {
    const EditCharRules rules = {nullptr, nullptr, nullptr, nullptr, c.messageId};
    const EditParams params = {EDIT_TEXT, 20, &rules, nullptr, kAllEvents};
    plat_MessageBoxClear();
    EXPECT_EQ(ctl_ShowRangeMessage(dialog_, &context_, record(c.controlId), c.controlId, &params),
              c.text ? TRUE : FALSE)
        << c.messageId;
    ASSERT_EQ(plat_MessageBoxCount(), c.text ? 1 : 0) << c.messageId;
    if (!c.text) continue;
    WCHAR caption[200] = {};
    WCHAR body[600] = {};
    UINT style = 0;
    ASSERT_TRUE(plat_MessageBoxGet(0, caption, 200, body, 600, &style));
    EXPECT_EQ(std::u16string(body), c.text) << c.messageId;
    EXPECT_EQ(std::u16string(caption), u"Orim Printer Driver");
    EXPECT_EQ(style, static_cast<UINT>(MB_ICONWARNING));
  }
  // While a field's message is up, it shows no second one.
  EditText* state = ctl_FindEditText(dialog_, kNote);
  ASSERT_NE(state, nullptr);
  state->messageShown = 1;
  plat_MessageBoxClear();
  EXPECT_FALSE(ctl_ShowRangeMessage(dialog_, &context_, record(kNote), kNote, &kNoteEdit));
  EXPECT_EQ(plat_MessageBoxCount(), 0);
  state->messageShown = 0;
}

TEST_F(EditFieldTest, LengthsConvertByTheirStoredForm) {
  open();
  struct Case {
    SHORT unit;
    LONG direction;
    DDMID id;
    LONG in;
    LONG out;
    LONG result;
  };
  const Case cases[] = {
      {UI_MEASURE_US, EDIT_STORED_TO_SHOWN, 268, 0x00050031, 0x00050013, 1},  // 16 bits, the upper half kept
      {UI_MEASURE_US, EDIT_STORED_TO_SHOWN, 268, 200, 19, 1},                 // limited to 1.9 inches
      {UI_MEASURE_US, EDIT_STORED_TO_SHOWN, 324, -200, -19, 1},
      {UI_MEASURE_US, EDIT_SHOWN_TO_STORED, 269, 19, 48, 1},
      {UI_MEASURE_US, EDIT_STORED_TO_SHOWN, 460, 254, 100, 1},
      {UI_MEASURE_US, EDIT_SHOWN_TO_STORED, 461, -100, -254, 1},
      {UI_MEASURE_US, EDIT_STORED_TO_SHOWN, 460, 0x00012540, 0x00007374, 1},  // the whole value
      {UI_MEASURE_US, EDIT_STORED_TO_SHOWN, 1826, 254, 100, 1},
      {UI_MEASURE_US, EDIT_STORED_TO_SHOWN, 354, 254, 254, 0},
      {UI_MEASURE_METRIC, EDIT_STORED_TO_SHOWN, 268, 490, 490, 1},
      {UI_MEASURE_METRIC, EDIT_SHOWN_TO_STORED, 460, 25, 25, 1},
  };
  for (const Case& c : cases) {
    ui_SetUnit(&state_, c.unit);
    LONG out = -7;
    EXPECT_EQ(ctl_ConvertUnitValue(dialog_, c.direction, c.id, CMN_TYPE_WORD, c.in, &out, &kGutterEdit), c.result)
        << c.id << " " << c.in;
    EXPECT_EQ(out, c.out) << c.id << " " << c.in;
  }
  EXPECT_EQ(ctl_ConvertUnitValue(dialog_, 1, 268, CMN_TYPE_WORD, 1, nullptr, &kGutterEdit), -1);
  // The shown format follows the unit and the records stay as they are.
  WORD decimals = 9;
  WORD flags = 0;
  ctl_GetShownFormat(&kGutterEdit, 268, UI_MEASURE_US, &decimals, &flags);
  EXPECT_EQ(decimals, 1);
  EXPECT_TRUE(flags & EDIT_FIXED_DECIMALS);
  EXPECT_EQ(kGutterEdit.flags, EDIT_NUMBER | EDIT_UNIT_LENGTH);
  EXPECT_EQ(kWholeScaled.decimals, 0);
}

TEST_F(EditFieldTest, RangeTextsOfCustomPapersRoundInchesWhenAsked) {
  open();
  WCHAR text[UI_RANGE_CHARS] = {};
  WORD decimals = 0;
  state_.measureSystem = UI_MEASURE_US;
  ASSERT_TRUE(ui_FormatRangeText(dialog_, 5889, 2159, 1000, UI_MEASURE_US, &decimals, text));
  EXPECT_EQ(std::u16string(text), u" (3.94 - 8.50 in)");
  EXPECT_EQ(decimals, 2);
  state_.featureWords[1] |= 1u << 3;  // feature bit 35: rounded inch sizes
  ASSERT_TRUE(ui_FormatRangeText(dialog_, 5889, 2159, 1000, UI_MEASURE_US, &decimals, text));
  EXPECT_EQ(std::u16string(text), u" (3.90 - 8.50 in)");
  ASSERT_TRUE(ui_FormatRangeText(dialog_, 5889, 2159, 1000, UI_MEASURE_METRIC, &decimals, text));
  EXPECT_EQ(std::u16string(text), u" (100.0 - 215.9 mm)");
  EXPECT_EQ(decimals, 1);
  ASSERT_TRUE(ui_FormatRangeText(dialog_, 268, 49, -49, UI_MEASURE_US, &decimals, text));
  EXPECT_EQ(std::u16string(text), u" (-1.9 - 1.9 in)");
}

TEST_F(EditFieldTest, ASheetWithARefusedTextStaysOnItsPage) {
  ShtResult result;
  plat_ModalClear();
  runSheet("settext 1206 \"Notes\"\n"
                              "settext 1206 \"ab1\"\n"
                              "key enter\n"
                              "expect message text \"Note must hold 2 to 20\" answer ok\n"
                              "read 1206\n"
                              "settext 1206 \"Fine\"\n"
                              "ok\n",
           &result);
  EXPECT_TRUE(result.ok);
  int boxes = 0;
  for (DWORD i = 0; i < plat_ModalCount(); ++i) {
    PlatModalRecord modal{};
    if (plat_ModalGet(i, &modal) && modal.kind == PLAT_MODAL_MESSAGEBOX) ++boxes;
  }
  EXPECT_EQ(boxes, 1);
  ASSERT_EQ(result.reads.size(), 1u);
  EXPECT_NE(result.reads[0].find("Notes"), std::string::npos) << result.reads[0];
  EXPECT_EQ(storedText(297), u"Fine");
}

TEST_F(EditFieldTest, AnEditableComboTakesATypedValueInItsRange) {
  open();
  EXPECT_EQ(text(kZoom), u"100");
  OptionList* list = ui_FindSheetOptionList(dialog_, 306);
  ASSERT_NE(list, nullptr);
  const WORD kind = list->kind;
  // The handler's answer, and the refresh the engine makes of its outcome.
  auto validate = [&] {
    LONG answer = ctl_ComboBox(&context_, WM_UI_VALIDATE, 0, 0, record(kZoom), &kZoomList);
    if (context_.outcome == 1) ui_RefreshPage(&context_, context_.refreshIds);
    context_.outcome = 0;
    return answer;
  };
  // A value of no option is taken as a free value; the list keeps its kind.
  type(kZoom, u"150");
  EXPECT_EQ(validate(), 0);
  EXPECT_EQ(stored(306), 150);
  EXPECT_EQ(list->kind, kind);
  EXPECT_EQ(text(kZoom), u"150");
  EXPECT_EQ(plat_MessageBoxCount(), 0);
  // Outside the fixed range, and garbage: told, refused, the page stays.
  for (const char16_t* refused : {u"601", u"abc"}) {
    plat_MessageBoxClear();
    type(kZoom, refused);
    EXPECT_EQ(validate(), 1) << test_Ascii(refused);
    EXPECT_EQ(stored(306), 150) << test_Ascii(refused);
    EXPECT_EQ(plat_MessageBoxCount(), 1) << test_Ascii(refused);
    EXPECT_EQ(text(kZoom), u"150");
  }
  EXPECT_EQ(list->kind, kind);
  // The edit part's state goes with the page's deactivation.
  EXPECT_NE(ctl_FindEditText(dialog_, kZoom), nullptr);
  NMHDR apply{dialog_, 0, static_cast<UINT>(PSN_APPLY)};
  ctl_ComboBox(&context_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&apply), record(kZoom), &kZoomList);
  EXPECT_EQ(ctl_FindEditText(dialog_, kZoom), nullptr);
}

TEST_F(EditFieldTest, AFocusedFieldThatStoresOnEveryChangeChecksEachText) {
  open();
  const EditParams storing = {EDIT_TEXT | EDIT_UNIT_LENGTH, 20, &kNoteRules, nullptr, kAllEvents};
  SetFocus(item(kNote));
  type(kNote, u"Word");
  EXPECT_EQ(ctl_OnEditChange(&context_, record(kNote), &storing), 1);
  EXPECT_EQ(storedText(297), u"Word");
  EXPECT_EQ(plat_MessageBoxCount(), 0);
  type(kNote, u"Word1");
  EXPECT_EQ(ctl_OnEditChange(&context_, record(kNote), &storing), 1);
  EXPECT_EQ(storedText(297), u"Word");
  EXPECT_EQ(plat_MessageBoxCount(), 1);
  EXPECT_EQ(text(kNote), u"Word");
  // Without the focus nothing is committed on a change.
  SetFocus(item(kCounter));
  type(kNote, u"Word2");
  EXPECT_EQ(ctl_OnEditChange(&context_, record(kNote), &storing), 1);
  EXPECT_EQ(plat_MessageBoxCount(), 1);
}

TEST_F(EditFieldTest, ThePageIsDrawnToAPictureToLookAt) {
  ASSERT_TRUE(storeText(297, u"Remarks"));
  ASSERT_TRUE(storeText(5147, u"plain?"));
  // Kept beside the test program for a person to look at.
  const std::string folder = test_PictureFolder("sheets");
  std::filesystem::create_directories(folder);
  ShtResult result;
  runSheet("settext 1201 \"35\"\n"
                              "click 1208\n"
                              "png \"" + folder + "\"\n"
                              "read 1201\n"
                              "read 1209\n"
                              "cancel\n",
           &result);
  ASSERT_EQ(result.pictures.size(), 1u);
  EXPECT_TRUE(std::filesystem::file_size(result.pictures[0]) > 0);
  ASSERT_EQ(result.reads.size(), 2u);
  EXPECT_NE(result.reads[0].find("1.4"), std::string::npos) << result.reads[0];
  EXPECT_NE(result.reads[1].find("1.9 in"), std::string::npos) << result.reads[1];
}
