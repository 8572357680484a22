// Loading an ICC profile into a colour transform: the header, the tag
// table, the tone curves (sampled and parametric), primaries and media
// white of a matrix profile,
// and the lut8/lut16 A2B0 table of a scanner profile resampled onto the
// transform's 17-point grid.
//
// Profile names come with a job's devmode, so nothing read from the file is
// trusted: every tag must lie inside the file, and a tag whose counts do not
// fit it counts as absent.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "common/clr.h"
#include "common/units.h"
#include "icc.h"
#include "platform/platform.h"

namespace {

using Bytes = std::span<const std::byte>;

constexpr DWORD kHeaderBytes = 132;
constexpr DWORD kTagEntryBytes = 12;
constexpr DWORD kLutHeaderBytes = 48;
constexpr DWORD kLut16HeaderBytes = 52;
constexpr DWORD kMaxGrid = 255;
constexpr DWORD kMaxLut16Entries = 4096;
constexpr DWORD kOutputEntries = 4096;

// The white the lookup-table path converts its connection-space values
// with (Lab to XYZ, and the scaling to the media white).
constexpr double kD50[3] = {0.9642, 1.0, 0.8294};

DWORD local_U32(Bytes bytes, size_t offset) {
  if (offset + 4 > bytes.size()) return 0;
  return (static_cast<DWORD>(bytes[offset]) << 24) | (static_cast<DWORD>(bytes[offset + 1]) << 16) |
         (static_cast<DWORD>(bytes[offset + 2]) << 8) | static_cast<DWORD>(bytes[offset + 3]);
}

WORD local_U16(Bytes bytes, size_t offset) {
  if (offset + 2 > bytes.size()) return 0;
  return static_cast<WORD>((static_cast<unsigned>(bytes[offset]) << 8) | static_cast<unsigned>(bytes[offset + 1]));
}

BYTE local_U8(Bytes bytes, size_t offset) {
  return offset < bytes.size() ? static_cast<BYTE>(bytes[offset]) : 0;
}

double local_S15Fixed16(Bytes bytes, size_t offset) {
  return static_cast<int32_t>(local_U32(bytes, offset)) / 65536.0;
}

bool local_Is(Bytes bytes, size_t offset, std::string_view tag) {
  if (offset + 4 > bytes.size()) return false;
  for (size_t i = 0; i < 4; ++i) {
    if (bytes[offset + i] != static_cast<std::byte>(tag[i])) return false;
  }
  return true;
}

constexpr DWORD local_Sig(const char (&s)[5]) {
  return (static_cast<DWORD>(static_cast<unsigned char>(s[0])) << 24) |
         (static_cast<DWORD>(static_cast<unsigned char>(s[1])) << 16) |
         (static_cast<DWORD>(static_cast<unsigned char>(s[2])) << 8) | static_cast<DWORD>(static_cast<unsigned char>(s[3]));
}

// Resamples n entries onto count entries: the ends copied, entry i between
// stored entries floor(i (n - 1) / (count - 1)) and the next, truncated.
void local_Resample(const WORD* src, DWORD n, WORD* dst, DWORD count) {
  if (n == 0) return;
  if (n == 1) {
    for (DWORD i = 0; i < count; ++i) dst[i] = src[0];
    return;
  }
  dst[0] = src[0];
  dst[count - 1] = src[n - 1];
  const uint64_t span = count - 1;
  for (DWORD i = 1; i + 1 < count; ++i) {
    const uint64_t pos = static_cast<uint64_t>(i) * (n - 1);
    const uint64_t k = pos / span;
    const uint64_t frac = pos % span;
    dst[i] = static_cast<WORD>((src[k] * (span - frac) + src[k + 1] * frac) / span);
  }
}

// A 'curv' tag as a 256-entry input curve; false when its entries do not fit.
bool local_ReadSampledCurve(Bytes tag, WORD curve[ICC_CURVE_ENTRIES]) {
  if (tag.size() < 12) return false;
  const DWORD n = local_U32(tag, 8);
  if (n > (tag.size() - 12) / 2) return false;
  if (n == 0) {
    for (DWORD i = 0; i < ICC_CURVE_ENTRIES; ++i) curve[i] = static_cast<WORD>(i * 257);
    return true;
  }
  if (n == 1) {
    const double gamma = local_U16(tag, 12) / 256.0;
    for (DWORD i = 0; i < ICC_CURVE_ENTRIES; ++i) {
      const double power = std::clamp(std::pow(i / 255.0, gamma), 0.0, 1.0);
      curve[i] = static_cast<WORD>(65535.0 * power);
    }
    return true;
  }
  std::vector<WORD> stored(n);
  for (DWORD i = 0; i < n; ++i) stored[i] = local_U16(tag, 12 + 2 * static_cast<size_t>(i));
  local_Resample(stored.data(), n, curve, ICC_CURVE_ENTRIES);
  return true;
}

// Parameters of each function type of a 'para' tag: g; g a b; g a b c;
// g a b c d; g a b c d e f.
constexpr DWORD kParaCounts[] = {1, 3, 4, 5, 7};
constexpr DWORD kParaMaxCount = 7;

// Where a function of type 1 or 2 turns from its constant to its power:
// X >= -b / a, for a = 0 by the sign of b.
double local_ParaThreshold(double a, double b) {
  if (a != 0.0) return -b / a;
  if (b > 0.0) return -HUGE_VAL;
  return HUGE_VAL;
}

// A 'para' tag as a 256-entry input curve, clamped to 0..1 and truncated as
// the gamma form of 'curv'; false for an unknown type, parameters that do
// not fit the tag, or a value that is not finite.
bool local_ReadParametricCurve(Bytes tag, WORD curve[ICC_CURVE_ENTRIES]) {
  if (tag.size() < 12) return false;
  const DWORD type = local_U16(tag, 8);
  if (type >= std::size(kParaCounts)) return false;
  const DWORD count = kParaCounts[type];
  if (tag.size() < 12 + 4 * static_cast<size_t>(count)) return false;
  double p[kParaMaxCount] = {};
  for (DWORD k = 0; k < count; ++k) p[k] = local_S15Fixed16(tag, 12 + 4 * static_cast<size_t>(k));
  const double g = p[0], a = p[1], b = p[2], c = p[3], d = p[4], e = p[5], f = p[6];
  const double threshold = type == 1 || type == 2 ? local_ParaThreshold(a, b) : d;
  for (DWORD i = 0; i < ICC_CURVE_ENTRIES; ++i) {
    const double x = i / 255.0;
    double y;
    switch (type) {
      case 0: y = std::pow(x, g); break;
      case 1: y = x >= threshold ? std::pow(a * x + b, g) : 0.0; break;
      case 2: y = x >= threshold ? std::pow(a * x + b, g) + c : c; break;
      case 3: y = x >= threshold ? std::pow(a * x + b, g) : c * x; break;
      default: y = x >= threshold ? std::pow(a * x + b, g) + e : c * x + f; break;
    }
    if (!std::isfinite(y)) return false;
    curve[i] = static_cast<WORD>(65535.0 * std::clamp(y, 0.0, 1.0));
  }
  return true;
}

// A curve tag of either type as a 256-entry input curve; false when it is
// neither or does not fit.
bool local_ReadCurve(Bytes tag, WORD curve[ICC_CURVE_ENTRIES]) {
  if (local_Is(tag, 0, "curv")) return local_ReadSampledCurve(tag, curve);
  if (local_Is(tag, 0, "para")) return local_ReadParametricCurve(tag, curve);
  return false;
}

// An 'XYZ ' tag of one value.
bool local_ReadXyz(Bytes tag, double xyz[3]) {
  if (tag.size() < 20 || !local_Is(tag, 0, "XYZ ")) return false;
  for (int i = 0; i < 3; ++i) xyz[i] = local_S15Fixed16(tag, 8 + 4 * static_cast<size_t>(i));
  return true;
}

// An A2B0 table of three inputs and three outputs, widened to 16 bits.
struct Lut {
  DWORD grid = 0;
  DWORD inEntries = 0;
  DWORD outEntries = 0;
  std::vector<WORD> in[3];
  std::vector<WORD> clut;  // grid^3 x 3, first input slowest
  std::vector<WORD> out[3];
};

bool local_ReadLut(Bytes tag, Lut* lut) {
  if (tag.size() < kLutHeaderBytes) return false;
  const bool lut16 = local_Is(tag, 0, "mft2");
  if (!lut16 && !local_Is(tag, 0, "mft1")) return false;
  const DWORD inChannels = local_U8(tag, 8);
  const DWORD outChannels = local_U8(tag, 9);
  const DWORD grid = local_U8(tag, 10);
  if (inChannels != 3 || outChannels != 3 || grid < 2 || grid > kMaxGrid) return false;
  DWORD n = 256, m = 256, entryBytes = 1;
  size_t at = kLutHeaderBytes;
  if (lut16) {
    if (tag.size() < kLut16HeaderBytes) return false;
    n = local_U16(tag, 48);
    m = local_U16(tag, 50);
    if (n < 2 || n > kMaxLut16Entries || m < 2 || m > kMaxLut16Entries) return false;
    entryBytes = 2;
    at = kLut16HeaderBytes;
  }
  const uint64_t points = static_cast<uint64_t>(grid) * grid * grid;
  const uint64_t need = at + (3ull * n + points * 3 + 3ull * m) * entryBytes;
  if (need > tag.size()) return false;

  auto entry = [&](size_t offset) -> WORD {
    return lut16 ? local_U16(tag, offset) : static_cast<WORD>(local_U8(tag, offset) << 8);
  };
  lut->grid = grid;
  lut->inEntries = n;
  lut->outEntries = m;
  for (int ch = 0; ch < 3; ++ch) {
    lut->in[ch].resize(n);
    for (DWORD i = 0; i < n; ++i, at += entryBytes) lut->in[ch][i] = entry(at);
  }
  lut->clut.resize(points * 3);
  for (size_t i = 0; i < points * 3; ++i, at += entryBytes) lut->clut[i] = entry(at);
  for (int ch = 0; ch < 3; ++ch) {
    lut->out[ch].resize(m);
    for (DWORD i = 0; i < m; ++i, at += entryBytes) lut->out[ch][i] = entry(at);
  }
  return true;
}

// The colour table at (x, y, z), each 0..1, by tetrahedral interpolation.
void local_EvaluateClut(const Lut& lut, const double at[3], double out[3]) {
  const DWORD g = lut.grid;
  DWORD cell[3];
  double f[3];
  for (int i = 0; i < 3; ++i) {
    const double pos = at[i] * (g - 1);
    DWORD c = static_cast<DWORD>(pos);
    if (c > g - 2) c = g - 2;
    cell[i] = c;
    f[i] = pos - c;
  }
  auto value = [&](DWORD dr, DWORD dg, DWORD db, int ch) -> double {
    const size_t index = ((static_cast<size_t>(cell[0] + dr) * g + (cell[1] + dg)) * g + (cell[2] + db)) * 3 + ch;
    return lut.clut[index];
  };
  const double fr = f[0], fg = f[1], fb = f[2];
  for (int ch = 0; ch < 3; ++ch) {
    const double c000 = value(0, 0, 0, ch), c111 = value(1, 1, 1, ch);
    double v;
    if (fr >= fg && fg >= fb) {
      v = c000 * (1 - fr) + value(1, 0, 0, ch) * (fr - fg) + value(1, 1, 0, ch) * (fg - fb) + c111 * fb;
    } else if (fr >= fb && fb >= fg) {
      v = c000 * (1 - fr) + value(1, 0, 0, ch) * (fr - fb) + value(1, 0, 1, ch) * (fb - fg) + c111 * fg;
    } else if (fb >= fr && fr >= fg) {
      v = c000 * (1 - fb) + value(0, 0, 1, ch) * (fb - fr) + value(1, 0, 1, ch) * (fr - fg) + c111 * fg;
    } else if (fg >= fr && fr >= fb) {
      v = c000 * (1 - fg) + value(0, 1, 0, ch) * (fg - fr) + value(1, 1, 0, ch) * (fr - fb) + c111 * fb;
    } else if (fg >= fb && fb >= fr) {
      v = c000 * (1 - fg) + value(0, 1, 0, ch) * (fg - fb) + value(0, 1, 1, ch) * (fb - fr) + c111 * fr;
    } else {
      v = c000 * (1 - fb) + value(0, 0, 1, ch) * (fb - fg) + value(0, 1, 1, ch) * (fg - fr) + c111 * fr;
    }
    out[ch] = v;
  }
}

// CIE 1976 L*a*b* (legacy 16-bit encoding) to XYZ relative to D50.
void local_LabToXyz(const double pqr[3], double xyz[3]) {
  const double L = pqr[0] * 100.0 / 65280.0;
  const double a = pqr[1] / 256.0 - 128.0;
  const double b = pqr[2] / 256.0 - 128.0;
  double Y, tY;
  if (L < 8.0) {
    Y = L / 903.3;
    tY = 7.787 * Y + 16.0 / 116.0;
  } else {
    tY = (L + 16.0) / 116.0;
    Y = tY * tY * tY;
  }
  const double tX = tY + a / 500.0;
  const double tZ = tY - b / 200.0;
  auto component = [](double white, double t) {
    return t > 0.206893 ? white * t * t * t : white * (t - 16.0 / 116.0) * 0.128419;
  };
  xyz[0] = component(kD50[0], tX);
  xyz[1] = Y;
  xyz[2] = component(kD50[2], tZ);
}

WORD local_To16(double value) {
  const double scaled = value * 65535.0;
  if (!(scaled > 0.0)) return 0;
  if (scaled > 65534.0) return 0xFFFF;
  return static_cast<WORD>(scaled);
}

// Fills the 17^3 grid from the A2B0 table; mode 1. ICC_NO_MEMORY, or ICC_NO_TRANSFORM for a degenerate white.
int local_BuildTable(ColourTransform* t, const Lut& lut, bool lab, const double white[3]) {
  double adapt[3][3];
  if (!icc_BuildAdaptation(adapt, white[0], white[1], white[2])) return ICC_NO_TRANSFORM;
  for (int ch = 0; ch < 3; ++ch) local_Resample(lut.in[ch].data(), lut.inEntries, t->curves[ch], ICC_CURVE_ENTRIES);
  std::vector<WORD> out[3];
  for (int ch = 0; ch < 3; ++ch) {
    out[ch].resize(kOutputEntries);
    local_Resample(lut.out[ch].data(), lut.outEntries, out[ch].data(), kOutputEntries);
  }
  auto* table = static_cast<WORD*>(icc_AllocLocked(ICC_TABLE_BYTES));
  if (table == nullptr) return ICC_NO_MEMORY;
  const double scale[3] = {white[0] / kD50[0], white[1] / kD50[1], white[2] / kD50[2]};
  for (DWORD i1 = 0; i1 < ICC_GRID; ++i1) {
    for (DWORD i2 = 0; i2 < ICC_GRID; ++i2) {
      for (DWORD i3 = 0; i3 < ICC_GRID; ++i3) {
        const double at[3] = {i1 / 16.0, i2 / 16.0, i3 / 16.0};
        double raw[3];
        local_EvaluateClut(lut, at, raw);
        double pcs[3];
        for (int ch = 0; ch < 3; ++ch) {
          const DWORD v = static_cast<DWORD>(std::clamp(std::floor(raw[ch] + 0.5), 0.0, 65535.0));
          pcs[ch] = out[ch][v / 16];
        }
        double xyz[3];
        if (lab) {
          local_LabToXyz(pcs, xyz);
        } else {
          for (int ch = 0; ch < 3; ++ch) xyz[ch] = pcs[ch] / 32768.0;
        }
        for (int ch = 0; ch < 3; ++ch) xyz[ch] *= scale[ch];
        WORD* point = table + ((i1 * ICC_GRID + i2) * ICC_GRID + i3) * 3;
        for (int row = 0; row < 3; ++row) {
          point[row] = local_To16(adapt[row][0] * xyz[0] + adapt[row][1] * xyz[1] + adapt[row][2] * xyz[2]);
        }
      }
    }
  }
  t->table = table;
  t->mode = ICC_MODE_TABLE;
  return ICC_OK;
}

// Whether the colorants add up to the connection space's white within 1%.
bool local_SumsToConnectionWhite(const double m[3][3]) {
  for (int r = 0; r < 3; ++r) {
    const double sum = m[r][0] + m[r][1] + m[r][2];
    if (!(std::fabs(sum - ConnectionWhite[r]) <= 0.01 * ConnectionWhite[r])) return false;
  }
  return true;
}

// The matrix of a matrix-and-curves profile; mode 0. Colorants are relative
// to the connection space's D50 white and come out of it with the cone
// response they were adapted in. Older profiles whose colorants do not add
// up to D50 were made to add up to their media white instead: their rows
// are scaled to that white and adapted from it.
int local_BuildMatrix(ColourTransform* t, const double primaries[3][3], const double white[3], bool modern) {
  double m[3][3];  // columns are the red, green and blue primaries
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m[r][c] = primaries[c][r];
  }
  double adapt[3][3];
  if (modern || local_SumsToConnectionWhite(m)) {
    if (!icc_BuildConnectionAdaptation(adapt)) return ICC_NO_TRANSFORM;
  } else {
    // Full red + green + blue gives the media white.
    for (int r = 0; r < 3; ++r) {
      const double sum = m[r][0] + m[r][1] + m[r][2];
      if (!(sum != 0.0)) return ICC_NO_TRANSFORM;
      for (int c = 0; c < 3; ++c) m[r][c] *= white[r] / sum;
    }
    if (!icc_BuildAdaptation(adapt, white[0], white[1], white[2])) return ICC_NO_TRANSFORM;
  }
  double result[3][3];
  icc_Multiply3(adapt, m, result);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      const double fixed = result[r][c] * 65536.0;
      // A coefficient no 16.16 word holds makes no usable transform.
      if (!(std::fabs(fixed) < 2147483647.0)) return ICC_NO_TRANSFORM;
      t->matrix[r * 3 + c] = static_cast<LONG>(fixed);
    }
  }
  t->mode = ICC_MODE_MATRIX;
  return ICC_OK;
}

// What the tags of interest gave.
struct ProfileTags {
  bool haveLut = false;
  Lut lut;
  bool haveCurve[3] = {false, false, false};
  WORD curves[3][ICC_CURVE_ENTRIES] = {};
  bool havePrimary[3] = {false, false, false};
  double primaries[3][3] = {};
  bool haveWhite = false;
  double white[3] = {};
};

constexpr DWORD kTagA2B0 = local_Sig("A2B0");
constexpr DWORD kTagTrc[3] = {local_Sig("rTRC"), local_Sig("gTRC"), local_Sig("bTRC")};
constexpr DWORD kTagXyz[3] = {local_Sig("rXYZ"), local_Sig("gXYZ"), local_Sig("bXYZ")};
constexpr DWORD kTagWtpt = local_Sig("wtpt");

// The slot of a tag of interest (0 A2B0, 1 wtpt, 2-4 TRC, 5-7 XYZ), or -1.
constexpr int kTagSlots = 8;
int local_TagSlot(DWORD signature) {
  if (signature == kTagA2B0) return 0;
  if (signature == kTagWtpt) return 1;
  for (int i = 0; i < 3; ++i) {
    if (signature == kTagTrc[i]) return 2 + i;
    if (signature == kTagXyz[i]) return 5 + i;
  }
  return -1;
}

// Takes one tag's bytes into the tags.
void local_TakeTag(int slot, Bytes bytes, ProfileTags* tags) {
  if (slot == 0) {
    tags->haveLut = local_ReadLut(bytes, &tags->lut);
  } else if (slot == 1) {
    tags->haveWhite = local_ReadXyz(bytes, tags->white);
  } else if (slot < 5) {
    tags->haveCurve[slot - 2] = local_ReadCurve(bytes, tags->curves[slot - 2]);
  } else {
    tags->havePrimary[slot - 5] = local_ReadXyz(bytes, tags->primaries[slot - 5]);
  }
}

bool local_Seek(HANDLE file, uint64_t offset) {
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(file, distance, nullptr, FILE_BEGIN) != FALSE;
}

// Reads and checks the profile of an open file into the transform.
int local_Load(HANDLE file, ColourTransform* t) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || size.QuadPart < 0) return ICC_READ_FAILED;
  const uint64_t fileBytes = static_cast<uint64_t>(size.QuadPart);

  std::byte headerBytes[kHeaderBytes];
  if (fileBytes < kHeaderBytes || !icc_ReadBlock(file, headerBytes, kHeaderBytes)) return ICC_READ_FAILED;
  const Bytes header(headerBytes, kHeaderBytes);
  if (!local_Is(header, 36, "acsp")) return ICC_NOT_PROFILE;
  if (!local_Is(header, 16, "RGB ")) return ICC_WRONG_KIND;
  const bool xyz = local_Is(header, 20, "XYZ ");
  const bool lab = local_Is(header, 20, "Lab ");
  if (!xyz && !lab) return ICC_NO_TRANSFORM;
  const bool scanner = local_Is(header, 12, "scnr");
  // Version 4 on: colorants are always relative to the connection space.
  const bool modern = local_U8(header, 8) >= 4;
  if (!scanner && !(local_Is(header, 12, "mntr") && xyz)) return ICC_WRONG_KIND;

  const uint64_t count = local_U32(header, 128);
  if (count > (fileBytes - kHeaderBytes) / kTagEntryBytes) return ICC_READ_FAILED;
  std::vector<std::byte> table(static_cast<size_t>(count * kTagEntryBytes));
  if (!icc_ReadBlock(file, table.data(), static_cast<DWORD>(table.size()))) return ICC_READ_FAILED;
  const Bytes entries(table);

  // Every tag must lie inside the file before any is read.
  for (size_t i = 0; i < count; ++i) {
    const uint64_t offset = local_U32(entries, i * kTagEntryBytes + 4);
    const uint64_t bytes = local_U32(entries, i * kTagEntryBytes + 8);
    if (offset + bytes > fileBytes) return ICC_READ_FAILED;
  }
  // A signature names one tag: only its first entry is read, so a table
  // that repeats a large tag costs one read of it.
  ProfileTags tags;
  bool seen[kTagSlots] = {};
  std::vector<std::byte> tagBytes;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = i * kTagEntryBytes;
    const int slot = local_TagSlot(local_U32(entries, at));
    if (slot < 0 || seen[slot]) continue;
    seen[slot] = true;
    const uint64_t offset = local_U32(entries, at + 4);
    const DWORD bytes = local_U32(entries, at + 8);
    tagBytes.resize(bytes);
    if (!local_Seek(file, offset) || !icc_ReadBlock(file, tagBytes.data(), bytes)) return ICC_READ_FAILED;
    local_TakeTag(slot, tagBytes, &tags);
  }

  if (scanner && tags.haveLut && tags.haveWhite) {
    const int built = local_BuildTable(t, tags.lut, lab, tags.white);
    if (built != ICC_NO_TRANSFORM) return built;
  }
  const bool matrixTags = tags.havePrimary[0] && tags.havePrimary[1] && tags.havePrimary[2] && tags.haveCurve[0] &&
                          tags.haveCurve[1] && tags.haveCurve[2] && tags.haveWhite;
  if (!matrixTags) return ICC_NO_TRANSFORM;
  std::memcpy(t->curves, tags.curves, sizeof(t->curves));
  return local_BuildMatrix(t, tags.primaries, tags.white, modern);
}

}  // namespace

int icc_LoadProfile(ColourTransform* transform, LPCSTR path) {
  if (transform == nullptr) return ICC_CANNOT_OPEN;
  icc_FreeTransform(transform);
  if (path == nullptr || !clr_IsProfilePathAllowed(path)) return ICC_CANNOT_OPEN;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ICC_CANNOT_OPEN;
  // Only a regular file: a FIFO or a device under the name is no profile.
  if (!cmn_IsPlainFile(file)) {
    CloseHandle(file);
    return ICC_CANNOT_OPEN;
  }
  int result;
  try {
    result = local_Load(file, transform);
  } catch (const std::bad_alloc&) {
    result = ICC_NO_MEMORY;
  }
  if (!CloseHandle(file) && result == ICC_OK) result = ICC_CANNOT_CLOSE;
  if (result != ICC_OK) icc_FreeTransform(transform);
  return result;
}
