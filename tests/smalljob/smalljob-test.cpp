// A two-page document without drawing on the small model, through gfxcore's
// entry points loaded by file name inside a spooler job, under a fixed
// clock: the job's bytes and the back end's call log, exactly.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "gfx-fixture.h"
#include "pdev.h"

namespace fs = std::filesystem;

namespace {

constexpr SHORT kPaperA4 = 9;
constexpr SHORT kSourceTray1 = 1;
constexpr char kUel[] = "\x1b%-12345X";

// What the job header holds for the document "Test" on a model without PJL
// command records, under the fixed clock.
const std::string kHeader = std::string(kUel) +
                            "@PJL COMMENT DATE=01/02/2024\n"
                            "@PJL COMMENT TIME=03:04:05\n"
                            "@PJL COMMENT DNAME=Test\n";

// One side without drawing: A4 (device code 9) from tray 1 (code 1), grey,
// at 600 dpi (210 x 297 mm is 4961 x 7016 dots), then the side's colour,
// transform and graphics mode, shown and ended.
const std::string kPage =
    "HBP BEGIN paper=9 tray=1 media=0 duplex=0 colour=1 w=4961 h=7016\n"
    "HBP HB_SetColorParameter colour={type=4 sel=8481,8481,8738 crc=4a952be4}\n"
    "HBP HB_SetAxis m=1,0,0,1,99.2126007,99.2121124\n"
    "HBP HB_SetGraphicsMode b=0 a=0\n"
    "HBP HB_AdjustStroke adjust=0\n"
    "HBP SHOW\n"
    "HBP END\n";

const std::string kPlainTrailer = std::string(kUel) + "@EOJO\n";

std::string local_AttributeTrailer() {
  std::string out = std::string(kUel) + "@PJL COMMENT VTJOBINFO VERSION=1.0.0\n";
  const char* bodies[] = {"BEGIN",
                          "PDLTYPE=PDL[RSTL]:VERSION[1.9.3]",
                          "JOBTYPE=PRINT",
                          "STOREDJOBTYPE=IMMEDIATE",
                          "JOBCOPIES=1",
                          "PAGECOPIES=1",
                          "DUPLEXTYPE=SIMPLEX",
                          "NUP=1",
                          "POSTER=1",
                          "BOOKLETTYPE=TYPE[NOBOOKLET]",
                          "PAGEORDER=1TON",
                          "SLIPSHEET=NOSLIPSHEET",
                          "TONERSAVE=OFF",
                          // Neither side drew: no physical page, two empty items.
                          "PHYSICALPAGES=0",
                          "LOGICALPAGES=2",
                          "PAGEINFOBEGIN",
                          "PAGEINFO=SIZE[210.0X297.0]:MODE[EMPTY]:INTRAY[1]",
                          "PAGEINFO=SIZE[210.0X297.0]:MODE[EMPTY]:INTRAY[1]",
                          "PAGEINFOEND",
                          "END"};
  for (const char* body : bodies) out += std::string("@PJL COMMENT VTJOBINFO ") + body + "\n";
  return out + "@PJL EOJ\n";
}

class SmallJobTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    SYSTEMTIME clock{2024, 1, 2, 2, 3, 4, 5, 0};
    plat_SetFixedTime(&clock, 0);
    const DWORD ticks = 1000;
    plat_SetTickCount(&ticks);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(test_ProgramFolder() + "/smalljob-models", ec)) {
      if (entry.is_regular_file()) {
        fs::copy_file(entry.path(), rootPath("c/drv/" + entry.path().filename().string()),
                      fs::copy_options::overwrite_existing, ec);
      }
    }
  }
  void TearDown() override {
    if (pdev_) {
      if (target_) EngUnlockSurface(target_);
      if (surface_) fn_.disableSurface(pdev_);
      disable(pdev_);
    }
    plat_SetFixedTime(nullptr, 0);
    plat_SetTickCount(nullptr);
    GfxTest::TearDown();
  }

  // Installs the printer "Small Job" of the model file and opens a context
  // of it with its surface; the fixture's printer handle becomes this one.
  void open(const char16_t* model, SHORT duplex = DMDUP_SIMPLEX, SHORT paper = kPaperA4, SHORT source = kSourceTray1) {
    std::u16string data = std::u16string(u"c:\\drv\\") + model;
    ASSERT_TRUE(plat_SpoolerAddPrinter(u"Small Job", u"Small Job Driver", u"FILE:", u"c:\\drv\\gfxcore.dll",
                                       data.c_str()));
    ClosePrinter(printer_);
    printer_ = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Small Job"), &printer_, &defaults));
    ASSERT_TRUE(enableDriver());
    HDEV device = plat_EngCreateDevice();
    devices_.push_back(device);
    GDIINFO gdi{};
    DEVINFO dev{};
    HSURF patterns[4] = {};
    // A4 from tray 1; the rest is the model's.
    DEVMODEW job{};
    job.dmSpecVersion = 0x401;
    job.dmSize = sizeof job;
    job.dmFields = DM_PAPERSIZE | DM_DEFAULTSOURCE | DM_COPIES | DM_DUPLEX;
    job.dmDuplex = duplex;
    job.dmPaperSize = paper;
    job.dmDefaultSource = source;
    job.dmCopies = 1;
    pdev_ = fn_.enablePdev(&job, nullptr, 4, patterns, sizeof gdi, reinterpret_cast<ULONG*>(&gdi), sizeof dev,
                           &dev, device, const_cast<LPWSTR>(u"Small Job"), printer_);
    ASSERT_NE(pdev_, nullptr);
    plat_EngSetDevicePdev(device, pdev_);
    fn_.completePdev(pdev_, device);
    surface_ = fn_.enableSurface(pdev_);
    ASSERT_NE(surface_, nullptr);
    target_ = EngLockSurface(surface_);
    ASSERT_NE(target_, nullptr);
  }

  // The document "Test": two pages, nothing drawn.
  void printTwoPages() {
    ASSERT_TRUE(fn_.startDoc(target_, const_cast<LPWSTR>(u"Test"), 0));
    ASSERT_FALSE(jobs_.empty());
    for (int page = 0; page < 2; ++page) {
      ASSERT_TRUE(fn_.startPage(target_));
      ASSERT_TRUE(fn_.sendPage(target_));
    }
    ASSERT_TRUE(fn_.endDoc(target_, 0));
  }

  std::string log() const { return test_ReadHostFile(rootPath("log/bandcodec.log")); }
  // The log's lines without their sequence numbers.
  std::vector<std::string> calls() const {
    std::vector<std::string> lines;
    std::istringstream in(log());
    for (std::string line; std::getline(in, line);) {
      const size_t blank = line.find(' ');
      lines.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
    }
    return lines;
  }
  std::string jobBytes() const {
    char path[1024] = {};
    if (jobs_.empty() || !plat_SpoolerGetJobFile(jobs_.back(), FALSE, path, sizeof path)) return "<no job file>";
    return test_ReadHostFile(path);
  }

  DHPDEV pdev_ = nullptr;
  HSURF surface_ = nullptr;
  SURFOBJ* target_ = nullptr;
};

}  // namespace

TEST_F(SmallJobTest, PlainTrailerJobIsExact) {
  open(u"SMALLPLAIN.DDD");
  if (HasFatalFailure()) return;
  printTwoPages();
  if (HasFatalFailure()) return;
  EXPECT_EQ(jobBytes(), kHeader + kPage + kPage + kPlainTrailer);
  EXPECT_EQ(kPlainTrailer, std::string("\x1b\x25\x2d\x31\x32\x33\x34\x35\x58\x40\x45\x4f\x4a\x4f\x0a"));
}

TEST_F(SmallJobTest, AttributeTrailerJobIsExact) {
  open(u"SMALLJOB.DDD");
  if (HasFatalFailure()) return;
  // The settings version the job's lines name sits in the printer data.
  DWORD version = 0;
  memcpy(&version, reinterpret_cast<const BYTE*>(reinterpret_cast<PdevContext*>(pdev_)->printerData) + 1124,
         sizeof version);
  EXPECT_EQ(version, 0x01010903u);
  printTwoPages();
  if (HasFatalFailure()) return;
  EXPECT_EQ(jobBytes(), kHeader + kPage + kPage + local_AttributeTrailer());
}

TEST_F(SmallJobTest, LogRunsFromJobStartToFinalize) {
  for (const char16_t* model : {u"SMALLPLAIN.DDD", u"SMALLJOB.DDD"}) {
    const bool attributes = model == std::u16string(u"SMALLJOB.DDD");
    SCOPED_TRACE(attributes ? "attribute form" : "plain form");
    open(model);
    if (HasFatalFailure()) return;
    printTwoPages();
    if (HasFatalFailure()) return;
    const std::vector<std::string> lines = calls();
    ASSERT_EQ(lines.size(), 22u) << log();
    EXPECT_EQ(lines[0].rfind("HB_Initialize ", 0), 0u) << log();
    // The job's opening, before the first page start.
    EXPECT_EQ(lines[1], "HB_StartJob mode=2 -> 0");
    EXPECT_EQ(lines[2], "HB_SetRasterSmoothingMode a=0 b=0 -> 0");
    EXPECT_EQ(lines[3].rfind("HB_SendJobHeader data=89:", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4], "HB_SetPatternResolution resolution=200 -> 0");
    const std::string start =
        "HB_StartPage B={colour=1 w=4961 h=7016 crc=fbf1a8ad} P={handle=4 crc=5fcea763} "
        "A={paper=9 tray=1 media=0 duplex=0 crc=8c5078e4} -> 0";
    const std::vector<std::string> side = {start,
                                           "HB_SetColorParameter colour={type=4 sel=8481,8481,8738 crc=4a952be4} -> 0",
                                           "HB_SetAxis m=1,0,0,1,99.2126007,99.2121124 -> 0",
                                           "HB_SetGraphicsMode b=0 a=0 -> 0",
                                           "HB_AdjustStroke adjust=0 -> 0",
                                           "HB_ShowPage -> 0",
                                           "HB_EndPage zero=0 -> 0"};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.begin() + 12), side);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 12, lines.begin() + 19), side);
    EXPECT_EQ(lines[19].rfind("HB_SendJobTrailer data=", 0), 0u) << lines[19];
    EXPECT_EQ(lines[20], "HB_EndJob -> 0");
    EXPECT_EQ(lines[21], "HB_Finalize -> 0");
    // The trailer the back end got is the one in the job.
    const std::string trailer = attributes ? local_AttributeTrailer() : kPlainTrailer;
    EXPECT_EQ(lines[19].rfind("HB_SendJobTrailer data=" + std::to_string(trailer.size()) + ":", 0), 0u)
        << lines[19];
    EXPECT_EQ(lines[3].rfind("HB_SendJobHeader data=" + std::to_string(kHeader.size()) + ":", 0), 0u);
    // The next model's run starts on a clean machine state.
    EngUnlockSurface(target_);
    target_ = nullptr;
    fn_.disableSurface(pdev_);
    surface_ = nullptr;
    disable(pdev_);
    pdev_ = nullptr;
    ASSERT_TRUE(test_WriteHostFile(rootPath("log/bandcodec.log"), ""));
  }
}

TEST_F(SmallJobTest, SmoothingModeOnlyAfterAStartedJob) {
  ASSERT_TRUE(test_WriteHostFile(rootPath("log/bandcodec.ctl"), "HB_StartJob * 1\n"));
  open(u"SMALLPLAIN.DDD");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fn_.startDoc(target_, const_cast<LPWSTR>(u"Test"), 0));
  ASSERT_TRUE(fn_.startPage(target_));
  fn_.sendPage(target_);
  fn_.endDoc(target_, 0);
  const std::vector<std::string> lines = calls();
  ASSERT_GE(lines.size(), 2u) << log();
  EXPECT_EQ(lines[1], "HB_StartJob mode=2 -> 1 injected");
  for (const std::string& line : lines) {
    EXPECT_EQ(line.rfind("HB_SetRasterSmoothingMode", 0), std::string::npos) << log();
    EXPECT_EQ(line.rfind("HB_SendJobHeader", 0), std::string::npos) << log();
    EXPECT_EQ(line.rfind("HB_StartPage", 0), std::string::npos) << log();
  }
  EXPECT_EQ(jobBytes().find("HBP BEGIN"), std::string::npos);
}

TEST_F(SmallJobTest, DuplexHeaderCarriesTheSecondSideStart) {
  // Duplex without stored sides: the marker keeps its blanks.
  open(u"SMALLPLAIN.DDD", DMDUP_VERTICAL);
  if (HasFatalFailure()) return;
  printTwoPages();
  if (HasFatalFailure()) return;
  const std::string job = jobBytes();
  const std::string header = kHeader + "@PJL SET KLOSIDE2START=    0\n";
  ASSERT_EQ(job.rfind(header + "HBP BEGIN paper=9 tray=1 media=0 duplex=1 colour=1 w=4961 h=7016\n", 0), 0u) << job;
  // The back side follows as the second side of the sheet.
  EXPECT_NE(job.find("HBP END\nHBP BEGIN paper=9 tray=1 media=0 duplex=2 colour=1 w=4961 h=7016\n"), std::string::npos)
      << job;
  const size_t trailer = job.size() - kPlainTrailer.size();
  EXPECT_EQ(job.substr(trailer), kPlainTrailer);
  EXPECT_EQ(job.substr(trailer - 8), "HBP END\n" + kPlainTrailer);
}

TEST_F(SmallJobTest, PaperOutsideTheTraysStillHasItsSheetSize) {
  // A6 has no device paper code and no tray lists it: the device feeds the
  // model's default paper (Letter, code 1) and the page has its size. A5 is
  // not listed by the manual feed and keeps its own size and code.
  struct Case {
    SHORT paper;
    SHORT source;
    const char* begin;
  };
  const Case cases[] = {
      {70, kSourceTray1, "HBP BEGIN paper=1 tray=1 media=0 duplex=0 colour=1 w=5100 h=6600\n"},
      {11, 4, "HBP BEGIN paper=11 tray=4 media=0 duplex=0 colour=1 w=3496 h=4961\n"},
      {kPaperA4, kSourceTray1, "HBP BEGIN paper=9 tray=1 media=0 duplex=0 colour=1 w=4961 h=7016\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.begin);
    open(u"SMALLPLAIN.DDD", DMDUP_SIMPLEX, c.paper, c.source);
    if (HasFatalFailure()) return;
    printTwoPages();
    if (HasFatalFailure()) return;
    const std::string job = jobBytes();
    const size_t first = job.find("HBP BEGIN");
    ASSERT_NE(first, std::string::npos) << job;
    EXPECT_EQ(job.substr(first, std::string(c.begin).size()), c.begin);
    EXPECT_NE(job.find(c.begin, first + 1), std::string::npos) << job;  // the second page alike
    EngUnlockSurface(target_);
    target_ = nullptr;
    fn_.disableSurface(pdev_);
    surface_ = nullptr;
    disable(pdev_);
    pdev_ = nullptr;
  }
}
