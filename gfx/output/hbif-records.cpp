// The records the rendering back end is initialised with, written byte by
// byte in little-endian order, and the small arithmetic they use.
#include <iterator>
#include <span>
#include <string_view>

#include "common/bytes.h"
#include "hbif.h"

namespace {



LONG local_Setting(const HbifSettingSource& source, DDMID id) { return source.get ? source.get(source.owner, id) : 0; }

// An ANSI path into a field; -1 when it does not fit in fewer than 260 bytes.
int local_PutAnsiPath(std::span<BYTE> field, const WCHAR* path) {
  if (!path) return -1;
  char ansi[HBIF_PATH_LIMIT * 4] = {};
  const int bytes = WideCharToMultiByte(CP_ACP, 0, path, -1, ansi, static_cast<int>(sizeof ansi), nullptr, nullptr);
  // bytes counts the terminator.
  if (bytes <= 0 || static_cast<DWORD>(bytes - 1) >= HBIF_PATH_LIMIT) return -1;
  if (static_cast<size_t>(bytes) > field.size()) return -1;
  for (int i = 0; i < bytes; ++i) field[i] = static_cast<BYTE>(ansi[i]);
  return 0;
}

constexpr DWORD HBIF_SETTINGS_WORDS_1_23[23] = {0, 0, 1, 1, 1, 3, 4, 1, 1, 8, 0, 1, 1, 0, 0, 8, 0x1000008, 3, 3, 0, 1, 9, 0};
constexpr DWORD HBIF_WHITE_POINTS[12] = {5000, 6500, 9300, 10, 14, 18, 22, 26, 0, 0, 0, 0};
constexpr DWORD HBIF_GAMMAS[20] = {10, 14, 18, 22, 26};

struct SelectorSet {
  DWORD a, b, c;
};

void local_PutSelectors(std::span<BYTE> out, SelectorSet s) {
  cmn_PutLE32(out, 56, s.a);
  cmn_PutLE32(out, 60, s.b);
  cmn_PutLE32(out, 64, s.c);
}

}  // namespace

// hbif_MulDivRound: a * b / c, rounded up when the remainder's first decimal is above 4.
// a, b, c (c 0: 0). Returns the rounded quotient.
LONG hbif_MulDivRound(LONG a, LONG b, LONG c) {
  if (c == 0) return 0;
  const long long product = static_cast<long long>(a) * b;
  long long quotient = product / c;
  const long long remainder = product % c;
  if (remainder * 10 / c > 4) ++quotient;
  return static_cast<LONG>(quotient);
}

// hbif_MulDivFloat: hbif_MulDivRound and the unrounded quotient as a float.
// a, b, c (c 0: 0 and 0), outInteger and outFloat (either may be null). No result.
void hbif_MulDivFloat(LONG a, LONG b, LONG c, LONG* outInteger, float* outFloat) {
  if (outInteger) *outInteger = hbif_MulDivRound(a, b, c);
  if (outFloat) {
    *outFloat = c == 0 ? 0.0f : static_cast<float>(static_cast<double>(a) * b / c);
  }
}

// hbif_AdjustLevel: the level -3..+3 that a one-bit setting value names, as a signed byte.
// value: one of bits 0-6, 8-14 or 16-22 (anything else: 0). Returns the level byte.
BYTE hbif_AdjustLevel(DWORD value) {
  for (int base : {0, 8, 16}) {
    for (int bit = 0; bit < 7; ++bit) {
      if (value == (1u << (base + bit))) return static_cast<BYTE>(static_cast<signed char>(bit - 3));
    }
  }
  return 0;
}

// hbif_FillSettingsRecord: the 236-byte settings record.
// record (236 zeroed bytes; null: nothing), source (DDMID 0x52D), pairedValue (0: 64). No result.
void hbif_FillSettingsRecord(BYTE* record, const HbifSettingSource& source, DWORD pairedValue) {
  if (!record) return;
  std::span<BYTE> out(record, HBIF_SETTINGS_BYTES);
  cmn_PutLE32(out, 0, HBIF_SETTINGS_BYTES);
  for (size_t i = 0; i < 23; ++i) cmn_PutLE32(out, 4 * (i + 1), HBIF_SETTINGS_WORDS_1_23[i]);
  const bool option = local_Setting(source, 0x52D) != 0;
  cmn_PutLE32(out, 4 * 24, option ? 9 : 0);
  cmn_PutLE32(out, 4 * 40, option ? 5 : 0);
  cmn_PutLE32(out, 4 * 56, 2);
  cmn_PutLE32(out, 4 * 57, pairedValue ? pairedValue : 64);
}

// hbif_FillColourRecord: the flags, white point, screen selectors, levels and blocks of the colour record.
// record (14,380 zeroed bytes; null: -1), source. Returns 0, or -1 for an index out of range.
int hbif_FillColourRecord(BYTE* record, const HbifSettingSource& source) {
  if (!record) return -1;
  std::span<BYTE> out(record, HBIF_COLOUR_BYTES);
  DWORD flags[3] = {0, 0, 0};
  const LONG objects = local_Setting(source, 0x111);
  const bool text = local_Setting(source, 0x51D) == 1;
  const bool graphics = local_Setting(source, 0x51A) == 1;
  if (local_Setting(source, 0x522) != 1) {
    if (objects & 7) flags[0] = flags[1] = flags[2] = 1;
    if (text) flags[0] |= 3;
    if (graphics) flags[1] |= 3;
  } else {
    if (objects & 1) flags[0] = text ? 3 : 1;
    if (objects & 2) flags[1] = graphics ? 3 : 1;
    if (objects & 4) flags[2] = 1;
  }
  if (local_Setting(source, 0x11E) == 1) {
    const LONG white = local_Setting(source, 0x11F);
    const LONG gamma = local_Setting(source, 0x120);
    if (white < 0 || white > 11 || gamma < 0 || gamma > 19) return -1;
    for (int i = 0; i < 3; ++i) {
      cmn_PutLE32(out, 16 + 8 * i, HBIF_WHITE_POINTS[white]);
      cmn_PutLE32(out, 20 + 8 * i, HBIF_GAMMAS[gamma]);
      flags[i] |= 0x19;
    }
  }
  for (DWORD& f : flags) f = (f & ~0x3F8u) | 0xC00u;

  cmn_PutLE16(out, 52, 1);
  if (local_Setting(source, 0x10E) != 1) {
    cmn_PutLE16(out, 54, 3);
    SelectorSet s{};
    switch (local_Setting(source, 0x125)) {
      case 1:
        s = {0x1717, 0x1717, 0x1818};
        break;
      case 3:
        switch (local_Setting(source, 23)) {
          case 2:
            s = {0x1919, 0x1919, 0x1A1A};
            break;
          case 3:
            s = {0x1B1B, 0x1B1B, 0x1C1C};
            break;
          default:
            s = {0x1D1D, 0x1D1D, 0x1E1E};
        }
        break;
      case 2:
        switch (local_Setting(source, 0x186)) {
          case 2:
            s = {0x0D0D, 0x0D0D, 0x0E0E};
            break;
          case 4:
            s = {0x0F0F, 0x0F0F, 0x1010};
            break;
          case 6:
            s = {0x1111, 0x1111, 0x1212};
            break;
          case 9:
            s = {0x1313, 0x1313, 0x1414};
            break;
          default:
            s = {0x0B0B, 0x0B0B, 0x0C0C};
        }
        break;
      default:
        s = {0x1F1F, 0x1F1F, 0x1F1F};
        for (DWORD& f : flags) f |= 0x1000;
    }
    if (local_Setting(source, 0x54B) == 1) s = {0x2323, 0x2323, 0x2424};
    local_PutSelectors(out, s);
  } else {
    cmn_PutLE16(out, 54, 4);
    local_PutSelectors(out, local_Setting(source, 0x54B) == 1 ? SelectorSet{0x2525, 0x2525, 0x2626}
                                                               : SelectorSet{0x2121, 0x2121, 0x2222});
  }
  for (int i = 0; i < 3; ++i) cmn_PutLE32(out, 4 + 4 * i, flags[i]);

  if (local_Setting(source, 0x528) == 1) {
    for (size_t i = 68; i < 80; ++i) out[i] = 128;
  }
  if (local_Setting(source, 0x526) == 1) out[68] = out[72] = out[76] = 77;

  // Settings 0x188..0x193 by block position, three to a group of four bytes.
  constexpr DDMID order[12] = {0x191, 0x192, 0x193, 0x18E, 0x18F, 0x190, 0x18B, 0x18C, 0x18D, 0x188, 0x189, 0x18A};
  BYTE block[16] = {};
  for (size_t i = 0; i < 12; ++i) {
    block[(i / 3) * 4 + i % 3] = hbif_AdjustLevel(static_cast<DWORD>(local_Setting(source, order[i])));
  }
  for (size_t copy = 0; copy < 3; ++copy) {
    for (size_t i = 0; i < 16; ++i) out[80 + 16 * copy + i] = block[i];
  }
  return 0;
}

// hbif_FillRasterFormat: the 296-byte raster-format record.
// record (296 zeroed bytes; null: -1), source, tempName (the handed-over file name). Returns 0 or -1 (path too long).
int hbif_FillRasterFormat(BYTE* record, const HbifSettingSource& source, const WCHAR* tempName) {
  if (!record) return -1;
  std::span<BYTE> out(record, HBIF_RASTER_BYTES);
  cmn_PutLE32(out, 0, HBIF_RASTER_BYTES);
  constexpr LONG device = 600;
  cmn_PutLE16(out, 16, device);
  cmn_PutLE16(out, 18, device);
  cmn_PutLE16(out, 20, static_cast<WORD>(local_Setting(source, 20)));
  cmn_PutLE16(out, 22, static_cast<WORD>(local_Setting(source, 21)));
  const WORD raster = local_Setting(source, 0x516) == 1 ? 200 : 600;
  cmn_PutLE16(out, 24, raster);
  cmn_PutLE16(out, 26, raster);
  cmn_PutLE16(out, 28, static_cast<WORD>(hbif_MulDivRound(3048, device, 254)));
  cmn_PutLE16(out, 30, static_cast<WORD>(hbif_MulDivRound(9000, device, 254)));
  if (local_PutAnsiPath(out.subspan(32, 260), tempName) != 0) return -1;
  const LONG colourMode = local_Setting(source, 16);
  WORD colourClass = 1;
  if ((colourMode == 2 && local_Setting(source, 0x141) == 2) || colourMode == 3) {
    colourClass = 3;
  } else if (colourMode == 2) {
    colourClass = 2;
  }
  cmn_PutLE16(out, 292, colourClass);
  return 0;
}

// hbif_FillDebugRecord: the 268-byte debug-file record.
// record (268 zeroed bytes; null: -1), systemDirectory (null: -1). Returns 0 or -1 (path too long).
int hbif_FillDebugRecord(BYTE* record, const WCHAR* systemDirectory) {
  if (!record || !systemDirectory) return -1;
  std::span<BYTE> out(record, HBIF_DEBUG_BYTES);
  WCHAR path[HBIF_PATH_LIMIT * 2] = {};
  constexpr std::u16string_view tail = u"\\Spool\\Drivers\\w32x86\\3\\VTDBG.tmp";
  size_t n = 0;
  while (systemDirectory[n]) {
    if (n + tail.size() + 1 >= std::size(path)) return -1;
    path[n] = systemDirectory[n];
    ++n;
  }
  for (char16_t c : tail) path[n++] = c;
  if (local_PutAnsiPath(out.subspan(4, 260), path) != 0) return -1;
  cmn_PutLE32(out, 0, HBIF_DEBUG_BYTES);
  return 0;
}

// hbif_FillResourceRecord: the 264-byte resource-file record.
// record (264 zeroed bytes; null: -1), path (null: -1). Returns 0 or -1 (path too long).
int hbif_FillResourceRecord(BYTE* record, const WCHAR* path) {
  if (!record) return -1;
  std::span<BYTE> out(record, HBIF_RESOURCE_BYTES);
  if (local_PutAnsiPath(out.subspan(4, 260), path) != 0) return -1;
  cmn_PutLE32(out, 0, HBIF_RESOURCE_BYTES);
  return 0;
}

// hbif_FillPrinterInfo: the 540-byte printer-information record.
// record (540 zeroed bytes; null: -1), printer (the job's spooler handle), path (companion; null: -1). Returns 0 or -1.
int hbif_FillPrinterInfo(BYTE* record, HANDLE printer, const WCHAR* path) {
  if (!record) return -1;
  std::span<BYTE> out(record, HBIF_PRINTER_INFO_BYTES);
  if (local_PutAnsiPath(out.subspan(8, 520), path) != 0) return -1;
  cmn_PutLE32(out, 0, HBIF_PRINTER_INFO_BYTES);
  // Spooler handles stay below 2^32.
  cmn_PutLE32(out, 4, static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(printer)));
  return 0;
}

namespace {

LONG local_ContextSetting(void* owner, DDMID id) {
  return owner ? pdev_GetEffective(static_cast<PdevContext*>(owner), id) : 0;
}

}  // namespace

// hbif_ContextSource: the record builders' view of a context's effective settings.
// context (null: every value 0). Returns the source.
HbifSettingSource hbif_ContextSource(PdevContext* context) { return HbifSettingSource{local_ContextSetting, context}; }
