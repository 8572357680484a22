/*
 * Plays a two-page sample document through a printer driver and, beside each call, notes the log
 * line the driver should write. The calls must come in the order host_Load, host_PrintSample,
 * host_Unload; all three share the TestHost, whose functions map supplies the entry points and
 * whose expected and failures lists collect the outcome. A drawing step builds its engine objects,
 * calls the driver on host->target, appends its expected lines and frees what it built, except for
 * the hatch brush, which lives across pages. Since expected is a plain sequence, steps and their
 * lines have to stay in calling order.
 */
#include "test-host.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The driver is reached through untyped pointers, so the compiler cannot check these signatures
// against it. An argument list that differs from the driver's own would go unnoticed until the
// call misbehaves.
typedef BOOL (*PFN_EnableDriver)(ULONG, ULONG, DRVENABLEDATA*);
typedef VOID (*PFN_DisableDriver)(void);
typedef DHPDEV (*PFN_EnablePDEV)(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV, LPWSTR,
                                 HANDLE);
typedef VOID (*PFN_CompletePDEV)(DHPDEV, HDEV);
typedef VOID (*PFN_DisablePDEV)(DHPDEV);
typedef HSURF (*PFN_EnableSurface)(DHPDEV);
typedef VOID (*PFN_DisableSurface)(DHPDEV);
typedef BOOL (*PFN_StartDoc)(SURFOBJ*, LPWSTR, DWORD);
typedef BOOL (*PFN_Page)(SURFOBJ*);
typedef BOOL (*PFN_EndDoc)(SURFOBJ*, FLONG);
typedef BOOL (*PFN_FillPath)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG);
typedef BOOL (*PFN_StrokePath)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX);
typedef BOOL (*PFN_BitBlt)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*,
                           POINTL*, ROP4);
typedef BOOL (*PFN_CopyBits)(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*);
typedef BOOL (*PFN_StretchBlt)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*,
                               RECTL*, POINTL*, ULONG);
typedef BOOL (*PFN_StretchBltROP)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*,
                                  RECTL*, RECTL*, POINTL*, ULONG, BRUSHOBJ*, DWORD);
typedef BOOL (*PFN_TextOut)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX);
typedef ULONG (*PFN_Escape)(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID);

// Returns null for an index the driver did not supply. The steps call the result at once, so each
// index used through here has to be in the required list of host_PrintSample.
template <typename T>
T local_Entry(TestHost* host, ULONG index) {
  auto found = host->functions.find(index);
  if (found == host->functions.end()) return nullptr;
  // The detour over void (*)(void) keeps GCC and Clang from warning about a cast between unlike
  // function types.
  return reinterpret_cast<T>(reinterpret_cast<void (*)(void)>(found->second));
}

// The attribute makes the compiler check the arguments against the format. It sits on a separate
// declaration because GCC does not accept it after the declarator of a definition.
std::string local_Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string local_Format(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

std::string local_Rect(const RECTL& r) { return local_Format("(%d,%d,%d,%d)", r.left, r.top, r.right, r.bottom); }

// The driver's description of a path, from the records the host built.
std::string local_PathText(const std::vector<PlatPathRecord>& records, FLONG fl) {
  unsigned points = 0;
  std::string kinds;
  // The first point seeds the bounds. Starting from the zero box instead would pin left and top at
  // 0 or below: the solid fill's rectangle would give (0,0,8000,4800) rather than
  // (1600,1600,8000,4800). Without points the box stays all zero.
  bool first = true;
  RECTFX b{0, 0, 0, 0};
  for (const PlatPathRecord& record : records) {
    points += record.count;
    kinds += local_Format("%s%X", kinds.empty() ? "" : ",", record.flags);
    for (ULONG i = 0; i < record.count; ++i) {
      const POINTFIX& p = record.points[i];
      if (first) {
        b = RECTFX{p.x, p.y, p.x, p.y};
        first = false;
      }
      b.xLeft = std::min(b.xLeft, p.x);
      b.yTop = std::min(b.yTop, p.y);
      b.xRight = std::max(b.xRight, p.x);
      b.yBottom = std::max(b.yBottom, p.y);
    }
  }
  return local_Format("records=%zu points=%u flags=%s fl=0x%X bounds=(%d,%d,%d,%d)", records.size(), points,
                      kinds.c_str(), fl, b.xLeft, b.yTop, b.xRight, b.yBottom);
}

// Whole pixels to 28.4 fixed point: 100 becomes 1600.
POINTFIX local_Px(LONG x, LONG y) { return POINTFIX{x * 16, y * 16}; }

const char* local_Target(TestHost* host) {
  // Static so that the returned pointer outlives the call. The next call overwrites the text, so
  // it must be used before that.
  static std::string text;
  text = local_Format("fmt%u:%dx%d", host->target->iBitmapFormat, host->target->sizlBitmap.cx,
                      host->target->sizlBitmap.cy);
  return text.c_str();
}

// ---------------------------------------------------------------------------
// The drawing steps of the sample document.

struct Brushes {
  // Built by the first step that needs it and freed by host_PrintSample after the last page.
  BRUSHOBJ* hatch = nullptr;
  // Tells whether the RealizeBrush line was already expected; the driver itself never sees this
  // flag.
  bool hatchRealized = false;
};

// A refused call is noted and the document goes on, so later steps still run and one pass can
// gather several failures.
void local_Check(TestHost* host, const char* step, BOOL result) {
  if (!result) host->failures.push_back(step);
}

void local_SolidFill(TestHost* host, Brushes*) {
  const POINTFIX corners[] = {local_Px(100, 100), local_Px(500, 100), local_Px(500, 300), local_Px(100, 300)};
  // TRUE closes the figure, which is why the expected flags include PD_CLOSEFIGURE; the dashed
  // stroke passes FALSE and expects none.
  PATHOBJ* path = plat_BuildPolygonPath(corners, 4, TRUE);
  CLIPOBJ* clip = plat_BuildTrivialClip(nullptr);
  BRUSHOBJ* brush = plat_BuildSolidBrush(plat_EngColor(0xFF, 0, 0));
  local_Check(host, "solid fill",
              local_Entry<PFN_FillPath>(host, INDEX_DrvFillPath)(host->target, path, clip, brush, nullptr, 0x0D0D,
                                                                  FP_ALTERNATEMODE));
  host->expected.push_back("FillPath clip=trivial path=[" +
                           local_PathText({{PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, 4, corners}}, 0) +
                           "] brush=solid:FF0000 mix=0x0D0D options=1");
  plat_FreeBrush(brush);
  plat_FreeClip(clip);
  plat_FreePath(path);
}

void local_HatchTriangle(TestHost* host, Brushes* brushes) {
  const POINTFIX corners[] = {local_Px(600, 100), local_Px(900, 400), local_Px(600, 400)};
  PATHOBJ* path = plat_BuildPolygonPath(corners, 3, TRUE);
  // The clip ends at y = 350 while the triangle reaches 400. The log must still give the unclipped
  // path bounds, (9600,1600,14400,6400).
  const RECTL area{550, 50, 950, 350};
  CLIPOBJ* clip = plat_BuildRectClip(&area);
  if (brushes->hatch == nullptr) {
    brushes->hatch = plat_BuildHatchBrush(HS_FDIAGONAL, plat_EngColor(0, 0, 0xFF), plat_EngColor(0xFF, 0xFF, 0xFF),
                                          host->target);
  }
  local_Check(host, "hatch fill",
              local_Entry<PFN_FillPath>(host, INDEX_DrvFillPath)(host->target, path, clip, brushes->hatch, nullptr,
                                                                  0x0D0D, FP_WINDINGMODE));
  // Realization is expected once, on the first fill, and ahead of that fill's own line. Page two
  // passes the same brush, so realizing it again would add a line that is not expected.
  if (!brushes->hatchRealized) {
    host->expected.push_back(local_Format("RealizeBrush hatch=2 pattern=fmt1:8x8 xlate=table2 target=%s",
                                          local_Target(host)));
    brushes->hatchRealized = true;
  }
  host->expected.push_back("FillPath clip=rect" + local_Rect(area) + " path=[" +
                           local_PathText({{PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, 3, corners}}, 0) +
                           "] brush=hatch:2 mix=0x0D0D options=2");
  plat_FreeClip(clip);
  plat_FreePath(path);
}

void local_WideBezierUnderRegion(TestHost* host, Brushes*) {
  const POINTFIX start[] = {local_Px(100, 500)};
  // Three points make one Bezier segment from the start point of the first record, so the path
  // counts 4 points. Its bounds, (1600,6400,11200,11200), come from the control points, not from
  // the curve.
  const POINTFIX curve[] = {local_Px(300, 400), local_Px(500, 700), local_Px(700, 500)};
  const std::vector<PlatPathRecord> records = {{PD_BEGINSUBPATH, 1, start},
                                               {PD_BEZIERS | PD_ENDSUBPATH, 3, curve}};
  PATHOBJ* path = plat_BuildPath(records.data(), 2, 0);
  const POINTFIX pentagon[] = {local_Px(80, 380), local_Px(720, 380), local_Px(760, 600), local_Px(400, 760),
                               local_Px(40, 600)};
  PATHOBJ* regionPath = plat_BuildPolygonPath(pentagon, 5, TRUE);
  CLIPOBJ* clip = plat_BuildRegionClip(regionPath);
  // An identity transform is logged as xform=0; passing no transform, as the dashed stroke does,
  // is logged as xform=-1.
  const XFORML identity{1, 0, 0, 1, 0, 0};
  XFORMOBJ* xform = plat_BuildXform(&identity);
  BRUSHOBJ* brush = plat_BuildSolidBrush(plat_EngColor(0, 0x80, 0));
  // FLOAT_LONG is a union: a geometric line takes its width from the float e, a cosmetic one from
  // the integer l. The member set has to match the line type.
  FLOAT_LONG width;
  width.e = 8.0f;
  FLOAT_LONG state;
  state.l = 0;
  LINEATTRS* line = plat_BuildLineAttrs(LA_GEOMETRIC, JOIN_ROUND, ENDCAP_ROUND, width, 10.0f, nullptr, 0, state);
  local_Check(host, "wide bezier",
              local_Entry<PFN_StrokePath>(host, INDEX_DrvStrokePath)(host->target, path, clip, xform, brush, nullptr,
                                                                      line, 0x0D0D));
  host->expected.push_back(
      "StrokePath clip=region[" +
      local_PathText({{PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, 5, pentagon}}, 0) + "] path=[" +
      local_PathText(records, PO_BEZIERS) + "] brush=solid:008000 line=geometric:w8.0 styles=0 xform=0 mix=0x0D0D");
  plat_FreeLineAttrs(line);
  plat_FreeBrush(brush);
  plat_FreeXform(xform);
  plat_FreeClip(clip);
  plat_FreePath(regionPath);
  plat_FreePath(path);
}

void local_DashedCosmetic(TestHost* host, Brushes*) {
  const POINTFIX points[] = {local_Px(100, 800), local_Px(900, 800), local_Px(900, 900)};
  PATHOBJ* path = plat_BuildPolygonPath(points, 3, FALSE);
  BRUSHOBJ* brush = plat_BuildSolidBrush(0);
  FLOAT_LONG width, state, style[2];
  width.l = 1;
  state.l = 0;
  // The array gives a dash of 3 and a gap of 1 style units; the log shows the count first, then
  // both lengths: 2,3,1.
  style[0].l = 3;
  style[1].l = 1;
  LINEATTRS* line = plat_BuildLineAttrs(LA_STYLED, JOIN_MITER, ENDCAP_BUTT, width, 10.0f, style, 2, state);
  local_Check(host, "dashed stroke",
              local_Entry<PFN_StrokePath>(host, INDEX_DrvStrokePath)(host->target, path, nullptr, nullptr, brush,
                                                                      nullptr, line, 0x0D0D));
  host->expected.push_back("StrokePath clip=none path=[" +
                           local_PathText({{PD_BEGINSUBPATH | PD_ENDSUBPATH, 3, points}}, 0) +
                           "] brush=solid:000000 line=cosmetic:w1 styles=2,3,1 xform=-1 mix=0x0D0D");
  plat_FreeLineAttrs(line);
  plat_FreeBrush(brush);
  plat_FreePath(path);
}

void local_EllipseFill(TestHost* host, Brushes*) {
  // Already in fixed point: x from 100 to 500 and y from 1000 to 1300 pixels.
  const RECTFX bounds{1600, 16000, 8000, 20800};
  PATHOBJ* path = plat_BuildEllipsePath(&bounds);
  BRUSHOBJ* brush = plat_BuildSolidBrush(plat_EngColor(0xFF, 0xFF, 0));
  local_Check(host, "ellipse fill",
              local_Entry<PFN_FillPath>(host, INDEX_DrvFillPath)(host->target, path, nullptr, brush, nullptr, 0x0D0D,
                                                                  FP_ALTERNATEMODE));
  // Written by hand, since the builder makes the records itself. The ellipse is a start point plus
  // four Bezier quarters of three points, 1 + 12 = 13; flags 1A are PD_BEZIERS, PD_ENDSUBPATH and
  // PD_CLOSEFIGURE.
  host->expected.push_back(
      "FillPath clip=none path=[records=2 points=13 flags=1,1A fl=0x3 bounds=(1600,16000,8000,20800)] "
      "brush=solid:FFFF00 mix=0x0D0D options=1");
  plat_FreeBrush(brush);
  plat_FreePath(path);
}

void local_PatternFill(TestHost* host, Brushes*) {
  SURFOBJ* pattern = plat_BuildBitmap(BMF_8BPP, 8, 8, 0, 0);
  const ULONG palette[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  XLATEOBJ* xlate = plat_BuildXlate(PLAT_XLATE_TABLE, palette, 4);
  BRUSHOBJ* brush = plat_BuildPatternBrush(pattern, xlate, nullptr, host->target);
  const POINTFIX corners[] = {local_Px(10, 10), local_Px(60, 10), local_Px(60, 60), local_Px(10, 60)};
  PATHOBJ* path = plat_BuildPolygonPath(corners, 4, TRUE);
  // Two fills with the same brush: one realization.
  for (int i = 0; i < 2; ++i) {
    local_Check(host, "pattern fill",
                local_Entry<PFN_FillPath>(host, INDEX_DrvFillPath)(host->target, path, nullptr, brush, nullptr,
                                                                    0x0D0D, FP_ALTERNATEMODE));
    if (i == 0) {
      host->expected.push_back(local_Format("RealizeBrush hatch=6 pattern=fmt3:8x8 xlate=table4 target=%s",
                                            local_Target(host)));
    }
    host->expected.push_back("FillPath clip=none path=[" +
                             local_PathText({{PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, 4, corners}}, 0) +
                             "] brush=pattern:fmt3:8x8 mix=0x0D0D options=1");
  }
  host->patternRealizeCount = plat_BrushRealizeCount(brush);
  plat_FreePath(path);
  plat_FreeBrush(brush);
  plat_FreeXlate(xlate);
  plat_FreeBitmap(pattern);
}

void local_Stretch24(TestHost* host, Brushes*) {
  SURFOBJ* source = plat_BuildBitmap(BMF_24BPP, 40, 30, 0, 0);
  XLATEOBJ* xlate = plat_BuildXlate(PLAT_XLATE_IDENTITY, nullptr, 0);
  CLIPOBJ* clip = plat_BuildTrivialClip(nullptr);
  RECTL sourceRect{0, 0, 40, 30}, targetRect{1000, 100, 1400, 400};
  local_Check(host, "stretch",
              local_Entry<PFN_StretchBlt>(host, INDEX_DrvStretchBlt)(host->target, source, nullptr, clip, xlate,
                                                                      nullptr, nullptr, &targetRect, &sourceRect,
                                                                      nullptr, 3));
  host->expected.push_back("StretchBlt src=fmt5:40x30 xlate=probe:00112233 clip=trivial srcRect=" +
                           local_Rect(sourceRect) + " dst=" + local_Rect(targetRect) + " mode=3");
  plat_FreeClip(clip);
  plat_FreeXlate(xlate);
  plat_FreeBitmap(source);
}

void local_Copy8(TestHost* host, Brushes*) {
  SURFOBJ* source = plat_BuildBitmap(BMF_8BPP, 16, 16, PLAT_BITMAP_TOPDOWN, 20);
  std::vector<ULONG> palette(256);
  // Each entry gets its own colour, a ramp from black to yellow over the 256 indexes an 8-bit
  // pixel can hold.
  for (ULONG i = 0; i < 256; ++i) palette[i] = plat_EngColor(static_cast<BYTE>(i), static_cast<BYTE>(i), 0);
  XLATEOBJ* xlate = plat_BuildXlate(PLAT_XLATE_TABLE, palette.data(), 256);
  const RECTL area{1000, 500, 1016, 516};
  CLIPOBJ* clip = plat_BuildRectClip(&area);
  RECTL targetRect = area;
  POINTL origin{0, 0};
  local_Check(host, "copy",
              local_Entry<PFN_CopyBits>(host, INDEX_DrvCopyBits)(host->target, source, clip, xlate, &targetRect,
                                                                  &origin));
  host->expected.push_back("CopyBits src=fmt3:16x16 xlate=table256 clip=rect" + local_Rect(area) +
                           " dst=" + local_Rect(targetRect));
  plat_FreeClip(clip);
  plat_FreeXlate(xlate);
  plat_FreeBitmap(source);
}

void local_Mask1(TestHost* host, Brushes*) {
  SURFOBJ* source = plat_BuildBitmap(BMF_1BPP, 32, 32, 0, 0);
  const ULONG palette[2] = {0x000000, 0xFFFFFF};
  XLATEOBJ* xlate = plat_BuildXlate(PLAT_XLATE_TABLE, palette, 2);
  BRUSHOBJ* brush = plat_BuildSolidBrush(plat_EngColor(0, 0, 0xFF));
  RECTL targetRect{1100, 600, 1132, 632};
  POINTL origin{0, 0};
  // A ROP4 has one ternary code in its low byte for foreground mask pixels and another in its high
  // byte for background ones. With both bytes equal, B8 and B8, the mask makes no difference, so
  // none is passed.
  local_Check(host, "mask",
              local_Entry<PFN_BitBlt>(host, INDEX_DrvBitBlt)(host->target, source, nullptr, nullptr, xlate,
                                                              &targetRect, &origin, nullptr, brush, nullptr, 0xB8B8));
  host->expected.push_back("BitBlt rop=0xB8B8 src=fmt1:32x32 mask=none xlate=table2 brush=solid:0000FF clip=none dst=" +
                           local_Rect(targetRect));
  // A true four-operand operation, which the driver hands back to the engine.
  local_Check(host, "rop4",
              local_Entry<PFN_BitBlt>(host, INDEX_DrvBitBlt)(host->target, source, nullptr, nullptr, xlate,
                                                              &targetRect, &origin, nullptr, brush, nullptr, 0x00FF));
  host->expected.push_back("BitBlt rop=0x00FF src=fmt1:32x32 mask=none xlate=table2 brush=solid:0000FF clip=none dst=" +
                           local_Rect(targetRect));
  // Source and target are both 32x32, so this call exercises the raster operation without any
  // scaling. Its two bytes differ, CC and AA.
  RECTL sourceRect{0, 0, 32, 32};
  local_Check(host, "stretch rop",
              local_Entry<PFN_StretchBltROP>(host, INDEX_DrvStretchBltROP)(
                  host->target, source, nullptr, nullptr, xlate, nullptr, nullptr, &targetRect, &sourceRect, nullptr,
                  3, brush, 0xCCAA));
  host->expected.push_back("StretchBltROP rop=0xCCAA src=fmt1:32x32 dst=" + local_Rect(targetRect));
  plat_FreeBrush(brush);
  plat_FreeXlate(xlate);
  plat_FreeBitmap(source);
}

// The steps share one signature without room for a piece size, so host_PrintSample leaves it here
// before running them. 0 means the string comes whole.
ULONG g_pieceSize = 0;

void local_Hello(TestHost* host, Brushes*) {
  const char16_t text[] = u"Hello";
  HGLYPH glyphs[5];
  POINTL positions[5];
  std::string glyphText;
  for (int i = 0; i < 5; ++i) {
    // Character codes serve as glyph indexes, so the log shows H as 48@100,1200 and e, 50 pixels
    // on, as 65@150,1200.
    glyphs[i] = text[i];
    positions[i] = POINTL{100 + 50 * i, 1200};
    glyphText += local_Format("%s%X@%d,%d", i == 0 ? "" : " ", static_cast<unsigned>(text[i]), positions[i].x,
                              positions[i].y);
  }
  PlatStringSpec spec{};
  spec.count = 5;
  spec.glyphs = glyphs;
  spec.positions = positions;
  spec.text = text;
  spec.flAccel = SO_HORIZONTAL;
  spec.background = RECTL{100, 1150, 350, 1210};
  spec.pieceSize = g_pieceSize;
  STROBJ* string = plat_BuildString(&spec);
  PlatFontSpec fontSpec{};
  fontSpec.flFontType = FO_TYPE_TRUETYPE;
  fontSpec.xform = XFORML{0.02f, 0, 0, 0.02f, 0, 0};
  fontSpec.familyName = u"Arial";
  FONTOBJ* font = plat_BuildFont(&fontSpec);
  CLIPOBJ* clip = plat_BuildTrivialClip(nullptr);
  BRUSHOBJ* fore = plat_BuildSolidBrush(0);
  BRUSHOBJ* back = plat_BuildSolidBrush(plat_EngColor(0xFF, 0xFF, 0xFF));
  RECTL opaque{100, 1150, 350, 1210};
  // DrvTextOut gets no count for the extra rectangles; the empty one ends the list and is
  // therefore not in the expected line.
  RECTL extra[2] = {{100, 1205, 350, 1208}, {0, 0, 0, 0}};
  POINTL origin{0, 0};
  local_Check(host, "text",
              local_Entry<PFN_TextOut>(host, INDEX_DrvTextOut)(host->target, string, font, clip, extra, &opaque, fore,
                                                                back, &origin, 0x0D0D));
  // Rounded up: 5 glyphs in pieces of 2 take (5 + 1) / 2 = 3, in pieces of 3 they take 7 / 3 = 2.
  // Zero is handled apart because it would be the divisor.
  const unsigned pieces = g_pieceSize == 0 ? 1 : (5 + g_pieceSize - 1) / g_pieceSize;
  // Six outline points per canned glyph.
  host->expected.push_back(local_Format("TextOut text=Hello face=Arial glyphs=[%s] pieces=%u bitmaps=5 "
                                        "outline-points=30 clip=trivial opaque=%s extra=%s fore=solid:000000 "
                                        "mix=0x0D0D",
                                        glyphText.c_str(), pieces, local_Rect(opaque).c_str(),
                                        local_Rect(extra[0]).c_str()));
  plat_FreeBrush(back);
  plat_FreeBrush(fore);
  plat_FreeClip(clip);
  plat_FreeFont(font);
  plat_FreeString(string);
}

void local_Escapes(TestHost* host, Brushes*) {
  auto escape = local_Entry<PFN_Escape>(host, INDEX_DrvEscape);
  // Both input buffers start with their own length, 8 here and 64 in the chunk below. The return
  // values do not go through local_Check, so an escape is judged by its log line alone.
  BYTE query[8] = {8, 0, 0, 0, 1, 0, 0, 0};
  BYTE answer[4] = {};
  escape(host->target, 4209, sizeof query, query, sizeof answer, answer);
  host->expected.push_back("Escape code=4209 in=8 out=4");
  std::vector<BYTE> chunk(64, 0);
  chunk[0] = 64;
  escape(host->target, 4210, static_cast<ULONG>(chunk.size()), chunk.data(), 0, nullptr);
  host->expected.push_back("Escape code=4210 in=64 out=0");
}

// Steps without use for the shared brushes leave that parameter unnamed but keep it, so that all
// fit into the page tables.
typedef void (*StepHandler)(TestHost*, Brushes*);

// The sample document, page by page; each page ends with DrvSendPage.
const StepHandler kPage1[] = {local_SolidFill, local_HatchTriangle, local_WideBezierUnderRegion,
                              local_DashedCosmetic, local_EllipseFill, local_PatternFill,
                              local_Stretch24, local_Copy8, local_Mask1, local_Hello, local_Escapes};
const StepHandler kPage2[] = {local_HatchTriangle, local_Hello};

}  // namespace

// False means that the library, its DrvEnableDriver export or the enabling itself failed. In the
// last two cases host->module stays set, so host_Unload can still release it.
bool host_Load(TestHost* host, const char16_t* fileName) {
  host->module = LoadLibraryW(reinterpret_cast<LPCWSTR>(fileName));
  if (host->module == nullptr) return false;
  auto enable = reinterpret_cast<PFN_EnableDriver>(
      reinterpret_cast<void (*)(void)>(GetProcAddress(host->module, "DrvEnableDriver")));
  DRVENABLEDATA data{};
  if (enable == nullptr || !enable(DDI_DRIVER_VERSION_NT4, sizeof data, &data)) return false;
  host->driverVersion = data.iDriverVersion;
  host->expected.push_back(local_Format("EnableDriver rows=%u", data.c));
  // tableOrder keeps the rows in the driver's sequence, while functions serves lookup by index; on
  // a duplicate index the later row wins there.
  for (ULONG i = 0; i < data.c; ++i) {
    host->tableOrder.push_back(data.pdrvfn[i].iFunc);
    host->functions[data.pdrvfn[i].iFunc] = data.pdrvfn[i].pfn;
  }
  plat_EngRegisterDriver(data.pdrvfn, data.c);
  return true;
}

// False means that setup failed: a missing entry point, no pdev or no target surface. Refused
// drawing calls do not change the result; they are listed in host->failures.
bool host_PrintSample(TestHost* host, ULONG pieceSize) {
  // Checked up front because the result of local_Entry is called without a null test.
  // DrvRealizeBrush is listed although no step calls it: realizing goes through the engine.
  const ULONG required[] = {INDEX_DrvEnablePDEV, INDEX_DrvCompletePDEV, INDEX_DrvEnableSurface, INDEX_DrvStartDoc,
                            INDEX_DrvStartPage,  INDEX_DrvSendPage,     INDEX_DrvEndDoc,        INDEX_DrvDisableSurface,
                            INDEX_DrvDisablePDEV, INDEX_DrvFillPath,    INDEX_DrvStrokePath,    INDEX_DrvBitBlt,
                            INDEX_DrvCopyBits,   INDEX_DrvStretchBlt,   INDEX_DrvStretchBltROP, INDEX_DrvTextOut,
                            INDEX_DrvEscape,     INDEX_DrvRealizeBrush};
  for (ULONG index : required) {
    if (host->functions.count(index) == 0) return false;
  }
  g_pieceSize = pieceSize;
  host->device = plat_EngCreateDevice();
  DEVMODEW devmode{};
  devmode.dmSize = sizeof devmode;
  // The driver sizes its surface from these, so they must agree with the 2000x3000 expected from
  // EnableSurface below.
  devmode.dmPaperWidth = 2000;
  devmode.dmPaperLength = 3000;
  GDIINFO gdiInfo{};
  DEVINFO devInfo{};
  HSURF patterns[HS_DDI_MAX] = {};
  char16_t deviceName[] = u"RecPrinter";
  char16_t documentName[] = u"Sample";
  host->pdev = local_Entry<PFN_EnablePDEV>(host, INDEX_DrvEnablePDEV)(
      &devmode, nullptr, HS_DDI_MAX, patterns, sizeof gdiInfo, reinterpret_cast<ULONG*>(&gdiInfo), sizeof devInfo,
      &devInfo, host->device, reinterpret_cast<LPWSTR>(deviceName), nullptr);
  host->expected.push_back(
      local_Format("EnablePDEV device=RecPrinter gdiinfo=%zu devinfo=%zu", sizeof gdiInfo, sizeof devInfo));
  if (host->pdev == nullptr) return false;
  plat_EngSetDevicePdev(host->device, host->pdev);
  local_Entry<PFN_CompletePDEV>(host, INDEX_DrvCompletePDEV)(host->pdev, host->device);
  host->expected.push_back("CompletePDEV");
  host->surface = local_Entry<PFN_EnableSurface>(host, INDEX_DrvEnableSurface)(host->pdev);
  host->expected.push_back("EnableSurface 2000x3000");
  // The driver returns a handle; locking it yields the SURFOBJ that the steps pass as target. It
  // has to be unlocked again before the surface is disabled.
  host->target = EngLockSurface(host->surface);
  if (host->target == nullptr) return false;
  local_Check(host, "start doc",
              local_Entry<PFN_StartDoc>(host, INDEX_DrvStartDoc)(host->target,
                                                                  reinterpret_cast<LPWSTR>(documentName), 7));
  host->expected.push_back("StartDoc doc=Sample job=7 pdev=ok");

  // Declared outside the page loop, so page two finds the hatch brush and the realized flag from
  // page one.
  Brushes brushes;
  for (int page = 0; page < 2; ++page) {
    local_Check(host, "start page", local_Entry<PFN_Page>(host, INDEX_DrvStartPage)(host->target));
    host->expected.push_back("StartPage");
    if (page == 0) {
      for (StepHandler step : kPage1) step(host, &brushes);
    } else {
      for (StepHandler step : kPage2) step(host, &brushes);
    }
    local_Check(host, "send page", local_Entry<PFN_Page>(host, INDEX_DrvSendPage)(host->target));
    host->expected.push_back("SendPage");
  }
  host->hatchRealizeCount = plat_BrushRealizeCount(brushes.hatch);
  plat_FreeBrush(brushes.hatch);

  local_Check(host, "end doc", local_Entry<PFN_EndDoc>(host, INDEX_DrvEndDoc)(host->target, 0));
  host->expected.push_back("EndDoc flags=0");
  // Teardown runs against the setup order: target unlocked, surface disabled, pdev disabled,
  // device deleted last. target, pdev and device are set to null as each is finished with.
  EngUnlockSurface(host->target);
  host->target = nullptr;
  local_Entry<PFN_DisableSurface>(host, INDEX_DrvDisableSurface)(host->pdev);
  host->expected.push_back("DisableSurface");
  local_Entry<PFN_DisablePDEV>(host, INDEX_DrvDisablePDEV)(host->pdev);
  host->expected.push_back("DisablePDEV");
  host->pdev = nullptr;
  plat_EngDeleteDevice(host->device);
  host->device = nullptr;
  return true;
}

// Does nothing without a loaded module, so calling it twice adds no second DisableDriver line.
void host_Unload(TestHost* host) {
  if (host->module == nullptr) return;
  auto disable = reinterpret_cast<PFN_DisableDriver>(
      reinterpret_cast<void (*)(void)>(GetProcAddress(host->module, "DrvDisableDriver")));
  if (disable != nullptr) {
    disable();
    host->expected.push_back("DisableDriver");
  }
  // The engine's table must be cleared before FreeLibrary, for its pointers lead into the module's
  // code and would dangle once that is unmapped.
  plat_EngRegisterDriver(nullptr, 0);
  FreeLibrary(host->module);
  host->module = nullptr;
}
