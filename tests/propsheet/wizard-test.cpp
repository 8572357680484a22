// Wizards: the buttons, PSM_SETWIZBUTTONS, moves by Next and Back with
// their answers, skipped pages, jumps back, Finish and Cancel.
#include <gtest/gtest.h>

#include <filesystem>

#include "propsheet-fixture.h"
#include "sht.h"

namespace {

using Lines = std::vector<std::string>;

class WizardTest : public SheetTest {
 protected:
  PROPSHEETHEADERW Wizard(DWORD flags = 0) {
    return Header({tpg_Record(module_, 2001, &pages_[0]), tpg_Record(module_, 2002, &pages_[1]),
                   tpg_Record(module_, 2003, &pages_[2])},
                  PSH_WIZARD | flags);
  }
  static bool Enabled(HWND frame, int id) { return IsWindowEnabled(GetDlgItem(frame, id)) != FALSE; }
  static bool Shown(HWND frame, int id) { return IsWindowVisible(GetDlgItem(frame, id)) != FALSE; }
  TpgPage pages_[3];
};

// Each page posts its buttons at activation, as the search wizard does.
void local_PostButtons(TpgPage* page, HWND window, UINT code, const PSHNOTIFY*, LRESULT*) {
  if (code != PSN_SETACTIVE) return;
  const LPARAM buttons = page->templateId == 2001   ? PSWIZB_NEXT
                         : page->templateId == 2003 ? PSWIZB_BACK | PSWIZB_FINISH
                                                    : PSWIZB_BACK | PSWIZB_NEXT;
  PostMessageW(GetParent(window), PSM_SETWIZBUTTONS, 0, buttons);
}

TEST_F(WizardTest, ButtonsAndTheirMessage) {
  for (TpgPage& page : pages_) page.onNotify = local_PostButtons;
  PROPSHEETHEADERW header = Wizard();
  const INT_PTR answer = RunSheet(header, [&](HWND frame) {
    EXPECT_EQ(GetDlgItem(frame, PSH_TABCONTROL_ID), nullptr);
    for (int id : {PSH_BACK_ID, PSH_NEXT_ID, PSH_FINISH_ID, IDCANCEL}) EXPECT_NE(GetDlgItem(frame, id), nullptr) << id;
    EXPECT_EQ(GetDlgItem(frame, IDOK), nullptr);
    EXPECT_EQ(GetDlgItem(frame, PSH_APPLY_ID), nullptr);
    plat_Pump();
    EXPECT_FALSE(Enabled(frame, PSH_BACK_ID));
    EXPECT_TRUE(Enabled(frame, PSH_NEXT_ID));
    EXPECT_TRUE(Shown(frame, PSH_NEXT_ID));
    EXPECT_FALSE(Shown(frame, PSH_FINISH_ID));
    ASSERT_TRUE(plat_Click(GetDlgItem(frame, PSH_NEXT_ID)));
    EXPECT_TRUE(Enabled(frame, PSH_BACK_ID));
    ASSERT_TRUE(plat_Click(GetDlgItem(frame, PSH_NEXT_ID)));
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), 2);
    // Finish takes Next's place, and Enter presses it.
    EXPECT_TRUE(Shown(frame, PSH_FINISH_ID));
    EXPECT_FALSE(Shown(frame, PSH_NEXT_ID));
    EXPECT_TRUE(Enabled(frame, PSH_FINISH_ID));
    EXPECT_EQ(LOWORD(SendMessageW(frame, DM_GETDEFID, 0, 0)), PSH_FINISH_ID);
    TakeLog();
    plat_Key(VK_RETURN, 0);
  });
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(TakeLog(), (Lines{"2 WIZFINISH 0 0"}));
}

TEST_F(WizardTest, NextAndBackMoveAndTheirAnswersStayOrJump) {
  PROPSHEETHEADERW header = Wizard();
  RunSheet(header, [&](HWND frame) {
    EXPECT_EQ(TakeLog(), (Lines{"0 INIT", "0 SETACTIVE 0 0"}));
    ASSERT_TRUE(plat_Click(GetDlgItem(frame, PSH_NEXT_ID)));
    EXPECT_EQ(TakeLog(), (Lines{"0 WIZNEXT 0 0", "0 KILLACTIVE 0 0", "1 INIT", "1 SETACTIVE 0 0"}));
    ASSERT_TRUE(plat_Click(GetDlgItem(frame, PSH_BACK_ID)));
    EXPECT_EQ(TakeLog(), (Lines{"1 WIZBACK 0 0", "1 KILLACTIVE 0 0", "0 SETACTIVE 0 0"}));
    // -1 stays.
    tpg_Answer(&pages_[0], PSN_WIZNEXT, -1, 1);
    ASSERT_TRUE(plat_Click(GetDlgItem(frame, PSH_NEXT_ID)));
    EXPECT_EQ(TakeLog(), (Lines{"0 WIZNEXT 0 -1"}));
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), 0);
    // A template id jumps to that page.
    tpg_Answer(&pages_[0], PSN_WIZNEXT, 2003, 1);
    ASSERT_TRUE(plat_Click(GetDlgItem(frame, PSH_NEXT_ID)));
    EXPECT_EQ(TakeLog(), (Lines{"0 WIZNEXT 0 2003", "0 KILLACTIVE 0 0", "2 INIT", "2 SETACTIVE 0 0"}));
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), 2);
    // The page shown is the current one alone.
    EXPECT_TRUE(IsWindowVisible(plat_PropSheetPageWindow(frame, 2)));
    EXPECT_FALSE(IsWindowVisible(plat_PropSheetPageWindow(frame, 0)));
    // A refused kill-active keeps the page.
    tpg_Answer(&pages_[2], PSN_KILLACTIVE, 1, 1);
    ASSERT_TRUE(plat_Click(GetDlgItem(frame, PSH_BACK_ID)));
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), 2);
    plat_Click(GetDlgItem(frame, IDCANCEL));
  });
  EXPECT_EQ(TakeLog(), (Lines{"2 WIZBACK 0 0", "2 KILLACTIVE 0 1", "2 QUERYCANCEL 0 0", "0 RESET 0 0", "1 RESET 0 0",
                              "2 RESET 0 0"}));
}

TEST_F(WizardTest, SetActiveSkipsOrSendsBack) {
  // The middle page refuses to be shown: it is skipped both ways.
  tpg_Answer(&pages_[1], PSN_SETACTIVE, -1);
  PROPSHEETHEADERW header = Wizard();
  RunSheet(header, [&](HWND frame) {
    TakeLog();
    ASSERT_TRUE(plat_Click(GetDlgItem(frame, PSH_NEXT_ID)));
    EXPECT_EQ(TakeLog(),
              (Lines{"0 WIZNEXT 0 0", "0 KILLACTIVE 0 0", "1 INIT", "1 SETACTIVE 0 -1", "2 INIT", "2 SETACTIVE 0 0"}));
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), 2);
    ASSERT_TRUE(plat_Click(GetDlgItem(frame, PSH_BACK_ID)));
    EXPECT_EQ(TakeLog(), (Lines{"2 WIZBACK 0 0", "2 KILLACTIVE 0 0", "1 SETACTIVE 0 -1", "0 SETACTIVE 0 0"}));
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), 0);
    plat_Click(GetDlgItem(frame, IDCANCEL));
  });
  // A page whose activation answers the template before it sends the
  // wizard back there (a failed search).
  pages_[1].answers.clear();
  tpg_Answer(&pages_[1], PSN_SETACTIVE, 2001, 1);
  header = Wizard();
  TakeLog();
  RunSheet(header, [&](HWND frame) {
    TakeLog();
    ASSERT_TRUE(plat_Click(GetDlgItem(frame, PSH_NEXT_ID)));
    EXPECT_EQ(TakeLog(), (Lines{"0 WIZNEXT 0 0", "0 KILLACTIVE 0 0", "1 INIT", "1 SETACTIVE 0 2001", "0 SETACTIVE 0 0"}));
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), 0);
    // The second time the page takes it.
    ASSERT_TRUE(plat_Click(GetDlgItem(frame, PSH_NEXT_ID)));
    EXPECT_EQ(plat_PropSheetCurrentPage(frame), 1);
    plat_Click(GetDlgItem(frame, IDCANCEL));
  });
}

TEST_F(WizardTest, FinishRefusedStaysAndCancelAnswersZero) {
  tpg_Answer(&pages_[0], PSN_WIZFINISH, 1, 1);
  PROPSHEETHEADERW header = Wizard(PSH_WIZARDHASFINISH);
  EXPECT_EQ(RunSheet(header,
                     [&](HWND frame) {
                       // With PSH_WIZARDHASFINISH both are shown.
                       EXPECT_TRUE(Shown(frame, PSH_NEXT_ID));
                       EXPECT_TRUE(Shown(frame, PSH_FINISH_ID));
                       SendMessageW(frame, PSM_SETWIZBUTTONS, 0, PSWIZB_NEXT | PSWIZB_FINISH);
                       ASSERT_TRUE(plat_Click(GetDlgItem(frame, PSH_FINISH_ID)));
                       EXPECT_TRUE(IsWindow(frame));
                       ASSERT_TRUE(plat_Click(GetDlgItem(frame, PSH_FINISH_ID)));
                     }),
            1);
  header = Wizard();
  EXPECT_EQ(RunSheet(header, [&](HWND frame) { plat_Click(GetDlgItem(frame, IDCANCEL)); }), 0);
}

// The sheet driver's pictures of a wizard: one per page, named by index
// and template, the pages shown without being turned to, so that none but
// the first hears PSN_SETACTIVE (a search wizard would start its search).
TEST_F(WizardTest, PicturesOfEveryPageWithoutTurningToThem) {
  for (TpgPage& page : pages_) page.onNotify = local_PostButtons;
  PROPSHEETHEADERW header = Wizard();
  const std::string dir = rootPath("wizard");
  ShtRequest request;
  request.host = SHT_HOST_PLAIN;
  request.plain = &header;
  std::string why;
  ASSERT_TRUE(sht_ParseScript("png \"" + dir + "\"\npage\ncancel\n", &request.steps, &why)) << why;
  TakeLog();
  ShtResult result;
  ASSERT_TRUE(sht_Run(request, &result)) << (result.failures.empty() ? "" : result.failures[0]);
  ASSERT_EQ(result.pictures.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const std::string name = std::filesystem::path(result.pictures[static_cast<size_t>(i)]).filename().string();
    EXPECT_EQ(name.rfind(std::to_string(i) + "-" + std::to_string(2001 + i) + "-", 0), 0u) << name;
    EXPECT_GT(std::filesystem::file_size(result.pictures[static_cast<size_t>(i)]), 100u) << name;
  }
  // The first page is still the current one.
  ASSERT_EQ(result.reads.size(), 1u);
  EXPECT_EQ(result.reads[0].rfind("line 2: page 0 ", 0), 0u) << result.reads[0];
  for (const std::string& line : TakeLog()) {
    if (line.find("SETACTIVE") != std::string::npos) {
      EXPECT_EQ(line.rfind("0 SETACTIVE", 0), 0u) << line;
    }
    EXPECT_EQ(line.find("KILLACTIVE"), std::string::npos) << line;
  }
}

}  // namespace
