// The print host's scripts, played on the graphics module alone (--direct)
// and through a printer device context: a line outside the engine's (or an
// application's) order or with a bad argument is a fault "file:line: what"
// with exit code 2, and nothing of the script is played; what a script
// leaves open is closed in the engine's order; results say in words what a
// failure means.
#include <filesystem>
#include <string>

#include "host-print.h"
#include "machine-fixture.h"

namespace {

namespace fs = std::filesystem;

class PrnhostScriptTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    machine_ = rootPath("machine");
    ASSERT_EQ(test_RunHost("install --root " + machine_), 0);
  }

  // Prints the script on the graphics module alone, or through a device
  // context; the exit code, the output in *out.
  int print(const std::string& script, std::string* out, bool direct = true) {
    const std::string file = rootPath("case.txt");
    EXPECT_TRUE(test_WriteHostFile(file, script));
    const int code =
        test_RunHost("print " + std::string(direct ? "--direct " : "") + "--root " + machine_ + " " + file,
                     rootPath("case.out"));
    *out = test_ReadHostFile(rootPath("case.out"));
    return code;
  }

  std::string machine_;
};

constexpr const char* kPage = "enable\nsurface\nstartdoc Doc\nstartpage\n";
constexpr const char* kEnd = "sendpage\nenddoc\ndisablesurface\ndisable\n";

TEST_F(PrnhostScriptTest, MalformedLinesAreFaultsWithFileAndLine) {
  const struct {
    std::string script;
    std::string says;  // after "case.txt:"
  } kCases[] = {
      {"wobble 1 2\n", "1: unknown verb \"wobble\""},
      {"fill\n", "1: fill needs one of: rect, pattern, triangle, ellipse"},
      {std::string(kPage) + "fill rect a b c d\n" + kEnd, "5: fill rect: L must be a number in"},
      {std::string(kPage) + "fill rect 1 2 3\n" + kEnd, "5: fill rect: missing B"},
      {std::string(kPage) + "fill rect 1 2 3 4 nocolour\n" + kEnd, "5: fill rect: COLOUR must be #RRGGBB"},
      {std::string(kPage) + "fill rect 1 2 3 4 red 5\n" + kEnd, "5: fill rect: unexpected \"5\""},
      // Numbers that do not fit are refused, never wrapped.
      {std::string(kPage) + "fill rect 1 2 3 99999999999999999999 red\n" + kEnd, "5: fill rect: B must be a number"},
      {std::string(kPage) + "fill rect 1 2 3 2147483648 red\n" + kEnd, "5: fill rect: B must be a number"},
      {std::string(kPage) + "fill ellipse 1 2 3 134217728 red\n" + kEnd, "5: fill ellipse: B must be a number"},
      {std::string(kPage) + "copy8 0 16 1 1\n" + kEnd, "5: copy8: W must be a number in 1..2048"},
      {std::string(kPage) + "escape4210 128 0 2000000 0\n" + kEnd, "5: escape4210: LENGTH must be a number in 0..1048576"},
      {std::string(kPage) + "stroke bezier 1 1 2 2 3 3 4 4 nan red\n" + kEnd, "5: stroke bezier: WIDTH must be a number"},
      {std::string(kPage) + "escape 0x5020 ABC\n" + kEnd, "5: escape: \"ABC\" is neither bytes in hex"},
      {std::string(kPage) + "escape 0x5020 zeros=9999999\n" + kEnd, "5: escape: \"zeros=9999999\" needs a count"},
      {"devmode colour=1\n", "1: devmode: \"colour=1\" is not KEY=VALUE with a known KEY"},
      {"devmode copies=40000\n", "1: devmode: the value of copies must be a number in -32768..32767"},
      {"enable\nsurface\nstartdoc " + std::string(4097, 'n') + "\n", "3: startdoc: NAME must have 0 to 4096 characters"},
  };
  for (const auto& c : kCases) {
    for (const bool direct : {true, false}) {
      std::string out;
      EXPECT_EQ(print(c.script, &out, direct), 2) << c.script;
      EXPECT_NE(out.find(rootPath("case.txt") + ":" + c.says), std::string::npos) << c.script << "\n" << out;
      // Nothing was played: the driver was never enabled, no context made.
      EXPECT_EQ(out.find("DrvEnableDriver"), std::string::npos) << out;
      EXPECT_EQ(out.find("CreateDCW"), std::string::npos) << out;
    }
  }
}

TEST_F(PrnhostScriptTest, CallsOutsideTheEnginesOrderAreFaults) {
  const struct {
    std::string script;
    std::string says;
  } kCases[] = {
      {"enable\nenable\n", "2: enable comes with a context but no surface; the engine makes this call only before "
                           "enable or after disable"},
      {"enable\nsurface\nsurface\n", "3: surface comes with a surface, outside a document"},
      {"fill rect 1 1 2 2 red\n", "1: fill rect comes before enable or after disable; the engine makes this call "
                                  "only on a page"},
      {std::string(kPage) + kEnd + "fill rect 1 1 2 2 red\n", "9: fill rect comes before enable or after disable"},
      {std::string(kPage) + kEnd + "sendpage\n", "9: sendpage comes before enable or after disable"},
      {"enable\nsurface\nstartdoc Doc\nfill rect 1 1 2 2 red\n", "4: fill rect comes in a document, between pages"},
      {"enable\nescape 0x5020\n", "2: escape comes with a context but no surface"},
      {"enable\nsurface\nstartdoc Doc\nstartpage\nenddoc\n", "5: enddoc comes on a page"},
      {"enable\nsurface\nstartdoc Doc\nstartpage\nreset\n", "5: reset comes on a page"},
      {"enable\nsurface\ndisable\n", "3: disable comes with a surface, outside a document"},
      {"enable\nsurface\nstartdoc A\nstartdoc B\n", "4: startdoc comes in a document, between pages"},
  };
  for (const auto& c : kCases) {
    std::string out;
    EXPECT_EQ(print(c.script, &out), 2) << c.script;
    EXPECT_NE(out.find(rootPath("case.txt") + ":" + c.says), std::string::npos) << c.script << "\n" << out;
    EXPECT_EQ(out.find("DrvEnableDriver"), std::string::npos) << out;
  }
  EXPECT_TRUE(test_HostJobFiles(machine_, ".prn").empty());
}

TEST_F(PrnhostScriptTest, CallsOutsideAnApplicationsOrderAreFaultsThroughADeviceContext) {
  const struct {
    std::string script;
    std::string says;
  } kCases[] = {
      // The context has its surface: a document starts right after enable.
      {"enable\nenable\n", "2: enable comes with a surface, outside a document; an application makes this call "
                           "only before enable or after disable"},
      {"enable\nsurface\nsurface\nstartdoc Doc\nstartpage\nsurface\n", "6: surface comes on a page"},
      {"fill rect 1 1 2 2 red\n", "1: fill rect comes before enable or after disable; an application makes this "
                                  "call only on a page"},
      {"enable\nstartdoc Doc\nfill rect 1 1 2 2 red\n", "3: fill rect comes in a document, between pages"},
      {"escape 0x5020\n", "1: escape comes before enable or after disable"},
      {"enable\nstartdoc Doc\nstartpage\nenddoc\n", "4: enddoc comes on a page"},
      {"enable\nstartdoc Doc\nstartpage\nreset\n", "4: reset comes on a page"},
      {"enable\nstartdoc Doc\ndisable\n", "3: disable comes in a document, between pages"},
      {"enable\nstartdoc Doc\nsendpage\n", "3: sendpage comes in a document, between pages"},
      {"enable\ndisable\ndisable\n", "3: disable comes before enable or after disable"},
      {"enable\nstartdoc A\nstartdoc B\n", "3: startdoc comes in a document, between pages"},
      {"enable\nstartdoc Doc\nsetting 270=1\n", "3: setting comes in a document, between pages"},
  };
  for (const auto& c : kCases) {
    std::string out;
    EXPECT_EQ(print(c.script, &out, false), 2) << c.script;
    EXPECT_NE(out.find(rootPath("case.txt") + ":" + c.says), std::string::npos) << c.script << "\n" << out;
    EXPECT_EQ(out.find("CreateDCW"), std::string::npos) << out;
  }
  EXPECT_TRUE(test_HostJobFiles(machine_, ".prn").empty());
  // The graphics module alone has no --driver through a device context.
  std::string out;
  EXPECT_EQ(test_RunHost("print --root " + machine_ + " --driver gfxcore.dll " + rootPath("case.txt"),
                         rootPath("case.out")),
            2);
  EXPECT_NE(test_ReadHostFile(rootPath("case.out")).find("--driver goes with --direct"), std::string::npos);
}

TEST_F(PrnhostScriptTest, ADocumentThroughADeviceContextIsAnApplicationsCalls) {
  std::string out;
  // The engine's surface lines stand where they would and do nothing.
  ASSERT_EQ(print(std::string(kPage) + "fill rect 100 100 200 200 red\nescape 0x7777 out=0\n" + kEnd, &out, false),
            0)
      << out;
  size_t at = 0;
  for (const char* call : {"CreateDCW                                -> 1", "StartDocW                                -> ",
                           "StartPage                                -> 1", "DrvBitBlt",
                           "ExtEscape 0x7777                         -> 0 (not supported or failed)",
                           "EndPage                                  -> 1", "EndDoc                                   -> 1",
                           "DeleteDC                                 -> 1"}) {
    const size_t found = out.find(call, at);
    ASSERT_NE(found, std::string::npos) << call << "\n" << out;
    at = found;
  }
  // The system, not the host, enabled the driver.
  EXPECT_EQ(out.find("DrvEnableDriver"), std::string::npos) << out;
  EXPECT_NE(out.find("document events: "), std::string::npos) << out;
  EXPECT_EQ(test_HostJobFiles(machine_, ".prn").size(), 1u) << out;
  const std::string events = test_ReadHostFile(machine_ + "/log/docevents.log");
  EXPECT_NE(events.find("STARTDOCPOST"), std::string::npos) << events;
  EXPECT_NE(events.find("escape 0x7777"), std::string::npos) << events;
  EXPECT_NE(events.find("DELETEDC"), std::string::npos) << events;

  // A document left open goes with the context: the system abandons it.
  ASSERT_EQ(print("enable\nstartdoc Doc\nstartpage\nfill rect 100 100 200 200 red\n", &out, false), 0) << out;
  EXPECT_NE(out.find("DeleteDC (the script left it in a document) -> 1"), std::string::npos) << out;
  // Its job went with it: no job file is named that is not there.
  EXPECT_NE(out.find(": no job file (the spooler deleted the job)"), std::string::npos) << out;
  for (size_t at = out.find("job file: "); at != std::string::npos; at = out.find("job file: ", at + 1)) {
    const std::string path = out.substr(at + 10, out.find('\n', at) - at - 10);
    EXPECT_TRUE(fs::exists(path)) << path << "\n" << out;
  }
}

// An application may make a context after deleting its last one: the
// system has disabled and unloaded the graphics module in between, and the
// new context finds it started afresh, with and without setting lines, and
// after a document or a reset.
TEST_F(PrnhostScriptTest, AContextAfterTheLastOneIsMadeAgainThroughADeviceContext) {
  const std::string kCases[] = {
      "enable\ndisable\nenable\ndisable\n",
      "setting 270=1\nenable\ndisable\nsetting 270=0\nenable\nstartdoc Doc\nstartpage\nsendpage\nenddoc\ndisable\n",
      "enable\nstartdoc A\nstartpage\nsendpage\nenddoc\ndisable\nenable\nstartdoc B\nstartpage\nsendpage\n"
      "enddoc\ndisable\nenable\ndisable\n",
      "enable\nreset\ndisable\nenable\nreset\ndisable\n",
  };
  for (const std::string& script : kCases) {
    std::string out;
    EXPECT_EQ(print(script, &out, false), 0) << script << "\n" << out;
    EXPECT_EQ(out.find("no context"), std::string::npos) << script << "\n" << out;
    EXPECT_EQ(out.find("no further calls"), std::string::npos) << script << "\n" << out;
    // One context made for each enable line.
    const auto count = [](const std::string& text, const std::string& what) {
      size_t n = 0;
      for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(count(out, "CreateDCW                                -> 1"), count(script, "enable\n"))
        << script << "\n" << out;
  }
  // Each document is a job of its own.
  EXPECT_EQ(test_HostJobFiles(machine_, ".prn").size(), 3u);
}

// A document's name is the rest of its line, or the one text in quotes
// that the rest is, with its escapes: the job's header names the document
// as written.
TEST_F(PrnhostScriptTest, ADocumentNameInQuotesIsItsText) {
  const struct {
    const char* line;
    const char* name;
  } kCases[] = {
      {"startdoc \"My \\\"best\\\" doc\"", "My \"best\" doc"},
      {"startdoc \"  spaced  \"", "  spaced  "},
      {"startdoc Two words", "Two words"},
      {"startdoc A \"quoted\" word", "A \"quoted\" word"},
  };
  for (const auto& c : kCases) {
    std::string out;
    ASSERT_EQ(print(std::string("enable\n") + c.line + "\nstartpage\nfill rect 1 1 9 9 red\nsendpage\nenddoc\ndisable\n",
                    &out, false),
              0)
        << c.line << "\n" << out;
    const auto jobs = test_HostJobFiles(machine_, ".prn");
    ASSERT_FALSE(jobs.empty());
    std::string newest;
    for (const auto& job : jobs)
      if (newest.empty() || fs::last_write_time(job) >= fs::last_write_time(newest)) newest = job.string();
    const std::string bytes = test_ReadHostFile(newest);
    EXPECT_NE(bytes.find(std::string("@PJL COMMENT DNAME=") + c.name + "\n"), std::string::npos)
        << c.line << "\n" << bytes.substr(0, 300);
    fs::remove(newest);
  }
}

TEST_F(PrnhostScriptTest, WhatAScriptLeavesOpenIsClosedInTheEnginesOrder) {
  std::string out;
  ASSERT_EQ(print(std::string(kPage) + "fill rect 100 100 200 200 red\n", &out), 0) << out;
  const size_t endDoc = out.find("DrvEndDoc abort (the script left it open)");
  const size_t surface = out.find("DrvDisableSurface (the script left it)");
  const size_t context = out.find("DrvDisablePDEV (the script left it)");
  ASSERT_NE(endDoc, std::string::npos) << out;
  ASSERT_NE(surface, std::string::npos) << out;
  ASSERT_NE(context, std::string::npos) << out;
  EXPECT_LT(endDoc, surface);
  EXPECT_LT(surface, context);
  EXPECT_LT(context, out.find("DrvDisableDriver"));
}

TEST_F(PrnhostScriptTest, ResultsNameEscapeCodesAsWrittenAndSayWhatAFailureMeans) {
  std::string out;
  // 0x7777 is no escape of the driver; 0x5020 is one, written in hex.
  ASSERT_EQ(print("enable\nsurface\nescape 0x7777 out=0\nescape 0x5020 out=0\nescape 17 03000000 out=4\n"
                  "disablesurface\ndisable\n",
                  &out),
            0)
      << out;
  EXPECT_NE(out.find("DrvEscape 0x7777                         -> 0 (not supported or failed)"), std::string::npos)
      << out;
  EXPECT_NE(out.find("DrvEscape 0x5020 "), std::string::npos) << out;
  EXPECT_NE(out.find("DrvEscape 17 "), std::string::npos) << out;
  EXPECT_EQ(out.find("DrvEscape 20512"), std::string::npos) << out;
  EXPECT_NE(out.find("DrvEnablePDEV                            -> 1\n"), std::string::npos) << out;
}

TEST_F(PrnhostScriptTest, ExtremeCoordinatesReachTheDriverAndTheRunEnds) {
  std::string out;
  ASSERT_EQ(print(std::string(kPage) + "fill rect 100 100 -2147483648 600 red\n"
                      "fill rect -2147483648 -2147483648 2147483647 2147483647 blue\n"
                      "stretch24 4 4 2147483647 0 -2147483648 10\n"
                      "clip rect -2147483648 0 2147483647 10\n"
                      "fill ellipse -134217727 -134217727 134217727 134217727 green\n"
                      "clip region -134217727 0 134217727 0 0 134217727\n"
                      "stroke bezier -134217727 0 0 134217727 134217727 0 0 -134217727 10000 red\n"
                      "copy8 2048 1 1073741824 1073741824\n"
                      "text -1073741824 1073741824 Hi\n" +
                      kEnd,
                  &out),
            1)
      << out;
  // The run goes to its end; the calls the driver refuses are named, and
  // they make the run fail: the page does not hold what the script drew.
  EXPECT_NE(out.find("DrvDisablePDEV                           -> 1"), std::string::npos) << out;
  EXPECT_NE(out.find("case.txt:5: DrvBitBlt solid fill failed\n"), std::string::npos) << out;
  EXPECT_NE(out.find("case.txt:7: DrvStretchBlt 24-bit failed\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("case.txt:8: "), std::string::npos) << out;
}

}  // namespace
