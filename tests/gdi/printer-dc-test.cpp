// Printer device contexts over the recording test driver, which is both the
// printer's graphics module and its configuration module: every step's
// document event comes before the driver's call, a refused event stops or
// fails the step as the system does, and nothing is left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gdi-test-support.h"
#include "platform/platform.h"

namespace {

constexpr const char16_t* kPrinter = u"Recorder";

class PrinterDcTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WCHAR driver[MAX_PATH] = {};
    ASSERT_TRUE(plat_FromHostPath((test_ProgramFolder() + "/recdriver.dll").c_str(), driver, MAX_PATH));
    ASSERT_TRUE(plat_SpoolerAddPrinter(kPrinter, u"Recorder Driver", u"FILE:", driver, u"c:\\drv\\none.dat"));
    modules_ = plat_LoaderModuleCount();
    gdi_ = plat_GdiLiveCount(PLAT_GDI_ALL);
  }
  void TearDown() override {
    // The driver module the spooler keeps for the document events goes first.
    plat_SpoolerFreeDriverModules();
    EXPECT_EQ(plat_LoaderModuleCount(), modules_);
    EXPECT_EQ(plat_GdiLiveCount(PLAT_GDI_ALL), gdi_);
    EngineTest::TearDown();
  }
  void script(const std::string& lines) { ASSERT_TRUE(test_WriteHostFile(rootPath("log/recdriver.ctl"), lines)); }
  // The driver's lines without the handles of the event lines.
  std::vector<std::string> driverLog() const {
    std::vector<std::string> lines = test_Lines(test_ReadHostFile(rootPath("log/recdriver.log")));
    for (std::string& line : lines) {
      const size_t at = line.find(" printer=");
      if (at != std::string::npos) line.resize(at);
    }
    return lines;
  }
  std::vector<std::string> eventLog() const { return test_Lines(test_ReadHostFile(rootPath("log/docevents.log"))); }
  void clearLogs() const {
    std::remove(rootPath("log/recdriver.log").c_str());
    std::remove(rootPath("log/docevents.log").c_str());
  }
  DWORD modules_ = 0;
  DWORD gdi_ = 0;
};

DOCINFOW local_Doc(const char16_t* name) { return DOCINFOW{sizeof(DOCINFOW), name, nullptr, nullptr, 0}; }

std::string local_RectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

bool local_Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

TEST_F(PrinterDcTest, EachStepIsAnnouncedThenCarriedOut) {
  HDC dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr) << GetLastError();
  PlatPrinterDcInfo info{};
  ASSERT_TRUE(plat_GdiPrinterDcInfo(dc, &info));
  EXPECT_NE(info.printer, nullptr);
  EXPECT_NE(info.target, nullptr);
  EXPECT_EQ(info.gdiInfo.ulTechnology, static_cast<ULONG>(DT_RASPRINTER));
  DOCINFOW doc = local_Doc(u"Steps");
  const int job = StartDocW(dc, &doc);
  ASSERT_GT(job, 0);
  EXPECT_EQ(StartPage(dc), 1);
  EXPECT_EQ(EndPage(dc), 1);
  EXPECT_EQ(EndDoc(dc), 1);
  EXPECT_TRUE(DeleteDC(dc));
  const std::vector<std::string> expected = {
      "EnableDriver rows=19",
      "DocumentEvent 1",
      "EnablePDEV device=Recorder gdiinfo=" + std::to_string(sizeof(GDIINFO)) +
          " devinfo=" + std::to_string(sizeof(DEVINFO)),
      "CompletePDEV",
      "EnableSurface 100x200",
      "DocumentEvent 2",
      "DocumentEvent 5",
      "StartDoc doc=Steps job=" + std::to_string(job) + " pdev=ok",
      "DocumentEvent 13",
      "DocumentEvent 6",
      "StartPage",
      "DocumentEvent 7",
      "SendPage",
      "DocumentEvent 8",
      "EndDoc flags=0",
      "DocumentEvent 12",
      "DocumentEvent 10",
      "DisableSurface",
      "DisablePDEV",
      "DisableDriver",
  };
  EXPECT_EQ(driverLog(), expected);
  // Every event carried the context's printer handle.
  char handle[32];
  std::snprintf(handle, sizeof handle, "printer=%p", info.printer);
  for (const std::string& line : test_Lines(test_ReadHostFile(rootPath("log/recdriver.log")))) {
    if (line.rfind("DocumentEvent", 0) == 0) {
      EXPECT_NE(line.find(handle), std::string::npos) << line;
    }
  }
  const std::vector<std::string> events = {
      "event 1 CREATEDCPRE in=" + std::to_string(sizeof(DOCEVENT_CREATEDCPRE)) + " out=8 -> 1",
      "event 2 CREATEDCPOST in=8 out=0 -> 1",
      "event 5 STARTDOCPRE in=8 out=0 -> 1",
      "event 13 STARTDOCPOST in=4 out=0 -> 1",
      "event 6 STARTPAGE in=0 out=0 -> 1",
      "event 7 ENDPAGE in=0 out=0 -> 1",
      "event 8 ENDDOCPRE in=0 out=0 -> 1",
      "event 12 ENDDOCPOST in=0 out=0 -> 1",
      "event 10 DELETEDC in=0 out=0 -> 1",
  };
  EXPECT_EQ(eventLog(), events);
  EXPECT_EQ(plat_SpoolerGetLastJobId(), static_cast<DWORD>(job));
}

TEST_F(PrinterDcTest, RefusedEventsStopOrFailTheirStep) {
  // CREATEDCPRE refused: no context, nothing enabled, no DELETEDC.
  script("event 1 -1\n");
  EXPECT_EQ(CreateDCW(nullptr, kPrinter, nullptr, nullptr), nullptr);
  EXPECT_FALSE(local_Has(driverLog(), "CompletePDEV"));
  EXPECT_FALSE(local_Has(driverLog(), "DocumentEvent 10"));
  clearLogs();
  // An enable that fails after CREATEDCPRE still ends with POST and DELETEDC.
  script("enable 0\n");
  EXPECT_EQ(CreateDCW(nullptr, kPrinter, nullptr, nullptr), nullptr);
  EXPECT_EQ(driverLog(), (std::vector<std::string>{"EnableDriver rows=19", "DocumentEvent 1", "EnablePDEV refused",
                                                   "DocumentEvent 2", "DocumentEvent 10", "DisableDriver"}));
  clearLogs();
  const DWORD lastJob = plat_SpoolerGetLastJobId();
  DOCINFOW doc = local_Doc(u"Refused");
  // STARTDOCPRE refused: no spooler job.
  script("event 5 -1\n");
  HDC dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(StartDocW(dc, &doc), SP_ERROR);
  EXPECT_EQ(plat_SpoolerGetLastJobId(), lastJob);
  EXPECT_FALSE(local_Has(driverLog(), "StartDoc doc=Refused job=" + std::to_string(lastJob + 1) + " pdev=ok"));
  // STARTDOCPOST refused: the document is aborted.
  script("event 13 -1\n");
  EXPECT_EQ(StartDocW(dc, &doc), SP_ERROR);
  EXPECT_TRUE(local_Has(driverLog(), "EndDoc flags=1"));
  char record[512] = {};
  ASSERT_TRUE(plat_SpoolerGetJobFile(plat_SpoolerGetLastJobId(), TRUE, record, sizeof record));
  EXPECT_EQ(test_ReadHostFile(std::string(record)).find("state=printed"), std::string::npos);
  // ENDPAGE refused: EndPage fails without DrvSendPage.
  script("event 7 -1\n");
  ASSERT_GT(StartDocW(dc, &doc), 0);
  EXPECT_EQ(StartPage(dc), 1);
  clearLogs();
  EXPECT_EQ(EndPage(dc), 0);
  EXPECT_EQ(driverLog(), (std::vector<std::string>{"DocumentEvent 7"}));
  // ENDDOCPRE refused: EndDoc fails, but the document is still ended.
  script("event 8 -1\n");
  clearLogs();
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  EXPECT_EQ(driverLog(), (std::vector<std::string>{"DocumentEvent 8", "EndDoc flags=0", "DocumentEvent 12"}));
  EXPECT_EQ(StartPage(dc), 0);
  script("");
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrinterDcTest, ResetAbortEscapeAndAnOpenDocumentAtDelete) {
  HDC dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  PlatPrinterDcInfo before{};
  ASSERT_TRUE(plat_GdiPrinterDcInfo(dc, &before));
  clearLogs();
  EXPECT_EQ(ResetDCW(dc, nullptr), dc);
  PlatPrinterDcInfo after{};
  ASSERT_TRUE(plat_GdiPrinterDcInfo(dc, &after));
  EXPECT_NE(after.pdev, before.pdev);
  EXPECT_EQ(after.printer, before.printer);
  EXPECT_EQ(driverLog(), (std::vector<std::string>{"DocumentEvent 3", "EnablePDEV device=Recorder gdiinfo=" +
                                                                          std::to_string(sizeof(GDIINFO)) +
                                                                          " devinfo=" + std::to_string(sizeof(DEVINFO)),
                                                   "CompletePDEV", "ResetPDEV", "DisableSurface", "DisablePDEV",
                                                   "EnableSurface 100x200", "DocumentEvent 4"}));
  // An application's escape is announced first; 0xFFFFFFFF becomes -1.
  script("0x1234 -1\n0x1235 7\n");
  clearLogs();
  const char input[3] = {1, 2, 3};
  EXPECT_EQ(ExtEscape(dc, 0x1234, 3, input, 0, nullptr), -1);
  EXPECT_EQ(ExtEscape(dc, 0x1235, 0, nullptr, 0, nullptr), 7);
  EXPECT_EQ(driverLog(), (std::vector<std::string>{"DocumentEvent 11", "Escape code=4660 in=3 out=0",
                                                   "DocumentEvent 11", "Escape code=4661 in=0 out=0"}));
  EXPECT_EQ(eventLog(), (std::vector<std::string>{"event 11 ESCAPE in=16 out=0 -> 1", "escape 0x1234 in=3 out=0 -> -1",
                                                  "event 11 ESCAPE in=16 out=0 -> 1", "escape 0x1235 in=0 out=0 -> 7"}));
  EXPECT_EQ(ExtEscape(dc, 1, -1, nullptr, 0, nullptr), 0);
  // Abort, then a document left open when the context goes.
  DOCINFOW doc = local_Doc(u"Open");
  ASSERT_GT(StartDocW(dc, &doc), 0);
  clearLogs();
  EXPECT_EQ(AbortDoc(dc), 1);
  EXPECT_EQ(driverLog(), (std::vector<std::string>{"DocumentEvent 9", "EndDoc flags=1"}));
  EXPECT_EQ(AbortDoc(dc), SP_ERROR);
  ASSERT_GT(StartDocW(dc, &doc), 0);
  clearLogs();
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(driverLog(), (std::vector<std::string>{"EndDoc flags=1", "DocumentEvent 10", "DisableSurface",
                                                   "DisablePDEV", "DisableDriver"}));
  // Not a printer context.
  EXPECT_EQ(StartPage(reinterpret_cast<HDC>(0x7654)), 0);
  EXPECT_EQ(ExtEscape(nullptr, 1, 0, nullptr, 0, nullptr), 0);
  EXPECT_FALSE(plat_GdiPrinterDcInfo(nullptr, &after));
}

TEST_F(PrinterDcTest, ModulesAreLoadedOnceAndFreedWithTheLastContext) {
  HDC first = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
  HDC second = CreateDCW(u"Recorder Driver", kPrinter, nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(plat_LoaderModuleCount(), modules_ + 1);
  EXPECT_TRUE(DeleteDC(first));
  EXPECT_FALSE(local_Has(driverLog(), "DisableDriver"));
  EXPECT_TRUE(DeleteDC(second));
  const std::vector<std::string> log = driverLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "EnableDriver rows=19"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "DisableDriver"), 1);
  EXPECT_EQ(log.back(), "DisableDriver");
  // An unknown printer has no context.
  EXPECT_EQ(CreateDCW(nullptr, u"Nowhere", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
}

// Outside a page there is nothing to draw on.
TEST_F(PrinterDcTest, StateCallsWorkAndDrawingAnswersFalse) {
  HDC dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
  const int saved = SaveDC(dc);
  EXPECT_GT(saved, 0);
  EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), RGB(1, 2, 3));
  EXPECT_TRUE(RestoreDC(dc, saved));
  EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
  RECT box{10, 10, 50, 50};
  EXPECT_FALSE(Rectangle(dc, 10, 10, 50, 50));
  EXPECT_FALSE(Ellipse(dc, 10, 10, 50, 50));
  EXPECT_FALSE(TextOutW(dc, 0, 0, u"x", 1));
  EXPECT_EQ(FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  EXPECT_FALSE(PatBlt(dc, 0, 0, 10, 10, PATCOPY));
  EXPECT_TRUE(DeleteDC(dc));
}

// On a page, text becomes the driver's text call with a font and a string
// of the engine's glyphs along the escapement, polygons and ellipses its
// path calls with the pen (a hollow brush fills nothing); each call is in
// the context's display list. Text is measured with the font's own metric
// at the page's pixel size.
TEST_F(PrinterDcTest, TextAndFiguresOnAPageGoToTheDriver) {
  HDC dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOW doc = local_Doc(u"Drawing");
  ASSERT_GT(StartDocW(dc, &doc), 0);
  ASSERT_EQ(StartPage(dc), 1);
  clearLogs();
  LOGFONTW logFont{};
  logFont.lfHeight = -40;
  logFont.lfWeight = 700;
  logFont.lfEscapement = 900;
  std::memcpy(logFont.lfFaceName, u"Arial", 12);
  HFONT font = CreateFontIndirectW(&logFont);
  HGDIOBJ oldFont = SelectObject(dc, font);
  TEXTMETRICW metric{};
  ASSERT_TRUE(GetTextMetricsW(dc, &metric));
  // 40 pixels of characters: the cell adds the face's leading.
  EXPECT_EQ(metric.tmHeight - metric.tmInternalLeading, 40);
  EXPECT_GT(metric.tmAscent, 30);
  EXPECT_LT(metric.tmAscent, 40);
  INT widths[2] = {};
  ASSERT_TRUE(GetCharWidth32W(dc, u'A', u'B', widths));
  EXPECT_GT(widths[0], 20) << "a bold capital is wider than half the height";
  RECT measured{0, 0, 0, 0};
  EXPECT_EQ(DrawTextW(dc, u"AB", -1, &measured, DT_CALCRECT | DT_NOCLIP), metric.tmHeight);
  EXPECT_EQ(measured.right, widths[0] + widths[1]);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0x11, 0x22, 0x33));
  EXPECT_TRUE(TextOutW(dc, 100, 200, u"AB", 2));
  HPEN pen = CreatePen(PS_SOLID, 5, RGB(0xFF, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
  const POINT corners[4] = {{10, 10}, {60, 10}, {60, 40}, {10, 40}};
  EXPECT_TRUE(Polygon(dc, corners, 4));
  SelectObject(dc, oldPen);
  EXPECT_TRUE(Ellipse(dc, 100, 100, 140, 120));
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldFont);
  DeleteObject(pen);
  DeleteObject(font);

  const std::vector<std::string> log = driverLog();
  ASSERT_EQ(log.size(), 3u) << test_ReadHostFile(rootPath("log/recdriver.log"));
  // Turned a quarter to the left, the glyphs climb from the reference
  // point, which lies an ascent to the right of the baseline.
  const std::string glyphs = "TextOut text=AB face=Arial glyphs=[41@" + std::to_string(100 + metric.tmAscent) +
                             ",200 42@" + std::to_string(100 + metric.tmAscent) + "," +
                             std::to_string(200 - widths[0]) + "] ";
  EXPECT_EQ(log[0].rfind(glyphs, 0), 0u) << log[0];
  EXPECT_NE(log[0].find(" clip=trivial opaque=none extra=none fore=solid:112233 mix=0x0D0D"), std::string::npos)
      << log[0];
  EXPECT_EQ(log[1].rfind("StrokePath clip=trivial path=[", 0), 0u) << log[1];
  EXPECT_NE(log[1].find(" brush=solid:FF0000 line=geometric:w5.0 styles=0 "), std::string::npos) << log[1];
  EXPECT_EQ(log[2].rfind("StrokePath clip=trivial path=[", 0), 0u) << log[2];
  EXPECT_NE(log[2].find(" brush=solid:000000 line=cosmetic:w1 styles=0 "), std::string::npos) << log[2];

  ASSERT_EQ(plat_DrawCount(dc), 3u);
  PlatDrawItem item{};
  ASSERT_TRUE(plat_DrawGet(dc, 0, &item));
  EXPECT_EQ(item.kind, static_cast<DWORD>(PLAT_DRAW_TEXT));
  EXPECT_EQ(local_RectText(item.rect), "100,200," + std::to_string(100 + widths[0] + widths[1]) + "," +
                                           std::to_string(200 + metric.tmHeight));
  EXPECT_EQ(std::u16string(item.text), u"AB");
  EXPECT_EQ(std::u16string(item.face), u"Arial");
  EXPECT_EQ(item.colour, RGB(0x11, 0x22, 0x33));
  EXPECT_EQ(item.height, 40);
  EXPECT_EQ(item.weight, 700);
  EXPECT_EQ(item.escapement, 900);
  ASSERT_TRUE(plat_DrawGet(dc, 1, &item));
  EXPECT_EQ(item.kind, static_cast<DWORD>(PLAT_DRAW_LINE));
  EXPECT_EQ(local_RectText(item.rect), "10,10,61,41");
  EXPECT_EQ(item.colour, RGB(0xFF, 0, 0));
  ASSERT_TRUE(plat_DrawGet(dc, 2, &item));
  EXPECT_EQ(item.kind, static_cast<DWORD>(PLAT_DRAW_LINE));
  EXPECT_EQ(local_RectText(item.rect), "100,100,140,120");

  EXPECT_EQ(EndPage(dc), 1);
  EXPECT_EQ(EndDoc(dc), 1);
  EXPECT_TRUE(DeleteDC(dc));
}

// The ANSI form makes the same context from an ANSI devmode; the driver's
// answer to an escape, written into the caller's input, reaches the caller.
TEST_F(PrinterDcTest, AnsiContextsAndAnswersInTheInput) {
  std::vector<BYTE> ansi(sizeof(DEVMODEA) + 8, 0);
  DEVMODEA head{};
  head.dmSize = sizeof head;
  head.dmDriverExtra = 8;
  head.dmPaperWidth = 300;
  head.dmPaperLength = 400;
  memcpy(ansi.data(), &head, sizeof head);
  HDC dc = CreateDCA(nullptr, "Recorder", nullptr, ansi.data());
  ASSERT_NE(dc, nullptr) << GetLastError();
  PlatPrinterDcInfo info{};
  ASSERT_TRUE(plat_GdiPrinterDcInfo(dc, &info));
  EXPECT_EQ(info.gdiInfo.ulHorzRes, 300u);
  EXPECT_EQ(info.gdiInfo.ulVertRes, 400u);
  // A notice of escape 4608: the driver writes its result into the header.
  BYTE header[16] = {0xF6, 0xFF, 0xFF, 0xFF, 0, 0, 0xE8, 0x03};
  EXPECT_EQ(ExtEscape(dc, 4608, sizeof header, reinterpret_cast<LPCSTR>(header), 0, nullptr), 1);
  EXPECT_EQ(header[0], 1);
  EXPECT_EQ(header[3], 0);
  EXPECT_TRUE(DeleteDC(dc));
  // A devmode whose public part is too short to be one.
  head.dmSize = 20;
  memcpy(ansi.data(), &head, sizeof head);
  SetLastError(0);
  EXPECT_EQ(CreateDCA(nullptr, "Recorder", nullptr, ansi.data()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}
