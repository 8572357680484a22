// The dumper: a settings database (with its linked file) back to source.
// Whatever the schema cannot read exactly is written as raw bytes, so the
// source of a compiler-made file compiles to the same bytes.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dddc.h"

namespace {

// One input file in memory. The present flag tells a linked file that could not be read from one
// that was read, since the bytes of both may be empty.
struct Image {
  Bytes b;
  bool present = false;
};

// A bound-checked reader over one image.
struct In {
  // Held by reference, so the byte vector must outlive the reader. The multi-byte reads below take
  // the low byte first.
  const Bytes& b;
  size_t pos;
  // Once set it stays set: every later read fails, returns zero or an empty vector, and leaves pos
  // alone. Callers can therefore do several reads and test this once, but must not take a zero for
  // real data before testing.
  bool bad = false;

  In(const Bytes& bytes, size_t at) : b(bytes), pos(at) {}
  bool need(size_t n) {
    // The position is checked before the subtraction, so the unsigned difference cannot wrap.
    // Comparing the bytes left, rather than pos + n with the size, also avoids overflow for a huge
    // n. With size 10, pos 8 and n 4, two bytes are left and the read fails.
    if (bad || pos > b.size() || b.size() - pos < n) bad = true;
    return !bad;
  }
  uint32_t u8() {
    if (!need(1)) return 0;
    return b[pos++];
  }
  uint32_t u16() {
    if (!need(2)) return 0;
    uint32_t v = b[pos] | (b[pos + 1] << 8);
    pos += 2;
    return v;
  }
  uint32_t u32() {
    if (!need(4)) return 0;
    // The cast keeps a top byte of 0x80 or more from being shifted into the sign bit of an int.
    uint32_t v = b[pos] | (b[pos + 1] << 8) | (b[pos + 2] << 16) | (static_cast<uint32_t>(b[pos + 3]) << 24);
    pos += 4;
    return v;
  }
  Bytes take(size_t n) {
    // An empty result also stands for a valid zero length, so only the bad flag shows a failure.
    if (!need(n)) return {};
    Bytes out(b.begin() + static_cast<long>(pos), b.begin() + static_cast<long>(pos + n));
    pos += n;
    return out;
  }
};

std::string local_Hex(const Bytes& b) {
  static const char* digits = "0123456789abcdef";
  std::string out = "hex(";
  for (uint8_t v : b) {
    out += digits[v >> 4];
    out += digits[v & 15];
  }
  return out + ")";
}

// Byte pieces for long runs: fill() for repeated bytes, hex() between.
std::string local_Pieces(const Bytes& b) {
  if (b.empty()) return "hex()";
  std::string out;
  size_t i = 0;
  Bytes run;
  // Writes out the bytes collected so far as one hex() piece. It must run before each fill() is
  // added and once after the loop, or bytes would come out of order or be lost.
  auto flush = [&]() {
    if (run.empty()) return;
    if (!out.empty()) out += ' ';
    out += local_Hex(run);
    run.clear();
  };
  while (i < b.size()) {
    size_t j = i;
    while (j < b.size() && b[j] == b[i]) ++j;
    // Fifteen equal bytes still join the surrounding hex run; sixteen or more become a fill. The
    // bytes 1, 2, 3 followed by twenty zeros give "hex(010203) fill(20, 0)".
    if (j - i >= 16) {
      flush();
      if (!out.empty()) out += ' ';
      out += "fill(" + std::to_string(j - i) + ", " + std::to_string(b[i]) + ")";
    } else {
      run.insert(run.end(), b.begin() + static_cast<long>(i), b.begin() + static_cast<long>(j));
    }
    i = j;
  }
  flush();
  return out;
}

std::string local_Literal(int codePage, const Bytes& text) {
  std::string utf8;
  // The readable form is used only if the whole text decodes and has no control bytes. Otherwise
  // the loop further down escapes the original bytes, not the decoded ones, so nothing depends on
  // a failed decoding.
  bool plain = dddc_Decode(codePage, text, utf8);
  for (uint8_t ch : text) {
    if (ch < 0x20 || ch == 0x7F) plain = false;
  }
  std::string out = "\"";
  if (plain) {
    for (char ch : utf8) {
      if (ch == '"' || ch == '\\') out += '\\';
      out += ch;
    }
  } else {
    char esc[8];
    for (uint8_t ch : text) {
      // In this form quotes and backslashes are written as hex escapes too, so a quote becomes
      // \x22 and not a backslash and a quote.
      if (ch >= 0x20 && ch < 0x7F && ch != '"' && ch != '\\') {
        out += static_cast<char>(ch);
      } else {
        snprintf(esc, sizeof esc, "\\x%02x", ch);
        out += esc;
      }
    }
  }
  return out + "\"";
}

// The n bytes of an encoded string as a source text form.
std::string local_Encoded(int codePage, const Bytes& b) {
  size_t n = b.size();
  // No bytes at all differs from an empty text, which is the single byte FF and comes out as "".
  // The two need different source forms to keep their bytes apart.
  if (n == 0) return "none";
  // Accepts only stored text whose bytes are each inverted and closed by one FF. An FF before the
  // end would invert to a zero byte, so it is refused. The bytes BE FF give the text "A", since
  // the inverse of BE is 41.
  auto canonicalPlain = [](const Bytes& bytes, size_t end, Bytes& text) {
    if (end == 0 || bytes[end - 1] != 0xFF) return false;
    text.clear();
    for (size_t i = 0; i + 1 < end; ++i) {
      if (bytes[i] == 0xFF) return false;
      text.push_back(static_cast<uint8_t>(~bytes[i]));
    }
    return true;
  };
  Bytes text;
  // A resource reference ends in two 16-bit numbers and a zero byte, with the inverted text in
  // front. The bytes FF 02 00 07 00 00 give res(2, 7) with no text. If either number is zero, the
  // bytes fall through to the plain test, which fails on the final zero, and are written as hex.
  if (n > DDD_RESREF_TAIL && b[n - 1] == 0) {
    uint32_t lib = b[n - 5] | (b[n - 4] << 8);
    uint32_t str = b[n - 3] | (b[n - 2] << 8);
    if (lib != 0 && str != 0) {
      if (!canonicalPlain(b, n - 5, text)) return local_Hex(b);
      std::string out = "res(" + std::to_string(lib) + ", " + std::to_string(str);
      if (!text.empty()) out += ", " + local_Literal(codePage, text);
      return out + ")";
    }
  }
  if (canonicalPlain(b, n, text)) return local_Literal(codePage, text);
  return local_Hex(b);
}

std::string local_HeaderField(int codePage, const Bytes& field) {
  size_t end = 0;
  while (end < field.size() && field[end] != 0) ++end;
  bool rest = false;
  for (size_t i = end; i < field.size(); ++i) rest = rest || field[i] != 0;
  // A literal is used only when the text is followed by zeros up to the field's end. A field with
  // no zero, or with data after the first one, goes out as hex with its trailing zeros cut: 41 00
  // 42 00 00 becomes hex(410042).
  if (rest || end == field.size()) {
    size_t last = field.size();
    while (last > 0 && field[last - 1] == 0) --last;
    return local_Hex(Bytes(field.begin(), field.begin() + static_cast<long>(last)));
  }
  return local_Literal(codePage, Bytes(field.begin(), field.begin() + static_cast<long>(end)));
}

// Reads a type byte, a 16-bit size and the payload, and returns "type:value". On a short read the
// returned text is meaningless and the caller has to check in.bad.
std::string local_Typed(int codePage, In& in) {
  uint32_t type = in.u8();
  uint32_t size = in.u16();
  if (in.bad) return "";
  std::string t = std::to_string(type) + ":";
  if (size == 0) return t + "none";
  if (type == DDD_VT_FLAG || type == DDD_VT_LONG) {
    // These two types take a fixed one or four bytes whatever size was stored. An unusual size is
    // kept as a suffix, so a flag of value 1 with stored size 2 ends in "1#2" while only one
    // payload byte is consumed.
    uint32_t v = type == DDD_VT_FLAG ? in.u8() : in.u32();
    uint32_t canonical = type == DDD_VT_FLAG ? 1 : 4;
    std::string s = t + (type == DDD_VT_FLAG ? std::to_string(v) : std::to_string(static_cast<int32_t>(v)));
    if (size != canonical) s += "#" + std::to_string(size);
    return s;
  }
  Bytes p = in.take(size);
  if (in.bad) return "";
  if (type == DDD_VT_WSTRING) return t + local_Encoded(codePage, p);
  auto le = [&](size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
  };
  // A number is written only when the size is exactly the type's width. Other sizes reach the hex
  // form at the end, which keeps each byte.
  if ((type == 2 && size == 2)) return t + std::to_string(static_cast<int16_t>(le(2)));
  if ((type == 3 || type == DDD_VT_TABLE) && size == 2) return t + std::to_string(le(2));
  if (type == 4 && size == 4) return t + std::to_string(static_cast<int32_t>(le(4)));
  if (type == 5 && size == 4) return t + std::to_string(le(4));
  if (type == 8 && size == 1) return t + std::to_string(le(1));
  if (type == DDD_VT_FLOAT && size == 4) {
    uint32_t bits = le(4);
    float f;
    memcpy(&f, &bits, 4);
    if (std::isfinite(f)) {
      char buf[48];
      // Nine significant digits are enough to restore any finite 32-bit float. The result is still
      // parsed back and compared bit by bit, and anything that differs, like infinities and NaNs,
      // is written as hex.
      snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
      float back = strtof(buf, nullptr);
      uint32_t backBits;
      memcpy(&backBits, &back, 4);
      if (backBits == bits) return t + buf;
    }
  }
  return t + local_Hex(p);
}

std::string local_Attr(int codePage, In& in) {
  // Each read has its own statement because C++ does not fix the order in which the operands of +
  // are evaluated. Moving these reads into the return expression could swap the fields.
  int16_t id = static_cast<int16_t>(in.u16());
  uint32_t op = in.u8();
  int16_t ddmid = static_cast<int16_t>(in.u16());
  std::string tv = local_Typed(codePage, in);
  return std::to_string(id) + " " + std::to_string(op) + " " + std::to_string(ddmid) + " " + tv;
}

std::string local_Text(int codePage, In& in) {
  uint32_t n = in.u16();
  Bytes b = in.take(n);
  return local_Encoded(codePage, b);
}

// The field lines of a record body, or false when the schema cannot read it.
bool local_Fields(const TypeDef& def, uint32_t format, int codePage, In& in, std::vector<std::string>& lines) {
  // Cell width for a later FK_VTVALUES field. It is picked up from the field named "stride", so
  // that field must come earlier in the schema.
  int32_t stride = 0;
  for (const FieldDef& f : def.fields) {
    // A field newer than the file's format has no bytes in the body, so it is passed over without
    // reading.
    if (f.gate != 0 && format < f.gate) continue;
    std::string name = f.name;
    size_t start = in.pos;
    std::vector<std::string> out;
    switch (f.kind) {
      case FK_U8: out.push_back(std::to_string(in.u8())); break;
      case FK_U16: out.push_back(std::to_string(in.u16())); break;
      case FK_S16: {
        int16_t v = static_cast<int16_t>(in.u16());
        if (name == "stride") stride = v;
        out.push_back(std::to_string(v));
        break;
      }
      case FK_U32: out.push_back(std::to_string(in.u32())); break;
      case FK_TEXT: out.push_back(local_Text(codePage, in)); break;
      case FK_KEYS: {
        uint32_t len = in.u32();
        uint32_t n = in.u16();
        // The stored length covers the 16-bit count and the keys: three keys need a length of 8. A
        // mismatch could not be reproduced from the key list, so the record is left to the raw
        // form.
        if (len != 2 + 2 * n) return false;
        std::string s = "[";
        for (uint32_t i = 0; i < n && !in.bad; ++i) s += (i ? ", " : "") + std::to_string(in.u16());
        out.push_back(s + "]");
        break;
      }
      case FK_PAIR: {
        int16_t a = static_cast<int16_t>(in.u16());
        int16_t b = static_cast<int16_t>(in.u16());
        out.push_back(std::to_string(a) + " " + std::to_string(b));
        break;
      }
      case FK_PLACE: {
        int16_t x = static_cast<int16_t>(in.u16());
        int16_t y = static_cast<int16_t>(in.u16());
        out.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(in.u16()));
        break;
      }
      case FK_ATTR: out.push_back(local_Attr(codePage, in)); break;
      case FK_REFPAIR: {
        uint32_t t = in.u16();
        out.push_back(std::to_string(t) + " " + std::to_string(in.u16()));
        break;
      }
      case FK_TYPED: out.push_back(local_Typed(codePage, in)); break;
      case FK_BYTES16:
      case FK_BYTES32: {
        uint32_t n = f.kind == FK_BYTES16 ? in.u16() : in.u32();
        Bytes b = in.take(n);
        out.push_back(n == 0 ? "none" : local_Pieces(b));
        break;
      }
      case FK_SKIP4: {
        // The source has no line for this value, so anything but zero would be lost; such a record
        // is refused here and dumped raw.
        if (in.u32() != 0) return false;
        continue;
      }
      case FK_CONDS:
      case FK_ATTRS:
      case FK_TEXTS:
      case FK_TRIPLES:
      case FK_TVALUES:
      case FK_PRESETS: {
        // These lists share one frame: a 32-bit length, a 16-bit count, then the elements. Each
        // element becomes its own line with the field's name in front.
        uint32_t len = in.u32();
        uint32_t n = in.u16();
        size_t first = in.pos;
        for (uint32_t i = 0; i < n && !in.bad; ++i) {
          switch (f.kind) {
            case FK_CONDS: {
              std::string a = local_Attr(codePage, in);
              out.push_back(a + " " + std::to_string(in.u8()));
              break;
            }
            case FK_ATTRS: out.push_back(local_Attr(codePage, in)); break;
            case FK_TEXTS: out.push_back(local_Text(codePage, in)); break;
            case FK_TRIPLES: {
              std::string s;
              for (int k = 0; k < 3; ++k) s += (k ? " " : "") + std::to_string(static_cast<int16_t>(in.u16()));
              out.push_back(s);
              break;
            }
            case FK_TVALUES: out.push_back(local_Typed(codePage, in)); break;
            default: {
              uint32_t id = in.u16();
              out.push_back(std::to_string(id) + " " + local_Typed(codePage, in));
              break;
            }
          }
        }
        // The length must equal the two count bytes plus what the elements really used, so one
        // triple of 6 bytes needs 8. This also catches elements that were read with the wrong
        // shape.
        if (!in.bad && len != 2 + (in.pos - first)) return false;
        break;
      }
      case FK_NAMES: {
        uint32_t n = in.u16();
        std::vector<uint32_t> lens;
        // All the lengths are stored ahead of the texts, so they have to be collected before the
        // first text can be taken.
        for (uint32_t i = 0; i < n && !in.bad; ++i) lens.push_back(in.u16());
        for (uint32_t len : lens) out.push_back(local_Encoded(codePage, in.take(len)));
        break;
      }
      case FK_FONTVALS: {
        uint32_t n = in.u16();
        for (uint32_t i = 0; i < n && !in.bad; ++i) out.push_back(local_Typed(codePage, in));
        break;
      }
      case FK_VTVALUES: {
        uint32_t n = in.u16();
        if (n == 0) break;
        // Cells without a positive width cannot be split or measured. An empty value list is
        // accepted before this test, whatever the stride.
        if (stride <= 0) return false;
        Bytes data = in.take(static_cast<size_t>(n) * static_cast<size_t>(stride));
        if (in.bad) return false;
        if (stride == 1 || stride == 2 || stride == 4) {
          std::string s = "[";
          for (uint32_t i = 0; i < n; ++i) {
            uint32_t v = 0;
            // Cells are unsigned and low byte first: with stride 2, the bytes 34 12 give 4660.
            // Widths other than 1, 2 and 4 do not fit a number here and are written as byte
            // pieces.
            for (int32_t k = 0; k < stride; ++k) v |= static_cast<uint32_t>(data[i * stride + k]) << (8 * k);
            s += (i ? ", " : "") + std::to_string(v);
          }
          out.push_back(s + "]");
        } else {
          out.push_back(local_Pieces(data));
        }
        break;
      }
    }
    if (in.bad) return false;
    // Leave out fields that hold their default bytes.
    bool zero = true;
    for (size_t i = start; i < in.pos; ++i) zero = zero && in.b[i] == 0;
    // Repeated fields are left out when they have no elements. An empty key list is the 6 bytes of
    // length and count, and its length is 2, so the zero test would not recognise it. Other fields
    // are judged by their stored bytes, not by their printed value.
    bool skip = dddc_IsRepeated(f.kind) ? out.empty() : f.kind == FK_KEYS ? in.pos - start == 6 : zero;
    if (skip) continue;
    for (const std::string& v : out) lines.push_back("  " + name + " " + v);
  }
  return true;
}

struct Entry {
  uint16_t type;
  uint8_t file;
  uint16_t key;
  // Counted from the start of the file that the file member names, so offsets of different files
  // cannot be compared with each other.
  uint32_t offset;
};

// Header and tables of one file; the directory offset.
bool local_Head(const Bytes& img, int codePage, bool isMain, std::vector<std::string>& lines, uint32_t& directory,
                uint32_t& format) {
  // This test has to stay first: the header fields below are read at fixed offsets straight from
  // the vector, without the checks of In.
  if (img.size() < DDD_DIRECTORY_BASE) return false;
  auto field = [&](uint32_t at, uint32_t n) { return Bytes(img.begin() + at, img.begin() + at + n); };
  // The format number is stored high byte first, unlike the values read through In. The bytes 00
  // 00 01 02 give 258.
  format = (static_cast<uint32_t>(img[92]) << 24) | (img[93] << 16) | (img[94] << 8) | img[95];
  if (isMain) lines.push_back("header.format " + std::to_string(format));
  Bytes head = field(0, 64), version = field(64, 24), model = field(96, 64), linked = field(160, 64);
  auto empty = [](const Bytes& b) {
    for (uint8_t v : b) {
      if (v) return false;
    }
    return true;
  };
  if (!empty(head)) lines.push_back("header.text " + local_HeaderField(codePage, head));
  lines.push_back("header.version " + local_HeaderField(codePage, version));
  if (!empty(model)) lines.push_back("header.model " + local_HeaderField(codePage, model));
  if (isMain && !empty(linked)) lines.push_back("header.linked " + local_HeaderField(codePage, linked));
  In in(img, 88);
  uint32_t unread = in.u32();
  if (unread) lines.push_back("header.unread " + std::to_string(unread));
  in.pos = DDD_TABLES_OFFSET;
  uint32_t length = in.u32();
  for (int id = 1; id < DDD_TABLE_COUNT && !in.bad; ++id) {
    const DddTableShape shape = ddd_kTableShapes[static_cast<size_t>(id)];
    // A shape with a count of zero is a variable list whose count is stored in the file; otherwise
    // the count is fixed and nothing is read for it. Likewise a size of zero means that each
    // element carries its own 16-bit length.
    uint32_t count = shape.count ? shape.count : in.u16();
    std::vector<std::string> elems;
    // Tracks whether the table can be left out: a fixed one when its elements are all zero or
    // empty, a variable one only when it has no elements. A variable list of zeros must still be
    // written, or its count would be lost.
    bool isDefault = shape.count == 0 ? count == 0 : true;
    for (uint32_t e = 0; e < count && !in.bad; ++e) {
      if (shape.size) {
        uint32_t v = shape.size == 1 ? in.u8() : shape.size == 2 ? in.u16() : in.u32();
        if (v) isDefault = false;
        elems.push_back(std::to_string(v));
        continue;
      }
      uint32_t size = in.u16();
      Bytes b = in.take(size);
      if (in.bad) break;
      if (ddd_IsTextTable(id)) {
        uint32_t n = size >= 2 ? (b[0] | (b[1] << 8)) : 0xFFFFFFFF;
        // A text element repeats its length inside: size 5 must start with the count 3, followed
        // by three encoded bytes. If the two disagree, the element is kept whole, inner count
        // included, in raw().
        if (size >= 2 && n + 2 == size) {
          if (n != 0) isDefault = false;
          elems.push_back(local_Encoded(codePage, Bytes(b.begin() + 2, b.end())));
        } else {
          isDefault = false;
          elems.push_back("raw(" + local_Pieces(b) + ")");
        }
      } else {
        if (size) isDefault = false;
        elems.push_back(local_Pieces(b));
      }
    }
    if (shape.count == 0 && count != 0) isDefault = false;
    if (in.bad) return false;
    if (isDefault) continue;
    std::string s = "table " + std::to_string(id) + " ";
    if (shape.count) {
      s += elems[0];
    } else {
      s += "[";
      for (size_t i = 0; i < elems.size(); ++i) s += (i ? ", " : "") + elems[i];
      s += "]";
    }
    lines.push_back(s);
  }
  if (in.bad) return false;
  // The directory is found from the stored table length, not from where the reading of the tables
  // stopped.
  directory = DDD_DIRECTORY_BASE + length;
  return true;
}

bool local_Directory(const Bytes& img, uint32_t directory, std::vector<std::vector<Entry>>& types) {
  types.assign(DDD_DIRECTORY_TYPES, {});
  for (int slot = 0; slot < DDD_DIRECTORY_TYPES; ++slot) {
    // Each slot's entry has three bytes ahead of the 32-bit section offset; they are skipped. The
    // section itself has four bytes before its 16-bit count, then entries of 7 bytes: file, key
    // and body offset.
    In in(img, directory + DDD_DIRECTORY_HEAD_SIZE + static_cast<size_t>(slot) * DDD_DIRECTORY_ENTRY_SIZE + 3);
    uint32_t o = in.u32();
    if (in.bad) return false;
    In sec(img, static_cast<size_t>(o) + 4);
    uint32_t n = sec.u16();
    for (uint32_t i = 0; i < n && !sec.bad; ++i) {
      Entry e;
      // The record type comes from the slot's position, since the entries do not store it.
      e.type = ddd_kDirectoryTypes[static_cast<size_t>(slot)];
      e.file = static_cast<uint8_t>(sec.u8());
      e.key = static_cast<uint16_t>(sec.u16());
      e.offset = sec.u32();
      types[slot].push_back(e);
    }
    if (sec.bad) return false;
  }
  return true;
}

}  // namespace

// Returns 0 for a complete dump and 1 otherwise. Damaged headers, tables or directory end the run
// before out is touched; a missing linked file or a body past the end still fills out and returns
// 1.
int dddc_Dump(const std::string& mainPath, int codePage, std::string& out) {
  Image images[3];
  std::string why;
  if (!dddc_ReadFile(mainPath, images[DDD_FILE_MAIN].b, why)) {
    std::fprintf(stderr, "%s: cannot read: %s\n", mainPath.c_str(), why.c_str());
    return 1;
  }
  images[DDD_FILE_MAIN].present = true;
  std::vector<std::string> lines;
  lines.push_back("# Settings database source, dumped from " + mainPath.substr(mainPath.find_last_of('/') + 1));
  lines.push_back("codepage " + std::to_string(codePage));
  lines.push_back("file main");
  uint32_t directory = 0, format = 0, linkedDirectory = 0, ignored = 0;
  std::string linkedMissing;
  if (!local_Head(images[DDD_FILE_MAIN].b, codePage, true, lines, directory, format)) {
    std::fprintf(stderr, "%s: the header or its tables are damaged\n", mainPath.c_str());
    return 1;
  }
  const Bytes& mainImg = images[DDD_FILE_MAIN].b;
  size_t nameEnd = DDD_LINKED_NAME_OFFSET;
  while (nameEnd < DDD_LINKED_NAME_OFFSET + DDD_LINKED_NAME_SIZE && mainImg[nameEnd]) ++nameEnd;
  // The name ends at the first zero or at the end of its field, so a name that fills the field
  // needs no terminator.
  std::string linkedName(mainImg.begin() + DDD_LINKED_NAME_OFFSET, mainImg.begin() + static_cast<long>(nameEnd));
  if (!linkedName.empty()) {
    size_t slash = mainPath.find_last_of('/');
    // The linked file is looked up beside the main file, not in the current directory.
    std::string dir = slash == std::string::npos ? std::string() : mainPath.substr(0, slash + 1);
    if (dddc_ReadFile(dir + linkedName, images[DDD_FILE_LINKED].b, why)) {
      images[DDD_FILE_LINKED].present = true;
      lines.push_back("file linked");
      // The linked file's own format goes into a variable that is not used again: the main file's
      // format decides the field gates for the records of both files.
      if (!local_Head(images[DDD_FILE_LINKED].b, codePage, false, lines, linkedDirectory, ignored)) {
        std::fprintf(stderr, "%s: the linked file's header is damaged\n", linkedName.c_str());
        return 1;
      }
    } else {
      // The reader refuses a database whose named linked file is missing, so
      // the dump cannot be complete: it is still written, and the run fails.
      lines.push_back("# the linked file " + linkedName + " is missing");
      linkedMissing = dir + linkedName + ": the linked file cannot be read: " + why;
    }
  }
  std::vector<std::vector<Entry>> types;
  if (!local_Directory(mainImg, directory, types)) {
    std::fprintf(stderr, "%s: the record directory is damaged\n", mainPath.c_str());
    return 1;
  }
  // Body ends for raw records: the next body in the same file, or its end.
  auto rawEnd = [&](const Entry& e) {
    size_t end = images[e.file].b.size();
    for (const auto& list : types) {
      for (const Entry& o : list) {
        // Only bodies strictly after this one count, so entries sharing an offset do not cut each
        // other to nothing. With bodies at 100, 140 and 180 in a file of 200 bytes, the body at
        // 140 ends at 180 and the last one at 200.
        if (o.file == e.file && o.offset > e.offset && o.offset < end) end = o.offset;
      }
    }
    return end;
  };
  // Emit in an order that keeps each type's directory order and each file's
  // body order: the source order of a compiler-made file.
  std::vector<size_t> next(DDD_DIRECTORY_TYPES, 0);
  std::map<std::string, int> used;
  int pastTheEnd = 0;
  for (;;) {
    int pick = -1;
    for (uint8_t file : {DDD_FILE_MAIN, DDD_FILE_LINKED}) {
      for (int slot = 0; slot < DDD_DIRECTORY_TYPES; ++slot) {
        if (next[slot] >= types[slot].size()) continue;
        const Entry& e = types[slot][next[slot]];
        if (e.file != file) continue;
        // Only offsets within one file are compared, because the file is fixed in the outer loop.
        // Main entries win over linked ones, but a main entry behind a linked one in its slot has
        // to wait until that one is taken.
        if (pick < 0 || e.offset < types[pick][next[pick]].offset) pick = slot;
      }
      if (pick >= 0) break;
    }
    if (pick < 0) {
      // Entries naming neither file.
      for (int slot = 0; slot < DDD_DIRECTORY_TYPES && pick < 0; ++slot) {
        if (next[slot] < types[slot].size()) pick = slot;
      }
    }
    if (pick < 0) break;
    // Each pass moves exactly one cursor on by one, which is what ends the loop. The entry is
    // copied, so it no longer depends on the cursor.
    const Entry e = types[pick][next[pick]++];
    const TypeDef* def = dddc_TypeByNumber(e.type);
    std::string name = std::string(def->name) + "_" + std::to_string(e.key);
    // Record names must differ, so the second use of a type and key gets "_2", the third "_3".
    // Entries that are not dumped below count as uses too.
    if (used[name]++) name += "_" + std::to_string(used[name]);
    std::string head = "record " + std::string(def->name) + " " + name + " " + std::to_string(e.key);
    if (e.file == DDD_FILE_LINKED) head += " linked";
    lines.push_back("");
    if (e.file != DDD_FILE_MAIN && e.file != DDD_FILE_LINKED) {
      lines.push_back("# directory entry of file " + std::to_string(e.file) + ", not dumped");
      continue;
    }
    if (!images[e.file].present) {
      lines.push_back("# record in the missing linked file, not dumped");
      continue;
    }
    const Bytes& img = images[e.file].b;
    lines.push_back(head);
    // Fields are collected apart from the output, so a body that fails halfway leaves no partial
    // lines ahead of its raw form.
    std::vector<std::string> fields;
    In in(img, e.offset);
    uint32_t envelope = in.u32();
    uint32_t key = in.u16();
    // The body must open with a zero 32-bit value and the same key as its directory entry before
    // the schema is tried.
    bool ok = !in.bad && envelope == 0 && key == e.key && local_Fields(*def, format, codePage, in, fields);
    if (ok) {
      lines.insert(lines.end(), fields.begin(), fields.end());
    } else if (e.offset + 6 <= img.size()) {
      size_t end = rawEnd(e);
      if (end > e.offset + 6) {
        // The raw bytes start after those first 6 bytes, the 32-bit value and the key; the key
        // already stands in the record line.
        lines.push_back("  raw " + local_Pieces(Bytes(img.begin() + e.offset + 6, img.begin() + static_cast<long>(end))));
      }
    } else {
      lines.push_back("  # body past the end of the file");
      ++pastTheEnd;
    }
    lines.push_back("end");
  }
  for (const std::string& l : lines) out += l + "\n";
  // The dump of what could be read is still written; the file is damaged.
  int rc = 0;
  if (!linkedMissing.empty()) {
    std::fprintf(stderr, "%s\n", linkedMissing.c_str());
    rc = 1;
  }
  if (pastTheEnd != 0) {
    std::fprintf(stderr, "%s: %d record%s past the end of the file (the file is cut short)\n", mainPath.c_str(),
                 pastTheEnd, pastTheEnd == 1 ? " lies" : "s lie");
    rc = 1;
  }
  return rc;
}
