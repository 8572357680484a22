// Whole jobs printed by the print host on a machine that its install step
// made: the script is written by the test, the job's bytes and the back
// end's call log are read back and taken apart for the checks.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host-print.h"
#include "machine-fixture.h"

// wj_Install: a machine made by "prnhost install" at machine; with a
// variant folder, the variant's settings databases replace the sample's.
inline void wj_Install(const std::string& machine, const std::string& variant = "") {
  ASSERT_EQ(test_InstallDriver(machine), 0);
  if (variant.empty()) return;
  const std::filesystem::path from = std::filesystem::path(test_ProgramFolder()) / variant;
  for (const char* name : {"ORIMC5.DDD", "ORIMC5L.DDD"}) {
    std::error_code ec;
    std::filesystem::copy_file(from / name, std::filesystem::path(machine) / "c" / "drv" / name,
                               std::filesystem::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << from / name;
  }
}

// The fixture of the tests on the sample as the install step leaves it: a
// machine made by it at <root>/host for each test.
class WholeJobTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    if (HasFatalFailure()) return;
    machine_ = rootPath("host");
    wj_Install(machine_);
  }
  const std::string& machine() const { return machine_; }

 private:
  std::string machine_;
};

// One printed job: its bytes, the back end's call log and the host's output.
struct WjJob {
  std::string bytes;
  std::string log;
  std::string out;
};

// The host's result lines of driver calls that answered 0 or -1.
inline std::vector<std::string> wj_FailedCalls(const std::string& out) {
  std::vector<std::string> failed;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    // Call lines are numbered: "  7 DrvStartPage    -> 1".
    const size_t first = line.find_first_not_of(' ');
    const size_t arrow = line.rfind(" -> ");
    if (first == std::string::npos || !std::isdigit(static_cast<unsigned char>(line[first])) ||
        arrow == std::string::npos)
      continue;
    // A failure's number is followed by what it means: "0 (failed)".
    const std::string result = line.substr(arrow + 4);
    const std::string number = result.substr(0, result.find(' '));
    if (number == "0" || number == "-1") failed.push_back(line);
  }
  return failed;
}

// wj_Print: runs the script text on the installed machine; the run must
// leave exactly one job and, unless told otherwise, every call succeeds.
// The host's exit code must be exitCode: 1 when a call of the job fails.
inline void wj_Print(const std::string& machine, const std::string& script, WjJob* job, bool allSucceed = true,
                     int exitCode = 0) {
  static int run = 0;
  const std::string name = machine + "/script-" + std::to_string(++run);
  ASSERT_TRUE(test_WriteHostFile(name + ".txt", script));
  std::error_code ec;
  // The stand-ins' logs grow over runs: each job gets its own.
  for (const char* leftover : {"/out", "/log/bandcodec.log", "/log/cil.log"})
    std::filesystem::remove_all(machine + leftover, ec);
  const int exit = test_RunHost("print --direct --root " + machine + " " + name + ".txt", name + ".out");
  job->out = test_ReadHostFile(name + ".out");
  ASSERT_EQ(exit, exitCode) << job->out;
  if (allSucceed) {
    for (const std::string& call : wj_FailedCalls(job->out)) ADD_FAILURE() << "failed: " << call;
  }
  const auto jobs = test_HostJobFiles(machine, ".prn");
  const auto logs = test_HostJobFiles(machine, ".log");
  ASSERT_EQ(jobs.size(), 1u) << job->out;
  ASSERT_EQ(logs.size(), 1u) << job->out;
  job->bytes = test_ReadHostFile(jobs[0].string());
  job->log = test_ReadHostFile(logs[0].string());
}

// The lines of a text.
inline std::vector<std::string> wj_Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines that begin with prefix, without it.
inline std::vector<std::string> wj_Tails(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : wj_Lines(text))
    if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
  return out;
}

// A job taken apart: the header before the first page, each page from its
// "HBP BEGIN" line to its "HBP END" line, and the trailer after the last.
struct WjParts {
  std::string header;
  std::vector<std::string> pages;
  std::string trailer;
};

inline WjParts wj_Split(const std::string& bytes) {
  WjParts parts;
  size_t at = bytes.find("HBP BEGIN ");
  parts.header = bytes.substr(0, at);
  size_t end = at;
  while (at != std::string::npos) {
    end = bytes.find("HBP END\n", at);
    if (end == std::string::npos) break;
    end += 8;
    parts.pages.push_back(bytes.substr(at, end - at));
    at = bytes.find("HBP BEGIN ", end);
  }
  if (end != std::string::npos && end <= bytes.size()) parts.trailer = bytes.substr(end);
  return parts;
}

// The printer's defaults as the install step leaves them (the configuration
// file's banner 332 = 2) put the driver's banner page before the document's
// pages: a page with nothing drawn, only its colour set-up and its axes.
inline bool wj_IsBannerPage(const std::string& page) {
  const std::vector<std::string> lines = wj_Lines(page);
  return lines.size() == 5 && lines[0].rfind("HBP BEGIN ", 0) == 0 &&
         lines[1].rfind("HBP HB_SetColorParameter ", 0) == 0 && lines[2] == "HBP HB_SetAxis m=1,0,0,1,0,0" &&
         lines[3] == "HBP SHOW" && lines[4] == "HBP END";
}

// The job-information item of the banner page.
constexpr const char kWjBannerItem[] = "SIZE[215.9X279.4]:MODE[EMPTY]:INTRAY[32768]";

// The value of "key=" in a line of space-separated fields; empty when absent.
inline std::string wj_Field(const std::string& line, const std::string& key) {
  const std::string needle = " " + key + "=";
  const size_t at = (" " + line).find(needle);
  if (at == std::string::npos) return {};
  const size_t from = at + needle.size() - 1;
  return line.substr(from, line.find(' ', from) - from);
}

// The job-information lines of the trailer, without their prefix.
inline std::vector<std::string> wj_JobInfo(const std::string& trailer) {
  std::vector<std::string> out;
  for (const std::string& line : wj_Lines(trailer)) {
    const size_t at = line.find("@PJL COMMENT VTJOBINFO ");
    if (at != std::string::npos) out.push_back(line.substr(at + 23));
  }
  return out;
}

// The job-information value of key ("PHYSICALPAGES"); empty when absent.
inline std::string wj_JobInfoValue(const std::string& trailer, const std::string& key) {
  for (const std::string& line : wj_JobInfo(trailer))
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return {};
}

// The page items of the job information ("SIZE[...]:MODE[...]:..."), in order.
inline std::vector<std::string> wj_PageItems(const std::string& trailer) {
  std::vector<std::string> items;
  for (const std::string& line : wj_JobInfo(trailer))
    if (line.rfind("PAGEINFO=", 0) == 0) items.push_back(line.substr(9));
  return items;
}

// The back end's calls of that name in its log, whole lines.
inline std::vector<std::string> wj_Calls(const std::string& log, const std::string& name) {
  std::vector<std::string> calls;
  for (const std::string& line : wj_Lines(log))
    if (line.find(" " + name + " ") != std::string::npos) calls.push_back(line);
  return calls;
}

// The document set-up every script begins with: a context, its surface and
// the document started.
inline std::string wj_Begin(const std::string& settings, const std::string& devmode = "") {
  std::string script;
  if (!devmode.empty()) script += "devmode " + devmode + "\n";
  if (!settings.empty()) script += "setting " + settings + "\n";
  return script + "enable\nsurface\nstartdoc Whole job\n";
}

inline const char* wj_End() { return "enddoc\ndisablesurface\ndisable\n"; }
