// Applying a colour transform to pixels, the built-in display model by
// colour temperature and gamma, and freeing a transform. Every pixel path
// is integer-only: three curve lookups, a matrix or a tetrahedral
// interpolation, three lookups of the sRGB encoding.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "icc.h"
#include "platform/platform.h"

namespace {

// Corner index bits of a cube: red 4, green 2, blue 1.
constexpr int kRedBit = 4;
constexpr int kGreenBit = 2;
constexpr int kBlueBit = 1;

// The four corners and weights of the tetrahedron that holds the fractions
// (each 0..4095); the weights add up to 4096.
struct Tetrahedron {
  int corner[4];
  int64_t weight[4];
};

Tetrahedron local_Tetrahedron(int64_t fr, int64_t fg, int64_t fb) {
  if (fr >= fg) {
    if (fg >= fb) return {{0, kRedBit, kRedBit | kGreenBit, 7}, {4096 - fr, fr - fg, fg - fb, fb}};
    if (fr >= fb) return {{0, kRedBit, kRedBit | kBlueBit, 7}, {4096 - fr, fr - fb, fb - fg, fg}};
    return {{0, kBlueBit, kRedBit | kBlueBit, 7}, {4096 - fb, fb - fr, fr - fg, fg}};
  }
  if (fr >= fb) return {{0, kGreenBit, kRedBit | kGreenBit, 7}, {4096 - fg, fg - fr, fr - fb, fb}};
  if (fg >= fb) return {{0, kGreenBit, kGreenBit | kBlueBit, 7}, {4096 - fg, fg - fb, fb - fr, fr}};
  return {{0, kBlueBit, kGreenBit | kBlueBit, 7}, {4096 - fb, fb - fg, fg - fr, fr}};
}

int local_Clamp12(int64_t value) {
  if (value < 0) return 0;
  if (value > 4094) return 4095;
  return static_cast<int>(value);
}

// The 12-bit outputs of a cell whose corners cornerAt(k) gives as 16-bit triples.
template <typename CornerAt>
void local_Interpolate(const Tetrahedron& t, CornerAt cornerAt, int out[3]) {
  int64_t sum[3] = {0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    const WORD* c = cornerAt(t.corner[i]);
    for (int ch = 0; ch < 3; ++ch) sum[ch] += t.weight[i] * c[ch];
  }
  for (int ch = 0; ch < 3; ++ch) out[ch] = local_Clamp12(sum[ch] >> 16);
}

// Offsets in the table of the corners of a cell, by corner index.
constexpr DWORD kStrideBlue = 3;
constexpr DWORD kStrideGreen = ICC_GRID * kStrideBlue;
constexpr DWORD kStrideRed = ICC_GRID * kStrideGreen;
constexpr DWORD kCornerOffset[8] = {
    0, kStrideBlue, kStrideGreen, kStrideGreen + kStrideBlue,
    kStrideRed, kStrideRed + kStrideBlue, kStrideRed + kStrideGreen, kStrideRed + kStrideGreen + kStrideBlue,
};

void local_ApplyTable(const ColourTransform& t, const DWORD in[3], int out[3]) {
  const WORD* cell = t.table + (in[0] >> 12) * kStrideRed + (in[1] >> 12) * kStrideGreen + (in[2] >> 12) * kStrideBlue;
  const Tetrahedron tet = local_Tetrahedron(in[0] & 0xFFF, in[1] & 0xFFF, in[2] & 0xFFF);
  local_Interpolate(tet, [cell](int k) { return cell + kCornerOffset[k]; }, out);
}

void local_ApplyMatrix(const ColourTransform& t, const DWORD in[3], int out[3]) {
  if (t.nearWhite && in[0] > ICC_NEAR_WHITE_LOW && in[1] > ICC_NEAR_WHITE_LOW && in[2] > ICC_NEAR_WHITE_LOW) {
    const Tetrahedron tet = local_Tetrahedron(in[0] & 0xFFF, in[1] & 0xFFF, in[2] & 0xFFF);
    local_Interpolate(tet, [&](int k) { return t.corners[k]; }, out);
    return;
  }
  for (int row = 0; row < 3; ++row) {
    int64_t sum = 0;
    for (int c = 0; c < 3; ++c) sum += static_cast<int64_t>(t.matrix[row * 3 + c] >> 2) * in[c];
    out[row] = std::clamp<int64_t>(sum >> 18, 0, 4095);
  }
}

// The matrix output at 16 bits, for the precomputed near-white corners.
WORD local_MatrixOutput16(const LONG row[3], const DWORD in[3]) {
  int64_t sum = 0;
  for (int c = 0; c < 3; ++c) sum += static_cast<int64_t>(row[c]) * in[c];
  return static_cast<WORD>(std::clamp<int64_t>(sum >> 16, 0, 0xFFFF));
}

int local_Index(const int* values, int count, int wanted) {
  for (int i = 0; i < count; ++i) {
    if (values[i] == wanted) return i;
  }
  return -1;
}

}  // namespace

void icc_ApplyTransform(const ColourTransform* transform, const BYTE* src, BYTE* dst, size_t count) {
  if (src == nullptr || dst == nullptr) return;
  const bool table = transform != nullptr && transform->mode == ICC_MODE_TABLE && transform->table != nullptr;
  const bool matrix = transform != nullptr && transform->mode == ICC_MODE_MATRIX;
  if (!table && !matrix) {
    if (src != dst) std::memmove(dst, src, count * 3);
    return;
  }
  for (size_t p = 0; p < count; ++p) {
    const BYTE* px = src + 3 * p;
    const DWORD in[3] = {transform->curves[0][px[2]], transform->curves[1][px[1]], transform->curves[2][px[0]]};
    int out[3];
    if (table) {
      local_ApplyTable(*transform, in, out);
    } else {
      local_ApplyMatrix(*transform, in, out);
    }
    BYTE* o = dst + 3 * p;
    o[0] = SrgbEncodeTable[out[2]];
    o[1] = SrgbEncodeTable[out[1]];
    o[2] = SrgbEncodeTable[out[0]];
  }
}

int icc_BuildTemperatureTransform(ColourTransform* transform, int kelvin, int gammaTenths) {
  if (transform == nullptr) return -1;
  icc_FreeTransform(transform);
  const int t = local_Index(TemperatureKelvins, 3, kelvin);
  const int g = local_Index(GammaCurveTenths, ICC_GAMMA_COUNT, gammaTenths);
  if (t < 0 || g < 0) return -1;

  for (int ch = 0; ch < 3; ++ch) std::memcpy(transform->curves[ch], GammaCurveTables[g], sizeof(transform->curves[ch]));
  double primaries[3][3];  // columns are the primaries
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) primaries[r][c] = TemperaturePrimaries[t][c][r];
  }
  double m[3][3];
  icc_Multiply3(XyzToLinearSrgb, primaries, m);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) transform->matrix[r * 3 + c] = static_cast<LONG>(m[r][c] * 65536.0);
  }

  // Away from 6500 K full white leaves the matrix off-white; the corners
  // near white are bent so that white stays white.
  transform->nearWhite = kelvin != 6500 ? TRUE : FALSE;
  std::memset(transform->corners, 0, sizeof(transform->corners));
  if (transform->nearWhite) {
    for (int k = 0; k < 8; ++k) {
      const DWORD in[3] = {(k & kRedBit) ? 0xFFFFu : ICC_NEAR_WHITE_LOW, (k & kGreenBit) ? 0xFFFFu : ICC_NEAR_WHITE_LOW,
                           (k & kBlueBit) ? 0xFFFFu : ICC_NEAR_WHITE_LOW};
      for (int ch = 0; ch < 3; ++ch) transform->corners[k][ch] = local_MatrixOutput16(&transform->matrix[ch * 3], in);
    }
    for (int ch = 0; ch < 3; ++ch) transform->corners[7][ch] = 0xFFFF;
  }
  transform->mode = ICC_MODE_MATRIX;
  return 0;
}

void icc_FreeTransform(ColourTransform* transform) {
  if (transform == nullptr) return;
  icc_FreeLocked(transform->table);
  transform->table = nullptr;
  transform->mode = ICC_MODE_NONE;
  transform->nearWhite = FALSE;
}
