// The compiler: a line-oriented model source to a main settings database
// and, when the source puts records or tables there, its linked file.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

#include "dddc.h"

namespace {

// A @name inside written bytes, resolved once every record is known.
struct Fixup {
  // Offset of the two placeholder bytes, counted from the start of the Blob that holds this fixup.
  // Blob::append moves it along when that blob becomes part of a larger one.
  size_t at = 0;
  std::string name;
  // Chooses what local_Resolve returns: the record's own key, or its 1-based position among the
  // records of one type.
  RefMode mode = RM_KEY;
  bool typeOf = false;  // write the record's type instead of its key
  int line = 0;
};

// Bytes under construction together with the names still open in them. Fields, table elements and
// whole record bodies are all built from these, so a @name can be written long before its record
// has been read.
struct Blob {
  Bytes bytes;
  std::vector<Fixup> fixups;
  // Source line for messages. For a FK_VTVALUES element the sign carries a meaning too:
  // local_ParseField negates it for a number list.
  int line = 0;

  void append(const Blob& other) {
    for (Fixup f : other.fixups) {
      // The shift uses the size before the other bytes are inserted. Appending a blob with a fixup
      // at 2 to one that already holds 6 bytes gives a fixup at 8; inserting the bytes first would
      // move it too far.
      f.at += bytes.size();
      fixups.push_back(f);
    }
    bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
  }
};

// What the source gave for one field of a record. Parsing fills single, or elems for the repeated
// kinds; local_BuildBodies then puts the finished bytes of either sort into single, including the
// zeros of a field that was not given.
struct FieldValue {
  bool given = false;
  int line = 0;
  Blob single;              // non-repeated fields
  std::vector<Blob> elems;  // repeated fields
  uint8_t lastLink = 0;     // condition lists: link byte of the last element
};

// One record of the source, carried through all the steps: local_Parse fills the fields,
// local_BuildBodies the body, local_Layout entryAt and local_PlaceBodies the offset.
struct Record {
  const TypeDef* def = nullptr;
  std::string name;
  uint16_t key = 0;
  uint8_t file = DDD_FILE_MAIN;
  int line = 0;
  // Runs parallel to def->fields: the same index gives the definition and the value.
  std::vector<FieldValue> fields;
  // Set by a raw line. The body is then the envelope, the key and rawBody, and no named field is
  // written.
  bool raw = false;
  Blob rawBody;
  Blob body;  // envelope + key + fields
  // Where the body starts in the image of the file the record belongs to. The directories of both
  // files store this same number.
  uint32_t offset = 0;
  // Indexed by the file whose directory holds the entry, not by the record's own file, since each
  // written file lists the records of both.
  size_t entryAt[3] = {0, 0, 0};  // offset of its directory entry, by file
  bool openChainsMeant = false;   // between "chains open" and "chains closed"
};

struct TableValue {
  bool given = false;
  int line = 0;
  std::vector<Blob> elems;
};

// One output file: the header and table values as parsed, then the image and the places in it that
// patches refer to.
struct FileModel {
  bool used = false;
  Bytes headerText, versionText, modelName, linkedName;
  bool versionGiven = false;
  uint32_t unread88 = 0;
  TableValue tables[DDD_TABLE_COUNT];
  Bytes image;
  // Offset of the directory from the start of the image. The stored table 0 counts from
  // DDD_DIRECTORY_BASE instead.
  uint32_t directory = 0;
  // Indexed by directory slot, not by type number; ddd_DirectorySlot turns a type into a slot.
  uint32_t sectionAt[DDD_DIRECTORY_TYPES] = {};
};

// A change to the finished image, kept until everything has been placed, because the offsets it
// refers to are not known while parsing.
struct PatchOp {
  uint8_t file = DDD_FILE_MAIN;
  bool truncate = false;
  // With an empty base, add is the offset from the start of the file; otherwise add counts from
  // the place that base and arg name.
  std::string base;  // "", dir, section, entry, body
  std::string arg;
  int64_t add = 0;
  int width = 0;
  int64_t value = 0;
  int line = 0;
};

// State shared by all the steps. Errors are counted rather than thrown, so one run can report many
// of them; dddc_Compile looks at the count between steps and writes nothing unless it is zero.
struct Compiler {
  std::string path;
  int errors = 0;
  int codePage = 1252;
  uint32_t format = 0;
  bool formatGiven = false;
  FileModel files[3];  // by file byte: 2 main, 1 linked
  // Source order matters: it is the order of the entries in a directory section and the order in
  // which local_Resolve counts positions.
  std::vector<Record> records;
  // Holds indexes rather than pointers, because records may move when the vector grows.
  std::map<std::string, size_t> byName;
  std::vector<PatchOp> patches;
  std::map<std::string, int> headerLines[3];  // by file byte: each header.* word's first line

  // Typed values of the terms are checked against the field map's types,
  // but in the lines between "types unchecked" and "types checked".
  bool checkTypes = true;
  // A condition list that ends open is warned of, but in the records between
  // "chains open" and "chains closed", whose open chains are meant (models
  // that test the engine's walk of them).
  bool openChainsMeant = false;
  // Kept aside during parsing, because the value table a term names may stand further down in the
  // source.
  struct TableTerm {
    int line;
    uint16_t ddmid;
    std::string table;
  };
  std::vector<TableTerm> tableTerms;  // terms whose values come from a value table

  // Reports and counts, then returns. The caller has to leave a usable value behind, as the step
  // goes on.
  void error(int line, const std::string& message) {
    std::fprintf(stderr, "%s:%d: error: %s\n", path.c_str(), line, message.c_str());
    ++errors;
  }
  void warning(int line, const std::string& message) {
    std::fprintf(stderr, "%s:%d: warning: %s\n", path.c_str(), line, message.c_str());
  }
};

// A term's value type against the field map's type of its DDMID.
void local_CheckType(Compiler& c, int line, uint16_t ddmid, uint8_t type) {
  uint16_t expected = 0;
  // Only a definite mismatch is an error; any other answer of the field map lets the value pass.
  if (dddc_CheckValueType(ddmid, type, &expected) == DDDC_TYPE_MISMATCH)
    c.error(line, "DDMID " + std::to_string(ddmid) + " holds values of type " + std::to_string(expected) +
                      " in the field map, not " + std::to_string(type));
}

// One source line with a read cursor.
struct Cursor {
  Compiler& c;
  // A reference, so the text has to outlive the cursor. local_Parse keeps both in the same pass of
  // its loop.
  const std::string& s;
  size_t pos = 0;
  int line;
  bool failed = false;

  Cursor(Compiler& comp, const std::string& text, int lineNo) : c(comp), s(text), line(lineNo) {}

  // Only the first problem of a line is reported, since the ones after it mostly follow from it.
  // The flag stays set for the whole line, so callers can go on reading and test it once at the
  // end.
  void fail(const std::string& message) {
    if (!failed) c.error(line, message);
    failed = true;
  }
  void space() {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == '\r')) ++pos;
  }
  bool atEnd() {
    space();
    return pos >= s.size();
  }
  // Skips blanks first, so even a failed look may move the cursor up to the next visible
  // character.
  bool peek(char ch) {
    space();
    return pos < s.size() && s[pos] == ch;
  }
  bool take(char ch) {
    if (peek(ch)) {
      ++pos;
      return true;
    }
    return false;
  }
  void expect(char ch) {
    if (!take(ch)) fail(std::string("expected '") + ch + "'");
  }
  // Signs and points belong to a word, so that -5 and 1.5e+3 come out whole. The result is empty,
  // with only blanks skipped, when another character stands there; callers take this as a missing
  // word.
  std::string word() {
    space();
    size_t start = pos;
    while (pos < s.size() && (isalnum(static_cast<unsigned char>(s[pos])) || s[pos] == '_' || s[pos] == '.' ||
                              s[pos] == '-' || s[pos] == '+')) {
      ++pos;
    }
    return s.substr(start, pos - start);
  }
  bool peekWord(const char* w) {
    space();
    size_t n = strlen(w);
    // The character after the word must not be a letter or digit: hex( matches hex, hexa does not.
    // The word itself is left for the caller to take.
    return s.compare(pos, n, w) == 0 && (pos + n >= s.size() || !isalnum(static_cast<unsigned char>(s[pos + n])));
  }
  void end() {
    // Text left over is an error, unless the line has failed already and the rest was never read.
    if (!failed && !atEnd()) fail("unexpected text: " + s.substr(pos));
  }

  // A number, or a @name when ref is given.
  bool number(int64_t& v, std::string* ref) {
    space();
    if (pos < s.size() && s[pos] == '@') {
      ++pos;
      std::string n = word();
      // A null ref means that this place cannot hold a name. Where one is allowed, the call
      // succeeds with v at 0, so the caller has to look at ref before it uses v.
      if (!ref || n.empty()) {
        fail("a name is not allowed here");
        return false;
      }
      *ref = n;
      v = 0;
      return true;
    }
    std::string w = word();
    if (w.empty()) {
      fail("expected a number");
      return false;
    }
    // strtoll sets errno on overflow but does not clear it on success, so an old value would make
    // a good number fail.
    errno = 0;
    char* stop = nullptr;
    // Base 0 lets the prefix decide: 0x10 is 16, 010 is octal 8 and 10 is ten.
    long long parsed = strtoll(w.c_str(), &stop, 0);
    if (*stop != 0 || errno != 0) {
      fail("not a number: " + w);
      return false;
    }
    v = parsed;
    return true;
  }

  // Hex digits up to ')'.
  bool hexBody(Bytes& out) {
    // Holds the first digit of a byte until the second comes, -1 when none is waiting. Blanks may
    // stand even inside a byte, so 4 1 gives 0x41.
    int nibble = -1;
    while (pos < s.size() && s[pos] != ')') {
      char ch = s[pos++];
      if (ch == ' ' || ch == '\t') continue;
      int d = isdigit(static_cast<unsigned char>(ch)) ? ch - '0'
              : (ch >= 'a' && ch <= 'f')              ? ch - 'a' + 10
              : (ch >= 'A' && ch <= 'F')              ? ch - 'A' + 10
                                                      : -1;
      if (d < 0) {
        fail("bad hex digit");
        return false;
      }
      if (nibble < 0) {
        nibble = d;
      } else {
        out.push_back(static_cast<uint8_t>(nibble * 16 + d));
        nibble = -1;
      }
    }
    if (nibble >= 0) fail("odd number of hex digits");
    // The loop stops in front of the bracket without taking it; at the end of the line this is
    // where the missing bracket is reported.
    expect(')');
    return !failed;
  }

  // Byte pieces: hex(..) and fill(count, byte), any number of them.
  bool pieces(Bytes& out) {
    bool any = false;
    while (!atEnd() && !peek(',') && !peek(']')) {
      std::string w = word();
      if (w == "hex") {
        expect('(');
        if (!hexBody(out)) return false;
      } else if (w == "fill") {
        expect('(');
        int64_t n = 0, b = 0;
        if (!number(n, nullptr)) return false;
        expect(',');
        if (!number(b, nullptr)) return false;
        expect(')');
        // Limits one fill to 16777216 bytes, and keeps both casts below within range.
        if (n < 0 || n > (1 << 24) || b < 0 || b > 255) {
          fail("fill does not fit");
          return false;
        }
        out.insert(out.end(), static_cast<size_t>(n), static_cast<uint8_t>(b));
      } else {
        fail("expected hex(...) or fill(n, byte)");
        return false;
      }
      any = true;
    }
    // What counts is that a piece was written, not that it gave bytes: hex() and fill(0, 0) are
    // accepted as empty data.
    if (!any) fail("expected bytes");
    return !failed;
  }

  // A quoted literal in the code page: UTF-8 text and \xNN raw bytes.
  bool literal(Bytes& out) {
    space();
    if (pos >= s.size() || s[pos] != '"') {
      fail("expected a quoted text");
      return false;
    }
    ++pos;
    // Collects plain text until a raw byte or the closing quote. Encoding has to see whole runs,
    // because one character may take several UTF-8 bytes.
    std::string run;
    auto flush = [&]() {
      if (run.empty()) return true;
      Bytes enc;
      if (!dddc_Encode(c.codePage, run, enc)) {
        fail("text does not fit code page " + std::to_string(c.codePage));
        return false;
      }
      out.insert(out.end(), enc.begin(), enc.end());
      run.clear();
      return true;
    };
    while (pos < s.size() && s[pos] != '"') {
      char ch = s[pos++];
      if (ch == '\\' && pos < s.size()) {
        char e = s[pos++];
        if (e == 'x' && pos + 2 <= s.size()) {
          // The text before a raw byte has to go out first to keep the order: in "A\x80B" the A is
          // encoded, 0x80 is added as it is, and B starts a new run.
          if (!flush()) return false;
          out.push_back(static_cast<uint8_t>(strtol(s.substr(pos, 2).c_str(), nullptr, 16)));
          pos += 2;
        } else {
          // Any other escaped character stands for itself, which is how a quote or a backslash
          // gets into a text.
          run.push_back(e);
        }
      } else {
        run.push_back(ch);
      }
    }
    if (pos >= s.size()) {
      fail("unterminated text");
      return false;
    }
    ++pos;
    return flush();
  }

  // An encoded string body (the n bytes); none gives an empty body.
  bool encoded(Bytes& out) {
    space();
    if (peek('"')) {
      Bytes plain;
      if (!literal(plain)) return false;
      plain.push_back(0);
      // The terminator is added before the bytes are inverted, so it is stored as 0xFF. "A" is 41
      // 00 and becomes BE FF, and an empty text still takes one byte.
      for (uint8_t& b : plain) b = static_cast<uint8_t>(~b);
      out = plain;
      return true;
    }
    std::string w = word();
    if (w == "none") {
      out.clear();
      return true;
    }
    if (w == "hex") {
      expect('(');
      // Hex is taken as the stored form and is not inverted, so it has to hold the inverted bytes
      // and the ending itself.
      return hexBody(out);
    }
    if (w == "res") {
      expect('(');
      int64_t b = 0, n = 0;
      if (!number(b, nullptr)) return false;
      expect(',');
      if (!number(n, nullptr)) return false;
      Bytes fallback;
      if (take(',')) {
        if (!literal(fallback)) return false;
      }
      expect(')');
      if (b < 1 || b > 0xFFFF || n < 1 || n > 0xFFFF) {
        fail("resource library and string must be 1 to 65535");
        return false;
      }
      // A resource text is the inverted fallback, 0xFF, the library, the string number and a zero
      // byte. Without a fallback, res(1, 2) gives FF 01 00 02 00 00.
      for (uint8_t ch : fallback) out.push_back(static_cast<uint8_t>(~ch));
      out.push_back(0xFF);
      put16(out, static_cast<uint32_t>(b));
      put16(out, static_cast<uint32_t>(n));
      put8(out, 0);
      return !failed;
    }
    fail("expected a text: \"...\", res(B, S), res(B, S, \"...\"), none or hex(...)");
    return false;
  }

  // A text field: u16 length + encoded body.
  bool text(Blob& out) {
    Bytes body;
    if (!encoded(body)) return false;
    if (body.size() > 0xFFFF) {
      fail("text too long");
      return false;
    }
    // The length counts the stored terminator: "A" is written as length 2 and the bytes BE FF,
    // while none is length 0 with nothing after it.
    put16(out.bytes, static_cast<uint32_t>(body.size()));
    out.bytes.insert(out.bytes.end(), body.begin(), body.end());
    return true;
  }

  // A number of the given width (1, 2, 4); a @name where refs are allowed.
  bool sized(Blob& out, int width, bool isSigned, bool allowRef, RefMode mode) {
    int64_t v = 0;
    std::string ref;
    if (!number(v, allowRef ? &ref : nullptr)) return false;
    if (!ref.empty()) {
      if (width != 2) {
        fail("a name needs a 16-bit field");
        return false;
      }
      // Records the offset before the placeholder is written, so it points at the first of the two
      // zero bytes that are replaced later.
      out.fixups.push_back({out.bytes.size(), ref, mode, false, line});
    } else {
      // Either reading fits: signed or unsigned of the width.
      (void)isSigned;
      // For one byte this accepts -128 to 255, for two -32768 to 65535. So -1 and 255 are both
      // good in a one-byte field and mean the same bits.
      int64_t lo = -(int64_t(1) << (width * 8 - 1));
      int64_t hi = (int64_t(1) << (width * 8)) - 1;
      if (v < lo || v > hi) {
        fail("value " + std::to_string(v) + " does not fit " + std::to_string(width * 8) + " bits");
        return false;
      }
    }
    uint32_t u = static_cast<uint32_t>(v);
    if (width == 1) put8(out.bytes, u);
    if (width == 2) put16(out.bytes, u);
    if (width == 4) put32(out.bytes, u);
    return true;
  }

  // type:payload[#size]
  bool typed(Blob& out) {
    int64_t type = 0;
    if (!number(type, nullptr)) return false;
    if (type < 0 || type > 255) {
      fail("value type does not fit 8 bits");
      return false;
    }
    expect(':');
    if (failed) return false;
    Blob payload;
    int64_t stated = -1;
    bool none = false;
    space();
    // The words none and hex are looked for ahead of the type, so any type can be written without
    // a value or with bytes given directly.
    if (peekWord("none")) {
      word();
      none = true;
    } else if (peekWord("hex")) {
      word();
      expect('(');
      if (!hexBody(payload.bytes)) return false;
    } else if (type == DDD_VT_WSTRING) {
      if (!encoded(payload.bytes)) return false;
    } else if (type == DDD_VT_FLOAT) {
      std::string w = word();
      char* stop = nullptr;
      float f = w == "nan" ? std::nanf("") : strtof(w.c_str(), &stop);
      // The word nan is taken before strtof, which leaves stop null; the test on the word
      // therefore has to come before stop is read.
      if (w != "nan" && (w.empty() || *stop != 0)) {
        fail("expected a float");
        return false;
      }
      uint32_t bits;
      memcpy(&bits, &f, 4);
      put32(payload.bytes, bits);
    } else {
      // The type fixes the width of a plain number: two bytes for 2, 3 and DDD_VT_TABLE, one for 1
      // and 8, four for the others. Only DDD_VT_TABLE accepts a @name, which becomes the position
      // of a type 20 record.
      int width = (type == 2 || type == 3 || type == DDD_VT_TABLE) ? 2 : (type == 1 || type == 8) ? 1 : 4;
      if (!sized(payload, width, true, type == DDD_VT_TABLE, RM_INDEX20)) return false;
    }
    if (take('#')) {
      if (!number(stated, nullptr)) return false;
      if (stated < 0 || stated > 0xFFFF) {
        fail("size does not fit 16 bits");
        return false;
      }
    }
    size_t size = none ? 0 : payload.bytes.size();
    if (stated >= 0) size = static_cast<size_t>(stated);
    if (size > 0xFFFF) {
      fail("value too long");
      return false;
    }
    // This catches hex(), so that a value without bytes has one spelling. An empty quoted text
    // does not end here, because its terminator is a byte.
    if (size == 0 && !none && stated < 0) {
      fail("an empty value is written as none");
      return false;
    }
    put8(out.bytes, static_cast<uint32_t>(type));
    put16(out.bytes, static_cast<uint32_t>(size));
    if (!none) out.append(payload);
    return true;
  }

  // id, operator, DDMID, typed value.
  bool attr(Blob& out) {
    // Both marks show where this term begins in the blob, so that the checks below read its own
    // bytes and notice a name it added itself.
    const size_t at = out.bytes.size();
    const size_t fixups = out.fixups.size();
    if (!(sized(out, 2, true, false, RM_KEY) && sized(out, 1, false, false, RM_KEY) &&
          sized(out, 2, true, false, RM_KEY) && typed(out)))
      return false;
    if (!c.checkTypes) return true;
    // Reads back what was just written, counted from at: id in 0 and 1, operator in 2, DDMID in 3
    // and 4, type in 5, size in 6 and 7, low byte first.
    const uint16_t ddmid = static_cast<uint16_t>(out.bytes[at + 3] | (out.bytes[at + 4] << 8));
    const uint8_t type = out.bytes[at + 5];
    const uint16_t size = static_cast<uint16_t>(out.bytes[at + 6] | (out.bytes[at + 7] << 8));
    if (size == 0) return true;  // no value: nothing is compared or written
    if (type == DDD_VT_TABLE) {
      // The type comes from the table, so the check waits for local_CheckTableTerms. A table given
      // by number adds no fixup and is not checked.
      if (out.fixups.size() > fixups) c.tableTerms.push_back({line, ddmid, out.fixups.back().name});
      return true;
    }
    local_CheckType(c, line, ddmid, type);
    return true;
  }
};

// "file main" / "file linked" and the record suffix.
bool local_FileWord(const std::string& w, uint8_t& file) {
  // On an unknown word file keeps its old value, so a caller can report the error and still go on
  // with a valid file.
  if (w == "main") file = DDD_FILE_MAIN;
  else if (w == "linked") file = DDD_FILE_LINKED;
  else return false;
  return true;
}

// Cuts a longer text and fills a shorter one with zeros, so the header fields after it keep their
// offsets.
Bytes local_Fixed(const Bytes& text, size_t size) {
  Bytes out(size, 0);
  for (size_t i = 0; i < text.size() && i < size; ++i) out[i] = text[i];
  return out;
}

// A header text: "..." or hex(...); must leave room for the terminator.
bool local_HeaderText(Cursor& cur, Bytes& out, size_t size) {
  out.clear();
  if (cur.peekWord("hex")) {
    cur.word();
    cur.expect('(');
    if (!cur.hexBody(out)) return false;
    // Hex may fill the field to the last byte, while a quoted text must leave one for the zero
    // that ends it: in a field of 64 bytes that is 64 against 63.
    if (out.size() > size) cur.fail("header field too long");
  } else {
    if (!cur.literal(out)) return false;
    if (out.size() >= size) cur.fail("header text too long");
  }
  return !cur.failed;
}

void local_TableElement(Cursor& cur, int id, Blob& out) {
  const DddTableShape shape = ddd_kTableShapes[static_cast<size_t>(id)];
  if (shape.size != 0) {
    // Elements of fixed size are numbers of that width; those of two bytes may also name a record,
    // whose key is then stored.
    cur.sized(out, shape.size, true, shape.size == 2, RM_KEY);
    return;
  }
  if (cur.peekWord("raw")) {
    cur.word();
    cur.expect('(');
    Bytes raw;
    if (cur.pieces(raw)) out.bytes = raw;
    cur.expect(')');
    return;
  }
  if (ddd_IsTextTable(id)) {
    cur.text(out);
  } else {
    cur.pieces(out.bytes);
  }
}

void local_ParseTable(Cursor& cur, FileModel& file) {
  int64_t id = 0;
  if (!cur.number(id, nullptr)) return;
  // Has to come before the lookup below, as the number is used as an index. Table 0 holds the
  // place of the directory, which local_Layout works out.
  if (id < 1 || id >= DDD_TABLE_COUNT) {
    cur.fail("table id must be 1 to 39 (table 0 is computed)");
    return;
  }
  TableValue& t = file.tables[id];
  if (t.given) {
    cur.fail("table " + std::to_string(id) + " given twice");
    return;
  }
  // Set before the elements are read, so a second line for the table is reported even if this one
  // fails.
  t.given = true;
  t.line = cur.line;
  t.elems.clear();
  const DddTableShape shape = ddd_kTableShapes[static_cast<size_t>(id)];
  // A shape with a count takes its element without brackets. The others take a bracketed list,
  // which may be empty and may end with a comma.
  if (shape.count != 0) {
    Blob e;
    e.line = cur.line;
    local_TableElement(cur, static_cast<int>(id), e);
    t.elems.push_back(e);
  } else {
    cur.expect('[');
    while (!cur.failed && !cur.peek(']')) {
      Blob e;
      e.line = cur.line;
      local_TableElement(cur, static_cast<int>(id), e);
      t.elems.push_back(e);
      if (!cur.take(',')) break;
    }
    cur.expect(']');
  }
  cur.end();
}

// One field line inside a record.
void local_ParseField(Cursor& cur, Record& rec, const std::string& name) {
  // Several raw lines add up: each appends its pieces to the same body.
  if (name == "raw") {
    rec.raw = true;
    rec.rawBody.line = cur.line;
    cur.pieces(rec.rawBody.bytes);
    cur.end();
    return;
  }
  size_t index = 0;
  const FieldDef* def = nullptr;
  for (; index < rec.def->fields.size(); ++index) {
    // FK_SKIP4 fields cannot be set by name; local_BuildBodies fills them with zeros.
    if (name == rec.def->fields[index].name && rec.def->fields[index].kind != FK_SKIP4) {
      def = &rec.def->fields[index];
      break;
    }
  }
  if (!def) {
    if (name.empty()) cur.fail("expected a field name, not: " + cur.s.substr(cur.pos));
    else cur.fail("record type " + std::string(rec.def->name) + " has no field " + name);
    return;
  }
  FieldValue& fv = rec.fields[index];
  // A repeated field takes one element from each of its lines, so only the other kinds refuse a
  // second line.
  if (fv.given && !dddc_IsRepeated(def->kind)) {
    cur.fail("field " + name + " given twice");
    return;
  }
  fv.given = true;
  fv.line = cur.line;
  Blob e;
  e.line = cur.line;
  switch (def->kind) {
    case FK_U8: cur.sized(e, 1, true, false, def->ref); break;
    case FK_U16: cur.sized(e, 2, true, true, def->ref); break;
    case FK_S16: cur.sized(e, 2, true, false, def->ref); break;
    case FK_U32: cur.sized(e, 4, true, false, def->ref); break;
    case FK_TEXT: cur.text(e); break;
    case FK_KEYS: {
      cur.expect('[');
      Blob keys;
      uint32_t n = 0;
      while (!cur.failed && !cur.peek(']')) {
        cur.sized(keys, 2, true, true, def->ref);
        ++n;
        if (!cur.take(',')) break;
      }
      cur.expect(']');
      // The size covers the 16-bit count as well as the keys: [1, 2, 3] gives size 8, count 3 and
      // six bytes of keys. An FK_KEYS list stands on one line, so it can be framed here; lists
      // spread over lines are framed in local_BuildBodies.
      put32(e.bytes, static_cast<uint32_t>(2 + keys.bytes.size()));
      put16(e.bytes, n);
      e.append(keys);
      break;
    }
    case FK_PAIR:
      cur.sized(e, 2, true, false, RM_KEY);
      cur.sized(e, 2, true, false, RM_KEY);
      break;
    case FK_PLACE:
      cur.sized(e, 2, true, false, RM_KEY);
      cur.sized(e, 2, true, false, RM_KEY);
      cur.sized(e, 2, true, true, RM_KEY);
      break;
    case FK_ATTR: cur.attr(e); break;
    case FK_REFPAIR: {
      int64_t v = 0;
      std::string ref;
      if (!cur.number(v, &ref)) break;
      if (!ref.empty()) {
        // One name supplies both halves: the record's type goes to offset 0 and its key to offset
        // 2. The four zero bytes hold the place for the two fixups.
        e.fixups.push_back({0, ref, RM_KEY, true, cur.line});
        e.fixups.push_back({2, ref, RM_KEY, false, cur.line});
        put32(e.bytes, 0);
      } else {
        if (v < 0 || v > 0xFFFF) cur.fail("type does not fit 16 bits");
        put16(e.bytes, static_cast<uint32_t>(v));
        cur.sized(e, 2, true, true, RM_KEY);
      }
      break;
    }
    case FK_TYPED: cur.typed(e); break;
    case FK_BYTES16:
    case FK_BYTES32: {
      Bytes data;
      if (!cur.peekWord("none")) cur.pieces(data);
      else cur.word();
      if (def->kind == FK_BYTES16 && data.size() > 0xFFFF) cur.fail("data too long for a 16-bit length");
      if (def->kind == FK_BYTES16) put16(e.bytes, static_cast<uint32_t>(data.size()));
      else put32(e.bytes, static_cast<uint32_t>(data.size()));
      e.bytes.insert(e.bytes.end(), data.begin(), data.end());
      break;
    }
    case FK_CONDS: {
      cur.attr(e);
      int64_t link = 0;
      if (cur.number(link, nullptr)) {
        if (link < 0 || link > 255) cur.fail("link does not fit 8 bits");
        put8(e.bytes, static_cast<uint32_t>(link));
        // Each line overwrites this, so after the last one it holds the link that ends the list,
        // which local_BuildBodies checks.
        fv.lastLink = static_cast<uint8_t>(link);
      }
      break;
    }
    case FK_ATTRS: cur.attr(e); break;
    case FK_TEXTS: cur.text(e); break;
    case FK_TRIPLES:
      for (int i = 0; i < 3; ++i) cur.sized(e, 2, true, false, RM_KEY);
      break;
    case FK_TVALUES:
    case FK_FONTVALS: cur.typed(e); break;
    case FK_PRESETS:
      cur.sized(e, 2, true, false, RM_KEY);
      cur.typed(e);
      break;
    // Only the text body is kept, without a length, because the lengths of all the names are
    // written together in front of the bodies.
    case FK_NAMES: cur.encoded(e.bytes); break;
    case FK_VTVALUES: {
      // Numbers in the element stride, or raw bytes.
      if (cur.peek('[')) {
        cur.take('[');
        while (!cur.failed && !cur.peek(']')) {
          int64_t v = 0;
          if (!cur.number(v, nullptr)) break;
          // Kept as four bytes because the stride may be set on a later line of the record.
          put32(e.bytes, static_cast<uint32_t>(v));  // narrowed to the stride later
          if (v < INT32_MIN || v > UINT32_MAX) cur.fail("value does not fit 32 bits");
          if (!cur.take(',')) break;
        }
        cur.expect(']');
        // Line numbers start at 1, so a negative one cannot be mistaken for a real line.
        e.line = -e.line;  // marks a number list
      } else {
        cur.pieces(e.bytes);
      }
      break;
    }
    case FK_SKIP4: break;
  }
  cur.end();
  // A failed line stores nothing although given is already set. This does no harm, because its
  // error ends the run before local_BuildBodies would read the empty value.
  if (cur.failed) return;
  if (dddc_IsRepeated(def->kind)) fv.elems.push_back(e);
  else fv.single = e;
}

void local_Parse(Compiler& c, const std::string& text) {
  std::istringstream lines(text);
  std::string raw;
  int lineNo = 0;
  // File that the header and table lines below belong to. Record lines do not use it; they name
  // their own file.
  uint8_t current = DDD_FILE_MAIN;
  // Points into c.records and stays valid because no record is added while one is open: a record
  // line inside a record clears it first.
  Record* open = nullptr;
  while (std::getline(lines, raw)) {
    ++lineNo;
    // Strip a comment outside quotes.
    bool quoted = false;
    std::string line;
    for (size_t i = 0; i < raw.size(); ++i) {
      char ch = raw[i];
      // Inside quotes a backslash takes the next character with it, so an escaped quote does not
      // end the text and a later # in it is not taken for a comment.
      if (ch == '\\' && quoted && i + 1 < raw.size()) {
        line += ch;
        line += raw[++i];
        continue;
      }
      if (ch == '"') quoted = !quoted;
      if (ch == '#' && !quoted) break;
      line += ch;
    }
    Cursor cur(c, line, lineNo);
    if (cur.atEnd()) continue;
    std::string w = cur.word();
    // A record line inside a record: the open one lacks its end.
    if (open && w == "record") {
      // The error names the open record's own line. The new record is then read as usual, so one
      // missing end does not make all the following lines fail.
      c.error(open->line, "record " + open->name + " has no end (the next record starts at line " +
                              std::to_string(lineNo) + ")");
      open = nullptr;
    }
    if (open) {
      if (w == "end") {
        cur.end();
        open = nullptr;
      } else {
        local_ParseField(cur, *open, w);
      }
      continue;
    }
    if (w == "end") {
      cur.fail("end without a record");
    } else if (w == "codepage") {
      int64_t cp = 0;
      if (cur.number(cp, nullptr) && cp != 1252 && cp != 932) cur.fail("code page must be 1252 or 932");
      // Takes effect from the next line on: texts above it have already been encoded in the
      // earlier code page.
      if (!cur.failed) c.codePage = static_cast<int>(cp);
      cur.end();
    } else if (w == "file") {
      if (!local_FileWord(cur.word(), current)) cur.fail("expected main or linked");
      // Naming the linked file is enough to have it written, even when no record is put there.
      c.files[current].used = true;
      cur.end();
    } else if (w.rfind("header.", 0) == 0 && c.headerLines[current].count(w)) {
      // A second line would quietly replace the first one's value.
      cur.fail(w + " given twice (first at line " + std::to_string(c.headerLines[current][w]) + ")");
    } else if (w == "header.format") {
      c.headerLines[current].emplace(w, lineNo);
      int64_t v = 0;
      if (current != DDD_FILE_MAIN) cur.fail("the linked file takes the main file's format version");
      else if (cur.number(v, nullptr) && (v < 0 || v > UINT32_MAX)) cur.fail("format version does not fit 32 bits");
      c.format = static_cast<uint32_t>(v);
      c.formatGiven = true;
      cur.end();
    } else if (w == "header.unread") {
      c.headerLines[current].emplace(w, lineNo);
      int64_t v = 0;
      if (cur.number(v, nullptr) && (v < 0 || v > UINT32_MAX)) cur.fail("value " + std::to_string(v) + " does not fit 32 bits");
      if (!cur.failed) c.files[current].unread88 = static_cast<uint32_t>(v);
      cur.end();
    } else if (w == "header.text" || w == "header.version" || w == "header.model" || w == "header.linked") {
      c.headerLines[current].emplace(w, lineNo);
      FileModel& f = c.files[current];
      Bytes& dst = w == "header.text" ? f.headerText
                   : w == "header.version" ? f.versionText
                   : w == "header.model" ? f.modelName
                                         : f.linkedName;
      size_t size = w == "header.version" ? DDD_VERSION_TEXT_SIZE : 64;
      local_HeaderText(cur, dst, size);
      // Remembered apart from the text, since a linked file without its own version takes that of
      // the main file.
      if (w == "header.version") f.versionGiven = true;
      cur.end();
    } else if (w == "table") {
      local_ParseTable(cur, c.files[current]);
    } else if (w == "types") {
      std::string mode = cur.word();
      if (mode != "checked" && mode != "unchecked") cur.fail("expected types checked or types unchecked");
      c.checkTypes = mode == "checked";
      cur.end();
    } else if (w == "chains") {
      std::string mode = cur.word();
      if (mode != "open" && mode != "closed") cur.fail("expected chains open or chains closed");
      c.openChainsMeant = mode == "open";
      cur.end();
    } else if (w == "record") {
      std::string typeName = cur.word();
      std::string name = cur.word();
      int64_t key = 0;
      const TypeDef* def = dddc_TypeByName(typeName);
      if (!def) {
        cur.fail("unknown record type " + typeName);
      } else if (name.empty()) {
        cur.fail("record needs a name");
      } else if (c.byName.count(name)) {
        cur.fail("name " + name + " used twice (first at line " + std::to_string(c.records[c.byName[name]].line) + ")");
      } else if (cur.number(key, nullptr)) {
        if (key < 0 || key > 0xFFFF) cur.fail("key does not fit 16 bits");
      }
      // A record without a file word goes to the main file, even after a file linked line.
      uint8_t file = DDD_FILE_MAIN;
      if (!cur.atEnd() && !local_FileWord(cur.word(), file)) cur.fail("expected main or linked");
      cur.end();
      Record rec;
      rec.def = def ? def : dddc_TypeByNumber(4);
      rec.name = name;
      rec.key = static_cast<uint16_t>(key);
      rec.file = file;
      rec.line = lineNo;
      rec.openChainsMeant = c.openChainsMeant;
      rec.fields.resize(rec.def->fields.size());
      if (file == DDD_FILE_LINKED) c.files[DDD_FILE_LINKED].used = true;
      // A record whose line failed is still added, so that the lines up to its end have somewhere
      // to go, but its name is not registered.
      if (!cur.failed) c.byName[name] = c.records.size();
      c.records.push_back(rec);
      open = &c.records.back();
    } else if (w == "patch" || w == "truncate") {
      PatchOp p;
      p.truncate = w == "truncate";
      p.line = lineNo;
      if (!local_FileWord(cur.word(), p.file)) cur.fail("expected main or linked");
      std::string base = cur.word();
      if (base == "dir" || base == "section" || base == "entry" || base == "body") {
        p.base = base;
        cur.expect('(');
        p.arg = cur.word();
        cur.expect(')');
        int64_t add = 0;
        cur.space();
        // The sign is read apart from the digits, so blanks may stand on either side of it, as in
        // body(x) - 4.
        if (!cur.atEnd() && (cur.s[cur.pos] == '+' || cur.s[cur.pos] == '-')) {
          bool minus = cur.s[cur.pos] == '-';
          ++cur.pos;
          cur.number(add, nullptr);
          p.add = minus ? -add : add;
        }
      } else {
        errno = 0;
        char* stop = nullptr;
        p.add = strtoll(base.c_str(), &stop, 0);
        if (base.empty() || *stop != 0) cur.fail("expected an offset");
      }
      // A truncate line ends after its place; width and value belong to patch lines.
      if (!p.truncate) {
        std::string width = cur.word();
        p.width = width == "u8" ? 1 : width == "u16" ? 2 : width == "u32" ? 4 : 0;
        if (p.width == 0) cur.fail("expected u8, u16 or u32");
        // Either reading fits: signed or unsigned of the width.
        if (!cur.failed && cur.number(p.value, nullptr) &&
            (p.value < -(int64_t(1) << (p.width * 8 - 1)) || p.value > (int64_t(1) << (p.width * 8)) - 1))
          cur.fail("value " + std::to_string(p.value) + " does not fit " + std::to_string(p.width * 8) + " bits");
      }
      cur.end();
      c.patches.push_back(p);
    } else {
      if (w.empty()) cur.fail("expected a statement, not: " + cur.s.substr(cur.pos));
      else if (dddc_IsFieldName(w)) cur.fail("field " + w + " outside a record (is its record line missing?)");
      else cur.fail("unknown statement " + w);
    }
  }
  if (open) c.error(open->line, "record " + open->name + " has no end");
}

// A term whose values come from a value table takes the table's type.
void local_CheckTableTerms(Compiler& c) {
  for (const Compiler::TableTerm& t : c.tableTerms) {
    auto it = c.byName.find(t.table);
    if (it == c.byName.end() || c.records[it->second].def->type != 20) continue;  // reported when resolved
    const Record& table = c.records[it->second];
    for (size_t i = 0; i < table.def->fields.size(); ++i) {
      const FieldValue& fv = table.fields[i];
      // Uses the value stored for the table's vtype field. A table that does not give one leaves
      // the term unchecked.
      if (std::string(table.def->fields[i].name) != "vtype" || !fv.given || fv.single.bytes.empty()) continue;
      local_CheckType(c, t.line, t.ddmid, fv.single.bytes[0]);
    }
  }
}

// Builds each record's body (envelope, key, fields in file order).
void local_BuildBodies(Compiler& c) {
  for (Record& r : c.records) {
    Blob& b = r.body;
    b = Blob{};
    // Four zero bytes form the envelope, and the key follows at offset 4. A raw record gets both
    // as well, so its raw bytes start at offset 6.
    put32(b.bytes, 0);
    put16(b.bytes, r.key);
    if (r.raw) {
      b.append(r.rawBody);
      continue;
    }
    // Filled in when the loop passes the stride field, so that field has to come before the values
    // in the type's field list.
    int64_t stride = 0;
    for (size_t i = 0; i < r.def->fields.size(); ++i) {
      const FieldDef& def = r.def->fields[i];
      FieldValue& fv = r.fields[i];
      // A field newer than the chosen format is left out altogether, not written as zeros. Giving
      // a value for it is an error rather than a silent loss.
      if (def.gate != 0 && c.format < def.gate) {
        if (fv.given) {
          c.error(fv.line, std::string("field ") + def.name + " needs format version " + std::to_string(def.gate) +
                               " or more");
        }
        continue;
      }
      Blob& one = fv.single;
      // A field that was not given is written as zeros in its smallest valid form, so the fields
      // after it can still be found: FK_PLACE has three 16-bit numbers and takes 6 bytes, while
      // FK_ATTR takes 8, the length of a term without a value.
      switch (def.kind) {
        case FK_U8: if (!fv.given) put8(one.bytes, 0); break;
        case FK_U16:
        case FK_S16: if (!fv.given) put16(one.bytes, 0); break;
        case FK_U32:
        case FK_PAIR:
        case FK_REFPAIR:
        case FK_BYTES32:
        case FK_SKIP4: if (!fv.given) put32(one.bytes, 0); break;
        case FK_TEXT:
        case FK_BYTES16: if (!fv.given) put16(one.bytes, 0); break;
        case FK_KEYS:
          if (!fv.given) {
            // An empty list still has its count, so its size is 2 and not 0.
            put32(one.bytes, 2);
            put16(one.bytes, 0);
          }
          break;
        case FK_PLACE: if (!fv.given) one.bytes.assign(6, 0); break;
        case FK_ATTR: if (!fv.given) one.bytes.assign(8, 0); break;
        case FK_TYPED: if (!fv.given) one.bytes.assign(3, 0); break;
        case FK_CONDS:
        case FK_ATTRS:
        case FK_TEXTS:
        case FK_TRIPLES:
        case FK_TVALUES:
        case FK_PRESETS: {
          Blob all;
          for (const Blob& e : fv.elems) all.append(e);
          one = Blob{};
          // The size counts the bytes after itself, including the 16-bit count. Two FK_TRIPLES
          // elements of 6 bytes each give size 14 and count 2.
          put32(one.bytes, static_cast<uint32_t>(2 + all.bytes.size()));
          put16(one.bytes, static_cast<uint32_t>(fv.elems.size()));
          one.append(all);
          if (def.kind == FK_CONDS && !fv.elems.empty() && fv.lastLink != 3 && fv.lastLink != 4 &&
              !r.openChainsMeant) {
            c.warning(fv.elems.back().line, "condition list ends with link " + std::to_string(fv.lastLink) +
                                                ", not 3 or 4: an open chain");
          }
          break;
        }
        case FK_NAMES: {
          one = Blob{};
          put16(one.bytes, static_cast<uint32_t>(fv.elems.size()));
          // All lengths come before the first body. The names "A" and none are written as count 2,
          // lengths 2 and 0, then BE FF.
          for (const Blob& e : fv.elems) put16(one.bytes, static_cast<uint32_t>(e.bytes.size()));
          for (const Blob& e : fv.elems) one.append(e);
          break;
        }
        case FK_FONTVALS: {
          one = Blob{};
          // This kind has a count but no size in front, unlike the lists above.
          put16(one.bytes, static_cast<uint32_t>(fv.elems.size()));
          for (const Blob& e : fv.elems) one.append(e);
          break;
        }
        case FK_VTVALUES: {
          one = Blob{};
          Bytes data;
          for (const Blob& e : fv.elems) {
            if (e.line < 0) {
              if (stride != 1 && stride != 2 && stride != 4) {
                c.error(-e.line, "a number list needs a stride of 1, 2 or 4; use hex(...)");
                continue;
              }
              for (size_t k = 0; k + 4 <= e.bytes.size(); k += 4) {
                // Each number lies here as four bytes with the low byte first, so the first stride
                // bytes are its narrowed form: 300 is 2C 01 00 00 and becomes 2C 01 at stride 2.
                for (int64_t s = 0; s < stride; ++s) data.push_back(e.bytes[k + static_cast<size_t>(s)]);
              }
            } else {
              data.insert(data.end(), e.bytes.begin(), e.bytes.end());
            }
          }
          // The count is in elements, not bytes: 12 bytes at stride 4 give 3. A stride of zero or
          // less gives count 0 and keeps the division out.
          uint32_t count = stride > 0 ? static_cast<uint32_t>(data.size() / static_cast<size_t>(stride)) : 0;
          if (stride > 0 && data.size() % static_cast<size_t>(stride) != 0) {
            c.error(fv.line, "values are not a whole number of elements");
          }
          if (count > 0xFFFF) c.error(fv.line, "too many values");
          put16(one.bytes, count);
          one.bytes.insert(one.bytes.end(), data.begin(), data.end());
          break;
        }
      }
      if (std::string(def.name) == "stride" && fv.given) {
        stride = static_cast<int16_t>(one.bytes[0] | (one.bytes[1] << 8));
      }
      b.append(one);
    }
    bool isTray = r.def->type == 5 || r.def->type == 6;
    bool isPaper = r.def->type == 10;
    if (isTray || isPaper) {
      const char* field = isTray ? "sizes" : "size";
      for (size_t i = 0; i < r.def->fields.size(); ++i) {
        if (std::string(r.def->fields[i].name) != field) continue;
        const FieldValue& fv = r.fields[i];
        // A field with a fixup still holds placeholder zeros at this point and gets its real value
        // later, so it does not count as empty.
        bool zero = !fv.given || (fv.single.fixups.empty() && fv.single.bytes[0] == 0 && fv.single.bytes[1] == 0);
        if (zero) c.warning(r.line, std::string(isTray ? "tray " : "paper ") + r.name + " has no size pair");
      }
    }
  }
}

// Returns the 16-bit value for a name. A failure is reported and gives 0, which is not written to
// disk because dddc_Compile stops on the error count.
uint16_t local_Resolve(Compiler& c, const Fixup& f) {
  auto it = c.byName.find(f.name);
  if (it == c.byName.end()) {
    c.error(f.line, "unresolved name @" + f.name);
    return 0;
  }
  const Record& target = c.records[it->second];
  if (f.typeOf) return target.def->type;
  // Zero stands for RM_KEY, which accepts a record of any type; the index modes insist on their
  // own.
  uint16_t want = f.mode == RM_INDEX7 ? 7 : f.mode == RM_INDEX8 ? 8 : f.mode == RM_INDEX20 ? 20 : 0;
  if (want == 0) return target.key;
  if (target.def->type != want) {
    c.error(f.line, "@" + f.name + " must name a record of type " + std::to_string(want));
    return 0;
  }
  // Positions start at 1 and count the records of both files in source order, the order
  // local_Layout uses for the directory section. With records of types 7, 4 and 7, the second type
  // 7 record is number 2.
  uint16_t index = 0;
  for (const Record& r : c.records) {
    if (r.def->type == want) ++index;
    if (&r == &target) break;
  }
  return index;
}

void local_CheckKeys(Compiler& c) {
  // A key has to be unique within its type across both files, because both directories list all
  // the records together. Different types may use the same key.
  std::map<std::pair<uint16_t, uint16_t>, const Record*> seen;
  for (const Record& r : c.records) {
    auto k = std::make_pair(r.def->type, r.key);
    auto it = seen.find(k);
    if (it != seen.end()) {
      c.error(r.line, "duplicate key " + std::to_string(r.key) + " of type " + r.def->name + " (first at line " +
                          std::to_string(it->second->line) + ")");
    } else {
      seen[k] = &r;
    }
  }
}

// Header, tables and the directory of one file; bodies follow.
void local_Layout(Compiler& c, uint8_t which) {
  FileModel& f = c.files[which];
  FileModel& main = c.files[DDD_FILE_MAIN];
  Bytes& img = f.image;
  img.clear();
  Bytes version = f.versionGiven ? f.versionText : main.versionText;
  Bytes head = local_Fixed(f.headerText, 64);
  img.insert(img.end(), head.begin(), head.end());
  Bytes v = local_Fixed(version, DDD_VERSION_TEXT_SIZE);
  img.insert(img.end(), v.begin(), v.end());
  put32(img, f.unread88);
  // Written byte by byte with the high byte first: 0x01020304 is stored as 01 02 03 04.
  img.push_back(static_cast<uint8_t>(c.format >> 24));
  img.push_back(static_cast<uint8_t>(c.format >> 16));
  img.push_back(static_cast<uint8_t>(c.format >> 8));
  img.push_back(static_cast<uint8_t>(c.format));
  Bytes model = local_Fixed(f.modelName, 64);
  img.insert(img.end(), model.begin(), model.end());
  // Only the main file names a linked file; in the linked file the field is all zeros.
  Bytes linked = local_Fixed(which == DDD_FILE_MAIN ? f.linkedName : Bytes(), 64);
  img.insert(img.end(), linked.begin(), linked.end());
  put32(img, 0);  // table 0, set below

  struct Pending {
    // Offset in the image, unlike the at inside the fixup, which counts from the element.
    size_t at;
    Fixup f;
  };
  std::vector<Pending> pending;
  for (int id = 1; id < DDD_TABLE_COUNT; ++id) {
    const DddTableShape shape = ddd_kTableShapes[static_cast<size_t>(id)];
    TableValue& t = f.tables[id];
    std::vector<Blob> elems = t.elems;
    // A table with a fixed count cannot be left out, so one zero element takes its place. For a
    // text table that is two bytes, the length of an empty text.
    if (shape.count != 0 && elems.empty()) {
      Blob zero;
      zero.bytes.assign(shape.size, 0);
      if (shape.size == 0 && ddd_IsTextTable(id)) zero.bytes.assign(2, 0);
      elems.push_back(zero);
    }
    if (shape.count == 0) put16(img, static_cast<uint32_t>(elems.size()));
    for (const Blob& e : elems) {
      if (shape.size == 0) {
        if (e.bytes.size() > 0xFFFF) c.error(t.line, "table element too long");
        // Elements of variable size get their length in front. A text brings its own length too,
        // so "A" is stored as 4, then 2, then BE FF.
        put16(img, static_cast<uint32_t>(e.bytes.size()));
      }
      // Has to stand between the length and the bytes: only here is the image size the start of
      // the element.
      for (const Fixup& fx : e.fixups) pending.push_back({img.size() + fx.at, fx});
      img.insert(img.end(), e.bytes.begin(), e.bytes.end());
    }
  }
  for (const Pending& p : pending) set16(img, p.at, local_Resolve(c, p.f));
  // The tables are complete, so the place of the directory is known and can replace the zero
  // written for table 0.
  set32(img, DDD_TABLES_OFFSET, static_cast<uint32_t>(img.size() - DDD_DIRECTORY_BASE));
  f.directory = static_cast<uint32_t>(img.size());

  // Directory: the head, 21 type entries, then each type's section.
  img.insert(img.end(), DDD_DIRECTORY_HEAD_SIZE, 0);
  size_t typeEntries = img.size();
  img.insert(img.end(), DDD_DIRECTORY_TYPES * DDD_DIRECTORY_ENTRY_SIZE, 0);
  for (int slot = 0; slot < DDD_DIRECTORY_TYPES; ++slot) {
    uint16_t type = ddd_kDirectoryTypes[static_cast<size_t>(slot)];
    f.sectionAt[slot] = static_cast<uint32_t>(img.size());
    // The section's offset goes to byte 3 of the type entry; the other bytes of the entry stay
    // zero.
    set32(img, typeEntries + static_cast<size_t>(slot) * DDD_DIRECTORY_ENTRY_SIZE + 3, f.sectionAt[slot]);
    put32(img, 0);
    uint32_t n = 0;
    // Counts the records of both files, to match the entries written below.
    for (const Record& r : c.records) n += r.def->type == type;
    put16(img, n);
    for (Record& r : c.records) {
      if (r.def->type != type) continue;
      r.entryAt[which] = img.size();
      // An entry is the file byte, the key and the body offset, 7 bytes in all. With the 6 bytes
      // that open a section, its third entry starts at 6 + 14 = 20.
      put8(img, r.file);
      put16(img, r.key);
      put32(img, 0);  // body offset, set once bodies are placed
    }
  }
}

void local_PlaceBodies(Compiler& c) {
  for (uint8_t which : {DDD_FILE_MAIN, DDD_FILE_LINKED}) {
    FileModel& f = c.files[which];
    if (!f.used && which == DDD_FILE_LINKED) continue;
    for (Record& r : c.records) {
      if (r.file != which) continue;
      // Taken before the body is added, so it is the body's first byte in its own file.
      r.offset = static_cast<uint32_t>(f.image.size());
      // Replaces placeholders of the same width, so no body changes its length and the offsets
      // given out so far stay right.
      for (const Fixup& fx : r.body.fixups) set16(r.body.bytes, fx.at, local_Resolve(c, fx));
      f.image.insert(f.image.end(), r.body.bytes.begin(), r.body.bytes.end());
    }
  }
  // A second pass is needed because each directory also points at bodies of the other file; the
  // offsets of linked records are not known while the main file is being filled.
  for (uint8_t which : {DDD_FILE_MAIN, DDD_FILE_LINKED}) {
    FileModel& f = c.files[which];
    if (!f.used && which == DDD_FILE_LINKED) continue;
    // Skips the file byte and the key at the start of the entry.
    for (const Record& r : c.records) set32(f.image, r.entryAt[which] + 3, r.offset);
  }
}

void local_ApplyPatches(Compiler& c) {
  // Patches run in source order on the finished images, so a patch after a truncation is checked
  // against the shortened file.
  for (const PatchOp& p : c.patches) {
    FileModel& f = c.files[p.file];
    if (!f.used) {
      c.error(p.line, "that file is not written");
      continue;
    }
    int64_t at = p.add;
    if (!p.base.empty()) {
      if (p.base == "dir" || p.base == "section") {
        char* stop = nullptr;
        long type = strtol(p.arg.c_str(), &stop, 0);
        int slot = ddd_DirectorySlot(static_cast<uint16_t>(type));
        if (*stop != 0 || slot < 0) {
          c.error(p.line, "no directory section for type " + p.arg);
          continue;
        }
        // dir points at the section offset inside the type's entry, and section at the record
        // count, past the four bytes that open the section.
        at += p.base == "dir" ? f.directory + DDD_DIRECTORY_HEAD_SIZE +
                                    static_cast<uint32_t>(slot) * DDD_DIRECTORY_ENTRY_SIZE + 3
                              : f.sectionAt[slot] + 4;
      } else {
        auto it = c.byName.find(p.arg);
        if (it == c.byName.end()) {
          c.error(p.line, "unresolved name " + p.arg);
          continue;
        }
        const Record& r = c.records[it->second];
        // entry is the record's entry in the directory of the patched file. A body offset counts
        // within the record's own file, so a body patch has to name that file.
        at += p.base == "entry" ? static_cast<int64_t>(r.entryAt[p.file]) : static_cast<int64_t>(r.offset);
      }
    }
    if (p.truncate) {
      // Cutting exactly at the end is allowed and changes nothing. The sign is tested first,
      // because a negative offset would turn into a huge one in the cast.
      if (at < 0 || static_cast<size_t>(at) > f.image.size()) {
        c.error(p.line, "truncation past the end");
        continue;
      }
      f.image.resize(static_cast<size_t>(at));
      continue;
    }
    if (at < 0 || static_cast<size_t>(at + p.width) > f.image.size()) {
      c.error(p.line, "patch past the end");
      continue;
    }
    uint32_t v = static_cast<uint32_t>(p.value);
    // Writes the low byte first, so the value 0x1234 as u16 is stored as 34 12.
    for (int i = 0; i < p.width; ++i) f.image[static_cast<size_t>(at) + static_cast<size_t>(i)] =
        static_cast<uint8_t>(v >> (8 * i));
  }
}

}  // namespace

// Runs the steps in the order they depend on each other: names are complete after parsing, bodies
// come before layout, and patches need the final offsets. Returns 0 once the files are written and
// 1 on any error; warnings do not change the result.
int dddc_Compile(const std::string& sourcePath, const std::string& outPath) {
  Compiler c;
  c.path = sourcePath;
  c.files[DDD_FILE_MAIN].used = true;
  Bytes source;
  std::string why;
  if (!dddc_ReadFile(sourcePath, source, why)) {
    std::fprintf(stderr, "%s: cannot read: %s\n", sourcePath.c_str(), why.c_str());
    return 1;
  }
  local_Parse(c, std::string(source.begin(), source.end()));
  // Runs before the first look at the error count, so type mismatches are reported together with
  // the errors of the parse.
  local_CheckTableTerms(c);
  if (!c.formatGiven) c.error(1, "header.format is missing");
  if (c.files[DDD_FILE_LINKED].used && c.files[DDD_FILE_MAIN].linkedName.empty()) {
    c.error(1, "records or tables of the linked file need header.linked in the main file");
  }
  // The steps below read field values without checking that they are there, so they may run only
  // on a source that parsed without errors.
  if (c.errors) return 1;
  local_CheckKeys(c);
  local_BuildBodies(c);
  local_Layout(c, DDD_FILE_MAIN);
  if (c.files[DDD_FILE_LINKED].used) local_Layout(c, DDD_FILE_LINKED);
  local_PlaceBodies(c);
  local_ApplyPatches(c);
  // Duplicate keys, unresolved names and bad patches show up only in the steps above, so the count
  // is checked again before anything is written.
  if (c.errors) return 1;
  // The main file and its linked file are replaced together or not at all.
  std::vector<std::pair<std::string, const Bytes*>> outputs = {{outPath, &c.files[DDD_FILE_MAIN].image}};
  if (c.files[DDD_FILE_LINKED].used) {
    const Bytes& n = c.files[DDD_FILE_MAIN].linkedName;
    std::string name(n.begin(), n.end());
    size_t slash = outPath.find_last_of('/');
    // The linked file goes to the directory of the main output: out/a.bin with the linked name
    // b.bin gives out/b.bin. Without a slash in the path, the name is used alone.
    std::string linkedPath = (slash == std::string::npos ? std::string() : outPath.substr(0, slash + 1)) + name;
    outputs.push_back({linkedPath, &c.files[DDD_FILE_LINKED].image});
  }
  std::string failed;
  if (!dddc_WriteFiles(outputs, failed, why)) {
    std::fprintf(stderr, "%s: cannot write: %s\n", failed.c_str(), why.c_str());
    return 1;
  }
  return 0;
}
