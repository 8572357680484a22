// Conversion tables of the byte code pages. 1252 is written out here; the
// double-byte pages and 437 are taken from the C library's iconv once per
// process, as lookup tables in both directions, so that every conversion
// afterwards is a table walk with our own rules for errors and buffers.
#include "codepage-tables.h"

#include <iconv.h>

#include <array>
#include <mutex>

namespace cptab {
namespace {

// 1252 differs from Latin-1 only in 0x80..0x9F; the five bytes it leaves
// undefined map to the control characters of the same value, as the system does.
constexpr std::array<uint16_t, 32> k1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Single bytes the C library leaves undefined but the system's tables map
// (932: the control character 0x80 and three private-use characters).
struct ByteOverride {
  UINT page;
  uint8_t byte;
  uint16_t ch;
};
constexpr ByteOverride kByteOverrides[] = {
    {932, 0x80, 0x0080}, {932, 0xA0, 0xF8F0}, {932, 0xFD, 0xF8F1}, {932, 0xFE, 0xF8F2}, {932, 0xFF, 0xF8F3},
};

struct PageDef {
  UINT number;
  const char* iconvName;  // null: built in
  uint8_t leadRanges[4];
  WCHAR unicodeDefault;
};

constexpr PageDef kPages[] = {
    {1252, nullptr, {0, 0, 0, 0}, u'?'},
    {437, "IBM437", {0, 0, 0, 0}, u'?'},
    {932, "CP932", {0x81, 0x9F, 0xE0, 0xFC}, 0x30FB},
    {936, "CP936", {0x81, 0xFE, 0, 0}, u'?'},
    {949, "CP949", {0x81, 0xFE, 0, 0}, u'?'},
    {950, "CP950", {0x81, 0xFE, 0, 0}, u'?'},
};
constexpr size_t kPageCount = sizeof(kPages) / sizeof(kPages[0]);

struct PageSlot {
  std::once_flag once;
  CodePage page;
};

PageSlot& local_Slot(size_t index) {
  static PageSlot slots[kPageCount];
  return slots[index];
}

// One conversion through iconv from scratch; true when all of in was taken
// and out got exactly outWanted bytes (0: any 1 or 2).
bool local_Iconv(iconv_t cd, const uint8_t* in, size_t inLen, uint8_t* out, size_t* outLen) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* inPtr = reinterpret_cast<char*>(const_cast<uint8_t*>(in));
  size_t inLeft = inLen;
  char* outPtr = reinterpret_cast<char*>(out);
  size_t outLeft = 8;
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) return false;
  if (inLeft != 0) return false;
  *outLen = 8 - outLeft;
  return true;
}

bool local_DecodeOne(iconv_t cd, const uint8_t* in, size_t inLen, uint16_t* ch) {
  uint8_t out[8];
  size_t outLen = 0;
  if (!local_Iconv(cd, in, inLen, out, &outLen) || outLen != 2) return false;
  uint16_t value = static_cast<uint16_t>(out[0] | (out[1] << 8));
  if (value == kNoChar || (value >= 0xD800 && value <= 0xDFFF)) return false;
  *ch = value;
  return true;
}

bool local_Build(const PageDef& def, CodePage& page) {
  page.number = def.number;
  for (int i = 0; i < 4; ++i) page.leadRanges[i] = def.leadRanges[i];
  page.maxCharSize = def.leadRanges[0] != 0 ? 2 : 1;
  page.unicodeDefault = def.unicodeDefault;
  page.single.assign(256, kNoChar);
  page.encode.assign(65536, 0);

  if (!def.iconvName) {
    for (unsigned b = 0; b < 256; ++b) {
      page.single[b] = (b >= 0x80 && b < 0xA0) ? k1252High[b - 0x80] : static_cast<uint16_t>(b);
      page.encode[page.single[b]] = static_cast<uint16_t>(b);
    }
    return true;
  }

  iconv_t decoder = iconv_open("UTF-16LE", def.iconvName);
  if (decoder == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_t encoder = iconv_open(def.iconvName, "UTF-16LE");
  if (encoder == reinterpret_cast<iconv_t>(-1)) {
    iconv_close(decoder);
    return false;
  }
  if (page.maxCharSize == 2) page.dual.assign(65536, kNoChar);
  for (unsigned b = 0; b < 256; ++b) {
    uint8_t byte = static_cast<uint8_t>(b);
    if (page.maxCharSize == 2 && IsLead(page, byte)) {
      for (unsigned t = 0x40; t < 0xFF; ++t) {
        uint8_t pair[2] = {byte, static_cast<uint8_t>(t)};
        uint16_t ch;
        if (local_DecodeOne(decoder, pair, 2, &ch)) page.dual[(b << 8) | t] = ch;
      }
    } else {
      uint16_t ch;
      if (local_DecodeOne(decoder, &byte, 1, &ch)) page.single[b] = ch;
    }
  }
  for (const ByteOverride& o : kByteOverrides) {
    if (o.page == def.number && page.single[o.byte] == kNoChar) page.single[o.byte] = o.ch;
  }
  // Encoding: the library's choice where a character has several byte
  // forms, kept only when it decodes back to the same character (no best fit).
  for (unsigned u = 1; u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    uint8_t in[2] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)};
    uint8_t out[8];
    size_t outLen = 0;
    if (!local_Iconv(encoder, in, 2, out, &outLen)) continue;
    if (outLen == 1 && !IsLead(page, out[0]) && page.single[out[0]] == u) {
      page.encode[u] = out[0];
    } else if (outLen == 2 && page.maxCharSize == 2 && IsLead(page, out[0]) &&
               page.dual[(out[0] << 8) | out[1]] == u) {
      page.encode[u] = static_cast<uint16_t>((out[0] << 8) | out[1]);
    }
  }
  iconv_close(encoder);
  iconv_close(decoder);
  // Characters the encoder refused but the page decodes to: the first form.
  for (unsigned b = 1; b < 256; ++b) {
    uint16_t ch = page.single[b];
    if (ch != kNoChar && ch != 0 && page.encode[ch] == 0) page.encode[ch] = static_cast<uint16_t>(b);
  }
  for (unsigned code = 0; code < page.dual.size(); ++code) {
    uint16_t ch = page.dual[code];
    if (ch != kNoChar && ch != 0 && page.encode[ch] == 0) page.encode[ch] = static_cast<uint16_t>(code);
  }
  page.single[0] = 0;
  return true;
}

}  // namespace

const CodePage* Find(UINT number) {
  for (size_t i = 0; i < kPageCount; ++i) {
    if (kPages[i].number != number) continue;
    PageSlot& slot = local_Slot(i);
    std::call_once(slot.once, [&] { slot.page.ready = local_Build(kPages[i], slot.page); });
    return slot.page.ready ? &slot.page : nullptr;
  }
  return nullptr;
}

size_t Utf8Decode(const uint8_t* in, size_t len, int32_t* cp) {
  uint8_t b0 = in[0];
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  size_t need;
  uint32_t value;
  uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
    value = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    value = b0 & 0x0Fu;
    if (b0 == 0xE0) low = 0xA0;       // no overlong forms
    if (b0 == 0xED) high = 0x9F;      // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    value = b0 & 0x07u;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;      // nothing past U+10FFFF
  } else {
    *cp = -1;
    return 1;
  }
  size_t taken = 1;
  for (; taken < need; ++taken) {
    if (taken >= len) break;
    uint8_t b = in[taken];
    uint8_t lo = taken == 1 ? low : 0x80;
    uint8_t hi = taken == 1 ? high : 0xBF;
    if (b < lo || b > hi) break;
    value = (value << 6) | (b & 0x3Fu);
  }
  if (taken < need) {
    *cp = -1;
    return taken;
  }
  *cp = static_cast<int32_t>(value);
  return need;
}

size_t Utf8Encode(uint32_t cp, uint8_t out[4]) {
  if (cp < 0x80) {
    out[0] = static_cast<uint8_t>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<uint8_t>(0xC0 | (cp >> 6));
    out[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<uint8_t>(0xE0 | (cp >> 12));
    out[1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
  out[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
  return 4;
}

}  // namespace cptab
