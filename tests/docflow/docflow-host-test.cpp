// The print host's main job under a fixed clock: the spooler job's bytes and
// the back end's call log are compared with the checked-in golden files, and
// the job leaves no work file and no work-file list entry behind.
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

using DocFlowHostTest = MachineTest;

std::vector<std::string> local_Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The entry names of the log, in order ("WARN" lines included).
std::vector<std::string> local_Entries(const std::string& log) {
  std::vector<std::string> names;
  for (const std::string& line : local_Lines(log)) {
    std::istringstream in(line);
    std::string seq, name;
    in >> seq >> name;
    names.push_back(name);
  }
  return names;
}

std::string local_Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace

TEST_F(DocFlowHostTest, SampleDocumentMatchesTheGoldenJobAndLog) {
  const std::string machine = rootPath("host");
  std::string job, log;
  test_PrintScript(machine, TEST_DOCFLOW_SCRIPTS "/sample.txt", &job, &log);
  if (HasFatalFailure()) return;
  test_CompareGolden(job, TEST_DOCFLOW_DATA "/sample-job.prn");
  test_CompareGolden(log, TEST_DOCFLOW_DATA "/sample-job.log");
}

TEST_F(DocFlowHostTest, SampleJobIsHeaderPagesAndTrailer) {
  // The shape of the golden job, so that a regenerated golden file is still
  // held to it: the header first, one BEGIN ... END block per page, then
  // the trailer; the log from the session's start to its end.
  const std::string machine = rootPath("host");
  std::string job, log;
  test_PrintScript(machine, TEST_DOCFLOW_SCRIPTS "/sample.txt", &job, &log);
  if (HasFatalFailure()) return;
  const std::string uel = "\x1b%-12345X";
  ASSERT_EQ(job.rfind(uel + "@PJL", 0), 0u) << job.substr(0, 64);
  const size_t firstPage = job.find("HBP BEGIN ");
  ASSERT_NE(firstPage, std::string::npos);
  EXPECT_NE(job.substr(0, firstPage).find("@PJL COMMENT DATE=01/02/2024\n@PJL COMMENT TIME=03:04:05\n"),
            std::string::npos);
  size_t pages = 0, at = firstPage;
  while ((at = job.find("HBP BEGIN ", at)) != std::string::npos) {
    const size_t end = job.find("HBP END\n", at);
    ASSERT_NE(end, std::string::npos);
    // No page begins inside another.
    const size_t next = job.find("HBP BEGIN ", at + 1);
    EXPECT_TRUE(next == std::string::npos || next > end);
    // The side is shown before it is ended.
    EXPECT_NE(job.substr(at, end - at).find("HBP SHOW\n"), std::string::npos);
    at = end;
    ++pages;
  }
  // The printer's defaults put a banner page, drawn with nothing, before
  // the document's two pages.
  EXPECT_EQ(pages, 3u);
  const std::string banner = job.substr(firstPage, job.find("HBP END\n", firstPage) + 8 - firstPage);
  EXPECT_EQ(banner.find("HBP HB_Draw"), std::string::npos) << banner;
  const size_t lastEnd = job.rfind("HBP END\n") + 8;
  const std::string trailer = job.substr(lastEnd);
  EXPECT_EQ(trailer.rfind(uel, 0), 0u) << trailer;
  // The sample model's trailer is the attribute form.
  EXPECT_EQ(trailer.rfind("@PJL EOJ\n"), trailer.size() - 9) << trailer;
  EXPECT_NE(trailer.find("@PJL COMMENT VTJOBINFO BEGIN\n"), std::string::npos) << trailer;
  const auto entries = local_Entries(log);
  ASSERT_GE(entries.size(), 6u) << log;
  EXPECT_EQ(entries.front(), "HB_Initialize");
  EXPECT_EQ(entries[1], "HB_StartJob");
  const std::vector<std::string> tail(entries.end() - 3, entries.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"HB_SendJobTrailer", "HB_EndJob", "HB_Finalize"})) << log;
  EXPECT_EQ(log.find(" WARN "), std::string::npos) << log;
  EXPECT_EQ(log.find(" injected"), std::string::npos) << log;
}

TEST_F(DocFlowHostTest, TwoRunsGiveTheSameFiles) {
  std::string job1, log1, job2, log2;
  test_PrintScript(rootPath("one"), TEST_DOCFLOW_SCRIPTS "/sample.txt", &job1, &log1);
  if (HasFatalFailure()) return;
  test_PrintScript(rootPath("two"), TEST_DOCFLOW_SCRIPTS "/sample.txt", &job2, &log2);
  if (HasFatalFailure()) return;
  EXPECT_EQ(job1, job2);
  EXPECT_EQ(log1, log2);
}

TEST_F(DocFlowHostTest, SampleJobLeavesNoWorkFiles) {
  const std::string machine = rootPath("host");
  std::string job, log;
  test_PrintScript(machine, TEST_DOCFLOW_SCRIPTS "/sample.txt", &job, &log);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(plat_SetMachineRoot(machine.c_str()));
  // No entry is left under any TempFile list key of the driver.
  std::vector<std::u16string> pending = {u"Software"};
  while (!pending.empty()) {
    const std::u16string path = pending.back();
    pending.pop_back();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    const bool isList = path.size() >= 9 && path.compare(path.size() - 9, 9, u"\\TempFile") == 0;
    for (DWORD i = 0;; ++i) {
      WCHAR name[256];
      DWORD chars = 256;
      if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      if (isList) ADD_FAILURE() << "work-file entry left: " << local_Narrow(std::u16string(name, chars));
      pending.push_back(path + u"\\" + std::u16string(name, chars));
    }
    RegCloseKey(key);
  }
  // The temporary folder holds no work file ("VTP<hex>.tmp").
  WCHAR temp[MAX_PATH] = {};
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  std::u16string pattern = std::u16string(temp) + u"*";
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::u16string leaf(found.cFileName);
      const bool work = leaf.size() > 7 && (leaf[0] == u'V' || leaf[0] == u'v') && (leaf[1] == u'T' || leaf[1] == u't') &&
                        (leaf[2] == u'P' || leaf[2] == u'p');
      EXPECT_FALSE(work) << "work file left in the temporary folder";
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  ASSERT_TRUE(plat_SetMachineRoot(root().c_str()));
}
