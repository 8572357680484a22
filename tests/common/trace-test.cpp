// The trace log of this build: the switch file beside the module, the log
// file under c:\DEBUG_LOG\WIN2000, the debugger sink.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "common-fixture.h"
#include "common/module.h"
#include "common/trace.h"

namespace fs = std::filesystem;

namespace {

#if defined(DRV_MODULE_GFX)
// Runs the trace calls against the fixture's directory tree, which stands for drive c:, and
// compares what reaches the log file or the debugger sink with the exact expected text. Except in
// the test without a module directory, initWithSwitch comes before any tracing: it loads the
// module, writes the Log value and then sets up the module paths. The trace calls follow, and
// log(), logExists() or sink() reads the outcome. The macro gives the fixture, and so the test
// names, a different name in each of the two module builds.
#define TRACE_FIXTURE TraceLogGraphics
// The log of the other module, relative to the fixture root. It must stay absent while this module
// traces.
constexpr const char* kOtherLog = "/c/DEBUG_LOG/WIN2000/DDI_PRNUI_TRACE_LOG.txt";
#else
#define TRACE_FIXTURE TraceLogInterface
constexpr const char* kOtherLog = "/c/DEBUG_LOG/WIN2000/DDI_UM_TRACE_LOG.txt";
#endif

class TRACE_FIXTURE : public CommonTest {
 protected:
  // Installs the stand-in module with the given switch ("" writes no file).
  void initWithSwitch(const std::string& value) {
    HMODULE module = loadInstalled("cmn_testmod.dll");
    // A fatal assertion here leaves only this helper, so the calling test still runs on after the
    // failure.
    ASSERT_NE(module, nullptr);
    if (!value.empty()) {
      ASSERT_TRUE(test_WriteHostFile(driverPath("prnkit.cfg"), "[DEFAULT]\nLog=" + value + "\n"));
    }
    // Comes after the file is written, so the switch is in place whichever later call reads it
    // first.
    mod_InitPaths(module, nullptr);
  }
  std::string log() const { return test_ReadHostFile(test_TraceLogPath(root())); }
  bool logExists() const { return fs::exists(test_TraceLogPath(root())); }
  std::u16string sink() const {
    WCHAR out[2048] = {};
    plat_DebugSinkRead(out, 2048);
    return out;
  }
  // Every way of writing a line; each must write nothing.
  void expectNoLineWritten() {
    EXPECT_EQ(trc_WriteLine(u"planted"), 0);
    EXPECT_EQ(trc_Print(u"planted %d", 1), 0);
    // A line inside an open and close pair has to be refused just like one that opens the file for
    // itself.
    trc_Open();
    EXPECT_EQ(trc_WriteLine(u"planted"), 0);
    trc_Close();
  }
  // The calls an entry point makes.
  void traceAnEntryPoint() {
    trc_In(u"DrvDocumentEvent");
    trc_Print(u"iEsc = %d, %s", 4101, u"start");
    trc_Out(u"DrvDocumentEvent RetValue = %d, iEsc = %d", 1, 4101);
  }
};

TEST_F(TRACE_FIXTURE, CallTracingWritesInAndOutLines) {
  initWithSwitch("0x3");
  // The earlier line must survive, which shows that lines are appended and the file is not
  // truncated.
  ASSERT_TRUE(test_WriteHostFile(test_TraceLogPath(root()), "earlier line\n"));
  EXPECT_EQ(trc_IsOn(), 1);
  traceAnEntryPoint();
  EXPECT_EQ(log(),
            "earlier line\n"
            "IN <<DrvDocumentEvent\n"
            "iEsc = 4101, start\n"
            "OUT>>DrvDocumentEvent RetValue = 1, iEsc = 4101\n"
            "\n");
  EXPECT_FALSE(fs::exists(root() + kOtherLog));
  EXPECT_EQ(sink(), u"");
}

TEST_F(TRACE_FIXTURE, LoggingAloneWritesFreeFormLinesOnly) {
  // Compared with 0x3, bit 0x2 is missing, so trc_In and trc_Out leave nothing while trc_Print
  // still writes.
  initWithSwitch("0x1");
  traceAnEntryPoint();
  EXPECT_EQ(log(), "iEsc = 4101, start\n");
}

TEST_F(TRACE_FIXTURE, MalformedSwitchesTurnLoggingOff) {
  // A valid switch needs a lower-case 0x and then one to eight hex digits: "0x123456789" has nine,
  // "0X3" the wrong prefix, "3" none. The empty value covers a missing file.
  const char* values[] = {"3", "0x123456789", "0X3", "0x", "0xZ3", "x3", "0x-3", "0", ""};
  for (const char* value : values) {
    initWithSwitch(value);
    EXPECT_EQ(trc_IsOn(), 0) << value;
    traceAnEntryPoint();
    EXPECT_EQ(trc_WriteLine(u"direct"), 0);
    EXPECT_FALSE(logExists()) << value;
    // Renews the fixture by hand so that no value sees the state of the one before. The last SetUp
    // is matched by the framework's own TearDown.
    TearDown();
    SetUp();
  }
}

TEST_F(TRACE_FIXTURE, EightHexDigitsAreAccepted) {
  initWithSwitch("0x0000000B");
  EXPECT_EQ(trc_GetMask(), 0x0Bu);
  EXPECT_EQ(trc_IsOn(), 1);
}

TEST_F(TRACE_FIXTURE, NegativeMaskSendsLinesToTheDebugger) {
  // The top bit makes the mask negative as a signed number and moves the output from the file to
  // the sink. The low bits 0x3 still choose which lines are written.
  initWithSwitch("0x80000003");
  traceAnEntryPoint();
  EXPECT_EQ(sink(),
            u"IN <<DrvDocumentEvent\n"
            u"iEsc = 4101, start\n"
            u"OUT>>DrvDocumentEvent RetValue = 1, iEsc = 4101\n\n");
  EXPECT_FALSE(logExists());
}

TEST_F(TRACE_FIXTURE, LineLengthLimits) {
  initWithSwitch("0x3");
  // 513 characters is the longest line, and a longer one is refused whole rather than cut.
  std::u16string longest(513, u'a');
  std::u16string tooLong(514, u'b');
  EXPECT_EQ(trc_WriteLine(longest.c_str()), 1);
  EXPECT_EQ(trc_WriteLine(tooLong.c_str()), 0);
  EXPECT_EQ(trc_Print(u"%s", tooLong.c_str()), 0);
  // The prefix counts towards the limit: "IN <<" is 5 characters, so 5 + 508 = 513 passes and 5 +
  // 509 = 514 does not.
  std::u16string name508(508, u'n');
  std::u16string name509(509, u'n');
  EXPECT_EQ(trc_In(name508.c_str()), 1);
  EXPECT_EQ(trc_In(name509.c_str()), 0);
  // "OUT>>" and the extra newline that ends an out line also count: 5 + 507 + 1 = 513.
  std::u16string text507(507, u't');
  EXPECT_EQ(trc_Out(u"%s", text507.c_str()), 1);
  std::u16string text600(600, u't');
  EXPECT_EQ(trc_Out(u"%s", text600.c_str()), 0);
  EXPECT_EQ(log(), std::string(513, 'a') + "\n" + "IN <<" + std::string(508, 'n') + "\n" +
                       "OUT>>" + std::string(507, 't') + "\n\n");
}

TEST_F(TRACE_FIXTURE, CallLinesAreNotFormatTexts) {
  initWithSwitch("0x3");
  // No arguments follow the name, so treating it as a format would read values that were never
  // passed.
  trc_In(u"Name with %s and %d");
  EXPECT_EQ(log(), "IN <<Name with %s and %d\n");
}

TEST_F(TRACE_FIXTURE, LinesAreWrittenInTheAnsiCodePage) {
  ASSERT_TRUE(plat_SetAnsiCodePage(932));
  initWithSwitch("0x1");
  std::u16string text = test_W("日本ｱ");
  EXPECT_EQ(trc_WriteLine(text.c_str()), 1);
  // Changed without a new init, so the second line shows that the code page in force at the time
  // of writing is used.
  ASSERT_TRUE(plat_SetAnsiCodePage(1252));
  std::u16string western = test_W("café");
  EXPECT_EQ(trc_WriteLine(western.c_str()), 1);
  EXPECT_EQ(log(), "\x93\xFA\x96\x7B\xB1\ncaf\xE9\n");
}

TEST_F(TRACE_FIXTURE, OpenKeepsTheFileForSeveralLines) {
  initWithSwitch("0x1");
  trc_Open();
  trc_Open();
  EXPECT_EQ(trc_WriteLine(u"one"), 1);
  trc_Close();
  EXPECT_EQ(trc_WriteLine(u"two"), 1);
  trc_Close();
  trc_Close();  // not open: nothing happens
  EXPECT_EQ(trc_WriteLine(u"three"), 1);
  EXPECT_EQ(log(), "one\ntwo\nthree\n");
}

TEST_F(TRACE_FIXTURE, TheSwitchIsReadAgainOnInit) {
  initWithSwitch("0x1");
  EXPECT_EQ(trc_IsOn(), 1);
  ASSERT_TRUE(test_WriteHostFile(driverPath("prnkit.cfg"), "[DEFAULT]\nLog=0\n"));
  EXPECT_EQ(trc_IsOn(), 1);  // read once
  // Answers 1 although the value it has just read turns logging off.
  EXPECT_EQ(trc_Init(), 1);
  EXPECT_EQ(trc_IsOn(), 0);
}

TEST_F(TRACE_FIXTURE, WithoutAModuleDirectoryLoggingIsOff) {
  EXPECT_EQ(trc_IsOn(), 0);
  // With logging off trc_Print still answers 1, whereas trc_WriteLine answers 0 in the malformed
  // switch test.
  EXPECT_EQ(trc_Print(u"x"), 1);
  EXPECT_FALSE(logExists());
}

TEST_F(TRACE_FIXTURE, APlantedLinkReceivesNothing) {
  initWithSwitch("0x1");
  std::string folder = root() + "/c/DEBUG_LOG/WIN2000";
  fs::create_directories(folder);
  std::string victim = root() + "/c/victim.txt";
  ASSERT_TRUE(test_WriteHostFile(victim, "untouched"));
  fs::create_symlink(victim, test_TraceLogPath(root()));
  expectNoLineWritten();
  EXPECT_EQ(test_ReadHostFile(victim), "untouched");
  // A dangling link does not create its target either.
  fs::remove(test_TraceLogPath(root()));
  std::string absent = root() + "/c/absent.txt";
  fs::create_symlink(absent, test_TraceLogPath(root()));
  EXPECT_EQ(trc_WriteLine(u"planted"), 0);
  EXPECT_FALSE(fs::exists(absent));
}

TEST_F(TRACE_FIXTURE, APlantedFolderLinkReceivesNothing) {
  initWithSwitch("0x1");
  std::string elsewhere = root() + "/c/elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(root() + "/c/DEBUG_LOG");
  // The link is a folder on the way to the log, so looking only at the last part of the path would
  // not reveal it.
  fs::create_directory_symlink(elsewhere, root() + "/c/DEBUG_LOG/WIN2000");
  EXPECT_EQ(trc_WriteLine(u"planted"), 0);
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(TRACE_FIXTURE, APlantedHardLinkReceivesNothing) {
  initWithSwitch("0x1");
  fs::create_directories(root() + "/c/DEBUG_LOG/WIN2000");
  const std::string victim = root() + "/c/victim.txt";
  ASSERT_TRUE(test_WriteHostFile(victim, "untouched"));
  // A hard link looks like an ordinary file; only its link count of 2 tells it from the log's own
  // file.
  fs::create_hard_link(victim, test_TraceLogPath(root()));
  expectNoLineWritten();
  EXPECT_EQ(test_ReadHostFile(victim), "untouched");
  // The log's own file, with one name, is written again.
  fs::remove(test_TraceLogPath(root()));
  EXPECT_EQ(trc_WriteLine(u"own"), 1);
  EXPECT_EQ(log(), "own\n");
}

TEST_F(TRACE_FIXTURE, AFifoAtTheLogPathIsNotWritten) {
  initWithSwitch("0x1");
  fs::create_directories(root() + "/c/DEBUG_LOG/WIN2000");
  // Opening a FIFO for writing normally waits for a reader, and there is none here, so a plain
  // blocking open would hang the test.
  ASSERT_EQ(mkfifo(test_TraceLogPath(root()).c_str(), 0600), 0);
  EXPECT_EQ(trc_WriteLine(u"line"), 0);
}

TEST_F(TRACE_FIXTURE, AFolderAtTheLogPathIsNotWritten) {
  initWithSwitch("0x1");
  fs::create_directories(test_TraceLogPath(root()));
  EXPECT_EQ(trc_WriteLine(u"line"), 0);
}

}  // namespace
