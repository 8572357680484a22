// The zoom percentage of the paper page worked out by hand for pairs of
// papers, and the summary line with its tooltip.
#include <string>

#include "ctl-summary.h"
#include "ctl-types.h"
#include "sheet-spy.h"

namespace {

class SummaryTest : public SubDialogTest {
 protected:
  // A failed ASSERT in this helper ends only the helper; the calling test records the failure and
  // runs on with the setting unchanged, so the id is printed.
  void set(DDMID id, long value) {
    ASSERT_TRUE(test_SetTypedNumber(sheet_->current->devmode, sheet_->current->printerData, id, value)) << id;
  }
  // Reads a tool registered under the dialog's window and a plain control id. The text and the
  // rectangle need two messages; the rectangle comes back in the dialog's client coordinates.
  std::u16string toolText(UINT_PTR id, RECT* rect) {
    HWND tooltip = ui_GetTooltipWindow(&state_, UI_KIND_SUBDIALOG);
    WCHAR text[256] = {};
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = dialog_;
    tool.uId = id;
    tool.lpszText = text;
    SendMessageW(tooltip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    std::u16string got = text;
    // With a null text pointer the second query fills in the tool's data without copying the text
    // again.
    tool.lpszText = nullptr;
    SendMessageW(tooltip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool));
    if (rect) *rect = tool.rect;
    return got;
  }
};

}  // namespace

TEST_F(SummaryTest, ZoomPercentagesOfPaperPairs) {
  struct Case {
    const char* what;
    std::initializer_list<std::pair<DDMID, long>> settings;
    WORD source;
    WORD output;
    LONG percent;
  };
  // Letter 2159 x 2794 and A4 2100 x 2970; printable 2000 x 2870 for both;
  // margins 42; the custom paper's printable size 800 x 1170 to 2948 x 11900.
  const Case cases[] = {
      {"printable sizes", {}, 9, 1, 100},
      {"full sizes", {{383, 1}}, 9, 1, 94},
      {"full sizes, the other way", {{383, 1}}, 1, 9, 97},
      {"poster pages 2 x 2", {{383, 1}, {321, 1}, {296, 0x0202}}, 9, 1, 188},
      {"binding shift on the length", {{383, 1}, {1283, 1}, {267, 4}, {268, 100}}, 9, 1, 92},
      {"binding shift below the margin", {{383, 1}, {1283, 1}, {267, 4}, {268, 30}}, 9, 1, 94},
      {"binding shift on the width", {{383, 1}, {1283, 1}, {267, 1}, {268, 100}}, 1, 9, 95},
      {"custom source", {{5889, 1500}, {5909, 2000}}, 262, 9, 141},
  };
  // The smaller of the width and height ratios wins. A4 to Letter at full size gives 2159/2100 =
  // 102.8% and 2794/2970 = 94.1%, so 94. A 2 x 2 poster doubles the output: 5588/2970 gives 188. A
  // binding shift takes away only what exceeds the margin: 100 - 42 = 58, so 2736/2970 gives 92,
  // while 30 changes nothing. On the width, 2042/2159 = 94.6% rounds to 95.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting again from the initial settings keeps one case's values out of the next.
    ASSERT_TRUE(ses_CopySettingsSet(sheet_->current, sheet_->initial));
    for (auto [id, value] : c.settings) set(id, value);
    // No case expects -1, so a call that succeeds without writing a result still fails the
    // comparison.
    LONG percent = -1;
    ASSERT_TRUE(ui_ComputeScalePercent(&context_, c.source, c.output, &percent));
    EXPECT_EQ(percent, c.percent);
  }
  ASSERT_TRUE(ses_CopySettingsSet(sheet_->current, sheet_->initial));
  LONG percent = -1;
  ASSERT_TRUE(ui_GetScalePercent(&context_, &percent));
  EXPECT_EQ(percent, 100);  // "same as paper size"
  set(1281, 1);
  set(263, 77);
  ASSERT_TRUE(ui_GetScalePercent(&context_, &percent));
  EXPECT_EQ(percent, 77);
  PaperExtent extent{};
  EXPECT_FALSE(ui_GetPrintableSize(&context_, 4711, FALSE, &extent));
}

TEST_F(SummaryTest, TheSummaryLineAndItsTooltip) {
  const ControlRecord summary{2001, 0, nullptr, CTL_STATIC, ctl_SummaryText, nullptr, UI_NONE, UI_NONE, nullptr};
  context_.pageKind = UI_KIND_SUBDIALOG;
  // The init message must come first: it registers the tool, still with an empty text, which the
  // page activation below then fills.
  ctl_SummaryText(&context_, WM_INITDIALOG, 0, 0, &summary, nullptr);
  EXPECT_EQ(toolText(2001, nullptr), u"");
  NMHDR activate{dialog_, 0, PSN_SETACTIVE};
  struct Case {
    std::initializer_list<std::pair<DDMID, long>> settings;
    std::u16string text;
  };
  const Case cases[] = {
      {{{8, 9}}, u"A4 (100%)"},
      {{{8, 1}, {262, 9}, {383, 1}}, u"Letter to A4 (97%)"},
      {{{8, 1}, {262, 9}, {295, 2}}, u"Letter to A4 (automatic)"},
      {{{8, 9}, {321, 2}}, u"A4 (automatic)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    ASSERT_TRUE(ses_CopySettingsSet(sheet_->current, sheet_->initial));
    for (auto [id, value] : c.settings) set(id, value);
    ctl_SummaryText(&context_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&activate), &summary, nullptr);
    EXPECT_EQ(windowText(GetDlgItem(dialog_, 2001)), c.text);
    RECT rect{};
    EXPECT_EQ(toolText(2001, &rect), c.text);
    RECT expected{};
    GetWindowRect(GetDlgItem(dialog_, 2001), &expected);
    // GetWindowRect answers in screen coordinates, so both corners are mapped to the dialog's
    // client area before the comparison with the tool's rectangle.
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&expected), 2);
    EXPECT_TRUE(EqualRect(&rect, &expected));
  }
  // The option lists the texts took stay with the sheet until the page
  // table goes; this test gives them back itself.
  EXPECT_TRUE(ui_ReleaseOptionList(dialog_, 8));
  EXPECT_TRUE(ui_ReleaseOptionList(dialog_, 262));
  // A text of 128 multibyte bytes or more stays out of the buffer.
  std::u16string longText(128, u'x');
  // Each x takes one byte, so 127 of them plus the terminator are the longest text accepted. A
  // refused text leaves an empty string, not a shortened one.
  EXPECT_FALSE(ui_SetTextBuffer(&state_, longText.c_str()));
  EXPECT_EQ(ui_GetTextBuffer(&state_)[0], 0);
  EXPECT_TRUE(ui_SetTextBuffer(&state_, longText.substr(0, 127).c_str()));
}
