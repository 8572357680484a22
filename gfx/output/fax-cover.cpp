// The fax cover sheet's contents: the layout tables, the text runs laid out
// from them, and the byte-coded cover data that the printer draws from.
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "common/convert.h"
#include "common/module.h"
#include "dfm.h"
#include "common/session.h"
#include "fax.h"

namespace {

// Ends every layout table. The rows are walked until this kind turns up and no row count is kept,
// so a table without kEndRow at its end would be read past its last row.
constexpr SHORT kEnd = 11;
// In the rows, x, y and step are in 0.1 mm and size is in tenths of a point: the writer divides
// positions by 254 and sizes by 720 to get from these units to inches.
constexpr CoverLayoutRow kEndRow{kEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The order is that of the columns in kTablesOf and also the order in which the runs are built;
// kTables is the count and must stay last.
enum : DWORD { kHeader, kRecipient, kSender, kSubject, kTables };

// {kind, text, font kind, right-aligned, baseline, size, x, y, bytes, lines, step}
constexpr CoverLayoutRow kHeader1[] = {
    {1, 1774, 1, 1, 0, 100, 1750, 518, 0, 1, 0}, {0, 0, 1, 1, 0, 100, 1397, 518, 0, 1, 0}, kEndRow};
constexpr CoverLayoutRow kHeader2[] = {
    {1, 1775, 1, 1, 0, 100, 1750, 518, 0, 1, 0}, {0, 0, 1, 1, 0, 100, 1715, 518, 0, 1, 0}, kEndRow};
// With every row filled, the first variant gives 2 header, 8 recipient, 11 sender and 19 subject
// runs, which is exactly the 40 that a run list holds. One more row or line here would push the
// last message lines out.
constexpr CoverLayoutRow kRecipient1[] = {
    {1, 1776, 1, 0, 0, 110, 350, 680, 0, 1, 0},  {2, 0, 1, 0, 0, 145, 680, 669, 40, 1, 0},
    {3, 0, 1, 0, 0, 120, 1708, 676, 0, 1, 0},    {4, 0, 1, 0, 0, 90, 680, 762, 40, 2, 40},
    {5, 0, 1, 1, 0, 90, 1750, 762, 0, 1, 0},     {7, 1778, 1, 0, 0, 90, 350, 870, 0, 1, 0},
    {8, 0, 1, 0, 0, 120, 680, 864, 100, 1, 0},   kEndRow};
// Has no rows of kind 3 or 5, so the second variant shows no honorifics whatever the sender's
// settings say.
constexpr CoverLayoutRow kRecipient2[] = {
    {1, 1777, 1, 0, 0, 110, 350, 680, 0, 1, 0}, {2, 0, 1, 0, 0, 145, 680, 669, 40, 1, 0},
    {4, 0, 1, 0, 0, 90, 680, 762, 40, 2, 40},   {7, 1779, 1, 0, 0, 90, 350, 870, 0, 1, 0},
    {8, 0, 1, 0, 0, 120, 680, 864, 100, 1, 0},  kEndRow};
// Kinds 6 and 8 pick other fields here than in the recipient tables, and the headings are plain
// kind 1 rows, so they do not depend on the recipient having a number.
constexpr CoverLayoutRow kSender1[] = {
    {1, 1780, 1, 0, 0, 110, 350, 1021, 0, 1, 0}, {2, 0, 1, 0, 0, 145, 680, 1010, 40, 1, 0},
    {4, 0, 1, 0, 0, 90, 680, 1101, 40, 5, 40},   {1, 1782, 1, 0, 0, 90, 350, 1335, 0, 1, 0},
    {6, 0, 1, 0, 0, 140, 680, 1323, 30, 1, 0},   {1, 1784, 1, 0, 0, 90, 350, 1418, 0, 1, 0},
    {8, 0, 1, 0, 0, 140, 680, 1406, 30, 1, 0},   kEndRow};
constexpr CoverLayoutRow kSender2[] = {
    {1, 1781, 1, 0, 0, 110, 350, 1021, 0, 1, 0}, {2, 0, 1, 0, 0, 145, 680, 1010, 40, 1, 0},
    {4, 0, 1, 0, 0, 90, 680, 1101, 40, 5, 40},   {1, 1783, 1, 0, 0, 90, 350, 1335, 0, 1, 0},
    {6, 0, 1, 0, 0, 140, 680, 1323, 30, 1, 0},   {1, 1785, 1, 0, 0, 90, 350, 1418, 0, 1, 0},
    {8, 0, 1, 0, 0, 140, 680, 1406, 30, 1, 0},   kEndRow};
// The message row takes 16 lines of 40 bytes at a step of 49, so its last line stands at 1744 + 15
// * 49 = 2479.
constexpr CoverLayoutRow kSubject1[] = {
    {1, 1786, 1, 0, 0, 100, 350, 1650, 0, 1, 0}, {9, 0, 1, 0, 0, 130, 680, 1640, 40, 1, 0},
    {1, 1788, 1, 0, 0, 90, 350, 1744, 0, 1, 0},  {10, 0, 1, 0, 0, 110, 680, 1744, 40, 16, 49}, kEndRow};
constexpr CoverLayoutRow kSubject2[] = {
    {1, 1787, 1, 0, 0, 100, 350, 1650, 0, 1, 0}, {9, 0, 1, 0, 0, 130, 680, 1640, 40, 1, 0},
    {1, 1789, 1, 0, 0, 90, 350, 1744, 0, 1, 0},  {10, 0, 1, 0, 0, 110, 680, 1744, 40, 16, 49}, kEndRow};

// First index the variant, second the table.
constexpr const CoverLayoutRow* kTablesOf[2][kTables] = {{kHeader1, kRecipient1, kSender1, kSubject1},
                                                         {kHeader2, kRecipient2, kSender2, kSubject2}};

// A missing module or string gives an empty text, which makes the caller drop the row instead of
// failing the cover.
std::u16string local_Resource(WORD id) {
  WCHAR text[256] = {};
  HMODULE module = cmn_GetResourceModule();
  int n = module ? LoadStringW(module, id, text, 256) : 0;
  return n > 0 ? std::u16string(text, static_cast<size_t>(n)) : std::u16string();
}

// Stops at the terminator or at the array's end, so a field filled to its last character needs no
// terminator.
std::u16string local_Field(const WCHAR* text, size_t chars) {
  size_t n = 0;
  while (n < chars && text[n]) ++n;
  return std::u16string(text, n);
}

template <size_t N>
std::u16string local_Field(const WCHAR (&text)[N]) {
  return local_Field(text, N);
}

// The length is passed without the terminator, so the result holds text bytes only. Line limits,
// run widths and the written records all count these code page bytes, not UTF-16 units.
std::string local_ToAnsi(const std::u16string& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// Takes a broken line back to wide text, since the runs store wide characters; the writer converts
// them to bytes again.
std::u16string local_ToWide(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// Address kind 1 hides both the number and its heading, rows 8 and 7.
bool local_HasNumber(const FaxCoverRecord* record) { return record->destination.addressKind != 1; }

// The text of a row; empty when the row shows nothing.
std::u16string local_RowText(DWORD table, const CoverLayoutRow& row, const FaxCoverRecord* record,
                             const FaxSenderSnapshot* sender, const FaxSmallSnapshot* small) {
  const bool oneHeading = sender->oneHeading == 1;
  const FaxDestination& d = record->destination;
  // The sender table is handled first because it shares row kinds with the other tables but fills
  // them from the sender's own fields.
  if (table == kSender) {
    switch (row.kind) {
      case 1: return local_Resource(row.text);
      case 2: return local_Field(sender->name);
      case 4: return local_Field(sender->company);
      case 6: return local_Field(sender->text1822);
      case 8: return local_Field(sender->text1823);
      default: return {};
    }
  }
  switch (row.kind) {
    case 0: return local_Field(sender->text1805);
    case 1: return local_Resource(row.text);
    // With one heading set, the sender's text1806 stands in place of the recipient's name, and the
    // honorifics, company and number rows give nothing.
    case 2: return oneHeading ? local_Field(sender->text1806) : local_Field(d.name);
    case 3:
      if (oneHeading) return {};
      // Values other than 1 and 2 show no honorific.
      return sender->honorific1 == 1 ? local_Resource(1770) : sender->honorific1 == 2 ? local_Resource(1771) : u"";
    case 4: return oneHeading ? u"" : local_Field(d.company);
    case 5:
      if (oneHeading) return {};
      return sender->honorific2 == 1 ? local_Resource(1772) : sender->honorific2 == 2 ? local_Resource(1773) : u"";
    case 6: return {};
    case 7: return local_HasNumber(record) && !oneHeading ? local_Resource(row.text) : u"";
    case 8: {
      if (!local_HasNumber(record) || oneHeading) return {};
      std::u16string number = local_Field(d.number);
      // A prefix is put in front only when numberPrefix is 1 and the line kind is 1 or 2;
      // otherwise the number goes out as entered.
      if (sender->numberPrefix == 1 && d.lineKind == 2) return local_Field(small->prefixLine2) + number;
      if (sender->numberPrefix == 1 && d.lineKind == 1) return local_Field(small->prefixLine1) + number;
      return number;
    }
    case 9: return local_Field(record->subject);
    case 10: return local_Field(record->message);
    default: return {};
  }
}

// The lines of a text: at CR LF, and before a character that would pass
// the bytes per line (a double-byte character is never split).
std::vector<std::string> local_BreakLines(const std::string& ansi, DWORD bytesPerLine, DWORD lines) {
  std::vector<std::string> out;
  std::string piece;
  size_t i = 0;
  // Text left over once the allowed lines are full is dropped.
  while (i < ansi.size() && out.size() < lines) {
    if (ansi[i] == '\r' && i + 1 < ansi.size() && ansi[i + 1] == '\n') {
      // An empty piece is pushed too, so a blank line in the message keeps its place in the line
      // count.
      out.push_back(piece);
      piece.clear();
      i += 2;
      continue;
    }
    size_t n = IsDBCSLeadByte(static_cast<BYTE>(ansi[i])) && i + 1 < ansi.size() ? 2 : 1;
    // The character is not consumed here but tried again on the new line. With 39 bytes of 40
    // used, a double-byte character would make 41, so the line ends at 39. The test for an empty
    // piece keeps the loop moving when one character alone is wider than the limit.
    if (bytesPerLine && !piece.empty() && piece.size() + n > bytesPerLine) {
      out.push_back(piece);
      piece.clear();
      continue;
    }
    piece.append(ansi, i, n);
    i += n;
  }
  // A text ending in CR LF leaves an empty piece and so adds no further line.
  if (out.size() < lines && !piece.empty()) out.push_back(piece);
  return out;
}

void local_AddRun(CoverTextRun* runs, DWORD* count, const CoverLayoutRow& row, DWORD line, const std::u16string& text) {
  // An empty text takes no slot, and runs beyond the list's room are dropped silently.
  if (text.empty() || *count >= FAX_MAX_RUNS) return;
  CoverTextRun& run = runs[*count];
  run = CoverTextRun{};
  std::string ansi = local_ToAnsi(text);
  const size_t length = ansi.size();
  LONG x = row.x;
  // Here x is the right edge and is moved left by the estimated width. For size 100 and 20 bytes
  // that is 10 pt * 0.35278 mm * 10 em = 35.278 mm, so 1750 becomes 1750 - 352 = 1398.
  if (row.rightAligned) {
    // Each byte is taken as half an em.
    x -= static_cast<LONG>(row.size * 0.1 * 0.35277777777777775 * (static_cast<double>(length) * 0.5) * 10.0);
  }
  LONG size = row.size;
  // Shrinks a long number to fit 107 mm at half an em per byte; from x 680 that ends at 1750, the
  // header's right edge. 28.346 is tenths of a point per mm. 100 bytes give 107 / 100 * 2 * 28.346
  // = 60.
  if (row.kind == 8 && length > 51) size = static_cast<LONG>(107.0 / static_cast<double>(length) * 2.0 * 28.34645669291339);
  run.x = static_cast<SHORT>(x);
  run.y = static_cast<SHORT>(row.y + static_cast<LONG>(line) * row.lineStep);
  run.size = static_cast<SHORT>(size);
  run.fontKind = row.fontKind;
  // Longer text is cut to FAX_RUN_CHARS and the terminator goes behind it, so run.text needs one
  // element more than that.
  const size_t chars = text.size() < FAX_RUN_CHARS ? text.size() : FAX_RUN_CHARS;
  std::memcpy(run.text, text.data(), chars * sizeof(WCHAR));
  run.text[chars] = 0;
  ++*count;
}

// The 32-bit pattern of a float, big-endian.
void local_PutFloat(std::vector<BYTE>& out, float value) {
  // Shifting the bits out from the top gives the same byte order on any host: 1.0 goes out as 3F
  // 80 00 00.
  const DWORD bits = std::bit_cast<DWORD>(value);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<BYTE>(bits >> shift));
}

// High byte first, and only the low 16 bits: 300 goes out as 01 2C.
void local_Put16(std::vector<BYTE>& out, DWORD value) {
  out.push_back(static_cast<BYTE>(value >> 8));
  out.push_back(static_cast<BYTE>(value));
}

void local_Tag(std::vector<BYTE>& out, const char* tag) {
  out.push_back(static_cast<BYTE>(tag[0]));
  out.push_back(static_cast<BYTE>(tag[1]));
}

LONG local_Effective(PdevContext* context, DDMID id) {
  return static_cast<LONG>(dm_GetEffectiveValue(pdev_Devmode(context), context->printerData, id));
}

// The metrics of the device font named by table 27 for a font kind.
struct local_Font {
  // Owned by this struct and freed by its destructor on every way out of a run's iteration. Do not
  // copy the struct, or both copies would free the same record.
  DddRecord* record = nullptr;
  FontMetricsCursor cursor{};
  WORD key = 0;
  ~local_Font() {
    if (record) ddd_FreeRecord(&record, 11);
  }
};

bool local_LoadFont(DdmSession* session, SHORT fontKind, local_Font* font) {
  // Font kind 2 takes the second element of table 27, every other kind the first.
  const DWORD element = fontKind == 2 ? 1 : 0;
  if (ddd_GetTableCount(&session->main, 27) <= element) return false;
  font->key = static_cast<WORD>(ddd_GetTableValue(&session->main, 27, 2, element));
  if (ddd_GetRecordByKey(DDD_PARSE_FULL, &session->main, &session->linked, 11, font->key, 0, &font->record) !=
          DDD_OK ||
      !font->record)
    return false;
  const BYTE* data = nullptr;
  DWORD size = 0;
  const DWORD declared = ddd_GetFontDataSize(font->record);
  if (ddd_GetFontMetrics(font->record, &data, &size) != DDD_OK || !data || size <= DFM_SKIPPED) return false;
  if (declared && declared < size) size = declared;
  return dfm_InitCursor(data + DFM_SKIPPED, &font->cursor, size - DFM_SKIPPED) == 0;
}

}  // namespace

// fax_GetLayoutTable: the rows of table (0 header, 1 recipient, 2 sender,
// 3 subject and message) of variant (0 first, else second). Null past 3.
const CoverLayoutRow* fax_GetLayoutTable(DWORD table, DWORD variant) {
  if (table >= kTables) return nullptr;
  return kTablesOf[variant ? 1 : 0][table];
}

// fax_BuildCoverRuns: the text runs of a cover page into an allocated list
// (room for 40; free with fax_FreeCoverRuns). 1 with *runs and *count, 0.
int fax_BuildCoverRuns(const FaxCoverRecord* record, const FaxSenderSnapshot* sender, const FaxSmallSnapshot* small,
                       CoverTextRun** runs, DWORD* count) {
  // The outputs are cleared before the arguments are checked, so a caller sees null and 0 after a
  // failure.
  if (runs) *runs = nullptr;
  if (count) *count = 0;
  if (!record || !sender || !small || !runs || !count) return 0;
  auto* list = static_cast<CoverTextRun*>(GlobalAlloc(GPTR, sizeof(CoverTextRun) * FAX_MAX_RUNS));
  if (!list) return 0;
  DWORD n = 0;
  for (DWORD table = 0; table < kTables; ++table) {
    for (const CoverLayoutRow* row = fax_GetLayoutTable(table, sender->variant); row->kind != kEnd; ++row) {
      std::u16string text = local_RowText(table, *row, record, sender, small);
      if (text.empty()) continue;
      // One-line rows skip the line breaking, so their bytes column has no effect.
      if (row->lines <= 1) {
        local_AddRun(list, &n, *row, 0, text);
        continue;
      }
      std::vector<std::string> lines =
          local_BreakLines(local_ToAnsi(text), static_cast<DWORD>(row->bytesPerLine), row->lines);
      // The index counts blank lines as well; they add no run, but the lines below them keep their
      // distance.
      for (DWORD i = 0; i < lines.size(); ++i) local_AddRun(list, &n, *row, i, local_ToWide(lines[i]));
    }
  }
  *runs = list;
  *count = n;
  // A cover without any text still succeeds, with a count of 0.
  return 1;
}

// fax_FreeCoverRuns: frees a run list of fax_BuildCoverRuns (null: nothing).
void fax_FreeCoverRuns(CoverTextRun* runs) {
  if (runs) GlobalFree(runs);
}

// fax_EstimateCoverSize: the bytes the cover data of a run list may take
// (never less than written). runs null or count 0: the opening records.
int fax_EstimateCoverSize(const CoverTextRun* runs, DWORD count) {
  // The opening records: 2 + 3 + 7 + 7 bytes. This and the sums below must follow any change to
  // the records in fax_WriteCoverRuns.
  LONG size = 19;
  SHORT font = -1;
  LONG points = -1;
  for (DWORD i = 0; runs && i < count; ++i) {
    const CoverTextRun& run = runs[i];
    // A font record is a tag and a 16-bit key, 4 bytes; a size record is a tag and six floats, 26.
    // Starting from -1 makes the first run pay for both.
    if (run.fontKind != font) size += 4;
    if (run.size != points) size += 26;
    font = run.fontKind;
    points = run.size;
    const std::string ansi = local_ToAnsi(local_Field(run.text));
    // 15 fixed bytes, then at most a 4-byte width and 1 text byte per byte. Ten single-byte
    // characters in a new font and size come to 4 + 26 + 15 + 50 = 95. A double-byte character
    // needs 6 but is counted as 10.
    if (!ansi.empty()) size += 15 + 5 * static_cast<LONG>(ansi.size());
  }
  return static_cast<int>(size);
}

// fax_WriteCoverData: the cover data of a recipient into buffer (capacity
// bytes). The bytes written, or -1 (no runs, a font or glyph width missing,
// too little room).
int fax_WriteCoverData(PdevContext* context, const FaxCoverRecord* record, const FaxSenderSnapshot* sender,
                       const FaxSmallSnapshot* small, BYTE* buffer, DWORD capacity) {
  if (!context || !record || !sender || !small || !buffer) return -1;
  CoverTextRun* runs = nullptr;
  DWORD count = 0;
  if (!fax_BuildCoverRuns(record, sender, small, &runs, &count)) return -1;
  const int written = fax_WriteCoverRuns(context, runs, count, buffer, capacity);
  fax_FreeCoverRuns(runs);
  return written;
}

// fax_WriteCoverRuns: the opening records and the font, size and text
// records of count runs into buffer (capacity bytes). The bytes written, or
// -1 (no resolution, a font or glyph width missing, too little room).
int fax_WriteCoverRuns(PdevContext* context, const CoverTextRun* runs, DWORD count, BYTE* buffer, DWORD capacity) {
  // Null runs are accepted with a count of 0, which writes the opening records alone.
  if (!context || !buffer || (count && !runs)) return -1;
  // Used as the horizontal resolution, for x positions and glyph widths; the other value scales y.
  const LONG quality = local_Effective(context, 20);
  const LONG yResolution = local_Effective(context, 21);
  if (quality <= 0 || yResolution <= 0) return -1;  // no resolution to place the text by
  // Everything is gathered here first, so the caller's buffer stays untouched when the result is
  // -1.
  std::vector<BYTE> out;
  local_Tag(out, "AR");
  local_Tag(out, "AK");
  out.push_back(2);
  local_Tag(out, "AL");
  out.push_back(1);
  out.insert(out.end(), {0, 0, 0, 13});
  local_Tag(out, "AM");
  out.insert(out.end(), {2, 4, 0, 0, 0});
  bool ok = true;
  SHORT lastFont = -1;
  LONG lastSize = -1;
  // A failed opening matters only once a run with text needs a font. From here on errors leave the
  // loop through ok, so that the session is closed below.
  DdmSession* session = ddm_OpenSession(context->printer);
  for (DWORD i = 0; ok && i < count; ++i) {
    const CoverTextRun& run = runs[i];
    std::string ansi = local_ToAnsi(local_Field(run.text));
    if (ansi.size() > 258) ansi.resize(258);
    // Skipped before the font is loaded and before lastFont and lastSize change, so an empty run
    // leaves no trace in the data.
    if (ansi.empty()) continue;
    local_Font font;
    if (!session || !local_LoadFont(session, run.fontKind, &font)) {
      ok = false;
      break;
    }
    std::vector<float> widths;
    for (size_t at = 0; at < ansi.size();) {
      WORD code = static_cast<BYTE>(ansi[at]);
      size_t n = 1;
      if (IsDBCSLeadByte(static_cast<BYTE>(ansi[at])) && at + 1 < ansi.size()) {
        code = static_cast<WORD>(code << 8 | static_cast<BYTE>(ansi[at + 1]));
        n = 2;
      }
      LONG width = dfm_GetGlyphWidth(&font.cursor, code);
      if (width < 0) {
        ok = false;
        break;
      }
      // The width is in thousandths of an em and the size in tenths of a point, giving device
      // pixels: width 500 at size 120 and 600 dpi is 6 pt, or 50 pixels.
      widths.push_back(static_cast<float>(width * run.size * 0.001 * quality * (1.0 / 72.0) * 0.1));
      at += n;
    }
    // The break above leaves only the glyph loop; this one ends the runs before any record of the
    // failed run is added.
    if (!ok) break;
    if (run.fontKind != lastFont) {
      local_Tag(out, "DA");
      local_Put16(out, static_cast<WORD>(font.key | 0x0002));
    }
    // Sent apart from the font, so a new font at the same size sends no new size record.
    if (run.size != lastSize) {
      local_Tag(out, "Db");
      // The six floats form a scaling matrix with no skew and no offset. Size 120 at 600 dpi gives
      // 100 across and -100 down, the sign turning the y axis.
      local_PutFloat(out, static_cast<float>(run.size * quality / 720.0));
      local_PutFloat(out, 0.0f);
      local_PutFloat(out, 0.0f);
      local_PutFloat(out, static_cast<float>(-run.size * yResolution / 720.0));
      local_PutFloat(out, 0.0f);
      local_PutFloat(out, 0.0f);
    }
    lastFont = run.fontKind;
    lastSize = run.size;
    local_Tag(out, "Dd");
    // From 0.1 mm to pixels: x 680 at 600 dpi is 680 * 600 / 254, about 1606.3.
    local_PutFloat(out, static_cast<float>(run.x * quality / 254.0));
    local_PutFloat(out, static_cast<float>(run.y * yResolution / 254.0));
    out.push_back(2);
    // Counts characters, while the length before the text counts bytes: 20 double-byte characters
    // give 20 widths and 40 bytes.
    local_Put16(out, static_cast<DWORD>(widths.size()));
    for (float w : widths) local_PutFloat(out, w);
    local_Put16(out, static_cast<DWORD>(ansi.size()));
    out.insert(out.end(), ansi.begin(), ansi.end());
  }
  if (session) ddm_CloseSession(session);
  if (!ok || out.size() > capacity) return -1;
  std::memcpy(buffer, out.data(), out.size());
  return static_cast<int>(out.size());
}
