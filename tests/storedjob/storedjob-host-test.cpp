// The print host's sample document printed with stored pages: reversed
// collation stores every page in the work file and replays the pages back
// to front. The back end must get, page for page, the drawing calls of the
// direct run; the stored run's job file and call log are golden files.
//
// DRV_UPDATE_GOLDEN=1 in the environment writes the golden files from the
// run instead of comparing (for a reviewed change of the job's output).
#include <sstream>
#include <string>
#include <vector>

#include "host-print.h"
#include "machine-fixture.h"
#include "platform/platform.h"

namespace {

using StoredJobHostTest = MachineTest;

// A log line without its leading sequence number.
std::string local_Call(const std::string& line) {
  const size_t space = line.find(' ');
  return space == std::string::npos ? line : line.substr(space + 1);
}

std::string local_Name(const std::string& call) { return call.substr(0, call.find(' ')); }

// The calls of each page: the lines after an HB_StartPage up to its
// HB_ShowPage, without sequence numbers.
std::vector<std::vector<std::string>> local_Pages(const std::string& log) {
  std::vector<std::vector<std::string>> pages;
  bool inPage = false;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const std::string call = local_Call(line);
    const std::string name = local_Name(call);
    if (name == "HB_StartPage") {
      pages.emplace_back();
      inPage = true;
    } else if (name == "HB_ShowPage") {
      inPage = false;
    } else if (inPage) {
      pages.back().push_back(call);
    }
  }
  return pages;
}

std::vector<std::string> local_Names(const std::vector<std::string>& calls) {
  std::vector<std::string> names;
  for (const std::string& call : calls) names.push_back(local_Name(call));
  return names;
}

// Contains: true when the page holds a call of that name.
bool local_Has(const std::vector<std::string>& page, const std::string& name) {
  for (const std::string& call : page) {
    if (local_Name(call) == name) return true;
  }
  return false;
}

}  // namespace

TEST_F(StoredJobHostTest, StoredPagesReplayTheDirectCallsBackToFront) {
  std::string directJob, directLog, storedJob, storedLog;
  test_PrintScript(rootPath("direct"), TEST_STOREDJOB_SCRIPTS "/sample.txt", &directJob, &directLog);
  if (HasFatalFailure()) return;
  test_PrintScript(rootPath("stored"), TEST_STOREDJOB_SCRIPTS "/sample-stored.txt", &storedJob, &storedLog);
  if (HasFatalFailure()) return;
  const auto direct = local_Pages(directLog);
  const auto stored = local_Pages(storedLog);
  // The printer's defaults put a banner page before the document's two.
  ASSERT_EQ(direct.size(), 3u) << directLog;
  ASSERT_EQ(stored.size(), 3u) << storedLog;
  EXPECT_EQ(local_Names(direct[0]), (std::vector<std::string>{"HB_SetColorParameter", "HB_SetAxis"})) << directLog;
  // The document's two pages differ (the first draws paths, the second
  // text), so the order is seen.
  ASSERT_NE(direct[1], direct[2]);
  EXPECT_TRUE(local_Has(direct[1], "HB_DrawRectangle")) << directLog;
  EXPECT_FALSE(local_Has(direct[2], "HB_DrawRectangle") && local_Names(direct[2]) == local_Names(direct[1]));
  for (size_t i = 0; i < direct.size(); ++i) {
    const auto& replayed = stored[stored.size() - 1 - i];
    EXPECT_EQ(local_Names(replayed), local_Names(direct[i])) << "page " << i;
    EXPECT_EQ(replayed, direct[i]) << "page " << i;
  }
  // Each page still ends with its show page and end page, and the job ends
  // as the direct one does.
  for (const char* name : {"HB_ShowPage", "HB_EndPage"}) {
    size_t count = 0;
    std::istringstream in(storedLog);
    for (std::string line; std::getline(in, line);) count += local_Name(local_Call(line)) == name ? 1 : 0;
    EXPECT_EQ(count, 3u) << name;
  }
  EXPECT_EQ(storedLog.find(" WARN "), std::string::npos) << storedLog;
  const size_t tail = storedLog.rfind("HB_SendJobTrailer");
  ASSERT_NE(tail, std::string::npos) << storedLog;
  EXPECT_NE(storedLog.find("HB_EndJob", tail), std::string::npos);
  EXPECT_NE(storedLog.find("HB_Finalize", tail), std::string::npos);
}

TEST_F(StoredJobHostTest, StoredJobPagesAreTheDirectPagesReversed) {
  // In the job file the blocks from BEGIN to END are those of the direct
  // job, in reverse order.
  std::string directJob, directLog, storedJob, storedLog;
  test_PrintScript(rootPath("direct"), TEST_STOREDJOB_SCRIPTS "/sample.txt", &directJob, &directLog);
  if (HasFatalFailure()) return;
  test_PrintScript(rootPath("stored"), TEST_STOREDJOB_SCRIPTS "/sample-stored.txt", &storedJob, &storedLog);
  if (HasFatalFailure()) return;
  auto blocks = [](const std::string& job) {
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = job.find("HBP BEGIN ", at)) != std::string::npos) {
      const size_t end = job.find("HBP END\n", at);
      if (end == std::string::npos) break;
      out.push_back(job.substr(at, end + 8 - at));
      at = end;
    }
    return out;
  };
  const auto direct = blocks(directJob);
  const auto stored = blocks(storedJob);
  // The banner page of the printer's defaults and the document's two pages.
  ASSERT_EQ(direct.size(), 3u);
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0], direct[2]);
  EXPECT_EQ(stored[1], direct[1]);
  EXPECT_EQ(stored[2], direct[0]);
  // The header is the direct job's; the trailer tells the reversed order.
  const size_t directFirst = directJob.find("HBP BEGIN ");
  EXPECT_EQ(storedJob.substr(0, storedJob.find("HBP BEGIN ")), directJob.substr(0, directFirst));
  const std::string directTrailer = directJob.substr(directJob.rfind("HBP END\n") + 8);
  const std::string storedTrailer = storedJob.substr(storedJob.rfind("HBP END\n") + 8);
  EXPECT_NE(directTrailer.find("@PJL COMMENT VTJOBINFO PAGEORDER=1TON\n"), std::string::npos) << directTrailer;
  EXPECT_NE(storedTrailer.find("@PJL COMMENT VTJOBINFO PAGEORDER=NTO1\n"), std::string::npos) << storedTrailer;
  // The pages' lines follow the order the pages went out in: reversed too.
  std::string expected = directTrailer;
  expected.replace(expected.find("PAGEORDER=1TON"), 14, "PAGEORDER=NTO1");
  const std::string begin = "@PJL COMMENT VTJOBINFO PAGEINFOBEGIN\n";
  const size_t from = expected.find(begin);
  const size_t to = expected.find("@PJL COMMENT VTJOBINFO PAGEINFOEND\n");
  ASSERT_TRUE(from != std::string::npos && to != std::string::npos && from < to) << directTrailer;
  std::vector<std::string> lines;
  std::istringstream pageLines(expected.substr(from + begin.size(), to - from - begin.size()));
  for (std::string line; std::getline(pageLines, line);) lines.insert(lines.begin(), line + "\n");
  ASSERT_EQ(lines.size(), 3u) << directTrailer;
  ASSERT_NE(lines.front(), lines.back()) << "the banner's line must be told from the document's";
  std::string reversed;
  for (const std::string& line : lines) reversed += line;
  expected.replace(from + begin.size(), to - from - begin.size(), reversed);
  EXPECT_EQ(storedTrailer, expected);
}

TEST_F(StoredJobHostTest, StoredRunMatchesTheGoldenJobAndLog) {
  std::string job, log;
  test_PrintScript(rootPath("host"), TEST_STOREDJOB_SCRIPTS "/sample-stored.txt", &job, &log);
  if (HasFatalFailure()) return;
  test_CompareGolden(job, TEST_STOREDJOB_DATA "/sample-stored-job.prn");
  test_CompareGolden(log, TEST_STOREDJOB_DATA "/sample-stored-job.log");
}

TEST_F(StoredJobHostTest, SettingLinesThatCannotBeWrittenAreScriptFaults) {
  const std::string machine = rootPath("host");
  ASSERT_EQ(test_InstallDriver(machine), 0);
  const struct {
    const char* script;
    int exit;
    const char* says;  // in the host's output
  } kCases[] = {
      {"setting 1312=1\nenable\ndisable\n", 0, "setting 1312 = 1 (was 0)\n"},
      {"setting 1312\nenable\ndisable\n", 2, "case.txt:1: setting: \"1312\" is not ID=VALUE"},
      {"setting =1\nenable\ndisable\n", 2, "case.txt:1: setting: \"=1\" is not ID=VALUE"},
      {"setting 1312=x\nenable\ndisable\n", 2, "case.txt:1: setting: \"1312=x\""},
      {"setting 1312=1x\nenable\ndisable\n", 2, "case.txt:1: setting: \"1312=1x\""},
      {"setting 1312=4294967296\nenable\ndisable\n", 2, "case.txt:1: setting: \"1312=4294967296\""},
      {"setting\nenable\ndisable\n", 2, "case.txt:1: setting: no ID=VALUE"},
      // Found by the field map while playing: nothing of the line is kept.
      {"setting 65000=1\nenable\ndisable\n", 2, "case.txt:1: setting 65000 does not exist"},
      {"setting 329=1\nenable\ndisable\n", 2, "case.txt:1: setting 329 is of type 6, not a number"},
      {"setting 297=\"Draft\"\nenable\ndisable\n", 0, "setting 297 = \"Draft\"\n"},  // a text in quotes
      {"setting 270=\"Draft\"\nenable\ndisable\n", 2, "case.txt:1: setting 270 is of type 3, not a text"},
      {"setting 297=\"Dr aft\"\nenable\ndisable\n", 2, "case.txt:1: setting: \"297=\"Dr\""},
      {"setting 1312=1 65000=1\nenable\ndisable\n", 2, "case.txt:1: setting 65000 does not exist"},
      // The context reads its settings at enable.
      {"enable\nsetting 1312=1\ndisable\n", 2, "case.txt:2: setting comes with a context but no surface"},
  };
  for (const auto& c : kCases) {
    ASSERT_TRUE(test_WriteHostFile(machine + "/case.txt", c.script));
    EXPECT_EQ(test_RunHost("print --direct --root " + machine + " " + machine + "/case.txt", machine + "/case.out"), c.exit)
        << c.script;
    const std::string out = test_ReadHostFile(machine + "/case.out");
    EXPECT_NE(out.find(c.says), std::string::npos) << c.script << out;
  }
}

TEST_F(StoredJobHostTest, StoredRunLeavesNoWorkFile) {
  // The pages went through a work file; the end of the job removes it.
  const std::string machine = rootPath("host");
  std::string job, log;
  test_PrintScript(machine, TEST_STOREDJOB_SCRIPTS "/sample-stored.txt", &job, &log);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(plat_SetMachineRoot(machine.c_str()));
  WCHAR temp[MAX_PATH] = {};
  const DWORD chars = GetTempPathW(MAX_PATH, temp);
  bool left = false;
  size_t seen = 0;
  if (chars > 0) {
    const std::u16string pattern = std::u16string(temp) + u"*";
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::u16string leaf(found.cFileName);
        ++seen;
        left = left || (leaf.size() > 7 && (leaf[0] | 0x20) == u'v' && (leaf[1] | 0x20) == u't' &&
                        (leaf[2] | 0x20) == u'p');
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
  }
  ASSERT_TRUE(plat_SetMachineRoot(root().c_str()));
  ASSERT_GT(chars, 0u);
  EXPECT_FALSE(left) << "a work file is left in the temporary folder (" << seen << " entries)";
}
