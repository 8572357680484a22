// The verbs of the print host's scripts: one row per line kind with its
// arguments, the engine states it may come in and its handler. The help
// text and the checks of the script reader come from these rows alone.
#include <algorithm>
#include <vector>

#include "hst.h"

namespace {

// The range of a 32-bit LONG, held as long long like the min and max of HostArg, so the reader can
// compare before anything is narrowed.
constexpr long long kLongMin = -2147483647LL - 1, kLongMax = 2147483647LL;
// Path coordinates become 28.4 fixed point: sixteen times must fit a LONG.
constexpr long long kFixMax = kLongMax / 16;
// Positions the host adds a bitmap or text size to.
constexpr long long kPosMax = 1LL << 30;
// The host builds each source bitmap in memory.
constexpr long long kBitmapMax = 2048;

// The order of an array's entries is both the order on the script line and the index of each value
// for the handler. The reader checks each edge alone and doesn't compare left with right.
constexpr HostArg kRect[] = {{"L", HST_ARG_INT, kLongMin, kLongMax}, {"T", HST_ARG_INT, kLongMin, kLongMax},
                             {"R", HST_ARG_INT, kLongMin, kLongMax}, {"B", HST_ARG_INT, kLongMin, kLongMax}};
// Copies the entries of kRect, so a change of its ranges carries over; the colour comes fifth, at
// index 4. The two zeros are unused, since the reader takes no range for a colour.
constexpr HostArg kRectColour[] = {kRect[0], kRect[1], kRect[2], kRect[3], {"COLOUR", HST_ARG_COLOUR, 0, 0}};
// A box that is drawn as a path, hence the narrower range: kFixMax is 134217727, and sixteen times
// that is 2147483632, still within a LONG.
constexpr HostArg kFixBox[] = {{"L", HST_ARG_INT, -kFixMax, kFixMax},
                               {"T", HST_ARG_INT, -kFixMax, kFixMax},
                               {"R", HST_ARG_INT, -kFixMax, kFixMax},
                               {"B", HST_ARG_INT, -kFixMax, kFixMax},
                               {"COLOUR", HST_ARG_COLOUR, 0, 0}};
constexpr HostArg kX = {"X", HST_ARG_INT, -kFixMax, kFixMax};
constexpr HostArg kY = {"Y", HST_ARG_INT, -kFixMax, kFixMax};
// Three points as X Y pairs. The names repeat on purpose: the usage line shows all six, while
// hst_WriteHelp lists the range of X and Y once.
constexpr HostArg kTriangle[] = {kX, kY, kX, kY, kX, kY};
// HS_DDI_MAX is one past the last hatch style, hence the minus one.
constexpr HostArg kFillTriangle[] = {kX, kY, kX, kY, kX, kY, {"HATCH", HST_ARG_INT, 0, HS_DDI_MAX - 1},
                                     {"COLOUR", HST_ARG_COLOUR, 0, 0}};
// WIDTH is a fraction, and hst_WriteHelp prints ranges only for whole numbers. Its 0..10000 is
// therefore written by hand in the help of "stroke bezier" and must be changed there as well.
constexpr HostArg kBezier[] = {kX, kY, kX, kY, kX, kY, kX, kY, {"WIDTH", HST_ARG_REAL, 0, 10000},
                               {"COLOUR", HST_ARG_COLOUR, 0, 0}};
constexpr HostArg kDashed[] = {kX, kY, kX, kY, {"COLOUR", HST_ARG_COLOUR, 0, 0}};
// At least 1, so no source bitmap has an empty side.
constexpr HostArg kW = {"W", HST_ARG_INT, 1, kBitmapMax};
constexpr HostArg kH = {"H", HST_ARG_INT, 1, kBitmapMax};
// The bitmap's size is limited, but the target rectangle may use the full LONG range.
constexpr HostArg kStretch[] = {kW, kH, kRect[0], kRect[1], kRect[2], kRect[3]};
// kPosMax is 1073741824; adding a bitmap side of 2048 still stays far below the LONG limit.
constexpr HostArg kPosX = {"X", HST_ARG_INT, -kPosMax, kPosMax};
constexpr HostArg kPosY = {"Y", HST_ARG_INT, -kPosMax, kPosMax};
constexpr HostArg kCopy[] = {kW, kH, kPosX, kPosY};
// ROP may be written either way: 0x1F4 and 500 give the same number.
constexpr HostArg kMask[] = {kW, kH, kPosX, kPosY, {"ROP", HST_ARG_HEX, 0, 0xFFFF}, {"COLOUR", HST_ARG_COLOUR, 0, 0}};
// STRING is one word, not the rest of the line, because options may follow it. A text with blanks
// must therefore stand in quotes.
constexpr HostArg kText[] = {kPosX, kPosY, {"STRING", HST_ARG_WORD, 1, 256}};
// Takes every remaining word, so nothing can follow it on the line. The minimum of 0 allows
// startdoc without a name.
constexpr HostArg kName[] = {{"NAME", HST_ARG_REST, 0, 4096}};
// The limit is the largest unsigned 32-bit number, which is beyond kLongMax.
constexpr HostArg kEscape[] = {{"CODE", HST_ARG_HEX, 0, 0xFFFFFFFFLL}};
constexpr HostArg kEscape4209[] = {{"SUB", HST_ARG_HEX, 0, 0xFFFF}, {"ARG", HST_ARG_HEX, 0, 0xFFFF}};
// These are plain decimal numbers; 0x is refused here, unlike in the other two escape rows. Each
// is checked alone, and the reader doesn't compare OFFSET and LENGTH with TOTAL.
constexpr HostArg kEscape4210[] = {{"TOTAL", HST_ARG_INT, 0, 0xFFFFFFFFLL},
                                   {"OFFSET", HST_ARG_INT, 0, 0xFFFFFFFFLL},
                                   {"LENGTH", HST_ARG_INT, 0, 1 << 20},
                                   {"SEQ", HST_ARG_INT, 0, 0xFFFF}};

// The escape rows have no HostDcPlay, so this mask holds for both ways of playing.
constexpr unsigned kWithSurface = HST_IN_SURFACE | HST_IN_DOCUMENT | HST_IN_PAGE;

// The lifecycle lines through a printer device context. The context has its
// surface from CreateDCW to DeleteDC; surface and disablesurface stand where
// the engine's calls would and do nothing.
constexpr HostDcPlay kDcEnable{HST_IN_IDLE, HST_IN_SURFACE, hst_PlayDcEnable,
                               "CreateDCW of the printer with the job's devmode, which makes the context with its surface"};
// A next state of 0 keeps the state. One script can thus pass both checks: with enable, surface,
// startdoc the engine goes from idle to context, surface and document, while a device context
// already has its surface after enable and keeps it here.
constexpr HostDcPlay kDcSurface{HST_IN_SURFACE, 0, hst_PlayDcSurface, "does nothing (the context has its surface)"};
constexpr HostDcPlay kDcStartDoc{HST_IN_SURFACE, HST_IN_DOCUMENT, hst_PlayDcStartDoc, "StartDocW"};
constexpr HostDcPlay kDcStartPage{HST_IN_DOCUMENT, HST_IN_PAGE, hst_PlayDcStartPage, "StartPage"};
constexpr HostDcPlay kDcEndPage{HST_IN_PAGE, HST_IN_DOCUMENT, hst_PlayDcEndPage, "EndPage"};
// Allowed on a page as well, so an abort needs no sendpage before it; kDcEndDoc must wait until
// the page has ended.
constexpr HostDcPlay kDcAbortDoc{HST_IN_DOCUMENT | HST_IN_PAGE, HST_IN_SURFACE, hst_PlayDcAbortDoc, "AbortDoc"};
constexpr HostDcPlay kDcEndDoc{HST_IN_DOCUMENT, HST_IN_SURFACE, hst_PlayDcEndDoc, "EndDoc"};
constexpr HostDcPlay kDcDisableSurface{HST_IN_SURFACE, 0, hst_PlayDcSurface,
                                       "does nothing (the surface goes with the context)"};
// Comes from the surface state, since the context state never occurs here. A disablesurface before
// it is optional, whereas the engine's own row requires one.
constexpr HostDcPlay kDcDisable{HST_IN_SURFACE, HST_IN_IDLE, hst_PlayDcDelete, "DeleteDC"};
// Keeps the state, so after a reset inside a document the next line is startpage or enddoc. The
// engine's row falls back to the surface state instead and needs another startdoc, which here
// would be out of order.
constexpr HostDcPlay kDcReset{HST_IN_SURFACE | HST_IN_DOCUMENT, 0, hst_PlayDcReset,
                              "ResetDCW with the job's devmode; a document goes on in the new context"};

// The fields follow HostVerb: name, arguments, item reader and its help, allowed states, next
// state (0 keeps it), handler, help, device context play. A name may have at most one blank,
// because local_FindVerb compares two words. The order of the rows matters only for the help and
// the list of shapes in messages. Help texts carry no final full stop; hst_WriteHelp adds it.
constexpr HostVerb kVerbs[] = {
    {"devmode", {}, hst_ReadDevmodeItems, "KEY=VALUE ...", HST_IN_ANY, 0, hst_PlayDevmode,
     "public fields of the job's devmode (the printer's default devmode, 1,568 bytes) for the next enable or reset; "
     "KEY: orientation paper copies quality color duplex scale width length (tenths of a millimetre); "
     "VALUE -32768..32767"},
    {"setting", {}, hst_ReadSettingItems, "ID=VALUE ...", HST_IN_IDLE, 0, hst_PlaySetting,
     "numbered settings (ID 0..65535, VALUE a 32-bit number) written through the field map, each in its own "
     "type, into the job's devmode or the printer's data; all or none"},
    {"enable", {}, nullptr, nullptr, HST_IN_IDLE, HST_IN_CONTEXT, hst_PlayEnable,
     "DrvEnablePDEV and DrvCompletePDEV with the job's devmode", &kDcEnable},
    {"surface", {}, nullptr, nullptr, HST_IN_CONTEXT, HST_IN_SURFACE, hst_PlaySurface, "DrvEnableSurface", &kDcSurface},
    {"startdoc", kName, nullptr, nullptr, HST_IN_SURFACE, HST_IN_DOCUMENT, hst_PlayStartDoc,
     "a spooler job, then DrvStartDoc (after a reset: the same job)", &kDcStartDoc},
    {"startpage", {}, nullptr, nullptr, HST_IN_DOCUMENT, HST_IN_PAGE, hst_PlayStartPage, "DrvStartPage", &kDcStartPage},
    {"sendpage", {}, nullptr, nullptr, HST_IN_PAGE, HST_IN_DOCUMENT, hst_PlaySendPage, "DrvSendPage", &kDcEndPage},
    {"enddoc abort", {}, nullptr, nullptr, HST_IN_DOCUMENT | HST_IN_PAGE, HST_IN_SURFACE, hst_PlayEndDocAbort,
     "DrvEndDoc with ED_ABORTDOC, on a page or between pages", &kDcAbortDoc},
    {"enddoc", {}, nullptr, nullptr, HST_IN_DOCUMENT, HST_IN_SURFACE, hst_PlayEndDoc,
     "DrvEndDoc, then the spooler job ends", &kDcEndDoc},
    {"disablesurface", {}, nullptr, nullptr, HST_IN_SURFACE, HST_IN_CONTEXT, hst_PlayDisableSurface,
     "DrvDisableSurface", &kDcDisableSurface},
    {"disable", {}, nullptr, nullptr, HST_IN_CONTEXT, HST_IN_IDLE, hst_PlayDisable, "DrvDisablePDEV", &kDcDisable},
    {"reset", {}, nullptr, nullptr, HST_IN_SURFACE | HST_IN_DOCUMENT, HST_IN_SURFACE, hst_PlayReset,
     "a new context (DrvEnablePDEV, DrvCompletePDEV) takes the old one over (DrvResetPDEV), the old one is "
     "disabled, the new one gets its surface; a document goes on with startdoc", &kDcReset},
    {"clip none", {}, nullptr, nullptr, HST_IN_ANY, 0, hst_PlayClipNone,
     "the drawing lines use their own clips again"},
    {"clip rect", kRect, nullptr, nullptr, HST_IN_ANY, 0, hst_PlayClipRect,
     "the next drawing lines are clipped to the rectangle (DC_RECT)"},
    {"clip region", kTriangle, nullptr, nullptr, HST_IN_ANY, 0, hst_PlayClipRegion,
     "the next drawing lines are clipped to the triangle (DC_COMPLEX)"},
    {"fill rect", kRectColour, nullptr, nullptr, HST_IN_PAGE, 0, hst_PlayFillRect, "DrvBitBlt, solid brush"},
    {"fill pattern", kRectColour, nullptr, nullptr, HST_IN_PAGE, 0, hst_PlayFillPattern,
     "DrvBitBlt, an 8 x 8 pattern brush of the colour and white"},
    {"fill triangle", kFillTriangle, nullptr, nullptr, HST_IN_PAGE, 0, hst_PlayFillTriangle,
     "DrvFillPath, hatch brush HS_HORIZONTAL (0) .. HS_DIAGCROSS (5)"},
    {"fill ellipse", kFixBox, nullptr, nullptr, HST_IN_PAGE, 0, hst_PlayFillEllipse, "DrvFillPath"},
    {"stroke bezier", kBezier, nullptr, nullptr, HST_IN_PAGE, 0, hst_PlayStrokeBezier,
     "DrvStrokePath, geometric WIDTH (0..10000 pixels, a fraction allowed), clipped to a region around it"},
    {"stroke dashed", kDashed, nullptr, nullptr, HST_IN_PAGE, 0, hst_PlayStrokeDashed,
     "DrvStrokePath, cosmetic, styled"},
    {"stretch24", kStretch, nullptr, nullptr, HST_IN_PAGE, 0, hst_PlayStretch24,
     "DrvStretchBlt of a W x H 24-bit bitmap into the rectangle"},
    {"copy8", kCopy, nullptr, nullptr, HST_IN_PAGE, 0, hst_PlayCopy8,
     "DrvCopyBits of a W x H 8-bit indexed bitmap to X Y"},
    {"mask1", kMask, nullptr, nullptr, HST_IN_PAGE, 0, hst_PlayMask1,
     "DrvBitBlt of a W x H 1-bit bitmap with the ROP (0x hex) and a solid brush"},
    {"text", kText, hst_ReadTextOptions, "[COLOUR] [plain]", HST_IN_PAGE, 0, hst_PlayText,
     "DrvGetGlyphMode, then DrvTextOut in COLOUR (black) with opaque and underline rectangles; plain: the "
     "glyphs alone"},
    {"escape4209", kEscape4209, nullptr, nullptr, kWithSurface, 0, hst_PlayEscape4209, "the query escape"},
    {"escape4210", kEscape4210, nullptr, nullptr, kWithSurface, 0, hst_PlayEscape4210,
     "one chunk of a JPEG picture of TOTAL bytes: LENGTH bytes at OFFSET, sequence SEQ"},
    {"escape", kEscape, hst_ReadEscapeItems,
     "[HEX-BYTES | zeros=N | last | printerdata | settings | headers | out=N] ...", kWithSurface, 0, hst_PlayEscape,
     "DrvEscape (through a device context: ExtEscape); the input is the items in turn: bytes in hex, N zero bytes, the latest escape output, the "
     "printer's data, the job's full 5,456-byte settings with the setting lines applied, the prepared job "
     "header; out=N: the output size (64); N 0..1048576"},
};

// Entry i names the state with bit i, so the order must follow the HST_IN_ values: HST_IN_PAGE is
// 1 << 4 and takes entry 4. A new state needs its name here at the same place.
const char* const kStateNames[] = {"before enable or after disable", "with a context but no surface",
                                   "with a surface, outside a document", "in a document, between pages",
                                   "on a page"};

// The words a state mask stands for, "a or b".
std::string local_StatesText(unsigned states) {
  std::string out;
  for (unsigned i = 0; i < std::size(kStateNames); ++i) {
    // For HST_IN_DOCUMENT | HST_IN_PAGE, bits 3 and 4, the result is "in a document, between pages
    // or on a page".
    if (!(states & (1u << i))) continue;
    if (!out.empty()) out += " or ";
    out += kStateNames[i];
  }
  return out;
}

// Writes text in lines of at most 100 columns, indented by six.
void local_Wrap(FILE* out, const std::string& text) {
  // The indent counts towards the 100 columns, which leaves 94 for the text.
  constexpr size_t kWidth = 100 - 6;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.size();
    if (end - at > kWidth) {
      // The search starts one past the last column, so 94 characters followed by a blank still
      // fill a line completely.
      end = text.rfind(' ', at + kWidth);
      // With no blank to break at, a long word is cut at the full width. Without this, end could
      // stay at or before at, and the loop would make no progress.
      if (end == std::string::npos || end <= at) end = at + kWidth;
    }
    std::fprintf(out, "      %s\n", text.substr(at, end - at).c_str());
    // The blanks at the break are dropped, so the next line starts with a word.
    at = end;
    while (at < text.size() && text[at] == ' ') ++at;
  }
}

}  // namespace

// The table lives as long as the program, so the row pointers that the reader stores in HostLine
// stay valid.
std::span<const HostVerb> hst_Verbs() { return kVerbs; }

// Takes exactly one state; a mask of several matches no entry and gives "?". Masks go through
// local_StatesText.
const char* hst_StateName(unsigned state) {
  for (unsigned i = 0; i < std::size(kStateNames); ++i)
    if (state == (1u << i)) return kStateNames[i];
  return "?";
}

void hst_WriteHelp(FILE* out) {
  // This text is itself the format string, so a percent sign added to it would have to be doubled.
  std::fprintf(out,
               "Script lines (one call a line; a lone # starts a comment; numbers are decimal, 0x hex where\n"
               "noted; coordinates are device pixels; COLOUR is #RRGGBB or black, white, red, green, blue,\n"
               "cyan, magenta, yellow, gray; a text in double quotes is one word and may hold spaces, \\\" a\n"
               "quote, \\\\ a backslash). The host plays a strict engine: a line outside the engine's\n"
               "order or with a bad argument stops the script before anything runs (\"file:line: what\",\n"
               "exit code 2). Through a printer device context (print without --direct) the lifecycle\n"
               "lines are an application's calls, in an application's order; the drawing lines call the\n"
               "graphics module's entry points on the context's surface.\n\n");
  for (const HostVerb& verb : kVerbs) {
    // Builds the line as it is typed, for example "text X Y STRING [COLOUR] [plain]".
    std::string usage = verb.name;
    for (const HostArg& arg : verb.args) usage += std::string(" ") + arg.name;
    if (verb.itemHelp) usage += std::string(" ") + verb.itemHelp;
    std::string text = std::string(verb.help) + ".";
    // The ranges of the numbers, arguments of one range together: "L, T -1..1".
    std::vector<std::pair<std::string, std::string>> ranges;
    for (const HostArg& arg : verb.args) {
      // Colours, texts and fractions are left out; their limits, where the user needs them, stand
      // in the help text.
      if (arg.kind != HST_ARG_INT && arg.kind != HST_ARG_HEX) continue;
      const std::string range = std::to_string(arg.min) + ".." + std::to_string(arg.max);
      // Arguments are grouped by the printed range, in the order they first appear. mask1 gives
      // "W, H 1..2048; X, Y -1073741824..1073741824; ROP 0..65535."
      auto same = std::find_if(ranges.begin(), ranges.end(), [&](const auto& r) { return r.second == range; });
      if (same == ranges.end()) {
        ranges.emplace_back(arg.name, range);
      } else if ((", " + same->first + ",").find(", " + std::string(arg.name) + ",") == std::string::npos) {
        // Reached only for a name the group doesn't have yet. The commas around both sides of the
        // search make it match whole names, so a T isn't found inside TOTAL.
        same->first += std::string(", ") + arg.name;
      }
    }
    // A verb without whole-number arguments has no ranges and adds nothing, not even a full stop.
    for (size_t i = 0; i < ranges.size(); ++i)
      text += (i == 0 ? " " : "; ") + ranges[i].first + " " + ranges[i].second + (i + 1 == ranges.size() ? "." : "");
    // A verb that may come anywhere gets no sentence about states.
    if (verb.from != HST_IN_ANY) text += " Only " + local_StatesText(verb.from) + ".";
    if (verb.dc) {
      text += std::string(" Through a device context: ") + verb.dc->help;
      // The states are repeated only where they differ from the engine's: disable ends with
      // "DeleteDC, only with a surface, outside a document."
      text += verb.dc->from == verb.from ? "." : ", only " + local_StatesText(verb.dc->from) + ".";
    }
    std::fprintf(out, "  %s\n", usage.c_str());
    local_Wrap(out, text);
  }
}

// state must be a single state, the one the reader has reached. The allowed states come from
// hst_From, as in the reader's own check, so message and check agree. A startpage too early reads
// "startpage comes with a surface, outside a document; the engine makes this call only in a
// document, between pages".
std::string hst_OrderFault(const HostVerb& verb, unsigned state, bool direct) {
  return std::string(verb.name) + " comes " + hst_StateName(state) + (direct ? "; the engine" : "; an application") +
         " makes this call only " + local_StatesText(hst_From(verb, direct));
}
