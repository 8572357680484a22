// Job-information lines: the job's values from its settings, page items,
// the lines of a pass and their pieces.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/fmap.h"
#include "machine-fixture.h"
#include "pji.h"
#include "sample-context.h"

namespace {

// Gives a test an enabled sample context with job information attached and plain settings: one
// copy, 1-up, monochrome, tray 1. Tests change the context, call pji_FillFromJobSettings to carry
// job values over, add page items and read the lines back through pass().
class JobInfoLinesTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_TRUE(test_OpenSampleDevice(root(), &printer_, &device_));
    context_ = test_EnableSampleContext(printer_, device_);
    ASSERT_NE(context_, nullptr);
    // The bytes 09 and 03 come back as the .9.3 of VERSION[1.9.3] in the expected PDLTYPE line.
    int version = 0x01010903;
    ASSERT_EQ(fmap_SetTyped(pdev_Devmode(context_), context_->printerData, 8205, CMN_TYPE_DWORD, version), 0);
    ASSERT_EQ(pji_CreateJobInfo(context_), 0);
    job().copies = 1;
    context_->page.pagesPerSheet = 1;
    context_->page.outputPaper.paperCode = 9;
    // Paper sizes are in tenths of a millimetre: 2100 by 2970 is printed as 210.0X297.0.
    context_->page.outputPaper.width = 2100;
    context_->page.outputPaper.height = 2970;
    context_->job.colourMode = 1;
    context_->pageState.tray = 1;
  }
  void TearDown() override {
    // gtest runs TearDown even when an assertion stopped SetUp, so the context may still be null
    // here. The job information is freed through the context and therefore has to go first.
    if (context_) {
      pji_FreeJobInfo(context_);
      pdev_DisablePdev(reinterpret_cast<DHPDEV>(context_));
    }
    test_CloseSampleDevice(printer_, device_);
    MachineTest::TearDown();
  }
  JobSettings& job() { return context_->job; }

  // One whole pass in pieces of at most chunk bytes; the pieces' sizes too.
  std::string pass(DWORD chunk, std::vector<DWORD>* pieces = nullptr, DWORD* warnings = nullptr) {
    std::string all;
    std::vector<char> buffer(chunk);
    // Starts at 1 so that the loop makes its first call; after that pji_WriteLines says whether
    // lines remain.
    DWORD more = 1;
    // The guard ends the loop after 1000 pieces, so a writer that keeps reporting more lines fails
    // the comparison instead of hanging the test.
    for (int guard = 0; more && guard < 1000; ++guard) {
      // No position is passed in: the context remembers where the last piece ended. A pass must
      // therefore be read to its end before the next one can start from the first line.
      DWORD n = pji_WriteLines(context_, buffer.data(), chunk, &more, warnings);
      if (pieces) pieces->push_back(n);
      // The buffer is not treated as terminated; the returned count alone says how much of it is
      // valid.
      all.append(buffer.data(), n);
    }
    return all;
  }

  // Builds the expected text by giving each body the common prefix and a line feed. An empty body
  // still yields a line, with a blank after VTJOBINFO.
  static std::string lines(const std::vector<std::string>& bodies) {
    std::string all;
    for (const auto& body : bodies) all += "@PJL COMMENT VTJOBINFO " + body + "\n";
    return all;
  }

  HANDLE printer_ = nullptr;
  HDEV device_ = nullptr;
  PdevContext* context_ = nullptr;
};

TEST_F(JobInfoLinesTest, TwoMonochromePagesOfAPrintJob) {
  context_->pageState.logicalPageCount = 2;
  pji_FillFromJobSettings(context_);
  ASSERT_EQ(pji_AddPageInfo(context_, FALSE), 0);
  ASSERT_EQ(pji_AddPageInfo(context_, FALSE), 0);
  // A value other than 0, so the final check proves that the pass itself cleared the warnings.
  DWORD warnings = 99;
  // The whole text is compared, so the order of the lines counts as well. PHYSICALPAGES comes from
  // the two items added, LOGICALPAGES from the page count in the context.
  EXPECT_EQ(pass(pji_GetChunkSize(), nullptr, &warnings),
            lines({"VERSION=1.0.0", "BEGIN", "PDLTYPE=PDL[RSTL]:VERSION[1.9.3]", "JOBTYPE=PRINT",
                   "STOREDJOBTYPE=IMMEDIATE", "JOBCOPIES=1", "PAGECOPIES=1", "DUPLEXTYPE=SIMPLEX", "NUP=1",
                   "POSTER=1", "BOOKLETTYPE=TYPE[NOBOOKLET]", "PAGEORDER=1TON", "SLIPSHEET=NOSLIPSHEET",
                   "TONERSAVE=OFF", "PHYSICALPAGES=2", "LOGICALPAGES=2", "PAGEINFOBEGIN",
                   "PAGEINFO=SIZE[210.0X297.0]:MODE[MONOCHROME]:INTRAY[1]",
                   "PAGEINFO=SIZE[210.0X297.0]:MODE[MONOCHROME]:INTRAY[1]", "PAGEINFOEND", "END"}));
  EXPECT_EQ(warnings, 0u);
}

TEST_F(JobInfoLinesTest, WithoutPageItemsTheBlockIsLeftOutAndWarned) {
  pji_FillFromJobSettings(context_);
  DWORD warnings = 0;
  std::string all = pass(pji_GetChunkSize(), nullptr, &warnings);
  // PHYSICALPAGES is missing along with the PAGEINFO block, while LOGICALPAGES stays and reads 0.
  EXPECT_EQ(all, lines({"VERSION=1.0.0", "BEGIN", "PDLTYPE=PDL[RSTL]:VERSION[1.9.3]", "JOBTYPE=PRINT",
                        "STOREDJOBTYPE=IMMEDIATE", "JOBCOPIES=1", "PAGECOPIES=1", "DUPLEXTYPE=SIMPLEX", "NUP=1",
                        "POSTER=1", "BOOKLETTYPE=TYPE[NOBOOKLET]", "PAGEORDER=1TON", "SLIPSHEET=NOSLIPSHEET",
                        "TONERSAVE=OFF", "LOGICALPAGES=0", "END"}));
  // Masked, so other warning bits may be set without failing the test.
  EXPECT_EQ(warnings & PJI_WARN_MISSING, PJI_WARN_MISSING);
}

TEST_F(JobInfoLinesTest, JobValuesFollowTheJobSettings) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*set)(PdevContext*);
    std::vector<std::string> expected;  // bodies that must appear
  };
  // Copies go to a single counter: to the job when collated or for a proof job, otherwise to the
  // pages; driver collation leaves both at 1. A booklet gives TUMBLE although duplexKind is
  // untouched, and a poster multiplies columns by rows, 3 * 3 = 9.
  const Case cases[] = {
      {"collated copies go to the job", [](PdevContext* c) { c->job.copies = 3; c->job.collate = 1; },
       {"JOBCOPIES=3", "PAGECOPIES=1"}},
      {"uncollated copies go to the pages", [](PdevContext* c) { c->job.copies = 3; },
       {"JOBCOPIES=1", "PAGECOPIES=3"}},
      {"proof jobs count job copies", [](PdevContext* c) { c->job.copies = 2; c->job.jobType = 2; },
       {"JOBCOPIES=2", "PAGECOPIES=1", "STOREDJOBTYPE=PROOF"}},
      {"driver collation sends one of each", [](PdevContext* c) { c->job.copies = 4; c->job.driverCollation = 1; },
       {"JOBCOPIES=1", "PAGECOPIES=1"}},
      {"stored kinds", [](PdevContext* c) { c->job.jobType = 3; }, {"STOREDJOBTYPE=PERSONALBOX"}},
      {"security", [](PdevContext* c) { c->job.jobType = 1; }, {"STOREDJOBTYPE=SECURITY"}},
      {"long edge", [](PdevContext* c) { c->page.duplexKind = 2; }, {"DUPLEXTYPE=DUPLEX"}},
      {"short edge", [](PdevContext* c) { c->page.duplexKind = 1; }, {"DUPLEXTYPE=TUMBLE"}},
      {"booklet binding 0", [](PdevContext* c) { c->job.booklet = 1; },
       {"DUPLEXTYPE=TUMBLE", "BOOKLETTYPE=TYPE[NONEDIVIDE]"}},
      {"booklet binding 1", [](PdevContext* c) { c->job.booklet = 1; c->job.bookletBinding = 1; c->job.sheetsPerSubBooklet = 5; },
       {"BOOKLETTYPE=TYPE[AUTODIVIDE]:THRESHOLD[5]"}},
      {"booklet binding 2", [](PdevContext* c) { c->job.booklet = 1; c->job.bookletBinding = 2; c->job.sheetsPerSubBooklet = 3; },
       {"BOOKLETTYPE=TYPE[MANUALDIVIDE]:THRESHOLD[3]"}},
      {"threshold 0 leaves the body empty", [](PdevContext* c) { c->job.booklet = 1; c->job.bookletBinding = 1; },
       {""}},
      {"poster", [](PdevContext* c) { c->job.poster = 1; c->job.posterColumns = 3; c->job.posterRows = 3; },
       {"POSTER=9"}},
      {"4-up", [](PdevContext* c) { c->page.pagesPerSheet = 4; }, {"NUP=4"}},
      {"reversed", [](PdevContext* c) { c->job.reversedCollation = 1; }, {"PAGEORDER=NTO1"}},
      {"toner save", [](PdevContext* c) { c->job.option1320 = 1; }, {"TONERSAVE=ON"}},
      {"slip sheet empty", [](PdevContext* c) { c->job.option1313Kind = 1; }, {"SLIPSHEET=EMPTY"}},
      {"slip sheet copy", [](PdevContext* c) { c->job.option1313Kind = 2; }, {"SLIPSHEET=COPY"}},
      {"form registration", [](PdevContext* c) { c->job.formRegistration = 1; }, {"JOBTYPE=FORMREGISTRATION"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Job and page settings are both saved, since a case may change either; restoring them below
    // keeps one case from leaking into the next.
    JobSettings saved = context_->job;
    PageSetup savedPage = context_->page;
    c.set(context_);
    // Needed for each case: the lines are written from the job information, which takes over
    // changed settings through this call.
    pji_FillFromJobSettings(context_);
    std::string all = pass(pji_GetChunkSize());
    // The prefix and the line feed are part of the search, so a body has to match a whole line:
    // NUP=4 would not be found in NUP=40.
    for (const std::string& body : c.expected)
      EXPECT_NE(all.find("@PJL COMMENT VTJOBINFO " + body + "\n"), std::string::npos) << all;
    context_->job = saved;
    context_->page = savedPage;
  }
}

TEST_F(JobInfoLinesTest, PageItemsAndTrayCodes) {
  pji_FillFromJobSettings(context_);
  // These changes come after the fill and still count, because pji_AddPageInfo reads the page's
  // colour, tray and paper from the context when it is called.
  context_->job.colourMode = 0;
  context_->job.collectPageColours = 1;
  context_->pageState.pageColourMode = 2;
  context_->pageState.colours.count = 3;
  context_->pageState.tray = 261;
  ASSERT_EQ(pji_AddPageInfo(context_, FALSE), 0);
  context_->pageState.pageColourMode = 0;
  // A tray number outside the table, reported as 32768.
  context_->pageState.tray = 999;
  context_->page.outputPaper.paperCode = 263;  // a custom slot
  context_->page.outputPaper.width = 3000;
  context_->page.outputPaper.height = 1485;
  ASSERT_EQ(pji_AddPageInfo(context_, FALSE), 0);
  // TRUE adds an empty page. It gets its own PAGEINFO line but is not counted: three items,
  // PHYSICALPAGES=2.
  ASSERT_EQ(pji_AddPageInfo(context_, TRUE), 0);
  std::string all = pass(pji_GetChunkSize());
  EXPECT_NE(all.find("PAGEINFO=SIZE[210.0X297.0]:MODE[COLOR]:COLORS[3]:INTRAY[3]\n"), std::string::npos) << all;
  // The custom paper is marked with a star and printed shorter side first: 3000 by 1485 becomes
  // *148.5X300.0.
  EXPECT_NE(all.find("PAGEINFO=SIZE[*148.5X300.0]:MODE[MONOCHROME]:INTRAY[32768]\n"), std::string::npos) << all;
  EXPECT_NE(all.find(":MODE[EMPTY]:INTRAY[32768]\n"), std::string::npos) << all;
  EXPECT_NE(all.find("PHYSICALPAGES=2\n"), std::string::npos);

  // Several tray numbers share one code, for example 2 and 261 both give 3. Trays 5 and 0 end at
  // 32768 like an unknown number, while 7 has a code of its own, 0.
  const struct {
    DWORD tray, code;
  } trays[] = {{7, 0},     {1, 1},     {272, 1},   {3, 2},     {271, 2},   {2, 3},     {261, 3},   {257, 4},
               {262, 4},   {4, 5},     {260, 5},   {265, 201}, {266, 202}, {267, 203}, {5, 32768}, {0, 32768}};
  for (const auto& t : trays) EXPECT_EQ(pji_InputTrayCode(t.tray), t.code) << t.tray;
}

TEST_F(JobInfoLinesTest, FormRegistrationKeepsOneItem) {
  context_->job.formRegistration = 1;
  pji_FillFromJobSettings(context_);
  // The second and third calls still report success; they just do not lengthen the list.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(pji_AddPageInfo(context_, FALSE), 0);
  EXPECT_EQ(context_->jobInfo->pages.count, 1u);
}

TEST_F(JobInfoLinesTest, ChunksNeverSplitALineAndPassesRepeat) {
  context_->pageState.logicalPageCount = 40;
  pji_FillFromJobSettings(context_);
  // More items than the first room and a growth step hold.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(pji_AddPageInfo(context_, FALSE), 0);
  // A 64 KB buffer takes the text at once and serves as the reference for the chunked pass.
  std::string whole = pass(1 << 16);
  std::vector<DWORD> pieces;
  std::string chunked = pass(pji_GetChunkSize(), &pieces);
  EXPECT_EQ(chunked, whole);  // a sizing pass and a writing pass agree
  // One item line is 77 bytes here, so 40 of them make 3080, far more than two pieces of at most
  // 513 bytes can carry.
  ASSERT_GT(pieces.size(), 2u);
  size_t at = 0;
  for (DWORD n : pieces) {
    EXPECT_LE(n, 513u);
    // Running end of the pieces within the whole text; the byte before it is the last one of the
    // current piece.
    at += n;
    EXPECT_EQ(whole[at - 1], '\n');  // every piece ends at a line's end
  }
  size_t items = 0;
  // Counts the items by searching on from one past the last match, to show that none was lost
  // while the list grew.
  for (size_t p = whole.find("PAGEINFO=SIZE"); p != std::string::npos; p = whole.find("PAGEINFO=SIZE", p + 1)) ++items;
  EXPECT_EQ(items, 40u);
}

TEST_F(JobInfoLinesTest, ValuesOutsideTheTablesGiveEmptyBodies) {
  pji_FillFromJobSettings(context_);
  // Set after the fill, which would overwrite them. This jobType feeds the JOBTYPE line; the
  // stored kind is a separate value and keeps its text.
  context_->jobInfo->jobType = 9;
  context_->jobInfo->jobCopies = 0;
  std::string all = pass(pji_GetChunkSize());
  // The lines are still written, with nothing behind the prefix.
  EXPECT_NE(all.find("VERSION[1.9.3]\n@PJL COMMENT VTJOBINFO \n@PJL COMMENT VTJOBINFO STOREDJOBTYPE"),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("STOREDJOBTYPE=IMMEDIATE\n@PJL COMMENT VTJOBINFO \n@PJL COMMENT VTJOBINFO PAGECOPIES"),
            std::string::npos);
}

}  // namespace
