// Handlers of the device sheet's pages on pages opened directly: the device
// options page's tray choice over the option states of its six trays (each
// activation takes the first tray that is neither disabled nor hidden,
// writes its code into 8208 and shows that tray's settings), and the
// account page's question about a user identifier too long for its type.
#include <array>
#include <cstring>
#include <string>

#include "common/defaults.h"
#include "common/fmap.h"
#include "common/module.h"
#include "common/stp.h"
#include "page-entries.h"
#include "pages-device.h"
#include "sheet-fixture.h"

namespace {

constexpr DDMID kTray = 8208;
// The order matters: the test compares entry i with ids[i] from stp_GetStampPosition, so the two
// sequences must stay aligned.
constexpr LONG kCombos[3] = {1743, 1744, 1741};  // paper, feed, media

// Builds a two-page sheet session around state_ and set_, with a plain window standing in for the
// property sheet, so a test can open one page dialog and send it notifications directly.
class DeviceHandlersTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
    // checked here before its printer and session are used.
    if (HasFatalFailure()) return;
    // Tray k is disabled while option 4609 + k is 0, hidden while 4615 + k is 0.
    openModelVariant("devtrays");
    if (HasFatalFailure()) return;
    state_.printer = printer_;
    state_.session = session_;
    state_.permission = 1;
    state_.sheetMode = UI_SHEET_DEVICE;
    const PageEntry* pages[] = {&PageEntry6, &PageEntry5};
    state_.pageTable = ui_CreatePageTable(pages, 2);
    ASSERT_NE(state_.pageTable, nullptr);
    set_ = defaultsSet();
    sheet_ = ses_Create(nullptr, &state_, &set_, nullptr);
    ASSERT_NE(sheet_, nullptr);
    frame_ = plat_CreateTestWindow(nullptr, nullptr, nullptr, nullptr);
    MoveWindow(frame_, 0, 0, 800, 600, FALSE);
    ShowWindow(frame_, SW_SHOW);
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped early, hence the null check. Destroying the frame
    // takes down any page a failed assertion left open, and it comes before the session those
    // pages refer to is destroyed.
    if (frame_) DestroyWindow(frame_);
    ses_Destroy(&sheet_);
    ui_FreePageTable(state_.pageTable);
    ses_FreeSettingsSet(&set_);
    SheetTest::TearDown();
  }
  HWND openPage(DWORD templateId = 503, DLGPROC procedure = dev_OptionsPageProc) {
    // The dialog receives the address of this structure, so it is a member that outlives the call.
    // Its lParam carries the session to the page procedure.
    page_ = PROPSHEETPAGEW{};
    page_.dwSize = sizeof page_;
    page_.lParam = reinterpret_cast<LPARAM>(sheet_);
    HWND page = CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(templateId), frame_, procedure,
                                   reinterpret_cast<LPARAM>(&page_));
    if (page) ShowWindow(page, SW_SHOW);
    return page;
  }
  void activate(HWND page) {
    NMHDR active{frame_, 0, static_cast<UINT>(PSN_SETACTIVE)};
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&active));
  }
  // The entry must be the one for the opened page, because its index and control records drive the
  // release. Control states are released while the window still exists, and the refresh list, if
  // there is one, is freed here.
  void closePage(HWND page, const PageEntry& entry = PageEntry6) {
    ControlContext context{};
    ctx_Init(&context, page, nullptr, entry.pageIndex, WM_DESTROY, UI_KIND_PAGE);
    ui_ReleaseControlStates(&context, entry.controls->records, entry.controls->count);
    if (context.refreshIds) GlobalFree(context.refreshIds);
    DestroyWindow(page);
  }
  static std::u16string textOf(HWND page, int control) {
    WCHAR text[128] = {};
    GetDlgItemTextW(page, control, text, 128);
    return text;
  }

  UiState state_{};
  SettingsSet set_{};
  SheetSession* sheet_ = nullptr;
  PROPSHEETPAGEW page_{};
  HWND frame_ = nullptr;
};

}  // namespace

TEST_F(DeviceHandlersTest, EachActivationTakesTheFirstOfferedTray) {
  constexpr SHORT S = UI_STATE_SHOWN;
  constexpr SHORT D = UI_STATE_DISABLED;
  constexpr SHORT H = UI_STATE_HIDDEN;
  struct Case {
    const char* what;
    // Element k is the state of tray k, so the position of the first shown element decides the
    // expected code: with shown first at index 4, the result is 270.
    std::array<SHORT, 6> states;
    long expected;  // the code left in 8208
  } const cases[] = {
      {"all offered", {S, S, S, S, S, S}, 1},
      {"the first disabled", {D, S, S, S, S, S}, 269},
      {"disabled and hidden before", {D, H, H, D, S, S}, 270},
      {"only the last", {H, H, H, H, H, S}, 271},
      {"none offered keeps the setting", {D, D, H, H, D, H}, 272},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A tray other than the first is current before the page opens.
    ASSERT_EQ(fmap_SetTyped(sheet_->current->devmode, sheet_->current->printerData, kTray, CMN_TYPE_WORD, 272), 0);
    // Both options are written for each tray, so nothing carries over from the previous case. For
    // a hidden tray 1, 4610 becomes 1 and 4616 becomes 0.
    for (DDMID k = 0; k < 6; ++k) {
      const SHORT state = c.states[k];
      ASSERT_EQ(fmap_SetTyped(sheet_->current->devmode, sheet_->current->printerData, 4609 + k, CMN_TYPE_FLAGS,
                              state == D ? 0 : 1),
                0);
      ASSERT_EQ(fmap_SetTyped(sheet_->current->devmode, sheet_->current->printerData, 4615 + k, CMN_TYPE_FLAGS,
                              state == H ? 0 : 1),
                0);
    }
    HWND page = openPage();
    ASSERT_NE(page, nullptr);
    activate(page);
    EXPECT_EQ(numberOf(sheet_->current, kTray), c.expected);
    // The paper, feed and media combos show the chosen tray's settings.
    WORD ids[4] = {};
    WORD fifth = 0;
    ASSERT_TRUE(stp_GetStampPosition(static_cast<WORD>(c.expected), ids, &fifth));
    for (int column = 0; column < 3; ++column) {
      const ControlRecord* combo = ui_FindPageControl(page, 6, kCombos[column]);
      ASSERT_NE(combo, nullptr);
      EXPECT_EQ(ui_GetCurrentSettingId(page, combo), ids[column]) << kCombos[column];
    }
    // A second activation chooses the same way.
    ASSERT_EQ(fmap_SetTyped(sheet_->current->devmode, sheet_->current->printerData, kTray, CMN_TYPE_WORD, 272), 0);
    activate(page);
    EXPECT_EQ(numberOf(sheet_->current, kTray), c.expected);
    closePage(page);
  }
}

// --------------------------------------------------------------- accounts

TEST_F(DeviceHandlersTest, ATooLongUserIdIsCutOnOkAndCancelRestoresTheType) {
  // The code page decides how many bytes a character takes, and so where the byte limit falls. It
  // is set back to 1252 at the end.
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  // Twelve double-byte characters: 24 bytes, over a limit of 21 bytes.
  const std::u16string stored(12, u'\u3042');
  struct Case {
    int answer;
    LONG result;
    // With 2 bytes per character, ten characters take 20 bytes and the eleventh would need bytes
    // 21 and 22, so a limit of 21 keeps ten.
    std::u16string kept;
    long type;
  } const cases[] = {
      {IDOK, 3, std::u16string(10, u'\u3042'), 7},  // cut before the character the limit splits
      {IDCANCEL, 0, stored, 0},                     // the remembered type comes back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ASSERT_TRUE(test_SetTypedNumber(sheet_->current->devmode, sheet_->current->printerData, 5163, 1));
    // Type and text are rewritten for each case, since the OK case leaves the text cut to ten
    // characters and the cancel case leaves the type at 0.
    ASSERT_TRUE(test_SetTypedNumber(sheet_->current->devmode, sheet_->current->printerData, 5178, 7));
    const WCHAR* text = stored.c_str();
    ASSERT_EQ(fmap_SetValue(5150, sheet_->current->devmode, sheet_->current->printerData, CMN_TYPE_WSTR,
                            static_cast<DWORD>((stored.size() + 1) * sizeof(WCHAR)), &text),
              0);
    HWND page = openPage(501, acc_PageProc);
    ASSERT_NE(page, nullptr);
    activate(page);
    // The remembered type differs from the current 7, which makes the restore on cancel visible.
    // It is set after activation so that it is the value in place when the question is asked.
    ui_SetPrevAccountMode(&state_, 0);
    ControlContext context{};
    ctx_Init(&context, page, nullptr, 5, WM_UI_REFRESH, UI_KIND_PAGE);
    const ControlRecord* combo = ui_FindPageControl(page, 5, 1061);
    ASSERT_NE(combo, nullptr);
    // Cleared first so that the count checked below covers only this call, then the answer is
    // queued before the box is raised.
    plat_MessageBoxClear();
    plat_MessageBoxScript(&c.answer, 1);
    EXPECT_EQ(acc_ConfirmModeChange(&context, 5150, 21, combo), c.result);
    if (context.refreshIds) GlobalFree(context.refreshIds);
    ASSERT_EQ(plat_MessageBoxCount(), 1);
    WCHAR caption[128] = {};
    WCHAR shown[512] = {};
    UINT style = 0;
    ASSERT_TRUE(plat_MessageBoxGet(0, caption, 128, shown, 512, &style));
    // The message must quote the whole identifier, even when OK then shortens the stored one. A
    // substring search leaves the surrounding wording free.
    EXPECT_NE(std::u16string(shown).find(stored), std::u16string::npos);
    EXPECT_EQ(style & (MB_OKCANCEL | MB_ICONINFORMATION), static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION));
    WORD type = 0;
    DWORD size = 0;
    // Receives a pointer to the string rather than its characters. Eight bytes hold a 64-bit
    // pointer, and memcpy reads it out without relying on the buffer's alignment.
    BYTE holder[8] = {};
    ASSERT_EQ(fmap_GetValue(5150, sheet_->current->devmode, sheet_->current->printerData, &type, &size, holder), 0);
    const WCHAR* now = nullptr;
    std::memcpy(&now, holder, sizeof now);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(std::u16string(now), c.kept);
    EXPECT_EQ(numberOf(sheet_->current, 5178), c.type);
    closePage(page, PageEntry5);
  }
  plat_MessageBoxClear();
  plat_SetAnsiCodePage(1252);
}
