/*
 * Prints documents through the driver's entry operations and reads the outcome back from two
 * places: the call log under the test's root, and the bytes the spooler kept for a job. SetUp puts
 * the printer's context into surface_, which the document and page calls pass on, so startDocument
 * comes before page and endDocument after the last one. markers and callsOf both go through calls,
 * which reads the log file anew, so a test can also look between two pages.
 */
#include "replay-fixture.h"

#include <cstdlib>
#include <sstream>

#include "doc-pages.h"
#include "doc-sides.h"
#include "doc.h"
#include "pws.h"
#include "sample-context.h"

void ReplayFlowTest::SetUp() {
  MachineTest::SetUp();
  ASSERT_TRUE(test_OpenSampleDevice(root(), &printer_, &device_));
  test_InstallBandCodec(root());
  pdev_ = reinterpret_cast<DHPDEV>(test_EnableSampleContext(printer_, device_));
  ASSERT_NE(pdev_, nullptr);
  surface_.dhpdev = pdev_;
}

// SetUp may have stopped at an assertion, so the context can still be null here.
void ReplayFlowTest::TearDown() {
  if (pdev_) pdev_DisablePdev(pdev_);
  test_CloseSampleDevice(printer_, device_);
  MachineTest::TearDown();
}

void ReplayFlowTest::startDocument(const JobKind& kind) {
  DOC_INFO_1W info{const_cast<LPWSTR>(u"Doc"), nullptr, const_cast<LPWSTR>(u"RAW")};
  job_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(job_, 0u);
  ASSERT_TRUE(pdev_StartDoc(&surface_, const_cast<LPWSTR>(u"Doc"), 3));
  ASSERT_NE(ctx()->pageState.pageFlags, 0u);
  if (!kind) return;
  PdevContext* c = ctx();
  // The page is opened first, as the engine does, so the document's end runs.
  ASSERT_TRUE(pdev_StartPage(&surface_));
  c->pageState.pageFlags |= DOC_PAGE_OUTPUT_BEGUN;
  ASSERT_EQ(doc_SetupJobPage(c, pdev_Devmode(c), c->printerData), 0);
  ASSERT_EQ(doc_ResetWriter(c, TRUE), 0);
  kind(c->job, c->page);
  // Stapled booklets and stored duplex jobs get no header here either, not only those with
  // deferHeader_ set.
  if (!c->job.bookletStapling && !c->job.duplexStoring && !deferHeader_) {
    ASSERT_EQ(doc_SendJobHeader(c, 0), 0);
  }
}

void ReplayFlowTest::page(int marker) {
  ASSERT_TRUE(pdev_StartPage(&surface_));
  ASSERT_EQ(doc_EnsurePageBody(ctx()), 0);
  ASSERT_EQ(pws_SetLineWidth(ctx()->writer, static_cast<float>(marker)), 0);
  ASSERT_TRUE(pdev_SendPage(&surface_));
}

BOOL ReplayFlowTest::endDocument() {
  BOOL ended = pdev_EndDoc(&surface_, 0);
  EndDocPrinter(printer_);
  return ended;
}

std::vector<std::string> ReplayFlowTest::calls() const {
  std::vector<std::string> out;
  std::istringstream in(test_ReadHostFile(rootPath("log/bandcodec.log")));
  std::string line;
  while (std::getline(in, line)) {
    // The number ends at the first space: "12 HB_EndPage" gives "HB_EndPage". Warnings are no
    // calls and are dropped.
    size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    std::string rest = line.substr(space + 1);
    if (rest.rfind("WARN", 0) == 0) continue;
    out.push_back(rest);
  }
  return out;
}

std::vector<int> ReplayFlowTest::markers() const {
  std::vector<int> out;
  for (const std::string& line : callsOf("HB_SetLineWidth")) out.push_back(std::atoi(field(line, "width").c_str()));
  return out;
}

std::vector<std::string> ReplayFlowTest::callsOf(const std::string& name) const {
  std::vector<std::string> out;
  for (const std::string& line : calls()) {
    // The added space keeps out longer names with the same beginning.
    if (line.rfind(name + " ", 0) == 0 || line == name) out.push_back(line);
  }
  return out;
}

std::string ReplayFlowTest::field(const std::string& line, const std::string& key) {
  size_t at = line.find(key + "=");
  // A key counts only at the line's start or after a space or brace, so "width" is not found
  // inside "linewidth=".
  while (at != std::string::npos && at > 0 && line[at - 1] != ' ' && line[at - 1] != '{') {
    at = line.find(key + "=", at + 1);
  }
  if (at == std::string::npos) return "";
  size_t start = at + key.size() + 1;
  size_t end = line.find_first_of(" }", start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string ReplayFlowTest::jobBytes(DWORD job) const {
  // The first call has no buffer and only asks for the size.
  DWORD size = plat_SpoolerGetJobBytes(job, nullptr, 0);
  std::string out(size, '\0');
  plat_SpoolerGetJobBytes(job, reinterpret_cast<BYTE*>(out.data()), size);
  return out;
}

std::vector<std::string> ReplayFlowTest::pageLines(DWORD job) const {
  std::vector<std::string> out;
  std::istringstream in(jobBytes(job));
  std::string line;
  while (std::getline(in, line)) {
    size_t at = line.find("HBP BEGIN");
    if (at != std::string::npos) out.push_back(line.substr(at));
  }
  return out;
}
