// The device sheet's own dialogs on the sample model, opened over a sheet
// of the printer as its account pages open them: the user paper sizes
// (rows, units, checks by typing and by steps, saving as an administrator
// and as another user, a refused save) and the font substitution table
// (rows, cycling, choices, defaults, saving and a refused save).
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/fmap.h"
#include "common/margins.h"
#include "common/migrate.h"
#include "common/module.h"
#include "common/spl.h"
#include "common/text.h"
#include "ctl-buttons.h"
#include "fsub.h"
#include "page-entries.h"
#include "platform/machine.h"
#include "platform/security.h"
#include "platform/spooler.h"
#include "platform/testing.h"
#include "platform/testing-input.h"
#include "pngw.h"
#include "sheet-fixture.h"
#include "ui.h"
#include "upap.h"
#include "script-steps.h"

namespace {

// The two pages whose table the state needs before a session is made over it.
const PageEntry* const kPages[] = {&PageEntry23, &PageEntry24};

// Asks the driver code for the name instead of spelling it out; the same name is the slot's form
// name and its first user name.
std::u16string local_SlotName(int slot) {
  WCHAR name[CMN_USER_PAPER_NAME_CHARS] = {};
  EXPECT_TRUE(cmn_MakeUserPaperName(slot, name));
  return name;
}

// Opens one dialog at a time, modeless, over a session made from state_ and set_. A test prepares
// forms, margins, rights and state first and then calls open(), because the dialogs read them
// while they are being built.
class DeviceDialogTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    // An ASSERT that fails in the base class returns only from the base SetUp, so this one has to
    // stop by itself.
    if (HasFatalFailure()) return;
    // The printer's installation registers a form for every slot.
    ASSERT_EQ(ui_RegisterForms(printer_, session_), 1);
    // The tests start with an administrator; the one about another user changes this before it
    // opens the dialog.
    ASSERT_TRUE(plat_SetAdministratorMembership(PLAT_ADMIN_ENABLED));
    state_.printer = printer_;
    state_.session = session_;
    state_.permission = 1;
    state_.sheetMode = UI_SHEET_DEVICE;
    state_.measureSystem = UI_MEASURE_METRIC;
    state_.pageTable = ui_CreatePageTable(kPages, static_cast<LONG>(std::size(kPages)));
    ASSERT_NE(state_.pageTable, nullptr);
    set_ = defaultsSet();
    plat_MessageBoxClear();
    // Registering the forms above may have left records. With these gone, plat_SpoolerGetFormSets
    // counts what the dialog sets.
    plat_SpoolerClearFormSets();
  }
  void TearDown() override {
    // The window goes first, while the session and the state its controls use still exist. The
    // lists follow, then the session, and the page table and settings it was made from come last.
    closeDialog();
    // What a dialog left open still holds.
    upap_FreeList(state_.userPapers);
    state_.userPapers = nullptr;
    fsub_FreeWork(&state_);
    ses_Destroy(&sheet_);
    ui_FreePageTable(state_.pageTable);
    ses_FreeSettingsSet(&set_);
    plat_MessageBoxClear();
    SheetTest::TearDown();
  }

  // The ASSERTs here return only from open(), so a test has to look at HasFatalFailure() after the
  // call before it touches dialog_.
  void open(const PageDescriptor& dialog) {
    // Made at the first opening and kept for later ones, so a dialog opened again works on the
    // same session.
    if (!sheet_) sheet_ = ses_Create(nullptr, &state_, &set_, nullptr);
    ASSERT_NE(sheet_, nullptr);
    index_ = dialog.pageIndex;
    // The session is the dialog's init parameter, in the same way as a page gets it through
    // lParam.
    dialog_ = CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(dialog.templateId), nullptr,
                                 dialog.procedure, reinterpret_cast<LPARAM>(sheet_));
    ASSERT_NE(dialog_, nullptr);
    ShowWindow(dialog_, SW_SHOW);
    plat_Pump();
  }
  // Ends a dialog without its buttons. Does nothing when none is open, so TearDown may call it
  // after a test already has.
  void closeDialog() {
    if (!dialog_) return;
    ControlContext context{};
    ctx_Init(&context, dialog_, nullptr, index_, WM_DESTROY, UI_KIND_SUBDIALOG);
    const ControlRecord* records = nullptr;
    LONG count = 0;
    // The control records are found through the window, so their states are released before
    // DestroyWindow.
    if (ui_GetPageControls(dialog_, index_, &records, &count)) ui_ReleaseControlStates(&context, records, count);
    // The context may have collected a list of ids on the way; it belongs to the caller.
    if (context.refreshIds) GlobalFree(context.refreshIds);
    DestroyWindow(dialog_);
    dialog_ = nullptr;
  }
  HWND item(LONG id) const { return GetDlgItem(dialog_, id); }
  std::u16string text(LONG id) const {
    WCHAR buffer[256] = {};
    GetWindowTextW(item(id), buffer, 256);
    return buffer;
  }
  std::u16string row(LONG list, int i) const {
    WCHAR buffer[256] = {};
    // LB_GETTEXT is given no buffer size, so a row with its terminator must fit into 256
    // characters.
    SendMessageW(item(list), LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    return buffer;
  }
  // Reads the expected text from the driver's own resources, which keeps the tests free of the
  // module's wording. A missing string gives an empty text.
  static std::u16string loaded(UINT id) {
    WCHAR buffer[512] = {};
    LoadStringW(cmn_GetResourceModule(), id, buffer, 512);
    return buffer;
  }
  // The texts of the message boxes shown since the last clear.
  static std::vector<std::u16string> boxes() {
    std::vector<std::u16string> texts;
    for (int i = 0; i < plat_MessageBoxCount(); ++i) {
      WCHAR caption[128] = {};
      WCHAR body[512] = {};
      UINT style = 0;
      plat_MessageBoxGet(i, caption, 128, body, 512, &style);
      texts.push_back(body);
    }
    return texts;
  }
  static UINT boxStyle(int i) {
    UINT style = 0;
    // Null buffers of length 0 ask for the style alone.
    plat_MessageBoxGet(i, nullptr, 0, nullptr, 0, &style);
    return style;
  }
  // A slot's form set to a size in tenths of a millimetre.
  void setForm(int slot, LONG width, LONG length) {
    std::u16string name = local_SlotName(slot);
    FORM_INFO_1W form{};
    form.pName = name.data();
    // A form is measured in thousandths of a millimetre, hence the factor 100: a width of 1500
    // tenths, 150 mm, becomes 150000.
    form.Size = {width * 100, length * 100};
    form.ImageableArea = {0, 0, width * 100, length * 100};
    // SetFormW changes a form that exists already, which the registration in SetUp has seen to.
    ASSERT_TRUE(SetFormW(printer_, name.data(), 1, reinterpret_cast<LPBYTE>(&form))) << slot;
    // The preparation itself must not count as a form set by the dialog.
    plat_SpoolerClearFormSets();
  }
  // Margins of a paper in the printer's store: left, right, top, bottom.
  void storeMargins(WORD paper, LONG left, LONG right, LONG top, LONG bottom) {
    // Loads the whole margin list, puts in one paper and saves the list again, so the margins of
    // other papers stay. The values are tenths of a millimetre: left 600 and right 500 take 110 mm
    // together.
    PaperMarginList* list = mrg_LoadMarginArray(printer_);
    ASSERT_NE(list, nullptr);
    const MarginRect margins{left, right, top, bottom};
    ASSERT_EQ(mrg_PutMargin(list, paper, &margins, MRG_KIND_SWAP_PAIRS), MRG_OK);
    ASSERT_EQ(mrg_SaveMarginArray(printer_, list), MRG_OK);
    mrg_FreeMarginArray(list);
  }
  // The printer's stored data as the sheet would read it.
  std::vector<BYTE> storedData() {
    // Built anew from the printer at each call, so it shows what was really saved and not what the
    // open session holds.
    std::vector<BYTE> data(UI_PRINTERDATA_BYTES);
    EXPECT_TRUE(dm_InitFromPrinterData(printer_, reinterpret_cast<PrinterDataBuffer*>(data.data()), session_));
    return data;
  }
  // numberOf wants a complete set, so the data is paired with a devmode of zeros. Useful therefore
  // only for settings kept in the printer data. The set borrows both buffers and must not be
  // freed.
  static long storedNumber(std::vector<BYTE>& data, DDMID id) {
    SettingsSet set{};
    std::vector<BYTE> devmode(8192);
    set.devmode = reinterpret_cast<DriverDevmode*>(devmode.data());
    set.printerData = reinterpret_cast<PrinterDataBuffer*>(data.data());
    return numberOf(&set, id);
  }
  static std::u16string storedText(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id) {
    WORD type = 0;
    DWORD size = 0;
    DdmValue value{};
    // A failed read, a value that is no text and a null text all give a marker, which can't be
    // mistaken for an empty name.
    if (fmap_GetValue(id, devmode, printerData, &type, &size, &value) != 0 || type != 6 || !value.text)
      return u"<unread>";
    return value.text;
  }
  // A picture of the dialog for a person to look at.
  void picture(DWORD templateId) {
    // Each picture is named after the dialog's template id, so a new run replaces the old one.
    const std::string folder = test_PictureFolder("dialogs");
    std::filesystem::create_directories(folder);
    plat_PaintTree(dialog_);
    std::string why;
    EXPECT_TRUE(pngw_WriteWindow(dialog_, folder + "/" + std::to_string(templateId) + ".png", &why)) << why;
  }

  // Must outlive sheet_, which is created over it; tests also change it between two openings.
  UiState state_{};
  SettingsSet set_{};
  SheetSession* sheet_ = nullptr;
  HWND dialog_ = nullptr;
  // Kept from open() because closeDialog() needs the page index to find the control records.
  LONG index_ = 0;
};

// ------------------------------------------------------------ user paper

using UserPaperDialogTest = DeviceDialogTest;

TEST_F(UserPaperDialogTest, RowsShowFormSizeAndNameInTheSheetsUnit) {
  // Slots 0, 2 and 3 are prepared before the opening: one with a size of its own, one without a
  // form, one with a user name.
  setForm(0, 1500, 2500);
  const std::u16string missing = local_SlotName(2);
  ASSERT_TRUE(DeleteFormW(printer_, const_cast<LPWSTR>(missing.c_str())));
  ASSERT_TRUE(test_SetTypedText(set_.devmode, set_.printerData, UPAP_FIRST_NAME_ID + 3, u"Proofs"));
  open(UserPaperDialog);
  if (HasFatalFailure()) return;
  picture(UserPaperDialog.templateId);
  ASSERT_EQ(SendMessageW(item(1286), LB_GETCOUNT, 0, 0), UPAP_SLOTS);
  EXPECT_EQ(SendMessageW(item(1286), LB_GETCURSEL, 0, 0), 0);
  // The columns are form name, size in whole millimetres and user name, parted by tabs; the edits
  // below show the same size with one decimal.
  EXPECT_EQ(row(1286, 0), local_SlotName(0) + u"\t150 x 250 mm\t" + local_SlotName(0));
  EXPECT_EQ(row(1286, 1), local_SlotName(1) + u"\t210 x 297 mm\t" + local_SlotName(1));
  EXPECT_EQ(row(1286, 2), local_SlotName(2) + u"\t210 x 297 mm\t" + local_SlotName(2));  // no form: A4
  EXPECT_EQ(row(1286, 3), local_SlotName(3) + u"\t210 x 297 mm\tProofs");
  EXPECT_EQ(text(1010), u"150.0");
  EXPECT_EQ(text(1011), u"250.0");
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 1565), BST_CHECKED);
  EXPECT_EQ(text(1278), loaded(460));
  // The limits in the hint texts are compared by their numbers only, as the words around them come
  // from the resources.
  EXPECT_NE(text(1275).find(u"90.0"), std::u16string::npos) << test_Ascii(text(1275));
  EXPECT_NE(text(1276).find(u"1200.0"), std::u16string::npos) << test_Ascii(text(1276));

  // The dialog in inch; the list stays in the sheet's millimetres.
  ASSERT_TRUE(plat_Click(item(1566)));
  // 150 mm divided by 25.4 is 5.905, shown as 5.91, and 250 mm is 9.843, shown as 9.84.
  EXPECT_EQ(text(1010), u"5.91");
  EXPECT_EQ(text(1011), u"9.84");
  EXPECT_EQ(text(1278), loaded(461));
  // The upper limit of the width, 304.8 mm, is exactly 12 inches.
  EXPECT_NE(text(1275).find(u"12.00"), std::u16string::npos) << test_Ascii(text(1275));
  ASSERT_TRUE(plat_ChooseIndex(item(1286), 3, FALSE));
  EXPECT_EQ(text(1010), u"8.27");
  EXPECT_EQ(text(1204), u"Proofs");
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 1014), BST_CHECKED);
  EXPECT_EQ(row(1286, 0), local_SlotName(0) + u"\t150 x 250 mm\t" + local_SlotName(0));
  // Leaving without saving hides the window and frees the list of slots at once, not first when
  // the window is destroyed.
  EXPECT_TRUE(plat_Click(item(1305)));
  EXPECT_FALSE(IsWindowVisible(dialog_));
  EXPECT_EQ(state_.userPapers, nullptr);
}

TEST_F(UserPaperDialogTest, AnInchSheetListsInchesRoundedWhenItRoundsSizes) {
  // Set before the opening, since the rows and the chosen unit are made then.
  state_.measureSystem = UI_MEASURE_US;
  state_.featureWords[1] |= 1u << 2;  // inch display in a U.S. locale
  open(UserPaperDialog);
  if (HasFatalFailure()) return;
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 1566), BST_CHECKED);
  EXPECT_EQ(row(1286, 0), local_SlotName(0) + u"\t 8.27 x 11.69 in\t" + local_SlotName(0));
  // The rows have to be built again for the new bit to show, so the dialog is closed and opened
  // over the same session.
  closeDialog();
  state_.featureWords[1] |= 1u << 3;  // sizes rounded to tenths of an inch
  open(UserPaperDialog);
  if (HasFatalFailure()) return;
  // The second decimal is dropped: 8.27 becomes 8.2 and 11.69 becomes 11.6.
  EXPECT_EQ(row(1286, 0), local_SlotName(0) + u"\t 8.2 x 11.6 in\t" + local_SlotName(0));
}

TEST_F(UserPaperDialogTest, TypedSizesAreCheckedWhenTheEditIsLeft) {
  // Slot 0 (paper 262): left and right take 110 mm together, top and
  // bottom 20 mm; slot 1 (paper 263) the other way round, 100 mm wide.
  storeMargins(262, 600, 500, 100, 100);
  // Top 700 and bottom 800 take 150 mm. The width of 100 mm set next lets a length of 140 pass the
  // test against the width and meet the margins instead.
  storeMargins(263, 100, 100, 700, 800);
  setForm(1, 1000, 2970);
  open(UserPaperDialog);
  if (HasFatalFailure()) return;
  struct Case {
    int slot;
    LONG edit;
    const char16_t* typed;
    UINT message;  // 0: taken
    const char16_t* shown;  // the edit afterwards
    bool inch = false;
  };
  const std::u16string rangeMm = u"Width must be a value from 90.0 to 304.8.";
  // Slot 0 starts at 210 x 297. There 300 is within the width's range but above the length, and
  // 200 is below the width; 50 and 1300 leave the ranges. A width of 100 is in range but smaller
  // than the 110 mm of margins. The rows build on each other: 200.5 is taken, so the last row
  // falls back to 200.5 / 25.4, which is 7.89 inches.
  const Case cases[] = {
      {0, 1010, u"300", 379, u"210.0"},
      {0, 1011, u"200", 377, u"297.0"},
      {0, 1010, u"50", 700, u"210.0"},
      {0, 1011, u"1300", 700, u"297.0"},
      {0, 1010, u"100", 728, u"210.0"},   // left + right do not fit
      {1, 1011, u"140", 728, u"297.0"},   // top + bottom do not fit
      {1, 1011, u"160", 0, u"160.0"},
      {0, 1010, u"200.5", 0, u"200.5"},
      {0, 1010, u"20", 700, u"7.89", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test_Ascii(c.typed));
    if (c.inch) {
      // Only the last row uses inches, so the dialog is not switched back.
      ASSERT_TRUE(plat_Click(item(1566)));
    }
    ASSERT_TRUE(plat_ChooseIndex(item(1286), c.slot, FALSE));
    plat_MessageBoxClear();
    ASSERT_TRUE(plat_SetText(item(c.edit), c.typed));
    // Moving the focus to the list is what makes the dialog check the edit.
    SetFocus(item(1286));
    plat_Pump();
    const std::vector<std::u16string> shown = boxes();
    if (c.message == 0) {
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(GetFocus(), item(1286));
    } else {
      ASSERT_EQ(shown.size(), 1u);
      std::u16string want = loaded(c.message);
      if (c.message == 700) {
        want = c.inch ? u"Width must be a value from 3.54 to 12.00."
               : c.edit == 1010 ? rangeMm
                                : u"Length must be a value from 127.0 to 1200.0.";
      }
      EXPECT_EQ(shown[0], want);
      // The mask keeps the icon bits of the style and leaves out the buttons.
      EXPECT_EQ(boxStyle(0) & 0xF0u, static_cast<UINT>(MB_ICONEXCLAMATION));
      // A refused value takes the focus back to its edit, so the user can go on there.
      EXPECT_EQ(GetFocus(), item(c.edit));
      // The message just shown keeps the next leaving quiet.
      plat_MessageBoxClear();
      SetFocus(item(1286));
      plat_Pump();
      EXPECT_EQ(plat_MessageBoxCount(), 0);
    }
    // After a refusal the edit shows the last value that was taken, not the typed one.
    EXPECT_EQ(text(c.edit), c.shown);
  }
  EXPECT_EQ(row(1286, 1), local_SlotName(1) + u"\t100 x 160 mm\t" + local_SlotName(1));
  // The list drops the fraction, so the accepted 200.5 stands there as 200.
  EXPECT_EQ(row(1286, 0), local_SlotName(0) + u"\t200 x 297 mm\t" + local_SlotName(0));
}

TEST_F(UserPaperDialogTest, StepsStopAtTheOtherSideAndAtTheMargins) {
  // 110.1 mm is one step above the margins of 60 + 50 mm. A step down gives 110.0, which equals
  // them and is refused already: the paper must be larger than its margins.
  setForm(0, 1101, 2970);
  storeMargins(262, 600, 500, 100, 100);
  setForm(2, 1500, 1500);
  open(UserPaperDialog);
  if (HasFatalFailure()) return;
  // One step down on slot 0 would leave no room for the margins.
  ASSERT_TRUE(plat_Spin(item(1029), -1));
  ASSERT_EQ(boxes(), std::vector<std::u16string>{loaded(728)});
  EXPECT_EQ(text(1010), u"110.1");
  plat_MessageBoxClear();
  ASSERT_TRUE(plat_Spin(item(1029), 2));
  // Two steps of a tenth from 110.1, which also shows that the refused step left no trace in the
  // value.
  EXPECT_EQ(text(1010), u"110.3");
  EXPECT_EQ(plat_MessageBoxCount(), 0);
  EXPECT_EQ(row(1286, 0), local_SlotName(0) + u"\t110 x 297 mm\t" + local_SlotName(0));

  // A square slot: the width may not pass the length nor the length the
  // width; every other refused step shows its message.
  ASSERT_TRUE(plat_ChooseIndex(item(1286), 2, FALSE));
  ASSERT_TRUE(plat_Spin(item(1029), 1));
  EXPECT_EQ(boxes(), std::vector<std::u16string>{loaded(379)});
  EXPECT_EQ(text(1010), u"150.0");
  ASSERT_TRUE(plat_Spin(item(1029), 1));
  // The message of the step before has not been cleared; a count of 1 means that this second
  // refusal was silent.
  EXPECT_EQ(plat_MessageBoxCount(), 1);
  plat_MessageBoxClear();
  ASSERT_TRUE(plat_Spin(item(1030), -1));
  EXPECT_EQ(boxes(), std::vector<std::u16string>{loaded(377)});
  EXPECT_EQ(text(1011), u"150.0");
  // Growing the length is allowed for a square paper, as it stays at or above the width.
  ASSERT_TRUE(plat_Spin(item(1030), 1));
  EXPECT_EQ(text(1011), u"150.1");
}

TEST_F(UserPaperDialogTest, OkAsAnAdministratorSetsTheFormsAndStoresSizesAndNames) {
  open(UserPaperDialog);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(plat_SetText(item(1010), u"200"));
  // Choosing another row leaves the edit, so the width typed for slot 0 is checked and taken here.
  ASSERT_TRUE(plat_ChooseIndex(item(1286), 5, FALSE));
  ASSERT_TRUE(plat_SetText(item(1011), u"250.5"));
  // Every slot starts with its default name.
  EXPECT_EQ(IsDlgButtonChecked(dialog_, 1014), BST_CHECKED);
  EXPECT_TRUE(IsWindowEnabled(item(1204)));
  ASSERT_TRUE(plat_SetText(item(1204), u"Proofs"));
  // A name of more than fourteen multibyte bytes is refused: eight
  // double-byte characters of code page 932.
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  ASSERT_TRUE(plat_ChooseIndex(item(1286), 6, FALSE));
  // Eight characters of two bytes each make 16 bytes, two more than allowed, though the count of
  // characters alone would fit.
  ASSERT_TRUE(plat_SetText(item(1204), u"\u7528\u7d19\u7528\u7d19\u7528\u7d19\u7528\u7d19"));
  SetFocus(item(1286));
  plat_Pump();
  // The refused name gives way to the one the slot had before.
  EXPECT_EQ(text(1204), local_SlotName(6));
  // Set back before the save, which would otherwise convert the names with code page 932.
  ASSERT_TRUE(plat_SetAnsiCodePage(1252));
  // Slot 7 loses its name.
  ASSERT_TRUE(plat_ChooseIndex(item(1286), 7, FALSE));
  // Taking the check mark away clears the name and locks its edit; the row keeps its size and
  // shows an empty last column.
  ASSERT_TRUE(plat_Click(item(1014)));
  EXPECT_FALSE(IsWindowEnabled(item(1204)));
  EXPECT_EQ(row(1286, 7), local_SlotName(7) + u"\t210 x 297 mm\t");
  EXPECT_EQ(row(1286, 5), local_SlotName(5) + u"\t210 x 250 mm\tProofs");
  ASSERT_TRUE(plat_Click(item(1306)));
  EXPECT_EQ(plat_MessageBoxCount(), 0);
  EXPECT_FALSE(IsWindowVisible(dialog_));
  EXPECT_EQ(state_.userPapers, nullptr);

  // One place more than there are slots, so a form set too many would show in the count.
  PLAT_SPL_FORMSET sets[UPAP_SLOTS + 1];
  ASSERT_EQ(plat_SpoolerGetFormSets(sets, UPAP_SLOTS + 1), static_cast<DWORD>(UPAP_SLOTS));
  // One reading of the printer serves all slots; each value is compared there and again in the
  // session's current set, as OK has to update both.
  std::vector<BYTE> stored = storedData();
  for (int i = 0; i < UPAP_SLOTS; ++i) {
    SCOPED_TRACE(i);
    // Slot 0 had its width typed and slot 5 its length; all other sizes stay at 2100 x 2970 tenths
    // of a millimetre.
    const LONG width = i == 0 ? 2000 : 2100;
    const LONG length = i == 5 ? 2505 : 2970;
    // The record of a form set holds at most 31 characters of the name.
    EXPECT_EQ(std::u16string(sets[i].name), local_SlotName(i).substr(0, 31));
    EXPECT_TRUE(sets[i].result);
    EXPECT_EQ(sets[i].size.cx, width * 100);
    EXPECT_EQ(sets[i].size.cy, length * 100);
    EXPECT_EQ(sets[i].area.left, 0);
    EXPECT_EQ(sets[i].area.top, 0);
    EXPECT_EQ(sets[i].area.right, width * 100);
    EXPECT_EQ(sets[i].area.bottom, length * 100);
    EXPECT_EQ(storedNumber(stored, static_cast<DDMID>(UPAP_FIRST_WIDTH_ID + i)), width);
    EXPECT_EQ(storedNumber(stored, static_cast<DDMID>(UPAP_FIRST_LENGTH_ID + i)), length);
    EXPECT_EQ(numberOf(sheet_->current, static_cast<DDMID>(UPAP_FIRST_WIDTH_ID + i)), width);
    EXPECT_EQ(numberOf(sheet_->current, static_cast<DDMID>(UPAP_FIRST_LENGTH_ID + i)), length);
    // Slot 6 belongs to the last case: its refused name must not have been saved.
    const std::u16string name = i == 5 ? u"Proofs" : i == 7 ? u"" : local_SlotName(i);
    EXPECT_EQ(storedText(sheet_->current->devmode, reinterpret_cast<PrinterDataBuffer*>(stored.data()),
                         static_cast<DDMID>(UPAP_FIRST_NAME_ID + i)),
              name);
    EXPECT_EQ(storedText(sheet_->current->devmode, sheet_->current->printerData,
                         static_cast<DDMID>(UPAP_FIRST_NAME_ID + i)),
              name);
  }
}

TEST_F(UserPaperDialogTest, AnotherUserChangesOnlyTheNames) {
  setForm(0, 1500, 2500);
  ASSERT_TRUE(test_SetTypedText(set_.devmode, set_.printerData, UPAP_FIRST_NAME_ID, u"Proofs"));
  // Has to happen before the opening, where the dialog decides which controls are usable.
  ASSERT_TRUE(plat_SetAdministratorMembership(PLAT_ADMIN_ABSENT));
  open(UserPaperDialog);
  if (HasFatalFailure()) return;
  for (LONG id : {1010, 1029, 1011, 1030, 1204}) EXPECT_FALSE(IsWindowEnabled(item(id))) << id;
  EXPECT_EQ(row(1286, 0), local_SlotName(0) + u"\t150 x 250 mm\tProofs");
  // Puts the names back to their defaults, which is still allowed here; the size of 150 x 250
  // stays.
  ASSERT_TRUE(plat_Click(item(1304)));
  EXPECT_EQ(text(1010), u"150.0");
  EXPECT_EQ(row(1286, 0), local_SlotName(0) + u"\t150 x 250 mm\t" + local_SlotName(0));
  ASSERT_TRUE(plat_Click(item(1306)));
  EXPECT_FALSE(IsWindowVisible(dialog_));
  // Called without a buffer, it just gives the count: no form was touched.
  EXPECT_EQ(plat_SpoolerGetFormSets(nullptr, 0), 0u);
  std::vector<BYTE> stored = storedData();
  for (int i = 0; i < UPAP_SLOTS; ++i) {
    // A stored name has room for UPAP_NAME_BYTES / 2 wide characters, one of them the terminator,
    // so the expected text is cut to that length.
    const std::u16string name = local_SlotName(i).substr(0, UPAP_NAME_BYTES / 2 - 1);
    EXPECT_EQ(storedText(sheet_->current->devmode, reinterpret_cast<PrinterDataBuffer*>(stored.data()),
                         static_cast<DDMID>(UPAP_FIRST_NAME_ID + i)),
              name)
        << i;
  }
}

TEST_F(UserPaperDialogTest, ARefusedSaveKeepsTheDialogAndThePrintersData) {
  // Read before access is denied, as the state that has to survive the failed save.
  const std::vector<BYTE> before = storedData();
  ASSERT_TRUE(plat_SpoolerSetPrinterAccess(kSheetPrinter, PLAT_SPL_DENY_FULL_ACCESS));
  open(UserPaperDialog);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(plat_SetText(item(1010), u"200"));
  ASSERT_TRUE(plat_Click(item(1306)));
  EXPECT_EQ(boxes(), std::vector<std::u16string>{loaded(9990)});
  EXPECT_TRUE(IsWindowVisible(dialog_));
  ASSERT_NE(state_.userPapers, nullptr);
  // The first slot of the list still has the typed 200 mm, so the user could try again or cancel
  // without losing the input.
  EXPECT_EQ(state_.userPapers->width, 2000);
  EXPECT_EQ(plat_SpoolerGetFormSets(nullptr, 0), 0u);
  EXPECT_EQ(storedData(), before);
  // The session's set must not run ahead of the printer: after the refusal it still has the width
  // of the defaults.
  EXPECT_EQ(numberOf(sheet_->current, UPAP_FIRST_WIDTH_ID), numberOf(&set_, UPAP_FIRST_WIDTH_ID));
  ASSERT_TRUE(plat_Click(item(1305)));
  EXPECT_FALSE(IsWindowVisible(dialog_));
  EXPECT_EQ(state_.userPapers, nullptr);
}

// ------------------------------------------------------ font substitution

using FontSubstDialogTest = DeviceDialogTest;

// Modern is not a TrueType face and must be missing from the dialog, so five faces make four rows.
const PlatFontFace kFaces[] = {
    {u"Arial", u"Arial", TRUE},
    {u"Courier New", u"Courier New", TRUE},
    {u"Courier New", u"Courier New Bold", TRUE},
    {u"Modern", u"Modern", FALSE},
    {u"Symbol", u"Symbol", TRUE},
};

// A pair multi-string from its texts.
std::u16string local_Pairs(std::initializer_list<const char16_t*> texts) {
  // Each text is followed by its null and the list by one more: {A, B} becomes A, null, B, null,
  // null. Appending a pointer stops at the null, so each one is added by hand.
  std::u16string list;
  for (const char16_t* t : texts) {
    list += t;
    list += u'\0';
  }
  list += u'\0';
  return list;
}

std::u16string local_Table(const WCHAR* table) {
  // Takes the table with all its nulls, since a plain string would end at the first. A null table
  // gives a text that no real table matches.
  return table ? std::u16string(table, spl_MultiSzBytes(table) / sizeof(WCHAR)) : u"<none>";
}

// Starts the dialog with a printer table of two pairs. The one for Symbol names a device font the
// printer lacks, which shows how the dialog treats a pair it can't display.
class FontSubstRows : public FontSubstDialogTest {
 protected:
  void SetUp() override {
    FontSubstDialogTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(plat_SetFontList(kFaces, static_cast<DWORD>(std::size(kFaces))));
    const std::u16string table = local_Pairs({u"Courier New", u"Courier", u"Symbol", u"Unknown Font"});
    ASSERT_TRUE(spl_SetFontSubTable(printer_, 0, table.c_str()));
  }
  std::u16string none() const { return loaded(81); }
  // The dialog's working copy, not the table stored in the printer; null once the dialog has let
  // it go.
  const WCHAR* table() const { return state_.fontSubstWork ? state_.fontSubstWork->table : nullptr; }
};

TEST_F(FontSubstRows, RowsPairEveryTrueTypeFaceWithItsDeviceFont) {
  open(FontSubstDialog);
  if (HasFatalFailure()) return;
  picture(FontSubstDialog.templateId);
  // Symbol shows no substitution because its device font is unknown; the pair itself stays in the
  // table, as the cancel below and the cycling test prove.
  const std::vector<std::u16string> want = {u"Arial\t" + none(), u"Courier New\tCourier",
                                            u"Courier New Bold\t" + none(), u"Symbol\t" + none()};
  ASSERT_EQ(SendMessageW(item(1223), LB_GETCOUNT, 0, 0), static_cast<LRESULT>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(row(1223, static_cast<int>(i)), want[i]) << i;
  // The entry for no substitution and the two device fonts.
  EXPECT_EQ(SendMessageW(item(1268), CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(item(1223), LB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessageW(item(1268), CB_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(IsWindowEnabled(item(1268)));

  // The second column starts where the heading above it ends, 4 pixels on.
  RECT heading{};
  GetClientRect(item(1318), &heading);
  // MapDialogRect turns 1000 dialog units into pixels, which gives the dialog font's scale without
  // asking for the font. The large number keeps the rounding error small.
  RECT thousand = {0, 0, 1000, 0};
  MapDialogRect(dialog_, &thousand);
  // Turns the pixel position into dialog units; adding half of the divisor rounds to the nearest
  // unit.
  const LONG stop = ((heading.right + 4) * 1000 + thousand.right / 2) / thousand.right;
  plat_DrawClear(item(1223));
  plat_PaintTree(item(1223));
  // Tab stops count in the dialog font's base units: 1000 units across are
  // 250 of its average widths.
  const LONG baseX = thousand.right / 250;
  // Stays at -1 if the text is never drawn, which fails the comparison below.
  LONG second = -1;
  for (DWORD i = 0; i < plat_DrawCount(item(1223)); ++i) {
    PlatDrawItem drawn{};
    ASSERT_TRUE(plat_DrawGet(item(1223), i, &drawn));
    if (drawn.kind != PLAT_DRAW_TEXT) continue;
    const std::u16string t = drawn.text;
    // The columns are drawn as separate texts, so the device font of the second row is found by
    // its exact name.
    if (t == u"Courier") second = drawn.rect.left;
  }
  ASSERT_GT(baseX, 0);
  // A tab stop counts in quarters of the average character width, hence the division by 4 on the
  // way back to pixels.
  EXPECT_EQ(second, 2 + stop * baseX / 4);

  // Cancel leaves the printer's table.
  ASSERT_TRUE(plat_Click(item(1308)));
  EXPECT_FALSE(IsWindowVisible(dialog_));
  EXPECT_EQ(state_.fontSubstWork, nullptr);
  // The table is a copy that the caller frees with GlobalFree.
  WCHAR* stored = spl_ReadFontSubTable(printer_);
  EXPECT_EQ(local_Table(stored), local_Pairs({u"Courier New", u"Courier", u"Symbol", u"Unknown Font"}));
  GlobalFree(stored);
}

TEST_F(FontSubstRows, ADoubleClickCyclesThroughTheDeviceFonts) {
  open(FontSubstDialog);
  if (HasFatalFailure()) return;
  // Row 0 is Arial, which has no pair at first. Each double click moves it one device font on, and
  // the third comes back to no substitution.
  const std::u16string steps[] = {u"Arial\tCourier", u"Arial\tLetter Gothic", u"Arial\t" + none()};
  const std::u16string tables[] = {
      local_Pairs({u"Courier New", u"Courier", u"Symbol", u"Unknown Font", u"Arial", u"Courier"}),
      local_Pairs({u"Courier New", u"Courier", u"Symbol", u"Unknown Font", u"Arial", u"Letter Gothic"}),
      local_Pairs({u"Courier New", u"Courier", u"Symbol", u"Unknown Font"}),
  };
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(plat_ChooseIndex(item(1223), 0, TRUE));
    EXPECT_EQ(row(1223, 0), steps[i]) << i;
    EXPECT_EQ(local_Table(table()), tables[i]) << i;
    // The combo box follows the row: its selection goes 1, 2 and then 0.
    EXPECT_EQ(SendMessageW(item(1268), CB_GETCURSEL, 0, 0), (i + 1) % 3) << i;
  }
  // The no-substitution entry removes a face's pair.
  ASSERT_TRUE(plat_ChooseIndex(item(1223), 1, FALSE));
  ASSERT_TRUE(plat_ChooseIndex(item(1268), 0, FALSE));
  EXPECT_EQ(row(1223, 1), u"Courier New\t" + none());
  // Arial lost its pair in the cycle and Courier New just now; the pair for Symbol remains
  // although no row shows it.
  EXPECT_EQ(local_Table(table()), local_Pairs({u"Symbol", u"Unknown Font"}));
  ASSERT_TRUE(plat_ChooseIndex(item(1268), 2, FALSE));
  EXPECT_EQ(row(1223, 1), u"Courier New\tLetter Gothic");
  EXPECT_EQ(SendMessageW(item(1223), LB_GETCURSEL, 0, 0), 1);
}

TEST_F(FontSubstRows, AReadOnlySheetChangesNothing) {
  // Set before the opening, where the combo box is disabled for a read-only sheet.
  state_.permission = 0;
  open(FontSubstDialog);
  if (HasFatalFailure()) return;
  EXPECT_FALSE(IsWindowEnabled(item(1268)));
  // A double click on a row cannot be given to the list by a person here
  // if it were disabled; the list stays usable for looking.
  ASSERT_TRUE(plat_ChooseIndex(item(1223), 0, TRUE));
  EXPECT_EQ(row(1223, 0), u"Arial\t" + none());
  EXPECT_EQ(local_Table(table()), local_Pairs({u"Courier New", u"Courier", u"Symbol", u"Unknown Font"}));
  // Defaults change only the dialog's copy; OK then writes nothing.
  SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(1309, BN_CLICKED), reinterpret_cast<LPARAM>(item(1309)));
  // This row reads the same under the printer's table and the defaults, so it is the stored table
  // below that shows whether anything was written.
  EXPECT_EQ(row(1223, 1), u"Courier New\tCourier");
  // Sent to the dialog as the button would send it, so its handler runs whether or not the button
  // can be clicked.
  SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(1307, BN_CLICKED), reinterpret_cast<LPARAM>(item(1307)));
  EXPECT_FALSE(IsWindowVisible(dialog_));
  EXPECT_EQ(plat_MessageBoxCount(), 0);
  WCHAR* stored = spl_ReadFontSubTable(printer_);
  EXPECT_EQ(local_Table(stored), local_Pairs({u"Courier New", u"Courier", u"Symbol", u"Unknown Font"}));
  GlobalFree(stored);
}

TEST_F(FontSubstRows, DefaultsThenOkStoreTheDatabasesTable) {
  open(FontSubstDialog);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(plat_Click(item(1309)));
  // Two of the pairs name faces that are not in kFaces. They get no row but are stored with the
  // rest.
  const std::u16string defaults =
      local_Pairs({u"Courier New", u"Courier", u"CourierPS", u"Courier", u"LetterGothic", u"Letter Gothic"});
  EXPECT_EQ(local_Table(table()), defaults);
  EXPECT_EQ(row(1223, 1), u"Courier New\tCourier");
  // The defaults replace the whole table, so the pair for Symbol is gone and not just hidden.
  EXPECT_EQ(row(1223, 3), u"Symbol\t" + none());

  // A write the spooler refuses keeps the dialog and its table.
  plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_WRITE, 1);
  ASSERT_TRUE(plat_Click(item(1307)));
  // The failure is switched off again right after the click, so that the second OK can succeed.
  plat_SpoolerFailPrinterData(PLAT_SPL_FAIL_WRITE, 0);
  EXPECT_EQ(boxes(), std::vector<std::u16string>{loaded(9990)});
  EXPECT_TRUE(IsWindowVisible(dialog_));
  EXPECT_EQ(local_Table(table()), defaults);

  // The same table is saved without being chosen again, as the failed attempt has kept it.
  ASSERT_TRUE(plat_Click(item(1307)));
  EXPECT_FALSE(IsWindowVisible(dialog_));
  EXPECT_EQ(state_.fontSubstWork, nullptr);
  WCHAR* stored = spl_ReadFontSubTable(printer_);
  EXPECT_EQ(local_Table(stored), defaults);
  GlobalFree(stored);
}

// Memory running out while either dialog builds its data leaves it empty
// and nothing held (the sanitizer build checks the leaks); a dialog closed
// without its buttons lets its data go.
TEST_F(FontSubstRows, MemoryRunningOutLeavesTheDialogsEmpty) {
  // Made beforehand so that open() doesn't create it while allocations fail, and so that its
  // memory is part of the count each round starts from.
  sheet_ = ses_Create(nullptr, &state_, &set_, nullptr);
  ASSERT_NE(sheet_, nullptr);
  for (const PageDescriptor* dialog : {&FontSubstDialog, &UserPaperDialog}) {
    const LONG list = dialog == &FontSubstDialog ? 1223 : 1286;
    // Each number is the allocation that fails, so the building breaks off at a different point in
    // each round.
    for (DWORD n : {1u, 2u, 3u, 4u, 6u, 9u}) {
      SCOPED_TRACE(testing::Message() << dialog->templateId << " allocation " << n);
      const DWORD live = plat_GlobalLiveCount();
      plat_FailGlobalAlloc(n);
      open(*dialog);
      // Switched off before anything else, even before the test for a fatal failure, so that
      // closing and later rounds have memory again.
      plat_FailGlobalAlloc(0);
      if (HasFatalFailure()) return;
      // A late number may not stop the building at all, so the list must be empty only when no
      // data is held.
      if (!state_.fontSubstWork && !state_.userPapers) {
        EXPECT_EQ(SendMessageW(item(list), LB_GETCOUNT, 0, 0), 0);
      }
      closeDialog();
      EXPECT_EQ(state_.fontSubstWork, nullptr);
      EXPECT_EQ(state_.userPapers, nullptr);
      // Closing must bring the count back to where the round began, whether or not the dialog was
      // filled.
      EXPECT_EQ(plat_GlobalLiveCount(), live);
    }
  }
}

// Both dialogs run modally, as their buttons open them: the font table
// takes a face's device font and OK ends it with its id; the user-paper
// dialog ends with Escape and lets its slots go.
void CALLBACK local_PickCourierForArial(const PlatModalInfo* modal, void*) {
  // One double click on Arial, which has no pair, moves it to the first device font, Courier.
  plat_ChooseIndex(GetDlgItem(modal->window, 1223), 0, TRUE);
  plat_Click(GetDlgItem(modal->window, 1307));
}

void CALLBACK local_Escape(const PlatModalInfo* modal, void*) {
  // A key goes to the window with the focus, so the focus is put inside the dialog first; the
  // dialog manager then turns Escape into IDCANCEL.
  SetFocus(GetDlgItem(modal->window, 1286));
  plat_Key(VK_ESCAPE, 0);
}

TEST_F(FontSubstRows, BothDialogsRunModally) {
  sheet_ = ses_Create(nullptr, &state_, &set_, nullptr);
  ASSERT_NE(sheet_, nullptr);
  // Both actions are queued before the first dialog opens, because DialogBoxParamW returns only
  // after its dialog has ended. Each one is tied to its template id.
  plat_ScriptBegin();
  ASSERT_TRUE(test_ScriptAction(PLAT_MODAL_DIALOG, local_PickCourierForArial, nullptr, FontSubstDialog.templateId));
  ASSERT_TRUE(test_ScriptAction(PLAT_MODAL_DIALOG, local_Escape, nullptr, UserPaperDialog.templateId));
  EXPECT_EQ(DialogBoxParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(FontSubstDialog.templateId), nullptr,
                            FontSubstDialog.procedure, reinterpret_cast<LPARAM>(sheet_)),
            1307);
  EXPECT_EQ(DialogBoxParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(UserPaperDialog.templateId), nullptr,
                            UserPaperDialog.procedure, reinterpret_cast<LPARAM>(sheet_)),
            IDCANCEL);
  // Nothing left over means that both dialogs really came up and were served.
  EXPECT_EQ(plat_ScriptRemaining(), 0u);
  plat_ScriptEnd();
  EXPECT_EQ(state_.fontSubstWork, nullptr);
  EXPECT_EQ(state_.userPapers, nullptr);
  WCHAR* stored = spl_ReadFontSubTable(printer_);
  // The new pair stands at the end and the older ones keep their order; the pair for Symbol
  // survives a save too.
  EXPECT_EQ(local_Table(stored),
            local_Pairs({u"Courier New", u"Courier", u"Symbol", u"Unknown Font", u"Arial", u"Courier"}));
  GlobalFree(stored);
}

TEST_F(FontSubstDialogTest, TheButtonParametersOpenThisDialog) {
  // Checks the button's data without clicking it: the action, the dialog it leads to and the
  // template ids the other tests rely on.
  ASSERT_EQ(FontSubstButton.action, 4);
  const auto* target = static_cast<const SubDialogTarget*>(FontSubstButton.target);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->descriptor, &FontSubstDialog);
  EXPECT_EQ(target->preCheck, 0);
  EXPECT_EQ(FontSubstDialog.templateId, 513u);
  EXPECT_EQ(UserPaperDialog.templateId, 514u);
  EXPECT_EQ(PageEntry23.controls->helpId, 4150);
  EXPECT_EQ(PageEntry24.controls->helpId, 4270);
}

}  // namespace
