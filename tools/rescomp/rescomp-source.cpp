// The resource source: UTF-8 lines of statements.
//
//   STRING id "text"                 escapes \n \r \t \\ \" \uXXXX
//   BITMAP id "file.bmp"
//   ICON id "colour.bmp" "mask.bmp"
//   DATA id "file"
//   DIALOG id {
//     STYLE n
//     EXSTYLE n
//     POSITION x y cx cy
//     FONT points "face" [weight italic charset]
//     HELPID n
//     CAPTION "text"
//     CONTROL id "class" "title" x y cx cy style exstyle [helpid]
//   }
//   LANGUAGE n                       the language of the entries that follow
//                                    (0 neutral, the start), across INCLUDE
//   INCLUDE "file"
//   DIALOGEXSTYLE n                  extended style bits added to every
//                                    DIALOG that follows (0 none, the
//                                    start), across INCLUDE: a language
//                                    form laid out right to left shares
//                                    the templates and adds its layout
//
// A dialog with the font's weight, italic and character set, a help id
// or a control's help id is an extended template. The container is written
// in version 2 (entries with languages) when a LANGUAGE statement or an
// extended template is used, else in version 1.
//
// Numbers are decimal (a leading '-' where the field is signed) or 0x hex.
// File names are relative to the source that names them. "//" starts a
// comment outside a string.
#include "rescomp.h"

#include <fstream>
#include <map>
#include <set>
#include <tuple>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Compiles a resource source, with its includes and the files it names, into a list of container
// items, and quotes text for the opposite direction. local_File reads lines, local_Tokenize cuts
// them into tokens, and each statement is checked before local_Add stores its payload. One Context
// passes through nested includes, so the language, the added dialog bits, the duplicate check and
// the version carry over between files. A dialog is gathered over several lines and stored only at
// its closing brace. The first fault is recorded in the RcError and ends the compile.
constexpr int kMaxIncludeDepth = 16;

// Quoted and bare tokens are different kinds, so a number in quotes is not taken as a number, nor
// a bare word as text.
enum class TokKind { Word, Text, Open, Close };

// Only the field that fits kind is filled. A word keeps the source's raw bytes, while text is
// already unescaped UTF-16.
struct Token {
  TokKind kind = TokKind::Word;
  std::string word;      // Word
  std::u16string text;   // Text
};

struct Where {
  fs::path file;
  int line = 0;
  std::string str() const { return file.string() + ":" + std::to_string(line); }
};

// State shared by a source and its includes. The pointers are borrowed from the caller of
// rc_CompileFile and must be set before local_File runs.
struct Context {
  std::vector<RsbItem>* items = nullptr;
  std::vector<fs::path>* depends = nullptr;
  // The language is part of the key, so one kind and id may appear once in each language.
  std::map<std::tuple<uint16_t, uint16_t, uint16_t>, std::string> seen;  // (kind, id, language) -> where first
  uint16_t language = 0;
  uint32_t dialogExStyle = 0;  // DIALOGEXSTYLE's bits
  bool version2 = false;
  // Holds only the chain of files being read now; each leaves it at its end, so a file may be
  // included again later.
  std::set<fs::path> open;  // includes being read, to refuse a cycle
  RcError* error = nullptr;
};

// Returns false itself so that a caller can report and leave in one statement.
bool local_Fail(Context& ctx, const Where& at, const std::string& text) {
  ctx.error->where = at.str();
  ctx.error->text = text;
  return false;
}

// Code points above 0xFFFF become a surrogate pair. 0x1F600 less 0x10000 is 0xF600, whose upper
// bits give 0xD83D and lower ten bits 0xDE00.
void local_AppendCodePoint(std::u16string& out, uint32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

// Decodes one UTF-8 sequence at line[*i]; false for a malformed one.
bool local_DecodeUtf8(const std::string& line, size_t* i, uint32_t* cp) {
  const unsigned char c = static_cast<unsigned char>(line[*i]);
  size_t extra = 0;
  uint32_t value = 0;
  // The lead byte tells how many bytes follow and holds the top bits. For C3 A9 the value starts
  // as 3 and becomes (3 << 6) | 0x29 = 0xE9.
  if (c < 0x80) {
    value = c;
  } else if ((c & 0xE0) == 0xC0) {
    value = c & 0x1F;
    extra = 1;
  } else if ((c & 0xF0) == 0xE0) {
    value = c & 0x0F;
    extra = 2;
  } else if ((c & 0xF8) == 0xF0) {
    value = c & 0x07;
    extra = 3;
  } else {
    return false;
  }
  // The last byte of the sequence must still be on this line. On each failure *i and *cp stay as
  // they were.
  if (extra > 0 && *i + extra >= line.size()) return false;
  for (size_t k = 1; k <= extra; ++k) {
    const unsigned char n = static_cast<unsigned char>(line[*i + k]);
    if ((n & 0xC0) != 0x80) return false;
    value = (value << 6) | (n & 0x3F);
  }
  // A four-byte sequence has room for values up to 0x1FFFFF, beyond the last code point.
  if (value > 0x10FFFF) return false;
  *i += extra + 1;
  *cp = value;
  return true;
}

// Letters are accepted whatever the base, so local_Number has to compare the digit with its base
// afterwards.
int local_HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends the line's tokens to out, which stays empty for a blank or comment line. Quoted text
// must close on the line where it opens, since no state is kept between calls.
bool local_Tokenize(Context& ctx, const Where& at, const std::string& line, std::vector<Token>* out) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // Lines are split at the newline only, so a source with CRLF endings still has a carriage
    // return here.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
      break;
    } else if (c == '{' || c == '}') {
      Token t;
      t.kind = c == '{' ? TokKind::Open : TokKind::Close;
      out->push_back(t);
      ++i;
    } else if (c == '"') {
      Token t;
      t.kind = TokKind::Text;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char d = line[i];
        if (d == '"') {
          closed = true;
          ++i;
          break;
        }
        if (d == '\\') {
          // A backslash at the very end leaves closed false, and the fault is reported as a
          // missing quote.
          if (i + 1 >= line.size()) break;
          const char e = line[i + 1];
          i += 2;
          switch (e) {
            case 'n': t.text.push_back(u'\n'); break;
            case 'r': t.text.push_back(u'\r'); break;
            case 't': t.text.push_back(u'\t'); break;
            case '\\': t.text.push_back(u'\\'); break;
            case '"': t.text.push_back(u'"'); break;
            case 'u': {
              uint32_t unit = 0;
              for (int k = 0; k < 4; ++k) {
                const int digit = i < line.size() ? local_HexDigit(line[i]) : -1;
                if (digit < 0) return local_Fail(ctx, at, "\\u needs four hexadecimal digits");
                unit = unit * 16 + static_cast<uint32_t>(digit);
                ++i;
              }
              t.text.push_back(static_cast<char16_t>(unit));
              break;
            }
            default:
              return local_Fail(ctx, at, std::string("unknown escape \\") + e);
          }
          continue;
        }
        uint32_t cp = 0;
        if (!local_DecodeUtf8(line, &i, &cp)) return local_Fail(ctx, at, "text is not UTF-8");
        local_AppendCodePoint(t.text, cp);
      }
      if (!closed) return local_Fail(ctx, at, "text has no closing quote");
      out->push_back(std::move(t));
    } else {
      Token t;
      // A quote or brace ends a word without a space, so DIALOG 5{ gives three tokens. The
      // branches above have ruled out these characters at the start, so at least one is consumed
      // and the outer loop moves on.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"' &&
             line[i] != '{' && line[i] != '}')
        t.word.push_back(line[i++]);
      out->push_back(std::move(t));
    }
  }
  return true;
}

// Reads a whole word as a number within low and high, both included. *value is written only on
// success.
bool local_Number(const Token& t, int64_t low, int64_t high, int64_t* value) {
  if (t.kind != TokKind::Word || t.word.empty()) return false;
  const std::string& w = t.word;
  size_t i = 0;
  bool negative = false;
  if (w[0] == '-') {
    negative = true;
    i = 1;
  }
  int base = 10;
  // The prefix counts only when something follows it. A bare 0x is read as decimal and fails at
  // the x.
  if (w.size() > i + 2 && w[i] == '0' && (w[i + 1] == 'x' || w[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= w.size()) return false;
  int64_t v = 0;
  for (; i < w.size(); ++i) {
    const int digit = local_HexDigit(w[i]);
    if (digit < 0 || digit >= base) return false;
    v = v * base + digit;
    // Checking after each digit keeps v below 2^32 before the next multiplication, so a long run
    // of digits cannot overflow 64 bits.
    if (v > 0xFFFFFFFFll) return false;
  }
  if (negative) v = -v;
  if (v < low || v > high) return false;
  *value = v;
  return true;
}

// Makes statement names independent of case. Only ASCII letters change, so the result does not
// depend on the locale.
std::string local_Upper(std::string w) {
  for (char& c : w)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return w;
}

std::string local_Utf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600. A lone half falls through to the three-byte form, which is why rc_Quote escapes
    // those before calling.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// Names are resolved against the folder of the file that holds the statement, so an include in a
// subfolder can name its neighbours.
fs::path local_Beside(const Where& at, const std::u16string& name) {
  fs::path p(local_Utf8(name));
  return p.is_absolute() ? p : at.file.parent_path() / p;
}

// Items are stored in statement order under the language in force. kind also indexes kNames, so
// the names must stay in the order of the RSB_KIND values.
bool local_Add(Context& ctx, const Where& at, uint16_t kind, uint16_t id, std::vector<std::byte> payload) {
  static const char* const kNames[] = {"", "STRING", "BITMAP", "ICON", "DIALOG", "DATA"};
  auto key = std::make_tuple(kind, id, ctx.language);
  auto found = ctx.seen.find(key);
  if (found != ctx.seen.end())
    return local_Fail(ctx, at, std::string("duplicate ") + kNames[kind] + " " + std::to_string(id) +
                                   (ctx.language != 0 ? " in language " + std::to_string(ctx.language) : "") +
                                   " (first at " + found->second + ")");
  // Remembers the place of the first definition so that a later duplicate can point back to it.
  ctx.seen.emplace(key, at.str());
  RsbItem item;
  item.kind = kind;
  item.id = id;
  item.language = ctx.language;
  item.payload = std::move(payload);
  ctx.items->push_back(std::move(item));
  return true;
}

// Each file read goes on the dependency list only once its read has succeeded. A file named by two
// statements is listed twice.
bool local_ReadDepend(Context& ctx, const Where& at, const fs::path& path, std::vector<std::byte>* bytes) {
  if (!rc_ReadFile(path, bytes)) return local_Fail(ctx, at, "cannot read file " + path.string() + ": " + rc_ReadFault(path));
  ctx.depends->push_back(path);
  return true;
}

bool local_ReadBmpFile(Context& ctx, const Where& at, const fs::path& path, RcDib* dib) {
  std::vector<std::byte> bytes;
  if (!local_ReadDepend(ctx, at, path, &bytes)) return false;
  std::string why;
  if (!rc_ReadBmp(bytes, dib, &why)) return local_Fail(ctx, at, path.string() + ": " + why);
  return true;
}

// The id is always the second token. Its length check lets the function be called without a prior
// shape check.
bool local_Id(Context& ctx, const Where& at, const std::vector<Token>& toks, uint16_t* id) {
  int64_t v = 0;
  if (toks.size() < 2 || !local_Number(toks[1], 0, 0xFFFF, &v))
    return local_Fail(ctx, at, "expected a resource number from 0 to 65535");
  *id = static_cast<uint16_t>(v);
  return true;
}

// Requires the exact number and kinds of tokens. A number is only known to be a word at this
// stage, so its value is checked separately.
bool local_Shape(Context& ctx, const Where& at, const std::vector<Token>& toks, const std::vector<TokKind>& shape,
                 const char* usage) {
  bool ok = toks.size() == shape.size();
  for (size_t i = 0; ok && i < shape.size(); ++i) ok = toks[i].kind == shape[i];
  return ok || local_Fail(ctx, at, std::string("expected: ") + usage);
}

bool local_File(Context& ctx, const fs::path& path, int depth);

// One line inside a DIALOG block.
bool local_DialogLine(Context& ctx, const Where& at, const std::vector<Token>& toks, RsbDialog* d,
                      std::set<std::string>* used) {
  using K = TokKind;
  // local_File has made sure that the first token is a word.
  const std::string key = local_Upper(toks[0].word);
  // Each setting may be given once per dialog, in any order; only CONTROL repeats. The caller
  // clears used when a new dialog starts.
  if (key != "CONTROL" && !used->insert(key).second) return local_Fail(ctx, at, key + " given twice");
  int64_t v[8] = {};
  if (key == "STYLE" || key == "EXSTYLE") {
    if (toks.size() != 2 || !local_Number(toks[1], 0, 0xFFFFFFFFll, &v[0]))
      return local_Fail(ctx, at, "expected: " + key + " number");
    (key == "STYLE" ? d->style : d->exStyle) = static_cast<uint32_t>(v[0]);
    return true;
  }
  if (key == "POSITION") {
    bool ok = toks.size() == 5;
    // Token i fills v[i - 1], so x, y, cx and cy land in v[0] to v[3]. The range makes the casts
    // to 16 bits exact.
    for (size_t i = 1; ok && i < 5; ++i) ok = local_Number(toks[i], -32768, 32767, &v[i - 1]);
    if (!ok) return local_Fail(ctx, at, "expected: POSITION x y cx cy (each -32768 to 32767)");
    d->x = static_cast<int16_t>(v[0]);
    d->y = static_cast<int16_t>(v[1]);
    d->cx = static_cast<int16_t>(v[2]);
    d->cy = static_cast<int16_t>(v[3]);
    return true;
  }
  if (key == "FONT") {
    const char* usage = "FONT points \"face\" [weight italic charset]";
    // Six tokens select the long form and any other count is held to the short one, so giving just
    // one or two of the optional numbers is refused.
    const bool extended = toks.size() == 6;
    if (extended ? !local_Shape(ctx, at, toks, {K::Word, K::Word, K::Text, K::Word, K::Word, K::Word}, usage)
                 : !local_Shape(ctx, at, toks, {K::Word, K::Word, K::Text}, usage))
      return false;
    if (!local_Number(toks[1], 0, 0xFFFF, &v[0])) return local_Fail(ctx, at, "font size must be 0 to 65535");
    d->pointSize = static_cast<uint16_t>(v[0]);
    d->faceName = toks[2].text;
    if (extended) {
      if (!local_Number(toks[3], 0, 0xFFFF, &v[1]) || !local_Number(toks[4], 0, 255, &v[2]) ||
          !local_Number(toks[5], 0, 255, &v[3]))
        return local_Fail(ctx, at, "font weight must be 0 to 65535, italic and charset 0 to 255");
      d->extended = true;
      d->weight = static_cast<uint16_t>(v[1]);
      d->italic = static_cast<uint8_t>(v[2]);
      d->charset = static_cast<uint8_t>(v[3]);
    }
    return true;
  }
  if (key == "HELPID") {
    if (toks.size() != 2 || !local_Number(toks[1], 0, 0xFFFFFFFFll, &v[0]))
      return local_Fail(ctx, at, "expected: HELPID number");
    // The statement itself makes the template extended, even with the number 0.
    d->extended = true;
    d->helpId = static_cast<uint32_t>(v[0]);
    return true;
  }
  if (key == "CAPTION") {
    if (!local_Shape(ctx, at, toks, {K::Word, K::Text}, "CAPTION \"text\"")) return false;
    d->caption = toks[1].text;
    return true;
  }
  if (key == "CONTROL") {
    const char* usage = "CONTROL id \"class\" \"title\" x y cx cy style exstyle [helpid]";
    std::vector<TokKind> shape = {K::Word, K::Word, K::Text, K::Text, K::Word, K::Word, K::Word, K::Word, K::Word, K::Word};
    // An eleventh token can only be the help id. Any other count is checked against the ten-token
    // shape and fails there unless it matches.
    const bool withHelp = toks.size() == 11;
    if (withHelp) shape.push_back(K::Word);
    if (!local_Shape(ctx, at, toks, shape, usage)) return false;
    RsbDialogControl c;
    bool ok = local_Number(toks[1], 0, 0xFFFF, &v[0]);
    // Slot 0 holds the id, tokens 4 to 7 fill slots 1 to 4, the two styles take 5 and 6, and the
    // optional help id takes 7.
    for (size_t i = 4; ok && i < 8; ++i) ok = local_Number(toks[i], -32768, 32767, &v[i - 3]);
    ok = ok && local_Number(toks[8], 0, 0xFFFFFFFFll, &v[5]) && local_Number(toks[9], 0, 0xFFFFFFFFll, &v[6]);
    if (!ok) return local_Fail(ctx, at, std::string("a number is out of range in: ") + usage);
    if (d->controls.size() == 0xFFFF) return local_Fail(ctx, at, "a dialog holds at most 65535 controls");
    c.id = static_cast<uint16_t>(v[0]);
    c.className = toks[2].text;
    c.title = toks[3].text;
    c.x = static_cast<int16_t>(v[1]);
    c.y = static_cast<int16_t>(v[2]);
    c.cx = static_cast<int16_t>(v[3]);
    c.cy = static_cast<int16_t>(v[4]);
    c.style = static_cast<uint32_t>(v[5]);
    c.exStyle = static_cast<uint32_t>(v[6]);
    if (withHelp) {
      if (!local_Number(toks[10], 0, 0xFFFFFFFFll, &v[7])) return local_Fail(ctx, at, "a help id is 0 to 0xFFFFFFFF");
      c.helpId = static_cast<uint32_t>(v[7]);
      // One control with a help id turns the whole dialog into an extended template, since the
      // flag belongs to the dialog and not to the control.
      d->extended = true;
    }
    d->controls.push_back(std::move(c));
    return true;
  }
  return local_Fail(ctx, at, "unknown dialog statement " + toks[0].word);
}

// Reads one source and calls itself for each INCLUDE, so included items enter the list at the
// point of the statement. A line is either inside a dialog or a statement of its own, as inDialog
// tells.
bool local_File(Context& ctx, const fs::path& path, int depth) {
  std::vector<std::byte> raw;
  std::error_code ignored;
  // The canonical form lets two spellings of one path, such as a/../b and b, match in the cycle
  // check.
  const fs::path canonical = fs::weakly_canonical(path, ignored);
  if (!rc_ReadFile(path, &raw)) {
    ctx.error->where = path.string();
    ctx.error->text = "cannot read the source: " + rc_ReadFault(path);
    return false;
  }
  ctx.depends->push_back(path);
  ctx.open.insert(canonical);
  std::string all(reinterpret_cast<const char*>(raw.data()), raw.size());
  // A UTF-8 byte order mark would otherwise become part of the first word and make it an unknown
  // statement.
  if (all.compare(0, 3, "\xEF\xBB\xBF") == 0) all.erase(0, 3);
  std::istringstream lines(all);
  std::string line;
  Where at{path, 0};
  bool inDialog = false;
  // Keeps the place of the DIALOG line, so that a duplicate or an unclosed block is reported there
  // and not at the last line read.
  Where dialogAt;
  uint16_t dialogId = 0;
  RsbDialog dialog;
  std::set<std::string> used;
  using K = TokKind;
  while (std::getline(lines, line)) {
    ++at.line;
    std::vector<Token> toks;
    if (!local_Tokenize(ctx, at, line, &toks)) return false;
    if (toks.empty()) continue;
    if (inDialog) {
      if (toks[0].kind == K::Close) {
        if (toks.size() != 1) return local_Fail(ctx, at, "nothing may follow } on its line");
        inDialog = false;
        // The dialog may have become extended at any of its lines, so the version is settled only
        // here.
        if (dialog.extended) ctx.version2 = true;
        // Adding the bits at the closing brace means that an EXSTYLE line cannot overwrite them.
        // With DIALOGEXSTYLE 0x10 and EXSTYLE 0x1 the dialog gets 0x11.
        dialog.exStyle |= ctx.dialogExStyle;
        if (!local_Add(ctx, dialogAt, RSB_KIND_DIALOG, dialogId, rsb_EncodeDialog(dialog))) return false;
        continue;
      }
      if (toks[0].kind != K::Word) return local_Fail(ctx, at, "expected a dialog statement");
      if (!local_DialogLine(ctx, at, toks, &dialog, &used)) return false;
      continue;
    }
    if (toks[0].kind != K::Word) return local_Fail(ctx, at, "expected a statement");
    const std::string key = local_Upper(toks[0].word);
    uint16_t id = 0;
    if (key == "STRING") {
      if (!local_Shape(ctx, at, toks, {K::Word, K::Word, K::Text}, "STRING id \"text\"") ||
          !local_Id(ctx, at, toks, &id))
        return false;
      std::vector<std::byte> payload;
      // Only the units are stored, without terminator or count; empty text gives an empty payload.
      for (char16_t unit : toks[2].text) rsb_PutU16(payload, static_cast<uint16_t>(unit));
      if (!local_Add(ctx, at, RSB_KIND_STRING, id, std::move(payload))) return false;
    } else if (key == "BITMAP") {
      if (!local_Shape(ctx, at, toks, {K::Word, K::Word, K::Text}, "BITMAP id \"file.bmp\"") ||
          !local_Id(ctx, at, toks, &id))
        return false;
      RcDib dib;
      if (!local_ReadBmpFile(ctx, at, local_Beside(at, toks[2].text), &dib)) return false;
      if (!local_Add(ctx, at, RSB_KIND_BITMAP, id, std::move(dib.bytes))) return false;
    } else if (key == "ICON") {
      if (!local_Shape(ctx, at, toks, {K::Word, K::Word, K::Text, K::Text}, "ICON id \"colour.bmp\" \"mask.bmp\"") ||
          !local_Id(ctx, at, toks, &id))
        return false;
      RcDib colour, mask;
      if (!local_ReadBmpFile(ctx, at, local_Beside(at, toks[2].text), &colour) ||
          !local_ReadBmpFile(ctx, at, local_Beside(at, toks[3].text), &mask))
        return false;
      std::vector<std::byte> icon;
      std::string why;
      // rc_MakeIcon knows no file names, so its message is reported at the ICON statement.
      if (!rc_MakeIcon(colour, mask, &icon, &why)) return local_Fail(ctx, at, why);
      if (!local_Add(ctx, at, RSB_KIND_ICON, id, std::move(icon))) return false;
    } else if (key == "DATA") {
      if (!local_Shape(ctx, at, toks, {K::Word, K::Word, K::Text}, "DATA id \"file\"") ||
          !local_Id(ctx, at, toks, &id))
        return false;
      std::vector<std::byte> bytes;
      if (!local_ReadDepend(ctx, at, local_Beside(at, toks[2].text), &bytes)) return false;
      if (!local_Add(ctx, at, RSB_KIND_DATA, id, std::move(bytes))) return false;
    } else if (key == "DIALOG") {
      if (!local_Shape(ctx, at, toks, {K::Word, K::Word, K::Open}, "DIALOG id {") || !local_Id(ctx, at, toks, &id))
        return false;
      inDialog = true;
      dialogAt = at;
      dialogId = id;
      // Starting from a fresh dialog and an empty used set keeps settings of the previous block
      // out of this one.
      dialog = RsbDialog{};
      used.clear();
    } else if (key == "LANGUAGE") {
      int64_t language = 0;
      if (toks.size() != 2 || !local_Number(toks[1], 0, 0xFFFF, &language))
        return local_Fail(ctx, at, "expected: LANGUAGE number (0 to 65535)");
      ctx.language = static_cast<uint16_t>(language);
      // LANGUAGE 0 also selects version 2, although it changes nothing about the entries'
      // language.
      ctx.version2 = true;
    } else if (key == "DIALOGEXSTYLE") {
      int64_t bits = 0;
      if (toks.size() != 2 || !local_Number(toks[1], 0, 0xFFFFFFFFll, &bits))
        return local_Fail(ctx, at, "expected: DIALOGEXSTYLE number");
      // The new value replaces the old one and does not add to it, so 0 switches the extra bits
      // off.
      ctx.dialogExStyle = static_cast<uint32_t>(bits);
    } else if (key == "INCLUDE") {
      if (!local_Shape(ctx, at, toks, {K::Word, K::Text}, "INCLUDE \"file\"")) return false;
      const fs::path included = local_Beside(at, toks[1].text);
      // Checked here so that a missing include is reported at the INCLUDE line; inside the nested
      // call only the file's own path would be known.
      if (!fs::is_regular_file(included))
        return local_Fail(ctx, at, "cannot read file " + included.string() + ": " + rc_ReadFault(included));
      std::error_code ec;
      // Catches a direct or indirect cycle, since every file of the current chain is still in the
      // set.
      if (ctx.open.count(fs::weakly_canonical(included, ec)))
        return local_Fail(ctx, at, included.string() + " includes itself");
      // The top source has depth 0, so sixteen includes may nest below it and the seventeenth is
      // refused.
      if (depth + 1 > kMaxIncludeDepth) return local_Fail(ctx, at, "includes nest too deep");
      if (!local_File(ctx, included, depth + 1)) return false;
    } else {
      return local_Fail(ctx, at, "unknown statement " + toks[0].word);
    }
  }
  // Dialog state is local to this call, so a block has to close in the file that opened it.
  if (inDialog) return local_Fail(ctx, dialogAt, "DIALOG has no closing }");
  ctx.open.erase(canonical);
  return true;
}

}  // namespace

// Items and dependencies are appended as they are read, so after a failure both lists may hold a
// part of the result. The version is set only on success, when all statements have been seen.
bool rc_CompileFile(const fs::path& source, std::vector<RsbItem>* items, std::vector<fs::path>* depends,
                    uint16_t* version, RcError* error) {
  Context ctx;
  ctx.items = items;
  ctx.depends = depends;
  ctx.error = error;
  if (!local_File(ctx, source, 0)) return false;
  *version = ctx.version2 ? kRsbVersion2 : kRsbVersion1;
  return true;
}

// The counterpart of the quoted branch in local_Tokenize: reading the result back gives the same
// units, lone surrogate halves included.
std::string rc_Quote(const std::u16string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    switch (c) {
      case u'\n': out += "\\n"; continue;
      case u'\r': out += "\\r"; continue;
      case u'\t': out += "\\t"; continue;
      case u'\\': out += "\\\\"; continue;
      case u'"': out += "\\\""; continue;
      default: break;
    }
    // Both halves must be converted together to give one four-byte character, and the second is
    // then skipped. A half without its partner goes to the escape below.
    const bool pair = c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000;
    if (pair) {
      out += local_Utf8(text.substr(i, 2));
      ++i;
    } else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c < 0xE000)) {
      // Control characters and lone surrogate halves have no UTF-8 form.
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(c >> shift) & 0xF]);
    } else {
      out += local_Utf8(std::u16string(1, c));
    }
  }
  return out + "\"";
}
