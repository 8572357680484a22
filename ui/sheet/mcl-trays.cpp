// Tray rows of the paper-source lists: the column widths measured from the
// texts the columns can show and fitted to the list's width, and the row
// drawn column by column.
#include "mcl-trays.h"

#include <algorithm>
#include <string_view>

#include "common/module.h"
#include "common/values.h"
#include "ui-utils.h"

namespace {

// Draws one row of a tray list as a table: the tray's name, then its paper size with feed
// direction, then its media type. Column widths are computed again for each row drawn, from the
// option texts of all trays and the list's present width, so rows line up without stored state.
// Each column offers several widths, called levels, from roomy to tight, and mcl_DistributeWidths
// chooses or blends the levels that fill the list. The row's text is then matched to its option,
// whose value leads to the settings shown in the other columns. Texts too long for their column
// are shortened with an ellipsis.
constexpr DDMID kSourceId = 265;
constexpr DDMID kFirstPaperId = 6145;
constexpr DDMID kLastPaperId = 6159;
constexpr DDMID kFeedId = 6160;
constexpr DDMID kFirstMediaId = 6175;
constexpr DDMID kLastMediaId = 6189;

constexpr int kRowChars = 256;
constexpr int kTextChars = 255;
constexpr int kEllipsisChars = 8;
constexpr LONG kNarrowestStart = 9999;
constexpr LONG kTextDepth = 9999;
// DT_NOPREFIX is also used when drawing, so an ampersand counts as a character in both and the
// measured width agrees with the drawn one.
constexpr UINT kMeasure = DT_CALCRECT | DT_NOPREFIX;

// Additions to the candidate widths (pixels at 96 dots per inch).
constexpr LONG kComboNameExtra = 20;   // scaled
// Equal to kPaperIndent, so the paper column grows by the space its text is moved right.
constexpr LONG kPaperExtra = 14;       // scaled
constexpr LONG kComboMediaExtra = 16;  // not scaled
constexpr LONG kPaperIndent = 14;      // scaled

// Measures with the font selected in dc, so that must be the font the row is drawn with. Null and
// empty texts are 0 wide.
LONG local_Width(HDC dc, const WCHAR* text) {
  RECT r{0, 0, 0, 0};
  if (!text || !*text) return 0;
  DrawTextW(dc, text, -1, &r, kMeasure);
  return r.right - r.left;
}

// The upper bound is applied last and wins if the bounds cross.
LONG local_Clamp(LONG low, LONG value, LONG high) { return std::min(std::max(low, value), high); }

// Measures of a range of DDMIDs.
struct TextMeasures {
  // Starts high so that the first measured text replaces it.
  LONG narrowest = kNarrowestStart;
  LONG widest = 0;
  LONG sum = 0;
  LONG count = 0;
  LONG average() const { return count ? sum / count : 0; }
};

// Both ends are included. The measures run on across the ids, and an id whose option list cannot
// be had adds nothing.
TextMeasures local_MeasureRange(ControlContext* context, HDC dc, DDMID first, DDMID last, BOOL cut) {
  TextMeasures m;
  for (DDMID id = first; id <= last; ++id)
    mcl_MeasureOptionTexts(context, id, dc, cut, &m.narrowest, &m.widest, &m.sum, &m.count);
  return m;
}

// The paper and media columns share their levels.
void local_DetailLevels(const TextMeasures& m, LONG width, LONG* levels) {
  // Level 0 aims at the widest text, level 1 at the average, level 2 at the narrowest, each with a
  // smaller lower bound. At width 480 and a widest text of 100, level 0 is 120 (480 / 4); a widest
  // text of 300 is held to 240.
  levels[0] = local_Clamp(width / 4, m.widest, width / 2);
  levels[1] = local_Clamp(width / 6, m.average(), width / 2);
  levels[2] = local_Clamp(width / 8, m.narrowest, width / 2);
}

}  // namespace

// mcl_TrayListDraw: see the header.
LONG mcl_TrayListDraw(ControlContext* context, const DRAWITEMSTRUCT* item, const ControlRecord* record,
                      const ListControlParams* params, LONG kind) {
  return ctl_DrawListItem(context, item, record, params, kind, mcl_DrawTrayRow) ? 1 : 0;
}

// mcl_DrawTrayRow: see the header.
LONG mcl_DrawTrayRow(ControlContext* context, const ControlRecord* record, const DRAWITEMSTRUCT* item, LONG kind,
                     LONG x, LONG y) {
  // Windows passes itemID -1 for a list without items, and there is no row text to fetch then.
  if (!context || !record || !item || !item->hDC || static_cast<LONG>(item->itemID) < 0) return 0;
  const UINT getLength = kind == LIST_KIND_COMBOBOX ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
  const UINT getText = kind == LIST_KIND_COMBOBOX ? CB_GETLBTEXT : LB_GETTEXT;
  LRESULT length = SendMessageW(item->hwndItem, getLength, item->itemID, 0);
  // The text messages take no buffer size, so the length is checked first: 255 characters and the
  // terminator just fit in row. Error answers are negative and end here too.
  if (length < 0 || length >= kRowChars) return 0;
  WCHAR row[kRowChars] = {};
  if (SendMessageW(item->hwndItem, getText, item->itemID, reinterpret_cast<LPARAM>(row)) < 0) return 0;

  LONG nameWidth = 0;
  LONG mediaStart = 0;
  RECT client{};
  HWND control = GetDlgItem(context->window, record->controlId);
  if (control) GetClientRect(control, &client);
  // Nothing has been drawn yet, so a failure leaves the row untouched. The item's own width serves
  // only when the control window is not found.
  if (!mcl_ComputeColumns(context, record, context->window, item->hDC, kind, &nameWidth, &mediaStart,
                          item->rcItem.right - item->rcItem.left))
    return 0;
  const LONG left = item->rcItem.left;
  HMODULE resources = ui_GetResourceModule();
  // The text starts at x, but the column ends are counted from the item's left edge.
  mcl_DrawTextEllipsis(item->hDC, resources, x, y, left + nameWidth, row);

  // Decided by the whole text: with "Tray 10" listed before "Tray 1" a
  // prefix match would take the wrong tray.
  OptionList* options = ui_GetCurrentOptionList(context->window, record);
  LONG option = options ? ctl_FindOptionByText(options, row, -1) : -1;
  // The name is already drawn, so a row without a matching option counts as drawn with its name
  // alone.
  if (option < 0) return 1;
  SHORT paper = 0;
  SHORT feed = 0;
  SHORT media = 0;
  if (!ui_GetTraySettingIds(options->items[option].value.u16, &paper, &feed, &media)) return 1;
  const TraySettingIds ids{static_cast<DDMID>(paper), static_cast<DDMID>(feed), static_cast<DDMID>(media)};
  // Uses the same client width the columns were computed from, so the media column ends where the
  // layout assumed.
  const LONG right = control ? left + (client.right - client.left) : item->rcItem.right;
  mcl_DrawTrayDetails(context, &ids, item, y, left + nameWidth, left + mediaStart, right);
  return 1;
}

// mcl_ComputeColumns: see the header.
BOOL mcl_ComputeColumns(ControlContext* context, const ControlRecord* record, HWND page, HDC dc, LONG kind,
                        LONG* nameWidth, LONG* mediaStart, LONG storedWidth) {
  // The outs are cleared before the checks, so a failed call leaves 0 in them.
  if (nameWidth) *nameWidth = 0;
  if (mediaStart) *mediaStart = 0;
  if (!dc || !nameWidth || !mediaStart) return FALSE;
  LONG width = storedWidth;
  HWND control = page && record ? GetDlgItem(page, record->controlId) : nullptr;
  // The control's present client width takes precedence over storedWidth.
  if (control) {
    RECT client{};
    GetClientRect(control, &client);
    width = client.right - client.left;
  }
  if (width <= 0) return FALSE;
  // Laid out column by column: level i of column j is at j * MCL_LEVELS + i, the order
  // mcl_DistributeWidths expects. The columns are name, paper, feed and media.
  LONG levels[MCL_COLUMNS * MCL_LEVELS] = {};
  mcl_NameColumnWidths(context, dc, width, &levels[0]);
  mcl_SizeColumnWidths(context, dc, width, &levels[MCL_LEVELS]);
  TextMeasures feed;
  mcl_MeasureOptionTexts(context, kFeedId, dc, FALSE, &feed.narrowest, &feed.widest, &feed.sum, &feed.count);
  // The feed column has a width in level 0 only; its other levels stay 0, so it is the first to
  // give way in a narrow list. The feed text itself is drawn inside the paper text.
  levels[2 * MCL_LEVELS] = local_Clamp(0, feed.widest, width / 6);
  mcl_TypeColumnWidths(context, dc, width, &levels[3 * MCL_LEVELS]);

  const bool combo = kind == LIST_KIND_COMBOBOX;
  const LONG nameExtra = combo ? ui_ScaleForDpi(dc, kComboNameExtra, LOGPIXELSX) : 0;
  const LONG paperExtra = ui_ScaleForDpi(dc, kPaperExtra, LOGPIXELSX);
  const LONG mediaExtra = combo ? kComboMediaExtra : 0;
  // Added after the clamping, so a column may pass half the list's width here. The feed column
  // gets no addition.
  for (LONG i = 0; i < MCL_LEVELS; ++i) {
    levels[i] += nameExtra;
    levels[MCL_LEVELS + i] += paperExtra;
    levels[3 * MCL_LEVELS + i] += mediaExtra;
  }
  LONG widths[MCL_COLUMNS] = {};
  if (!mcl_DistributeWidths(width, levels, MCL_COLUMNS, MCL_LEVELS, widths)) return FALSE;
  *nameWidth = widths[0];
  *mediaStart = widths[0] + widths[1] + widths[2];
  return TRUE;
}

// mcl_DistributeWidths: the widest level whose sum fits: the first level
// stretched to fill, a later one interpolated towards the level before it;
// when none fits, the last level shrunk.
BOOL mcl_DistributeWidths(LONG available, const LONG* levels, LONG columns, LONG levelCount, LONG* widths) {
  // The level sums may lie above or below the available width; except when the chosen sum is 0,
  // the results add up to it apart from rounding in MulDiv.
  if (!levels || !widths || columns <= 0 || levelCount <= 0) return FALSE;
  auto at = [&](LONG j, LONG i) { return levels[j * levelCount + i]; };
  auto sum = [&](LONG i) {
    LONG s = 0;
    for (LONG j = 0; j < columns; ++j) s += at(j, i);
    return s;
  };
  LONG fit = -1;
  // Levels are tried from roomy to tight and the first that fits is kept.
  for (LONG i = 0; i < levelCount && fit < 0; ++i) {
    if (sum(i) <= available) fit = i;
  }
  // Both cases scale one level in proportion. Level 0 widths of 120 and 80 in 400 pixels become
  // 240 and 160; a last level of 300 and 200 shrinks the same way to 240 and 160.
  if (fit == 0 || fit < 0) {
    const LONG level = fit == 0 ? 0 : levelCount - 1;
    const LONG s = sum(level);
    for (LONG j = 0; j < columns; ++j) widths[j] = s > 0 ? MulDiv(at(j, level), available, s) : 0;
    return TRUE;
  }
  // The level before did not fit, so before > available >= s and the divisor is above 0. With 400
  // available, levels 300 + 200 and 200 + 100 give 200 + 100 * 100 / 200 = 250 and 100 + 50 = 150.
  const LONG s = sum(fit);
  const LONG before = sum(fit - 1);
  for (LONG j = 0; j < columns; ++j)
    widths[j] = at(j, fit) + MulDiv(at(j, fit - 1) - at(j, fit), available - s, before - s);
  return TRUE;
}

// mcl_MeasureOptionTexts: see the header.
BOOL mcl_MeasureOptionTexts(ControlContext* context, DDMID id, HDC dc, BOOL cut, LONG* narrowest, LONG* widest,
                            LONG* sum, LONG* count) {
  // The four measures are added to, not reset, so the caller sets their start values and can
  // gather several ids in one set.
  if (!context || !dc || !narrowest || !widest || !sum || !count) return FALSE;
  OptionList* list = nullptr;
  if (ui_AcquireOptionList(context->window, ui_GetResourceModule(), context->session, id, 0, nullptr, &list) != 0 ||
      !list)
    return FALSE;
  for (LONG i = 0; i < list->count; ++i) {
    if (!list->items[i].text) continue;
    WCHAR text[kRowChars];
    // Works on a copy because the cut changes the text in place and the list's own text must stay
    // whole.
    mcl_CopyText(text, kRowChars, list->items[i].text);
    if (cut) ui_CutAtLastParen(text);
    const LONG w = local_Width(dc, text);
    *narrowest = std::min(*narrowest, w);
    *widest = std::max(*widest, w);
    *sum += w;
    ++*count;
  }
  // Pairs with the acquire above; every path that got a list comes through here.
  ui_ReleaseOptionList(context->window, id);
  return TRUE;
}

// Levels 0 and 1 both aim at the widest tray name and differ only in their lower bound, so names
// are shortened late. At width 600 and a widest name of 130 they are 150 and 130. The texts are
// measured whole, as the name is drawn uncut.
BOOL mcl_NameColumnWidths(ControlContext* context, HDC dc, LONG width, LONG* levels) {
  if (!levels) return FALSE;
  TextMeasures m = local_MeasureRange(context, dc, kSourceId, kSourceId, FALSE);
  levels[0] = local_Clamp(width / 4, m.widest, width / 2);
  levels[1] = local_Clamp(width / 5, m.widest, width / 2);
  levels[2] = local_Clamp(width / 6, m.average(), width / 2);
  return TRUE;
}

// Measured with the part from the last parenthesis cut off, as mcl_JoinPaperText does for most
// paper values.
BOOL mcl_SizeColumnWidths(ControlContext* context, HDC dc, LONG width, LONG* levels) {
  if (!levels) return FALSE;
  local_DetailLevels(local_MeasureRange(context, dc, kFirstPaperId, kLastPaperId, TRUE), width, levels);
  return TRUE;
}

// Measured cut like the paper texts, matching how option texts of media types are drawn. A media
// name of its own is drawn uncut and may need the ellipsis.
BOOL mcl_TypeColumnWidths(ControlContext* context, HDC dc, LONG width, LONG* levels) {
  if (!levels) return FALSE;
  local_DetailLevels(local_MeasureRange(context, dc, kFirstMediaId, kLastMediaId, TRUE), width, levels);
  return TRUE;
}

// mcl_DrawTrayDetails: see the header. A paper size that cannot be read
// leaves the row with its name alone.
BOOL mcl_DrawTrayDetails(ControlContext* context, const TraySettingIds* ids, const DRAWITEMSTRUCT* item, LONG y,
                         LONG x1, LONG x3, LONG right) {
  if (!context || !ids || !item || !item->hDC) return FALSE;
  SettingValue paper{};
  if (!ctx_GetSettingValue(context, ids->paperSize, &paper)) return FALSE;
  const WORD paperValue = static_cast<WORD>(val_GetInt(paper.type, &paper.value));
  HDC dc = item->hDC;
  HMODULE resources = ui_GetResourceModule();
  const WCHAR* feedText = nullptr;
  // For this paper value neither icon nor feed text is shown; feedText stays null, which
  // mcl_JoinPaperText takes as empty.
  if (paperValue != MCL_PAPER_NO_FEED) {
    SettingValue feed{};
    // An unreadable feed counts as 0 and so gets the same icon as any direction other than 1.
    const LONG direction = ctx_GetSettingValue(context, ids->feed, &feed) ? val_GetInt(feed.type, &feed.value) : 0;
    HICON icon = LoadIconW(resources, MAKEINTRESOURCEW(direction == 1 ? MCL_ICON_FEED_LONG : MCL_ICON_FEED_SHORT));
    if (icon) {
      DrawIcon(dc, x1, item->rcItem.top, icon);
      DestroyIcon(icon);
    }
    ui_GetCurrentOptionText(context, ids->feed, &feedText);
  }
  const WCHAR* sizeText = nullptr;
  ui_GetCurrentOptionText(context, ids->paperSize, &sizeText);
  WCHAR paperText[kRowChars];
  mcl_JoinPaperText(paperValue, sizeText, feedText, paperText, kRowChars);
  // The text begins to the right of x1, where the icon stands, and ends at the media column.
  mcl_DrawTextEllipsis(dc, resources, x1 + ui_ScaleForDpi(dc, kPaperIndent, LOGPIXELSX), y, x3, paperText);

  SettingValue media{};
  const WORD mediaValue =
      ctx_GetSettingValue(context, ids->mediaType, &media) ? static_cast<WORD>(val_GetInt(media.type, &media.value)) : 0;
  WCHAR mediaText[kRowChars];
  BOOL own = FALSE;
  // An unreadable media type is looked up as value 0. If no name is found, mediaText is empty and
  // the column stays blank.
  mcl_GetMediaName(context, ids->mediaType, mediaValue, mediaText, kRowChars, &own);
  // A name of its own may contain parentheses that belong to it, so only option texts are cut.
  if (!own) ui_CutAtLastParen(mediaText);
  mcl_DrawTextEllipsis(dc, resources, x3, y, right, mediaText);
  return TRUE;
}

// mcl_DrawTextEllipsis: the whole text when it fits; else the longest
// prefix that fits with the ellipsis behind it, or the ellipsis alone.
BOOL mcl_DrawTextEllipsis(HDC dc, HMODULE resources, LONG left, LONG top, LONG right, const WCHAR* text) {
  if (!dc) return FALSE;
  WCHAR ellipsis[kEllipsisChars + 1] = {};
  if (!resources || LoadStringW(resources, MCL_STR_ELLIPSIS, ellipsis, kEllipsisChars + 1) <= 0)
    mcl_CopyText(ellipsis, kEllipsisChars + 1, u"...");
  // Room for 255 characters of text, 8 of ellipsis and the terminator, so adding the ellipsis to a
  // full text does not overflow.
  WCHAR shown[kTextChars + kEllipsisChars + 1];
  mcl_CopyText(shown, kTextChars + 1, text);
  auto fits = [&](const WCHAR* candidate) { return left + local_Width(dc, candidate) <= right; };
  if (!fits(shown)) {
    WCHAR prefix[kTextChars + 1];
    mcl_CopyText(prefix, kTextChars + 1, shown);
    size_t n = std::u16string_view(prefix).size();
    bool found = false;
    // Drops one character per pass and measures again with the ellipsis: "Letter" is tried as
    // "Lette...", then "Lett...". The last pass tries the ellipsis alone.
    while (n > 0 && !found) {
      prefix[--n] = 0;
      mcl_CopyText(shown, kTextChars + 1, prefix);
      ui_AppendText(shown, ellipsis, kTextChars + kEllipsisChars + 1);
      found = fits(shown);
    }
    // Even the ellipsis is too wide here; it is drawn all the same and DrawTextW clips it at
    // right.
    if (!found) mcl_CopyText(shown, kTextChars + kEllipsisChars + 1, ellipsis);
  }
  RECT r{left, top, right, top + kTextDepth};
  DrawTextW(dc, shown, -1, &r, DT_NOPREFIX);
  return TRUE;
}

// mcl_JoinPaperText: see the header.
BOOL mcl_JoinPaperText(WORD paperValue, const WCHAR* sizeText, const WCHAR* feedText, WCHAR* out, LONG chars) {
  if (!out || chars <= 0) return FALSE;
  WCHAR* between = nullptr;
  LONG length = 0;
  // Only this paper value shows what stands between the parentheses; if there is nothing to
  // extract, it falls back to the cut text like the others. The extracted text is allocated and
  // freed here after copying.
  if (paperValue == MCL_PAPER_BRACKETED && ui_ExtractBetween(&between, &length, sizeText, u'(', u')')) {
    mcl_CopyText(out, chars, between);
    GlobalFree(between);
  } else {
    mcl_CopyText(out, chars, sizeText);
    ui_CutAtLastParen(out);
  }
  std::u16string_view joined(out);
  // Adds the separator only if the size text does not already end in a space, so "A4" and "A4 "
  // with the feed text "Long" both give "A4 Long".
  if (joined.empty() || joined.back() != u' ') ui_AppendText(out, u" ", chars);
  ui_AppendText(out, feedText ? feedText : u"", chars);
  return TRUE;
}

// mcl_CopyText: see the header.
BOOL mcl_CopyText(WCHAR* out, LONG chars, const WCHAR* text) {
  if (!out || chars <= 0) return FALSE;
  std::u16string_view source = text ? std::u16string_view(text) : std::u16string_view();
  // One place is kept for the terminator: with chars 4, "Letter" becomes "Let". The check above
  // keeps chars - 1 from going below 0.
  const size_t n = std::min(source.size(), static_cast<size_t>(chars - 1));
  source.copy(out, n);
  out[n] = 0;
  return TRUE;
}

// mcl_GetMediaName: see the header.
BOOL mcl_GetMediaName(ControlContext* context, DDMID mediaId, WORD mediaValue, WCHAR* out, LONG chars, BOOL* own) {
  if (own) *own = FALSE;
  if (!out || chars <= 0) return FALSE;
  // Ends the text at once, so out is a valid empty string on each later failure.
  out[0] = 0;
  DDMID nameId = 0;
  SettingValue name{};
  // The name setting must be readable, a wide text and not empty; otherwise the text of the
  // current media option is used and own stays FALSE.
  if (fld_GetMediaNameId(mediaValue, &nameId) && ctx_GetSettingValue(context, nameId, &name) &&
      name.type == CMN_TYPE_WSTR && name.value.text && name.value.text[0]) {
    mcl_CopyText(out, chars, name.value.text);
    if (own) *own = TRUE;
    return TRUE;
  }
  const WCHAR* text = nullptr;
  if (!ui_GetCurrentOptionText(context, mediaId, &text)) return FALSE;
  return mcl_CopyText(out, chars, text);
}
