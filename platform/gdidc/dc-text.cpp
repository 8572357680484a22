// Text: the glyph drawing, TextOutW and
// ExtTextOutW, DrawTextW, extents and metrics.
#include <algorithm>
#include <cmath>
#include <string>

#include "gdidc-private.h"

namespace {

// Draws and measures text for device contexts. The exported calls check their arguments and run
// under gdc_WithDc, which holds the locks and finds the context; the ANSI ones first convert to
// UTF-16 and call their wide twin. Drawing goes through the textOut handler of the context's kind,
// and gdc_RasterText is the routine that puts a run's pixels on a surface and adds the run to the
// display list. DrawTextW first splits its text with local_Layout, then hands over one line at a
// time with explicit advances. Measuring and drawing both rest on gdc_Metric and gdc_CharAdvance,
// so a measured width matches the drawn one.
struct TextStyle {
  GdcMetric metric;
  bool bold = false;
  bool underline = false;
  bool strikeOut = false;
  LONG escapement = 0;
};

// Gathers what gdc_RasterText needs from a LOGFONTW in one place. The escapement stays in the
// font's unit, tenths of a degree, and is turned into radians where the pixels are placed.
TextStyle local_Style(const LOGFONTW& font) {
  TextStyle style;
  style.metric = gdc_Metric(font);
  style.bold = font.lfWeight >= FW_SEMIBOLD;
  style.underline = font.lfUnderline != 0;
  style.strikeOut = font.lfStrikeOut != 0;
  style.escapement = font.lfEscapement;
  return style;
}

// Sums the pen's advances. A non-null dx replaces the font's own advances completely and must hold
// count entries; a count of 0 touches neither array.
LONG local_Width(const GdcMetric& metric, const WCHAR* text, UINT count, const INT* dx) {
  LONG width = 0;
  for (UINT i = 0; i < count; ++i) width += dx != nullptr ? dx[i] : gdc_CharAdvance(metric, text[i]);
  return width;
}

// Calls plot(u, v) for every pixel of character c whose pen stands at
// (u0, baseline) of the text's own space.
template <typename Plot>
void local_Glyph(WCHAR c, LONG u0, const GdcMetric& m, Plot plot) {
  // The bitmap holds rows × width bytes with no padding, so a row starts at row * width. A glyph
  // without pixels, such as one with 0 rows, plots nothing.
  const GdcGlyph* glyph = gdc_Glyph(m, c);
  for (LONG row = 0; row < glyph->rows; ++row) {
    const uint8_t* bits = glyph->bits.data() + static_cast<size_t>(row * glyph->width);
    for (LONG column = 0; column < glyph->width; ++column) {
      // Turns baseline-relative glyph rows into rows counted down from the top of the cell: with
      // ascent 12 and top 9, the glyph's first row lands at v = 3. A negative left makes u start
      // before the pen, so plot must accept coordinates outside the text's box.
      if (bits[column] != 0) plot(u0 + glyph->left + column, m.ascent - glyph->top + row);
    }
  }
}

// Copies at most capacity - 1 characters and ends them with a NUL, so longer text is cut. The
// capacity must be at least 1, since capacity - 1 is unsigned and the NUL needs a place.
void local_CopyText(WCHAR* out, size_t capacity, const WCHAR* text, size_t count) {
  const size_t n = std::min(count, capacity - 1);
  for (size_t i = 0; i < n; ++i) out[i] = text[i];
  out[n] = 0;
}

// Lines of DrawTextW with their mnemonic (-1: none).
struct TextLine {
  std::u16string text;
  // An index into text after the ampersands were taken out. It may equal text.size() when the mark
  // stood right before a line end, so it must be checked before use.
  int mnemonic = -1;
};

// Measures from the start of a line, because a tab's width depends on where it stands. DrawTextW
// repeats the same tab arithmetic when it builds its advances; the two must stay alike or
// alignment and drawing would disagree.
LONG local_LineWidth(const GdcMetric& metric, const std::u16string& text, bool expandTabs) {
  LONG width = 0;
  const LONG tab = 8 * metric.advance;
  for (char16_t c : text) {
    if (c == u'\t' && expandTabs) {
      // Goes to the next multiple of tab, beyond the present width even when that is already a
      // multiple: with tab 56, a width of 60 gives 112 and so does 56. The average advance must
      // not be 0 here, as tab is the divisor.
      width = (width / tab + 1) * tab;
    } else {
      width += gdc_CharAdvance(metric, c);
    }
  }
  return width;
}

// Chinese and Japanese text has no spaces: a line may end between any two
// of its characters, but not before a closing mark, a small kana or the
// long-vowel mark, nor after an opening bracket. Hangul is left to its
// spaces, as Korean is written.
bool local_Ideographic(char16_t c) {
  return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3100 && c <= 0x312F) ||
         (c >= 0x31F0 && c <= 0x31FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

bool local_NoLineStart(char16_t c) {
  static constexpr std::u16string_view kMarks =
      u"、。，．・：；？！゛゜ヽヾゝゞ々ーｰ〜）］｝」』】〕〉》〙〗〟’”｠»ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ"
      u"ㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿｧｨｩｪｫｬｭｮｯ｡､｣,.:;!?)]}%";
  return kMarks.find(c) != std::u16string_view::npos;
}

bool local_NoLineEnd(char16_t c) {
  static constexpr std::u16string_view kMarks = u"（［｛「『【〔〈《〘〖〝‘“｟«｢([{";
  return kMarks.find(c) != std::u16string_view::npos;
}

// Whether a line may end between text[at - 1] and text[at] without a space.
bool local_BreaksBefore(const std::u16string& text, size_t at) {
  // Both ends are refused, so the reads of text[at - 1] and text[at] stay inside the string.
  if (at == 0 || at >= text.size()) return false;
  const char16_t before = text[at - 1], after = text[at];
  // Breaks at spaces belong to local_WrapParagraph, which drops the space; a break found here
  // keeps both characters.
  if (before == u' ' || after == u' ') return false;
  // One ideographic neighbour is enough, so a line may also end between a Latin word and a kanji.
  // Two Latin letters are not separated here.
  if (!local_Ideographic(before) && !local_Ideographic(after)) return false;
  return !local_NoLineStart(after) && !local_NoLineEnd(before);
}

// Breaks text (one paragraph) into lines no wider than limit, at spaces
// and between ideographs first, inside a word when it must.
void local_WrapParagraph(const GdcMetric& metric, const TextLine& paragraph, LONG limit, bool expandTabs,
                         std::vector<TextLine>* lines) {
  // Each pass of the loop emits one line and moves start past it. The text is cut by index, so the
  // paragraph itself stays whole for the mnemonic's position.
  const std::u16string& text = paragraph.text;
  size_t start = 0;
  while (true) {
    if (start >= text.size()) {
      // An empty paragraph still yields one line, which keeps blank lines in the height and in the
      // position of the lines below.
      if (start == 0) lines->push_back(paragraph);
      return;
    }
    size_t end = start;
    size_t lastBreak = std::u16string::npos;  // a space, left out of both lines
    size_t lastIdeographic = std::u16string::npos;  // a line may end before it
    while (end < text.size()) {
      // Measures the whole candidate line again for each added character, since tabs count from
      // the line's start.
      const LONG width = local_LineWidth(metric, text.substr(start, end - start + 1), expandTabs);
      // The test end > start lets the first character in even when it alone is wider than limit.
      // Without it a very narrow rectangle would give empty lines and the loop would not advance.
      if (width > limit && end > start) break;
      if (text[end] == u' ') lastBreak = end;
      if (end > start && local_BreaksBefore(text, end)) lastIdeographic = end;
      ++end;
    }
    // The loop stops before it looks at a break in front of the character that did not fit. With
    // 10-pixel ideographs and a limit of 35, end is 3 and the last break seen is 2; this check
    // raises it to 3, so the line holds three characters and not two.
    if (end < text.size() && end > start && local_BreaksBefore(text, end)) lastIdeographic = end;
    size_t cut = end;
    size_t next = end;
    // A space at the very start of the line does not count, as cutting there would give an empty
    // line.
    const bool spaced = lastBreak != std::u16string::npos && lastBreak > start;
    const bool ideographic = lastIdeographic != std::u16string::npos;
    // Once the rest of the text fits, end is text.size() and the line takes all of it. If it does
    // not fit and no break was found, cut stays at end and the word is split there.
    if (end < text.size() && (spaced || ideographic)) {
      // The later of the two breaks wins. In "ab cde" with room for four characters, end is 4 and
      // the space at 2 is the break: the line is "ab" and the next one starts at 3.
      if (spaced && (!ideographic || lastBreak >= lastIdeographic)) {
        cut = lastBreak;
        next = lastBreak + 1;
      } else {
        cut = next = lastIdeographic;
      }
    }
    TextLine line;
    line.text = text.substr(start, cut - start);
    // The mnemonic goes to the line that holds its character, counted from that line's start: 5 in
    // a line that starts at 3 becomes 2. One that falls on a dropped space is in no line.
    if (paragraph.mnemonic >= 0 && static_cast<size_t>(paragraph.mnemonic) >= start &&
        static_cast<size_t>(paragraph.mnemonic) < cut) {
      line.mnemonic = paragraph.mnemonic - static_cast<int>(start);
    }
    lines->push_back(line);
    while (next < text.size() && text[next] == u' ') ++next;
    // The spaces after a break were skipped just above, so the next line does not begin with one,
    // and spaces at the end of the paragraph add no empty line.
    if (next >= text.size()) return;
    start = next;
  }
}

// The lines DrawTextW draws.
std::vector<TextLine> local_Layout(const GdcMetric& metric, std::u16string_view text, UINT format, LONG limit) {
  // Mnemonics first: "&&" is "&", "&x" marks x.
  std::vector<TextLine> paragraphs(1);
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'&' && (format & DT_NOPREFIX) == 0) {
      if (i + 1 < text.size() && text[i + 1] == u'&') {
        paragraphs.back().text.push_back(u'&');
        // Skips the second ampersand, which would otherwise be read as the start of a new
        // mnemonic.
        ++i;
        continue;
      }
      if (i + 1 < text.size() && (format & DT_HIDEPREFIX) == 0) {
        // The marked character is not stored yet, so the present length is the index it will get.
        // A later mark in the same paragraph replaces an earlier one.
        paragraphs.back().mnemonic = static_cast<int>(paragraphs.back().text.size());
      }
      // The ampersand itself is dropped in each of these cases: as a mark, with DT_HIDEPREFIX, and
      // as the last character of the text.
      continue;
    }
    // A carriage return, a line feed and the pair of them each end a line
    // (on one line they are spaces).
    if ((format & DT_SINGLELINE) == 0 && (c == u'\r' || c == u'\n')) {
      // Steps over the line feed of a pair, so CR LF ends one line and does not leave a blank one.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      paragraphs.emplace_back();
      continue;
    }
    // Reached with a line end under DT_SINGLELINE only. Each character becomes its own space, so a
    // CR LF pair gives two.
    if (c == u'\r' || c == u'\n') c = u' ';
    paragraphs.back().text.push_back(c);
  }
  const bool expandTabs = (format & DT_EXPANDTABS) != 0;
  // DT_SINGLELINE overrides DT_WORDBREAK: the text stays one line however narrow the rectangle is.
  if ((format & DT_WORDBREAK) == 0 || (format & DT_SINGLELINE) != 0) return paragraphs;
  std::vector<TextLine> lines;
  for (const TextLine& paragraph : paragraphs) local_WrapParagraph(metric, paragraph, limit, expandTabs, &lines);
  return lines;
}

}  // namespace

SIZE gdc_BaseUnits(const LOGFONTW& font) {
  const GdcMetric m = gdc_Metric(font);
  LONG letters = 0;
  // Adding 32 to an ASCII capital gives its small letter, so one loop covers all 52.
  for (WCHAR c = u'A'; c <= u'Z'; ++c) letters += gdc_CharAdvance(m, c) + gdc_CharAdvance(m, static_cast<WCHAR>(c + 32));
  // Dividing by 26 gives twice the average, and adding 1 before halving rounds it: a sum of 390
  // gives 15, then 16 / 2 = 8 for an average of 7.5. The width is at least 1, so callers can
  // divide by it.
  return SIZE{std::max<LONG>(1, (letters / 26 + 1) / 2), m.height};
}

BOOL gdc_RasterText(GdcContext* dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count,
                    const INT* dx) {
  GdcFont* font = gdc_FontOf(dc);
  const TextStyle style = local_Style(font->font);
  const GdcMetric& m = style.metric;
  // With TA_UPDATECP the text starts at the context's current position and the caller's x and y
  // are ignored.
  if ((dc->state.textAlign & TA_UPDATECP) != 0) {
    x = dc->state.position.x;
    y = dc->state.position.y;
  }
  const LONG width = text != nullptr ? local_Width(m, text, count, dx) : 0;
  LONG ax = 0, ay = 0;
  // The alignments are values of a bit field, not separate flags: TA_CENTER contains the bit of
  // TA_RIGHT, so the field is masked and compared as a whole. The same holds for TA_BASELINE and
  // TA_BOTTOM below.
  switch (dc->state.textAlign & TA_CENTER) {
    case TA_RIGHT: ax = -width; break;
    case TA_CENTER: ax = -width / 2; break;
    default: break;
  }
  switch (dc->state.textAlign & TA_BASELINE) {
    case TA_BASELINE: ay = -m.ascent; break;
    case TA_BOTTOM: ay = -m.height; break;
    default: break;
  }
  if ((dc->state.textAlign & TA_UPDATECP) != 0) dc->state.position.x = x + width;
  const GdcSurface surface = gdc_SurfaceOf(dc);
  const COLORREF foreground = gdc_Resolve(dc, dc->state.textColour);
  const COLORREF background = gdc_Resolve(dc, dc->state.bkColour);
  // Stands for no clipping rectangle: bounds far beyond real device coordinates, so the
  // comparisons in put need no special case.
  RECT clip{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
  if (rect != nullptr && (options & ETO_CLIPPED) != 0) clip = gdc_RectToDevice(dc, *rect);
  // Fills the caller's whole rectangle, whatever the background mode and even without text. It
  // must come before the glyphs, which it would cover.
  if (rect != nullptr && (options & ETO_OPAQUE) != 0) {
    const RECT fill = gdc_RectToDevice(dc, *rect);
    for (LONG py = fill.top; py < fill.bottom; ++py)
      for (LONG px = fill.left; px < fill.right; ++px)
        if (gdc_Drawable(dc, surface, px, py)) gdc_WritePixel(surface, px, py, background);
  }
  // Text space (u along the text from its top left, v down) to device pixels.
  const double angle = style.escapement * 3.14159265358979323846 / 1800.0;
  const double cosine = std::cos(angle), sine = std::sin(angle);
  // Full turns count as upright too, so 3600 takes the exact integer path and not the rounded one.
  const bool rotated = style.escapement % 3600 != 0;
  // The box of the text as if it were upright. Its device left edge is where upright text starts,
  // so in a mirrored context the letters still run from left to right.
  RECT box = gdc_RectToDevice(dc, RECT{x + ax, y + ay, x + ax + width, y + ay + m.height});
  const POINT reference = gdc_ToDevice(dc, x, y);
  auto toDevice = [&](LONG u, LONG v, LONG* px, LONG* py) {
    if (!rotated) {
      *px = box.left + u;
      *py = box.top + v;
      return;
    }
    // Rotates the pixel's centre about the reference point, hence the 0.5 and the floor. Device y
    // grows downwards, so sine is negated for y: at 900, u moves the pixel up and the text reads
    // from bottom to top.
    const double tu = ax + u + 0.5, tv = ay + v + 0.5;
    *px = reference.x + static_cast<LONG>(std::floor(tu * cosine + tv * sine));
    *py = reference.y + static_cast<LONG>(std::floor(-tu * sine + tv * cosine));
  };
  // Upright text on a window's pixels (32 bits, one visible rectangle):
  // the pixels that may be drawn are one rectangle, found once.
  const bool direct = !rotated && surface.bits != nullptr && surface.bitsPixel == 32 && surface.visible.size() == 1;
  RECT drawable{};
  if (direct) {
    const RECT area{0, 0, surface.width, surface.height};
    // IntersectRect leaves an empty rectangle when nothing overlaps, and the test in put then
    // rejects every pixel.
    IntersectRect(&drawable, &clip, &area);
    IntersectRect(&drawable, &drawable, &surface.visible[0]);
  }
  auto put = [&](LONG u, LONG v, COLORREF colour) {
    LONG px = 0, py = 0;
    toDevice(u, v, &px, &py);
    if (direct) {
      if (px < drawable.left || px >= drawable.right || py < drawable.top || py >= drawable.bottom) return;
      // The row is multiplied as ptrdiff_t because stride is negative for bottom-up bits, where
      // the next row lies at a lower address.
      BYTE* pixel = surface.bits + static_cast<ptrdiff_t>(surface.originY + py) * surface.stride +
                    static_cast<ptrdiff_t>(surface.originX + px) * 4;
      // Memory order is blue, green, red, while a COLORREF has red in its low byte, so the parts
      // are stored one by one.
      pixel[0] = GetBValue(colour);
      pixel[1] = GetGValue(colour);
      pixel[2] = GetRValue(colour);
      pixel[3] = 0;
      return;
    }
    if (px < clip.left || px >= clip.right || py < clip.top || py >= clip.bottom) return;
    if (gdc_Drawable(dc, surface, px, py)) gdc_WritePixel(surface, px, py, colour);
  };
  // Paints the full cell behind the run before any glyph. Going through put, the background turns
  // with rotated text and obeys the same clip.
  if (dc->state.bkMode == OPAQUE && text != nullptr) {
    for (LONG v = 0; v < m.height; ++v)
      for (LONG u = 0; u < width; ++u) put(u, v, background);
  }
  LONG u0 = 0;
  for (UINT i = 0; text != nullptr && i < count; ++i) {
    const LONG advance = dx != nullptr ? dx[i] : gdc_CharAdvance(m, text[i]);
    // A glyph may reach outside its own advance, which moves the pen and nothing else.
    local_Glyph(text[i], u0, m, [&](LONG u, LONG v) { put(u, v, foreground); });
    u0 += advance;
  }
  // Drawn over the full width, so gaps that dx opens between characters are underlined too.
  if (style.underline) {
    for (LONG v = m.underlineTop; v < m.underlineTop + m.underlineSize; ++v)
      for (LONG u = 0; u < width; ++u) put(u, v, foreground);
  }
  if (style.strikeOut) {
    // The metric has no thickness of its own for this line, so the underline's is used.
    for (LONG v = m.strikeTop; v < m.strikeTop + m.underlineSize; ++v)
      for (LONG u = 0; u < width; ++u) put(u, v, foreground);
  }
  PlatDrawItem item{};
  item.kind = PLAT_DRAW_TEXT;
  item.rect = box;
  item.colour = foreground;
  // The record keeps at most 127 characters. For null text the item's zeroed buffer is left as it
  // is.
  if (text != nullptr) local_CopyText(item.text, 128, text, count);
  local_CopyText(item.face, 32, font->font.lfFaceName, LF_FACESIZE);
  // The sign of lfHeight, which tells character height from cell height, is dropped: -13 is
  // recorded as 13. A height of 0 is recorded as 16.
  item.height = font->font.lfHeight == 0 ? 16 : std::labs(font->font.lfHeight);
  item.weight = font->font.lfWeight;
  item.escapement = style.escapement;
  gdc_Record(dc, item);
  return TRUE;
}

// TextOutW: count characters at (x, y) by the text alignment.
// FALSE for an unknown context or a negative count.
PLATAPI BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  if (count < 0 || (text == nullptr && count > 0)) return FALSE;
  return gdc_WithDc(dc, FALSE, [&](GdcContext* context) {
    return context->draw->textOut(context, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
  });
}

PLATAPI BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
  if (count < 0 || (text == nullptr && count > 0)) return FALSE;
  std::u16string wide = kern_AnsiToUtf16(std::string_view(text != nullptr ? text : "", static_cast<size_t>(count)));
  // Passes the converted length, since the number of UTF-16 units can differ from the number of
  // bytes.
  return TextOutW(dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
}

// ExtTextOutW: text with an opaque or clipping rectangle and advances.
// FALSE for an unknown context.
PLATAPI BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                         const INT* dx) {
  // Null text is allowed because a call may want the opaque rectangle alone; a count of 0 keeps
  // the handler from reading the text.
  if (text == nullptr) count = 0;
  return gdc_WithDc(dc, FALSE, [&](GdcContext* context) {
    return context->draw->textOut(context, x, y, options, rect, text, count, dx);
  });
}

// DrawTextW: formatted text in a rectangle.
// The text's height, 0 for an unknown context or a null rectangle.
PLATAPI int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  if (rect == nullptr) return 0;
  // A negative count means the text ends at its NUL; otherwise exactly count characters are taken,
  // and null text is treated as empty.
  const std::u16string_view source = text == nullptr ? std::u16string_view()
                                     : count < 0    ? kern_WView(text)
                                                    : std::u16string_view(text, static_cast<size_t>(count));
  return gdc_WithDc(dc, 0, [&](GdcContext* context) {
    const GdcMetric m = gdc_Metric(gdc_FontOf(context)->font);
    const LONG limit = rect->right - rect->left;
    std::vector<TextLine> lines = local_Layout(m, source, format, limit);
    const bool expandTabs = (format & DT_EXPANDTABS) != 0;
    // Left out under DT_CALCRECT, so the measured rectangle has room for the uncut text. When
    // drawing, characters are taken off the end until the rest and the dots fit; if nothing is
    // left, the dots stay even when they are wider than the rectangle.
    if ((format & DT_END_ELLIPSIS) != 0 && (format & DT_CALCRECT) == 0) {
      for (TextLine& line : lines) {
        if (local_LineWidth(m, line.text, expandTabs) <= limit) continue;
        while (!line.text.empty() && local_LineWidth(m, line.text + u"...", expandTabs) > limit) line.text.pop_back();
        line.text += u"...";
      }
    }
    LONG widest = 0;
    for (const TextLine& line : lines) widest = std::max(widest, local_LineWidth(m, line.text, expandTabs));
    const LONG total = static_cast<LONG>(lines.size()) * m.height;
    // Moves just the right and bottom edges and returns before anything is drawn.
    if ((format & DT_CALCRECT) != 0) {
      rect->right = rect->left + widest;
      rect->bottom = rect->top + total;
      return static_cast<int>(total);
    }
    LONG top = rect->top;
    // Vertical alignment applies to single-line text alone. In a rectangle 30 high with a cell of
    // 16, DT_VCENTER starts 7 below the top; if DT_BOTTOM is given as well, it wins.
    if ((format & DT_SINGLELINE) != 0) {
      if ((format & DT_VCENTER) != 0) top = rect->top + (rect->bottom - rect->top - m.height) / 2;
      if ((format & DT_BOTTOM) != 0) top = rect->bottom - m.height;
    }
    const UINT savedAlign = context->state.textAlign;
    // The positions below are top left corners, so the context's alignment is set aside until all
    // lines are drawn. This also clears TA_UPDATECP, which would make the handler ignore them.
    context->state.textAlign = TA_LEFT | TA_TOP;
    const UINT options = (format & DT_NOCLIP) != 0 ? 0 : ETO_CLIPPED;
    for (size_t i = 0; i < lines.size(); ++i) {
      const TextLine& line = lines[i];
      const LONG width = local_LineWidth(m, line.text, expandTabs);
      LONG left = rect->left;
      // A line wider than the rectangle makes the difference negative and starts left of it, so it
      // sticks out on both sides.
      if ((format & DT_CENTER) != 0) left = rect->left + (limit - width) / 2;
      if ((format & DT_RIGHT) != 0) left = rect->right - width;
      const LONG y = top + static_cast<LONG>(i) * m.height;
      // Tabs move the pen; the text between them is drawn in pieces.
      std::vector<INT> advances;
      LONG at = 0;
      const LONG tab = 8 * m.advance;
      for (char16_t c : line.text) {
        LONG next = c == u'\t' && expandTabs ? (at / tab + 1) * tab : at + gdc_CharAdvance(m, c);
        // One entry per character, as textOut expects. A tab gets the distance to its stop: at 60
        // with stops every 56 it is 112 - 60 = 52.
        advances.push_back(static_cast<INT>(next - at));
        at = next;
      }
      context->draw->textOut(context, left, y, options, rect, line.text.c_str(), static_cast<UINT>(line.text.size()),
                             advances.data());
      // Skips a mark that has no character after it, whose index would lie outside advances.
      if (line.mnemonic >= 0 && static_cast<size_t>(line.mnemonic) < line.text.size()) {
        LONG u = 0;
        for (int k = 0; k < line.mnemonic; ++k) u += advances[static_cast<size_t>(k)];
        const LONG w = advances[static_cast<size_t>(line.mnemonic)];
        // A mirrored context keeps the text's own order, but reflects lines:
        // the line goes where the reflection puts it back under its letter.
        if (gdc_Mirrored(context)) u = at - u - w;
        // The access key's line stands where the font's underline does.
        HGDIOBJ savedPen = context->state.pen;
        // The pen is put straight into the state for these lines. The old one must be back before
        // DeleteObject, or the context would keep the handle of a deleted pen.
        HPEN pen = CreatePen(PS_SOLID, 1, context->state.textColour);
        context->state.pen = pen;
        for (LONG row = 0; row < m.underlineSize; ++row) {
          const POINT from{left + u, y + m.underlineTop + row};
          // Keeps the ends at least one pixel apart, so a letter with an advance of 1 or less
          // still gets a line with some length.
          const POINT to{left + u + std::max<LONG>(1, w - 1), y + m.underlineTop + row};
          gdc_RasterLine(context, from, to);
        }
        context->state.pen = savedPen;
        DeleteObject(pen);
      }
    }
    context->state.textAlign = savedAlign;
    // With vertical alignment the result runs from the rectangle's top to the text's bottom: 7 +
    // 16 = 23 in the centred example above.
    if ((format & (DT_VCENTER | DT_BOTTOM)) != 0 && (format & DT_SINGLELINE) != 0) {
      return static_cast<int>(top - rect->top + m.height);
    }
    return static_cast<int>(total);
  });
}

PLATAPI int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
  const std::string_view source = text == nullptr ? std::string_view()
                                  : count < 0    ? std::string_view(text)
                                                 : std::string_view(text, static_cast<size_t>(count));
  std::u16string wide = kern_AnsiToUtf16(source);
  // The converted length is never negative, so DrawTextW does not search for a NUL again.
  return DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), rect, format);
}

// DrawTextExW: DrawTextW with margins; uiLengthDrawn gets the characters.
PLATAPI int DrawTextExW(HDC dc, LPWSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params) {
  if (rect == nullptr) return 0;
  // Works on a copy, so the caller's rectangle changes under DT_CALCRECT only.
  RECT inner = *rect;
  if (params != nullptr) {
    inner.left += params->iLeftMargin;
    inner.right -= params->iRightMargin;
  }
  const int height = DrawTextW(dc, text, count, &inner, format);
  if ((format & DT_CALCRECT) != 0) {
    // Adds the right margin back. The left one is already in inner.right, which is measured from
    // the moved left edge: with left 0, margins 4 and 6 and text 50 wide, inner.right is 54 and
    // the result 60.
    rect->right = inner.right + (params != nullptr ? params->iRightMargin : 0);
    rect->bottom = inner.bottom;
  }
  if (params != nullptr) params->uiLengthDrawn = static_cast<UINT>(count < 0 ? kern_WLen(text) : count);
  return height;
}

// GetTextExtentPoint32W: width (the advances) and height of text.
// FALSE for an unknown context or bad arguments.
PLATAPI BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size) {
  if (size == nullptr || count < 0 || (text == nullptr && count > 0)) return FALSE;
  return gdc_WithDc(dc, FALSE, [&](GdcContext* context) {
    const GdcMetric m = gdc_Metric(gdc_FontOf(context)->font);
    size->cx = local_Width(m, text, static_cast<UINT>(count), nullptr);
    size->cy = m.height;
    return TRUE;
  });
}

PLATAPI BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size) {
  if (count < 0 || (text == nullptr && count > 0)) return FALSE;
  std::u16string wide = kern_AnsiToUtf16(std::string_view(text != nullptr ? text : "", static_cast<size_t>(count)));
  // A null size is not checked here but refused by the wide call.
  return GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), size);
}

// GetTextExtentExPointW: the extent, how many characters fit in maxExtent
// (fit non-null) and the running widths (dx non-null).
PLATAPI BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE size) {
  if (size == nullptr || count < 0 || (text == nullptr && count > 0)) return FALSE;
  return gdc_WithDc(dc, FALSE, [&](GdcContext* context) {
    const GdcMetric m = gdc_Metric(gdc_FontOf(context)->font);
    LONG at = 0;
    int fitted = 0;
    for (int i = 0; i < count; ++i) {
      at += gdc_CharAdvance(m, text[i]);
      if (dx != nullptr) dx[i] = at;
      // Records the last character whose end still lies within maxExtent. With advances of 7 and a
      // limit of 15, the running widths are 7, 14 and 21 and fit is 2.
      if (at <= maxExtent) fitted = i + 1;
    }
    if (fit != nullptr) *fit = fitted;
    // The size covers all count characters, not just those that fit.
    size->cx = at;
    size->cy = m.height;
    return TRUE;
  });
}

// GetTextMetricsW: the metric of the selected font.
// FALSE for an unknown context or a null record.
PLATAPI BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
  if (metrics == nullptr) return FALSE;
  return gdc_WithDc(dc, FALSE, [&](GdcContext* context) {
    const LOGFONTW& font = gdc_FontOf(context)->font;
    const GdcMetric m = gdc_Metric(font);
    *metrics = TEXTMETRICW{};
    // The record was cleared just above, so members not set here, such as the external leading,
    // read as 0.
    metrics->tmHeight = m.height;
    metrics->tmAscent = m.ascent;
    metrics->tmDescent = m.descent;
    metrics->tmInternalLeading = m.internalLeading;
    metrics->tmAveCharWidth = m.advance;
    metrics->tmMaxCharWidth = m.maxAdvance;
    // A weight of 0 means the font asks for none in particular, so the normal weight is reported.
    metrics->tmWeight = font.lfWeight == 0 ? FW_NORMAL : font.lfWeight;
    metrics->tmDigitizedAspectX = gdc_Display().dpi;
    metrics->tmDigitizedAspectY = gdc_Display().dpi;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFFFC;
    metrics->tmDefaultChar = 0x1F;
    metrics->tmBreakChar = 0x20;
    metrics->tmItalic = font.lfItalic;
    metrics->tmUnderlined = font.lfUnderline;
    metrics->tmStruckOut = font.lfStrikeOut;
    metrics->tmPitchAndFamily = font.lfPitchAndFamily;
    metrics->tmCharSet = font.lfCharSet;
    return TRUE;
  });
}

// GetTextFaceW: the face of the selected font (face null: its length with the NUL).
// The characters copied with the NUL, 0 on failure.
PLATAPI int GetTextFaceW(HDC dc, int count, LPWSTR face) {
  return gdc_WithDc(dc, 0, [&](GdcContext* context) {
    const std::u16string_view name = kern_WView(gdc_FontOf(context)->font.lfFaceName);
    // Answered before count is looked at, so a caller can ask for the size with a count of 0. With
    // a buffer, a count of 0 or less gives 0.
    if (face == nullptr) return static_cast<int>(name.size() + 1);
    return count > 0 ? usr_CopyOut(name, face, count) + 1 : 0;
  });
}

// GetCharWidth32W: the advances of characters first to last.
PLATAPI BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, LPINT widths) {
  if (widths == nullptr || last < first) return FALSE;
  return gdc_WithDc(dc, FALSE, [&](GdcContext* context) {
    const GdcMetric m = gdc_Metric(gdc_FontOf(context)->font);
    // The entries start at widths[0] for first, so the caller's array needs last - first + 1
    // places.
    for (UINT c = first; c <= last; ++c) widths[c - first] = gdc_CharAdvance(m, static_cast<WCHAR>(c));
    return TRUE;
  });
}
