// Text over the real outline fonts: extents that grow with the text and
// the size and differ by character, bold wider than regular, the dialog
// font's base units, wrapped heights, the access-key underline below the
// baseline, and Japanese drawn as glyphs.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "machine-fixture.h"
#include "platform/platform.h"
#include "user-test-support.h"

namespace {

class GdiTextTest : public WindowSystemTest {};

// A white memory context of width × height with a font selected.
struct TextCanvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HFONT font = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  HGDIOBJ oldFont = nullptr;
  int width, height;
  TextCanvas(int w, int h, int fontHeight, int weight = FW_NORMAL, const char16_t* face = u"MS Shell Dlg")
      : width(w), height(h) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    oldBitmap = SelectObject(dc, bitmap);
    font = CreateFontW(fontHeight, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
    oldFont = SelectObject(dc, font);
    Clear();
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
  }
  ~TextCanvas() {
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  void Clear() {
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  bool Ink(int x, int y) const { return GetPixel(dc, x, y) == RGB(0, 0, 0); }
  LONG Extent(std::u16string_view text) const {
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size));
    return size.cx;
  }
  // The inked pixels of a rectangle, row by row.
  std::vector<bool> Picture(RECT r) const {
    std::vector<bool> out;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) out.push_back(Ink(x, y));
    return out;
  }
};

TEST_F(GdiTextTest, ExtentsGrowWithTheTextAndTheSizeAndDifferByCharacter) {
  const struct {
    const char16_t* face;
    std::u16string shorter, longer;
  } texts[] = {{u"MS Shell Dlg", u"Print", u"Printer"},
               {u"MS UI Gothic", u"\x5370\x5237", u"\x5370\x5237\x8A2D\x5B9A"}};  // "print", "print settings"
  for (const auto& t : texts) {
    SCOPED_TRACE(std::string(t.face, t.face + std::char_traits<char16_t>::length(t.face)).c_str());
    TextCanvas small(10, 10, -11, FW_NORMAL, t.face), large(10, 10, -16, FW_NORMAL, t.face);
    EXPECT_GT(small.Extent(t.shorter), 0);
    EXPECT_LT(small.Extent(t.shorter), small.Extent(t.longer));
    EXPECT_LT(small.Extent(t.longer), large.Extent(t.longer));
    SIZE a{}, b{};
    GetTextExtentPoint32W(small.dc, u"x", 1, &a);
    GetTextExtentPoint32W(large.dc, u"x", 1, &b);
    EXPECT_LT(a.cy, b.cy) << "the cell grows with the size";
  }
  // Proportional: four i are narrower than four W, and the widths of the
  // characters add up to the extent.
  TextCanvas canvas(10, 10, -11);
  EXPECT_LT(2 * canvas.Extent(u"iiii"), canvas.Extent(u"WWWW"));
  INT widths[2] = {};
  ASSERT_TRUE(GetCharWidth32W(canvas.dc, u'i', u'j', widths));
  EXPECT_EQ(4 * widths[0], canvas.Extent(u"iiii"));
  INT fit = 0, running[4] = {};
  SIZE size{};
  ASSERT_TRUE(GetTextExtentExPointW(canvas.dc, u"iWiW", 4, canvas.Extent(u"iWi"), &fit, running, &size));
  EXPECT_EQ(fit, 3);
  EXPECT_EQ(running[3], canvas.Extent(u"iWiW"));
  // ANSI text measures as its characters do.
  SIZE ansi{};
  ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc, "Printer", 7, &ansi));
  EXPECT_EQ(ansi.cx, canvas.Extent(u"Printer"));
}

TEST_F(GdiTextTest, BoldIsWiderThanRegular) {
  const struct {
    const char16_t* face;
    const char16_t* text;
  } cases[] = {{u"MS Shell Dlg", u"Hello World"},
               {u"Arial", u"Hello World"},
               {u"Times New Roman", u"Hello World"},
               {u"MS Gothic", u"\x65E5\x672C\x8A9E abc"}};
  for (const auto& [face, text] : cases) {
    TextCanvas regular(10, 10, -13, FW_NORMAL, face), bold(10, 10, -13, FW_BOLD, face);
    EXPECT_GT(bold.Extent(text), regular.Extent(text));
    TEXTMETRICW a{}, b{};
    GetTextMetricsW(regular.dc, &a);
    GetTextMetricsW(bold.dc, &b);
    EXPECT_EQ(b.tmWeight, FW_BOLD);
    EXPECT_GE(b.tmAveCharWidth, a.tmAveCharWidth);
  }
}

// MS Shell Dlg at 8 points and 96 dots per inch: base units of 6 × 13, in
// the range the system's dialog font has (6-7 by 13-16).
TEST_F(GdiTextTest, TheDialogFontsBaseUnitsAreTheSystemsRange) {
  TextCanvas canvas(10, 10, -11);
  const LONG letters = canvas.Extent(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const LONG average = (letters / 26 + 1) / 2;
  TEXTMETRICW metric{};
  ASSERT_TRUE(GetTextMetricsW(canvas.dc, &metric));
  EXPECT_GE(average, 6);
  EXPECT_LE(average, 7);
  EXPECT_GE(metric.tmHeight, 13);
  EXPECT_LE(metric.tmHeight, 16);
  EXPECT_EQ(metric.tmHeight, metric.tmAscent + metric.tmDescent);
  EXPECT_EQ(metric.tmHeight - metric.tmInternalLeading, 11) << "the em is the 8 points asked";
  EXPECT_EQ(average, 6);
  EXPECT_EQ(metric.tmHeight, 13);
  const LONG system = GetDialogBaseUnits();
  EXPECT_GE(LOWORD(system), 7);
  EXPECT_GE(HIWORD(system), 15);
}

TEST_F(GdiTextTest, WrappedTextIsAsHighAsItsLines) {
  TextCanvas canvas(300, 100, -11);
  TEXTMETRICW metric{};
  ASSERT_TRUE(GetTextMetricsW(canvas.dc, &metric));
  const LONG h = metric.tmHeight;
  const struct {
    const char16_t* text;
    LONG width;
    LONG lines;
  } cases[] = {
      {u"Paper size", 300, 1},
      {u"Paper size", canvas.Extent(u"Paper "), 2},
      {u"Print on both sides of the paper", canvas.Extent(u"Print on both"), 3},
      {u"One\nTwo", 300, 2},
      {u"One\rTwo", 300, 2},
      {u"One\r\nTwo", 300, 2},
      {u"One \r\rThree", 300, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    RECT rect{5, 5, 5 + c.width, 5};
    EXPECT_EQ(DrawTextW(canvas.dc, c.text, -1, &rect, DT_CALCRECT | DT_WORDBREAK), c.lines * h);
    EXPECT_EQ(rect.bottom, 5 + c.lines * h);
    EXPECT_LE(rect.right, 5 + c.width);
  }
  // A single line is its text's extent wide.
  RECT single{0, 0, 0, 0};
  EXPECT_EQ(DrawTextW(canvas.dc, u"Paper size", -1, &single, DT_CALCRECT | DT_SINGLELINE), h);
  EXPECT_EQ(single.right, canvas.Extent(u"Paper size"));
  // "&" marks an access key unless DT_NOPREFIX.
  RECT prefixed{0, 0, 0, 0}, plain{0, 0, 0, 0};
  DrawTextW(canvas.dc, u"&File", -1, &prefixed, DT_CALCRECT);
  DrawTextW(canvas.dc, u"&File", -1, &plain, DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(prefixed.right, canvas.Extent(u"File"));
  EXPECT_EQ(plain.right, canvas.Extent(u"&File"));
}

// Chinese and Japanese lines end between characters, but never before a
// closing mark, a small kana or the long-vowel mark, nor after an opening
// bracket; Latin and Korean text still ends at its spaces. The lines are
// read from the text items the canvas drew.
TEST_F(GdiTextTest, EastAsianLinesEndWhereTheirWritingAllows) {
  TextCanvas canvas(600, 200, -11);
  const struct {
    const char16_t* text;
    const char16_t* fits;  // the width given: this prefix's extent
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"プリントする場合、2ページ、4ページの順にプリントします。", u"プリントする場合、2ページ、4ペ",
       {u"プリントする場合、2ページ、4", u"ページの順にプリントします。"}},
      {u"閉じないでください。次へ", u"閉じないでください", {u"閉じないでくださ", u"い。次へ"}},
      {u"原稿を（うら）", u"原稿を（", {u"原稿を", u"（うら）"}},
      {u"検出できませんでした", u"検出できませんでし", {u"検出できませんでし", u"た"}},
      {u"请选择打印机，然后单击", u"请选择打印机", {u"请选择打印", u"机，然后单击"}},
      {u"TCP/IPのコード", u"TCP/IPのコ", {u"TCP/IPの", u"コード"}},
      {u"Paper size", u"Paper ", {u"Paper", u"size"}},
      {u"프린터 정보를 취득합니다", u"프린터 정보를 취", {u"프린터 정보를", u"취득합니다"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines.front().size() << " characters first");
    plat_DrawClear(canvas.dc);
    RECT rect{0, 0, canvas.Extent(c.fits), 200};
    DrawTextW(canvas.dc, c.text, -1, &rect, DT_WORDBREAK | DT_NOPREFIX);
    std::vector<std::u16string> lines;
    for (DWORD i = 0; i < plat_DrawCount(canvas.dc); ++i) {
      PlatDrawItem item{};
      ASSERT_TRUE(plat_DrawGet(canvas.dc, i, &item));
      if (item.kind == PLAT_DRAW_TEXT) lines.emplace_back(item.text);
    }
    EXPECT_EQ(lines, c.lines);
  }
}

// The access key's line stands below the baseline: the F of "&Fast" keeps
// every pixel of the F of "Fast", and what the line adds lies below the
// ascent, under the F only. DT_HIDEPREFIX draws no line. The same in a
// right-to-left context, where the word keeps its order 2 from the right
// edge and the line stays under the F.
TEST_F(GdiTextTest, TheAccessKeyLineStandsBelowTheBaseline) {
  for (DWORD layout : {0u, static_cast<DWORD>(LAYOUT_RTL)})
  for (int size : {-11, -13, -16}) {
    SCOPED_TRACE(testing::Message() << "layout " << layout << ", size " << size);
    TextCanvas canvas(80, 30, size);
    SetLayout(canvas.dc, layout);
    SIZE word{};
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc, u"Fast", 4, &word));
    TEXTMETRICW metric{};
    ASSERT_TRUE(GetTextMetricsW(canvas.dc, &metric));
    RECT where{2, 2, 80, 30};
    const RECT cell{0, 0, 80, 30};
    DrawTextW(canvas.dc, u"Fast", -1, &where, DT_SINGLELINE);
    const std::vector<bool> plain = canvas.Picture(cell);
    canvas.Clear();
    DrawTextW(canvas.dc, u"&Fast", -1, &where, DT_SINGLELINE);
    const std::vector<bool> marked = canvas.Picture(cell);
    canvas.Clear();
    DrawTextW(canvas.dc, u"&Fast", -1, &where, DT_SINGLELINE | DT_HIDEPREFIX);
    EXPECT_EQ(canvas.Picture(cell), plain) << "hidden prefix: no line";
    INT f = 0;
    GetCharWidth32W(canvas.dc, u'F', u'F', &f);
    int added = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 80; ++x) {
        const size_t at = static_cast<size_t>(y * 80 + x);
        if (plain[at]) {
          EXPECT_TRUE(marked[at]) << "the glyph lost a pixel at " << x << "," << y;
        } else if (marked[at]) {
          ++added;
          EXPECT_GE(y, 2 + metric.tmAscent) << "the line must stand below the baseline";
          EXPECT_LT(y, 2 + metric.tmHeight);
          // Read back through the mirrored context, the word is reflected:
          // its F ends 2 + its width from the right.
          const LONG start = layout == 0 ? 2 : 2 + word.cx - f;
          EXPECT_GE(x, start);
          EXPECT_LT(x, start + f);
        }
      }
    }
    EXPECT_GE(added, f / 2) << "the line is drawn";
  }
}

// Japanese text draws its glyphs: every character a different picture,
// with ink inside the cell and not only on a frame.
TEST_F(GdiTextTest, JapaneseTextDrawsGlyphsNotBoxes) {
  for (const char16_t* face : {u"MS Shell Dlg", u"MS UI Gothic", u"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF"}) {
    TextCanvas canvas(200, 40, -16, FW_NORMAL, face);
    const std::u16string text = u"\x65E5\x672C\x8A9E\x306E\x5370\x5237";  // "printing in Japanese"
    ASSERT_TRUE(TextOutW(canvas.dc, 2, 2, text.c_str(), static_cast<int>(text.size())));
    TEXTMETRICW metric{};
    GetTextMetricsW(canvas.dc, &metric);
    std::set<std::vector<bool>> pictures;
    LONG x = 2;
    for (char16_t c : text) {
      INT w = 0;
      GetCharWidth32W(canvas.dc, c, c, &w);
      EXPECT_GT(w, metric.tmAveCharWidth) << "a wide character";
      const RECT box{x, 2, x + w, 2 + metric.tmHeight};
      const std::vector<bool> picture = canvas.Picture(box);
      int ink = 0, inner = 0;
      for (int y = box.top; y < box.bottom; ++y)
        for (int px = box.left; px < box.right; ++px) {
          if (!canvas.Ink(px, y)) continue;
          ++ink;
          if (px > box.left + 2 && px < box.right - 3 && y > box.top + 3 && y < box.bottom - 4) ++inner;
        }
      EXPECT_GT(ink, 15);
      EXPECT_GT(inner, 5) << "strokes inside the cell";
      pictures.insert(picture);
      x += w;
    }
    EXPECT_EQ(pictures.size(), text.size()) << "no two characters alike";
  }
}

}  // namespace
