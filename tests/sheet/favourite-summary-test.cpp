// The settings summary of a favourite in the manage dialog's tree view, over
// the sample model with the summary's items: the outline read back item by
// item with its texts and expanded states, the children chosen by values,
// modes and the colour class, the colour, password and margin lines.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/defaults.h"
#include "common/devmode.h"
#include "common/fmap.h"
#include "common/margins.h"
#include "common/module.h"
#include "common/text.h"
#include "common/units.h"
#include "common/usr.h"
#include "common/values.h"
#include "fav.h"
#include "sheet-spy.h"
#include "sum.h"

namespace {

constexpr const char16_t* kSummaryPrinter = u"Orim Summary";
constexpr LONG kTree = 1759;
// The number under which the margin test stores its own margins. The other settings shown come
// from source_, so no favourite needs to be saved under it.
constexpr LONG kNumber = 5;

// One row of the outline as read back from the tree; depth is 0 for a row at the top level.
struct Line {
  int depth;
  std::u16string text;
  bool expanded;
};

// Writes a row, then all its descendants, then its next sibling, so the lines come out as they
// would read in a fully opened tree. local_Children depends on this order. Rows under a collapsed
// branch are included too, since the walk follows the items and not what is visible. A null item
// ends the loop, so a row without children needs no check.
void local_Walk(HWND tree, HTREEITEM item, int depth, std::vector<Line>* lines) {
  for (; item; item = reinterpret_cast<HTREEITEM>(
                   SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
    WCHAR text[300] = {};
    TVITEMW read{};
    read.mask = TVIF_TEXT | TVIF_STATE;
    read.hItem = item;
    read.stateMask = TVIS_EXPANDED;
    read.pszText = text;
    read.cchTextMax = 300;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
    lines->push_back({depth, text, (read.state & TVIS_EXPANDED) != 0});
    local_Walk(tree,
               reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD,
                                                        reinterpret_cast<LPARAM>(item))),
               depth + 1, lines);
  }
}

std::vector<Line> local_Lines(HWND tree) {
  std::vector<Line> lines;
  local_Walk(tree, reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0, &lines);
  return lines;
}

// The index of the first line that begins with text (-1 none).
int local_Find(const std::vector<Line>& lines, const std::u16string& text) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].text.rfind(text, 0) == 0) return static_cast<int>(i);
  return -1;
}

// The lines directly under line i.
std::vector<Line> local_Children(const std::vector<Line>& lines, int i) {
  std::vector<Line> children;
  if (i < 0) return children;
  for (size_t j = i + 1; j < lines.size() && lines[j].depth > lines[i].depth; ++j)
    if (lines[j].depth == lines[i].depth + 1) children.push_back(lines[j]);
  return children;
}

// The index of the line that is text (-1 none).
int local_Exact(const std::vector<Line>& lines, const std::u16string& text) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].text == text) return static_cast<int>(i);
  return -1;
}

// Cuts each character down to one byte, which is good enough for the failure messages it is used
// in but not for comparing texts.
std::string local_Ascii(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Opens dialog 930 over a sample model and keeps a settings set of its own in source_. A test
// changes source_ with setNumber or setText, calls show() to have the tree filled from it, and
// looks for rows in the lines that come back.
class FavouriteSummaryTest : public SpySheetTest {
 protected:
  // Called from SetUp, when the object is complete, so a derived fixture can choose another model
  // by overriding this alone.
  virtual const char* modelFolder() const { return "summary"; }
  // Both model files have to be in the driver folder before the printer is opened again with the
  // new model's path, and the printer opened earlier is closed first.
  void preparePrinter() override {
    std::error_code ec;
    const std::string folder = modelFolder();
    std::filesystem::create_directories(rootPath("c/driver/" + folder), ec);
    installDriverFile("sheet-models/" + folder + "/ORIMC5.DDD", folder + "/ORIMC5.DDD");
    installDriverFile("sheet-models/" + folder + "/ORIMC5L.DDD", folder + "/ORIMC5L.DDD");
    closePrinter();
    const std::string path = folder + "\\ORIMC5.DDD";
    ASSERT_TRUE(openPrinter(kSummaryPrinter, path.c_str()));
  }
  void SetUp() override {
    SpySheetTest::SetUp();
    if (HasFatalFailure()) return;
    // The catalog and its work devmode are in place before the dialog is created, so the dialog's
    // procedure can find them through state_ from its first message on.
    ASSERT_TRUE(fav_CreateCatalog(&state_));
    ui_GetFavoriteCatalog(&state_)->workDevmode = dm_AllocDevmode(0);
    source_ = defaultsSet();
    dialog_ = openSubDialogFrom(930);
    ASSERT_NE(dialog_, nullptr);
    ShowWindow(dialog_, SW_SHOW);
    tree_ = GetDlgItem(dialog_, kTree);
    ASSERT_NE(tree_, nullptr);
  }
  void TearDown() override {
    if (dialog_) closeSubDialog(dialog_);
    // The catalog is asked for again because SetUp may have stopped before making it. Its work
    // devmode is freed here and set to null, so the catalog holds no freed pointer when
    // fav_FreeCatalog runs.
    if (FavoriteCatalog* catalog = ui_GetFavoriteCatalog(&state_)) {
      dm_FreeDevmode(catalog->workDevmode);
      catalog->workDevmode = nullptr;
    }
    fav_FreeCatalog(&state_);
    ses_FreeSettingsSet(&source_);
    SpySheetTest::TearDown();
  }
  HWND openSubDialogFrom(DWORD templateId) {
    return CreateDialogParamW(cmn_GetResourceModule(), MAKEINTRESOURCEW(templateId), nullptr,
                              ui_PageProcedure<&kSpySubDialog>, reinterpret_cast<LPARAM>(sheet_));
  }
  // Reads the setting first to learn its type and size, then writes the new value with the same
  // two, so the tests can name a setting by its number without knowing how it is stored.
  void setNumber(DDMID id, LONG value) {
    WORD type = 0;
    DWORD size = 0;
    BYTE holder[8] = {};
    ASSERT_EQ(fmap_GetValue(id, source_.devmode, source_.printerData, &type, &size, holder), 0) << id;
    DdmValue v{};
    v.i32 = value;
    ASSERT_EQ(fmap_SetValue(id, source_.devmode, source_.printerData, type, size, &v), 0) << id;
  }
  void setText(DDMID id, const char16_t* text) {
    DdmValue v{};
    v.text = text;
    ASSERT_TRUE(ddm_SetValueChecked(id, source_.devmode, source_.printerData, -1, CMN_TYPE_WSTR, &v)) << id;
    // Settings of the printer data are the page's.
    DriverDevmode* devmode = nullptr;
    PrinterDataBuffer* printerData = nullptr;
    ASSERT_TRUE(ui_GetPageSettings(dialog_, &devmode, &printerData));
    ASSERT_TRUE(ddm_SetValueChecked(id, devmode, printerData, -1, CMN_TYPE_WSTR, &v)) << id;
  }
  // Fills the tree and reads it back at once, so the lines are a copy that a later call does not
  // change. Calling it again after a setting was changed shows the new outline.
  std::vector<Line> show() {
    EXPECT_TRUE(sum_ShowFavorite(nullptr, dialog_, session_, source_.devmode, kNumber, kTree));
    return local_Lines(tree_);
  }

  SettingsSet source_{};
  HWND dialog_ = nullptr;
  HWND tree_ = nullptr;
};

TEST_F(FavouriteSummaryTest, DefaultsShowTheOutlineWithoutMarksAndCollapsed) {
  const std::vector<Line> lines = show();
  ASSERT_FALSE(lines.empty());
  // With default settings no row differs from its default, so there is nothing to mark and no
  // branch has a reason to be open.
  for (const Line& line : lines) {
    EXPECT_NE(line.text.substr(0, 1), u"*") << local_Ascii(line.text);
    EXPECT_FALSE(line.expanded) << local_Ascii(line.text);
  }
  std::vector<std::u16string> top;
  for (const Line& line : lines)
    if (line.depth == 0) top.push_back(line.text);
  EXPECT_EQ(top, (std::vector<std::u16string>{u"Paper and Layout", u"Finishing and Output", u"Colour",
                                              u"Other Settings"}));
  // A group is its item's text over its rows; a setting is label, separator
  // and the value's option.
  const int details = local_Find(lines, u"Paper Details");
  ASSERT_GE(details, 0);
  EXPECT_EQ(lines[details].depth, 1);
  EXPECT_GE(local_Find(lines, u"Orientation : Portrait"), 0);
  const int size = local_Find(lines, u"Paper Size");
  ASSERT_GE(size, 0);
  // The search looked at the beginning only, so the whole text is compared here to make sure that
  // nothing follows the value.
  EXPECT_EQ(lines[size].text, u"Paper Size : Letter");
  // The margin branch waits for own margins.
  EXPECT_LT(local_Find(lines, u"Margins by Paper Size"), 0);
  EXPECT_GE(local_Find(lines, u"Paper Margins"), 0);
  // The outline starts at its top.
  EXPECT_EQ(SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0),
            SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_ROOT, 0));
}

TEST_F(FavouriteSummaryTest, AGroupWhoseTextBeginsWithBangIsLeftOut) {
  const std::vector<Line> lines = show();
  for (const Line& line : lines) EXPECT_EQ(line.text.find(u"Output Options"), std::u16string::npos);
  // The hidden group's rows are not shown elsewhere either: the heading's
  // next row after the number-list group is 444's.
  const int heading = local_Find(lines, u"Finishing and Output");
  ASSERT_GE(heading, 0);
  for (const Line& child : local_Children(lines, heading)) EXPECT_NE(child.text, u"!Output Options");
}

TEST_F(FavouriteSummaryTest, ABookletValueChoosesItsChildren) {
  struct Case {
    LONG value;
    std::vector<std::u16string> children;
  };
  // Values 1 and 2 each bring their own rows; 0 and 3 bring none. Value 3 shows that it is the
  // value that decides, not the fact that it was changed.
  const Case cases[] = {
      {0, {}},
      {1, {u"Poster", u"Poster Overlap"}},
      {2, {u"Booklet Binding", u"Booklet Cover", u"Sheets per Booklet", u"Cover Printed", u"Back Cover Printed",
           u"Gutter", u"Repeat Text"}},
      {3, {}},
  };
  for (const Case& c : cases) {
    setNumber(321, c.value);
    const std::vector<Line> lines = show();
    const int booklet = local_Find(lines, u"*Page Layout : ") >= 0 ? local_Find(lines, u"*Page Layout : ")
                                                                   : local_Find(lines, u"Page Layout : ");
    ASSERT_GE(booklet, 0) << c.value;
    std::vector<std::u16string> labels;
    for (const Line& child : local_Children(lines, booklet)) {
      // A row without the separator keeps its whole text, because the search then gives npos and
      // substr takes everything.
      std::u16string label = child.text.substr(0, child.text.find(u" : "));
      labels.push_back(label);
    }
    EXPECT_EQ(labels, c.children) << c.value;
    // A changed value is marked and the branches that hold it opened.
    const bool marked = c.value != 0;
    EXPECT_EQ(lines[booklet].text.substr(0, 1) == u"*", marked) << c.value;
    EXPECT_EQ(lines[local_Find(lines, u"Paper Options")].expanded, marked) << c.value;
    EXPECT_EQ(lines[local_Find(lines, u"Paper and Layout")].expanded, marked) << c.value;
    // The row's own mark opens the branches above it but not the row itself. It would take a
    // marked row underneath, as in the password test, to open it.
    EXPECT_FALSE(lines[booklet].expanded) << c.value;
  }
}

TEST_F(FavouriteSummaryTest, AJobKindValueChoosesItsChildren) {
  struct Case {
    LONG value;
    std::vector<std::u16string> children;
  };
  // Value 2 gives the rows of value 1 without the password, 3 and 4 both add the start time, and 0
  // and 5 have no rows.
  const Case cases[] = {
      {0, {}},
      {1, {u"User Name", u"Password", u"Job Title", u"Note"}},
      {2, {u"User Name", u"Job Title", u"Note"}},
      {3, {u"Start Hour", u"Start Minute", u"Job Title", u"Note"}},
      {4, {u"Start Hour", u"Start Minute", u"Job Title", u"Note"}},
      {5, {}},
  };
  for (const Case& c : cases) {
    setNumber(334, c.value);
    const std::vector<Line> lines = show();
    int job = local_Find(lines, u"*Job Type : ");
    if (job < 0) job = local_Find(lines, u"Job Type : ");
    ASSERT_GE(job, 0) << c.value;
    std::vector<std::u16string> labels;
    for (const Line& child : local_Children(lines, job)) labels.push_back(child.text.substr(0, child.text.find(u" : ")));
    EXPECT_EQ(labels, c.children) << c.value;
  }
}

TEST_F(FavouriteSummaryTest, TheNumberListModeChoosesTheGroupsRows) {
  struct Case {
    DWORD word0;
    DWORD word1;
    std::vector<std::u16string> children;
  };
  // Mode 0 lists 332, 333 and 388, mode 1 and the others the inserts and
  // their sources, their numbers and headings; the model has items for none
  // of the numbers, and mode 1 lists 1340 only in the other modes.
  const std::vector<std::u16string> inserts = {
      u"Front Cover Insert : Front cover off", u"Front Cover Source : Same as Paper Source",
      u"Back Cover Insert : Back cover off",   u"Back Cover Source : Same as Paper Source",
      u"Sheet Inserts : Sheet inserts off",    u"Insert Source : Same as Paper Source"};
  // Builds the expected rows from the six common ones. With stapled true one row goes in at the
  // second place, and the headings follow at the end: 6 + 2 = 8 rows for the second case, 6 + 1 +
  // 1 = 8 for the third.
  auto withInserts = [&](std::vector<std::u16string> headings, bool stapled) {
    std::vector<std::u16string> rows = inserts;
    if (stapled) rows.insert(rows.begin() + 1, u"Inserts Stapled : Off");
    rows.insert(rows.end(), headings.begin(), headings.end());
    return rows;
  };
  // The second case differs from the first in bit 0x8000000 of the first word. The third adds bit
  // 6 of the second word, 0x40, which brings the stapling row and changes the headings from two to
  // one.
  const Case cases[] = {
      {0, 0, {u"Banner Page : No Banner", u"Banner Source : Same as Paper Source", u"Media Type : Printer Setting"}},
      {0x8000000, 0, withInserts({u"First Group", u"Second Group"}, false)},
      {0x8000000, 1u << 6, withInserts({u"Further Numbers"}, true)},
  };
  const DWORD saved[2] = {state_.featureWords[0], state_.featureWords[1]};
  for (const Case& c : cases) {
    state_.featureWords[0] = c.word0;
    state_.featureWords[1] = c.word1;
    const std::vector<Line> lines = show();
    const int group = local_Find(lines, u"Numbered Output");
    ASSERT_GE(group, 0);
    std::vector<std::u16string> texts;
    for (const Line& child : local_Children(lines, group)) texts.push_back(child.text);
    EXPECT_EQ(texts, c.children) << c.word0 << " " << c.word1;
  }
  state_.featureWords[0] = saved[0];
  state_.featureWords[1] = saved[1];
}

TEST_F(FavouriteSummaryTest, ColourClassTwoShowsTheBalanceOnly) {
  const std::vector<Line> lines = show();
  const int colour = local_Exact(lines, u"Colour");
  ASSERT_GE(colour, 0);
  std::vector<std::u16string> texts;
  for (const Line& child : local_Children(lines, colour)) texts.push_back(child.text.substr(0, child.text.find(u" : ")));
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"Overlay", u"Toner Save", u"Cyan", u"Magenta", u"Yellow",
                                                u"Black"}));
}

class FavouriteSummaryColourTest : public FavouriteSummaryTest {
 protected:
  const char* modelFolder() const override { return "summarycolour"; }
};

TEST_F(FavouriteSummaryColourTest, OtherColourClassesShowTheWholeColourHeading) {
  const std::vector<Line> lines = show();
  const int colour = local_Exact(lines, u"Colour");
  ASSERT_GE(colour, 0);
  std::vector<std::u16string> texts;
  for (const Line& child : local_Children(lines, colour)) texts.push_back(child.text.substr(0, child.text.find(u" : ")));
  // The comparison below starts three places before the end, which needs at least three rows to be
  // there. Rows before those three are left open by this test.
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(std::vector<std::u16string>(texts.end() - 3, texts.end()),
            (std::vector<std::u16string>{u"Colour Balance", u"Colour Adjustment", u"Colour Profiles"}));
  EXPECT_EQ(std::count(texts.begin(), texts.end(), u"Cyan"), 0);
}

TEST_F(FavouriteSummaryTest, APasswordShowsAsStarsOfItsLength) {
  // Value 1 is the job kind that has a password row; with the default 0 there would be no such row
  // to find.
  setNumber(334, 1);
  setText(5130, u"abcd");
  std::vector<Line> lines = show();
  EXPECT_GE(local_Find(lines, u"*Password : ****"), 0);
  // The search accepts a longer row, so this second one makes sure that there is no fifth star
  // after the four for abcd.
  EXPECT_LT(local_Find(lines, u"*Password : *****"), 0);
  // With the coded store the password comes from 5159.
  WCHAR* coded = nullptr;
  ASSERT_TRUE(cmn_EncodeDecodeString64(1, u"secret", &coded));
  setText(5159, coded);
  GlobalFree(coded);
  // This bit makes the summary take the password from 5159. The six stars expected are the length
  // of secret once decoded, not that of the coded text.
  state_.featureWords[0] |= 0x40000000;
  lines = show();
  const int line = local_Find(lines, u"*Password : ");
  ASSERT_GE(line, 0);
  EXPECT_EQ(lines[line].text, u"*Password : ******");
  // The job-kind branch holds the mark, and so do the rows above it.
  EXPECT_TRUE(lines[local_Find(lines, u"*Job Type : ")].expanded);
}

TEST_F(FavouriteSummaryTest, TheColourGivesOneLinePerByte) {
  setNumber(301, 0x00120034);  // red 0x34, green 0, blue 0x12
  SummaryWork work{dialog_, tree_, &state_, session_, source_.devmode, source_.printerData, kNumber, 0};
  const SummaryTreeRow row = {0, 301, nullptr};
  HTREEITEM parent = sum_InsertLine(tree_, TVI_ROOT, u"Parent");
  std::u16string text;
  BOOL changed = FALSE;
  // Called directly on a tree holding just the parent. It adds the lines for red and green under
  // the parent itself and hands the last one, blue, back as text, so the tree has three lines and
  // not four. 0x34 is 52 and 0x12 is 18. Green is 0 and has no mark, so each byte is compared for
  // itself.
  ASSERT_EQ(sum_FormatLeaf(&work, parent, &row, &text, &changed), SUM_LEAF_SHOW);
  EXPECT_TRUE(changed);
  EXPECT_EQ(text, u"*B : 18");
  const std::vector<Line> lines = local_Lines(tree_);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].text, u"*R : 52");
  EXPECT_EQ(lines[2].text, u"G : 0");
  EXPECT_EQ(lines[1].depth, 1);
}

TEST_F(FavouriteSummaryTest, TheMarginBranchListsEveryPaperWhenOwnMarginsDiffer) {
  // A4 (code 9) has a margin of its own, portrait.
  const MarginRect a4 = {100, 46, 46, 46};
  ASSERT_TRUE(usr_SetFavoriteMargin(printer_, session_, kNumber, 9, &a4, 1));
  std::vector<Line> lines = show();
  // Storing a margin is not enough to bring up the branch. It appears once setting 387 is 1.
  EXPECT_LT(local_Find(lines, u"Margins by Paper Size"), 0);

  setNumber(387, 1);
  lines = show();
  const int branch = local_Find(lines, u"Margins by Paper Size");
  ASSERT_GE(branch, 0);
  EXPECT_TRUE(lines[branch].expanded);
  EXPECT_TRUE(lines[local_Find(lines, u"Paper Margins")].expanded);
  const std::vector<Line> papers = local_Children(lines, branch);
  ASSERT_EQ(papers.size(), 5u);
  EXPECT_EQ(papers[0].text, u"A4");
  EXPECT_EQ(papers[1].text, u"Letter");
  EXPECT_EQ(papers[4].text, u"Postcard");
  EXPECT_TRUE(papers[0].expanded);
  EXPECT_FALSE(papers[1].expanded);
  // The four edges of each, in millimetres with a decimal; A4's top is its own.
  const int first = branch + 1;
  std::vector<std::u16string> edges;
  for (const Line& line : local_Children(lines, first)) edges.push_back(line.text);
  EXPECT_EQ(edges, (std::vector<std::u16string>{u"Left Margin : 4.6", u"Right Margin : 4.6", u"*Top Margin : 10.0",
                                                u"Bottom Margin : 4.6"}));
  int paperLines = 0;
  // Goes over the full list by index because local_Children returns copies, from which a paper's
  // own children could not be looked up.
  for (int i = branch + 1; i < static_cast<int>(lines.size()) && lines[i].depth > lines[branch].depth; ++i)
    if (lines[i].depth == lines[branch].depth + 1) {
      ++paperLines;
      EXPECT_EQ(local_Children(lines, i).size(), 4u) << local_Ascii(lines[i].text);
    }
  EXPECT_EQ(paperLines, 5);
}

TEST_F(FavouriteSummaryTest, JoinTextLinesMakesOneLineOrHides) {
  std::u16string text = u"Two\nlines";
  BOOL changed = FALSE;
  EXPECT_TRUE(sum_JoinTextLines(text.data(), &changed));
  EXPECT_TRUE(changed);
  // The text is changed in place and gets shorter, while the string object keeps its old length.
  // Going through c_str() stops at the new end.
  EXPECT_EQ(std::u16string(text.c_str()), u"Twolines");
  std::u16string hidden = u"!Hidden";
  // changed is still TRUE from the call above, so the check after this one shows that the function
  // sets it to FALSE for a hidden text instead of leaving it alone.
  EXPECT_FALSE(sum_JoinTextLines(hidden.data(), &changed));
  EXPECT_FALSE(changed);
}

}  // namespace
