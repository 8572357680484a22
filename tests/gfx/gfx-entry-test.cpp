// The driver level of gfxcore: DrvEnableDriver's table, DrvQueryDriverInfo
// and the entry and exit lines of every export.
#include <cstring>
#include <sstream>

#include "gfx-fixture.h"

namespace {

using GfxEntryTest = GfxTest;

// Splits on the line feed and drops one trailing carriage return, so a log written with CRLF
// compares equal to plain literals. Empty lines stay in the result as empty strings, while a final
// newline adds no extra element.
std::vector<std::string> local_Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

// Each refusal breaks just one argument: first a version one below 0x20000 with the full record
// size, then an accepted version with a size one byte short. The last error is reset before each
// call, so a 119 left by the first cannot satisfy the second check. The zero count and null table
// pointer at the end show that neither refusal handed out a table.
TEST_F(GfxEntryTest, EnableDriverRefusesOldEnginesAndShortRecords) {
  ASSERT_TRUE(load());
  DRVENABLEDATA data{};
  SetLastError(0);
  EXPECT_FALSE(fn_.enableDriver(0x1FFFF, sizeof data, &data));
  EXPECT_EQ(GetLastError(), 119u);
  SetLastError(0);
  EXPECT_FALSE(fn_.enableDriver(DDI_DRIVER_VERSION_NT4, sizeof data - 1, &data));
  EXPECT_EQ(GetLastError(), 119u);
  EXPECT_EQ(data.c, 0u);
  EXPECT_EQ(data.pdrvfn, nullptr);
}

TEST_F(GfxEntryTest, EnableDriverHandsOutTheTableInItsOrder) {
  ASSERT_TRUE(load());
  DRVENABLEDATA data{};
  ASSERT_TRUE(fn_.enableDriver(DDI_DRIVER_VERSION_NT4, sizeof data, &data));
  // The export is called directly here rather than through the fixture's enableDriver(), so the
  // flag has to be set by hand for TearDown to call DrvDisableDriver.
  driverEnabled_ = true;
  EXPECT_EQ(data.iDriverVersion, 0x20000u);
  // This has to be a fatal check, because the loop below reads 25 entries and would run past the
  // end of a shorter table.
  ASSERT_EQ(data.c, 25u);
  // Paired by position with the names below: entry 1, for example, must carry index 7 and point to
  // DrvResetPDEV. Adding or moving an entry means changing both arrays, the count and the loop
  // bound together.
  const ULONG indexes[25] = {0, 7, 1, 2, 3, 4, 18, 20, 19, 23, 26, 27, 28, 53, 32, 14, 15, 16, 12, 33, 35, 24, 34, 37, 69};
  const char* names[25] = {"DrvEnablePDEV", "DrvResetPDEV", "DrvCompletePDEV", "DrvDisablePDEV", "DrvEnableSurface",
                           "DrvDisableSurface", "DrvBitBlt", "DrvStretchBlt", "DrvCopyBits", "DrvTextOut",
                           "DrvQueryFont", "DrvQueryFontTree", "DrvQueryFontData", "DrvQueryAdvanceWidths",
                           "DrvSendPage", "DrvStrokePath", "DrvFillPath", "DrvStrokeAndFillPath", "DrvRealizeBrush",
                           "DrvStartPage", "DrvStartDoc", "DrvEscape", "DrvEndDoc", "DrvGetGlyphMode",
                           "DrvStretchBltROP"};
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(data.pdrvfn[i].iFunc, indexes[i]) << i;
    // The expected address is looked up by name with proc() and not taken from fn_, since load()
    // replaces the startDoc and endDoc slots there with the fixture's wrappers.
    EXPECT_EQ(reinterpret_cast<void*>(data.pdrvfn[i].pfn), reinterpret_cast<void*>(proc(names[i]))) << names[i];
  }
}

// DrvQueryDriverInfo's answers and last errors, with the trace switch off
// and with every call traced: writing the exit line keeps the error.
TEST_F(GfxEntryTest, QueryDriverInfoAnswersUserMode) {
  // One call and its expected outcome. 0x55 and 0xABABABAB are the values the test puts into the
  // two outputs beforehand, so finding them again means the call left that output alone. A size of
  // 3 fails but still reports the 4 bytes needed, whereas mode 2 changes neither output.
  struct Case {
    DWORD mode;
    DWORD size;
    BOOL result;
    DWORD error;
    DWORD needed;
    DWORD buffer;
  } cases[] = {
      {1, 4, TRUE, 0, 4, 1},
      {1, 3, FALSE, ERROR_INSUFFICIENT_BUFFER, 4, 0xABABABAB},
      {2, 4, FALSE, ERROR_INVALID_PARAMETER, 0x55, 0xABABABAB},
  };
  // The untraced pass runs first. The log is not cleared between the passes, so exit lines from a
  // traced pass could otherwise be found when the untraced one expects none.
  for (DWORD trace : {0x0u, 0x3u}) {
    SCOPED_TRACE(testing::Message() << "trace switch " << trace);
    // The switch is read when the module first traces: each switch loads it anew.
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
    setTrace(trace);
    ASSERT_TRUE(load());
    for (const Case& c : cases) {
      DWORD buffer = 0xABABABAB, needed = 0x55;
      SetLastError(0);
      EXPECT_EQ(fn_.queryDriverInfo(c.mode, &buffer, c.size, &needed), c.result) << c.mode << "/" << c.size;
      // The last error is compared for refused calls only; the 0 in the successful row is never
      // checked.
      if (!c.result) {
        EXPECT_EQ(GetLastError(), c.error);
      }
      EXPECT_EQ(needed, c.needed);
      EXPECT_EQ(buffer, c.buffer);
    }
    // The line searched for comes from the two refused cases, as the successful one returns 1. The
    // comparison works both ways: the line must be there with the switch at 0x3 and absent with it
    // at 0.
    EXPECT_EQ(traceLog().find("OUT>>DrvQueryDriverInfo RetValue = 0") != std::string::npos, trace != 0);
  }
}

namespace {

// Calls every export once with empty arguments.
void local_CallAll(HMODULE module) {
  // Looks the export up in the module itself, so DrvStartDoc and DrvEndDoc are reached without the
  // fixture's job wrappers and no spooler job is started.
  auto p = [module](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); };
  DRVENABLEDATA data{};
  // This call and the next get valid arguments and are expected to succeed with 1; the PDEV,
  // surface and drawing calls that follow run on null handles and objects.
  reinterpret_cast<BOOL (*)(ULONG, ULONG, DRVENABLEDATA*)>(p("DrvEnableDriver"))(0x20000, sizeof data, &data);
  DWORD needed = 0, buffer = 0;
  reinterpret_cast<BOOL (*)(DWORD, PVOID, DWORD, LPDWORD)>(p("DrvQueryDriverInfo"))(1, &buffer, 4, &needed);
  reinterpret_cast<DHPDEV (*)(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV, LPWSTR,
                              HANDLE)>(p("DrvEnablePDEV"))(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr,
                                                           nullptr, nullptr, nullptr);
  reinterpret_cast<VOID (*)(DHPDEV, HDEV)>(p("DrvCompletePDEV"))(nullptr, nullptr);
  reinterpret_cast<BOOL (*)(DHPDEV, DHPDEV)>(p("DrvResetPDEV"))(nullptr, nullptr);
  reinterpret_cast<HSURF (*)(DHPDEV)>(p("DrvEnableSurface"))(nullptr);
  reinterpret_cast<BOOL (*)(SURFOBJ*, LPWSTR, DWORD)>(p("DrvStartDoc"))(nullptr, nullptr, 0);
  reinterpret_cast<BOOL (*)(SURFOBJ*)>(p("DrvStartPage"))(nullptr);
  reinterpret_cast<BOOL (*)(SURFOBJ*)>(p("DrvSendPage"))(nullptr);
  reinterpret_cast<BOOL (*)(SURFOBJ*, FLONG)>(p("DrvEndDoc"))(nullptr, 0);
  reinterpret_cast<ULONG (*)(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID)>(p("DrvEscape"))(nullptr, 0, 0, nullptr, 0,
                                                                                            nullptr);
  reinterpret_cast<BOOL (*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*,
                            POINTL*, ROP4)>(p("DrvBitBlt"))(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                            nullptr, nullptr, nullptr, nullptr, 0);
  reinterpret_cast<BOOL (*)(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*)>(p("DrvCopyBits"))(
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  reinterpret_cast<BOOL (*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*,
                            RECTL*, POINTL*, ULONG)>(p("DrvStretchBlt"))(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                        nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  reinterpret_cast<BOOL (*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*,
                            RECTL*, POINTL*, ULONG, BRUSHOBJ*, DWORD)>(p("DrvStretchBltROP"))(
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0);
  reinterpret_cast<BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX)>(
      p("DrvStrokePath"))(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  reinterpret_cast<BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG)>(p("DrvFillPath"))(
      nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0);
  reinterpret_cast<BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*, POINTL*, MIX,
                            FLONG)>(p("DrvStrokeAndFillPath"))(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                               nullptr, nullptr, 0, 0);
  reinterpret_cast<BOOL (*)(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG)>(p("DrvRealizeBrush"))(
      nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  reinterpret_cast<BOOL (*)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*,
                            MIX)>(p("DrvTextOut"))(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                   nullptr, nullptr, 0);
  reinterpret_cast<ULONG (*)(DHPDEV, FONTOBJ*)>(p("DrvGetGlyphMode"))(nullptr, nullptr);
  // Gives both font queries a real place to store an id, although their expected result is a null
  // pointer.
  ULONG_PTR id = 0;
  reinterpret_cast<IFIMETRICS* (*)(DHPDEV, ULONG_PTR, ULONG, ULONG_PTR*)>(p("DrvQueryFont"))(nullptr, 0, 1, &id);
  reinterpret_cast<PVOID (*)(DHPDEV, ULONG_PTR, ULONG, ULONG, ULONG_PTR*)>(p("DrvQueryFontTree"))(nullptr, 0, 1, 2,
                                                                                               &id);
  reinterpret_cast<LONG (*)(DHPDEV, FONTOBJ*, ULONG, HGLYPH, GLYPHDATA*, PVOID, ULONG)>(p("DrvQueryFontData"))(
      nullptr, nullptr, 1, 0, nullptr, nullptr, 0);
  reinterpret_cast<BOOL (*)(DHPDEV, FONTOBJ*, ULONG, HGLYPH*, PVOID, ULONG)>(p("DrvQueryAdvanceWidths"))(
      nullptr, nullptr, 0, nullptr, nullptr, 0);
  reinterpret_cast<VOID (*)(DHPDEV)>(p("DrvDisableSurface"))(nullptr);
  reinterpret_cast<VOID (*)(DHPDEV)>(p("DrvDisablePDEV"))(nullptr);
  // Balances the DrvEnableDriver call at the top. driverEnabled_ is never set on this path, so
  // TearDown does not disable the driver a second time.
  reinterpret_cast<VOID (*)(void)>(p("DrvDisableDriver"))();
}

}  // namespace

// Checks the text and the order of the call lines together. The mask 0x3 differs from the 0x1 of
// NoCallLinesWithoutTheCallBit by bit 0x2, which is therefore the one that turns these lines on.
TEST_F(GfxEntryTest, EveryExportWritesOneEntryAndOneExitLine) {
  setTrace(0x3);
  ASSERT_TRUE(load());
  local_CallAll(module_);
  const std::vector<std::string> lines = local_Lines(traceLog());
  // Each pair holds the text after the entry mark and the text after the exit mark. Numeric
  // results appear in signed decimal, so DrvEscape shows -1 despite its ULONG return type; null
  // pointers and handles appear as 0x and eight digits; functions returning nothing have no
  // RetValue part.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"DrvEnableDriver", "DrvEnableDriver RetValue = 1"},
      {"DrvQueryDriverInfo", "DrvQueryDriverInfo RetValue = 1"},
      {"DrvEnablePDEV", "DrvEnablePDEV RetValue = 0x00000000"},
      {"DrvCompletePDEV", "DrvCompletePDEV"},
      {"DrvResetPDEV", "DrvResetPDEV RetValue = 0"},
      {"DrvEnableSurface", "DrvEnableSurface RetValue = 0x00000000"},
      {"DrvStartDoc", "DrvStartDoc RetValue = 0"},
      {"DrvStartPage", "DrvStartPage RetValue = 0"},
      {"DrvSendPage", "DrvSendPage RetValue = 0"},
      {"DrvEndDoc", "DrvEndDoc RetValue = 0"},
      {"DrvEscape", "DrvEscape RetValue = -1"},
      {"DrvBitBlt", "DrvBitBlt RetValue = 0"},
      {"DrvCopyBits", "DrvCopyBits RetValue = 0"},
      {"DrvStretchBlt", "DrvStretchBlt RetValue = 0"},
      {"DrvStretchBltROP", "DrvStretchBltROP RetValue = 0"},
      {"DrvStrokePath", "DrvStrokePath RetValue = 0"},
      {"DrvFillPath", "DrvFillPath RetValue = 0"},
      {"DrvStrokeAndFillPath", "DrvStrokeAndFillPath RetValue = 0"},
      {"DrvRealizeBrush", "DrvRealizeBrush RetValue = 0"},
      {"DrvTextOut", "DrvTextOut RetValue = 0"},
      {"DrvGetGlyphMode", "DrvGetGlyphMode RetValue = 1"},
      {"DrvQueryFont", "DrvQueryFont RetValue = 0x00000000"},
      {"DrvQueryFontTree", "DrvQueryFontTree RetValue = 0x00000000"},
      {"DrvQueryFontData", "DrvQueryFontData RetValue = 0"},
      {"DrvQueryAdvanceWidths", "DrvQueryAdvanceWidths RetValue = 0"},
      {"DrvDisableSurface", "DrvDisableSurface"},
      {"DrvDisablePDEV", "DrvDisablePDEV"},
      {"DrvDisableDriver", "DrvDisableDriver"},
  };
  std::vector<std::string> calls;
  for (const std::string& line : lines) {
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    // Lines of any other kind in the log are skipped and do not upset the count.
    if (line.rfind("IN <<", 0) == 0 || line.rfind("OUT>>", 0) == 0) calls.push_back(line);
  }
  // 28 exports give 56 lines. The check is fatal because the loop indexes calls by the size of
  // expected, and the whole log is printed to show which line is extra or absent.
  ASSERT_EQ(calls.size(), expected.size() * 2) << traceLog();
  // Entry and exit lines must strictly alternate: DrvEscape, at i = 10, has to fill calls[20] and
  // calls[21]. An export that reached another traced export before returning would break this
  // pairing.
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(calls[2 * i], "IN <<" + expected[i].first);
    EXPECT_EQ(calls[2 * i + 1], "OUT>>" + expected[i].second);
  }
}

// Makes the same calls as the test above with only bit 0x1 set, and looks for the two marks
// anywhere in the log, not just at line starts.
TEST_F(GfxEntryTest, NoCallLinesWithoutTheCallBit) {
  setTrace(0x1);
  ASSERT_TRUE(load());
  local_CallAll(module_);
  const std::string log = traceLog();
  EXPECT_EQ(log.find("IN <<"), std::string::npos);
  EXPECT_EQ(log.find("OUT>>"), std::string::npos);
}
