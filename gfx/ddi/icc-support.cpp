// Support of the colour transforms: 3x3 matrix inverse and product, the
// white-point adaptation, the adaptation out of the connection space, byte order, the locked moveable block of the
// lookup table and reading a block from a file in pieces.
#include <cstring>

#include "icc.h"
#include "platform/platform.h"

namespace {

// D65's chromaticity, the white every source white is adapted to.
constexpr double kD65x = 0.312704;
constexpr double kD65y = 0.329023;
// 1 / y of D65 as the adaptation scales it.
constexpr double kD65Scale = 3.0393;

// Reads are split so that no single request exceeds this.
constexpr DWORD kReadPiece = 0x8000;

// q . (x, y, 1 - x - y), written as the adaptation defines it.
double local_Chromatic(const double q[3], double x, double y) {
  return q[2] + (q[0] - q[2]) * x + (q[1] - q[2]) * y;
}

}  // namespace

BOOL icc_Invert3(const double m[3][3], double out[3][3]) {
  if (m == nullptr || out == nullptr) return FALSE;
  double cof[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
      cof[r][c] = m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1];
    }
  }
  const double det = m[0][0] * cof[0][0] + m[0][1] * cof[0][1] + m[0][2] * cof[0][2];
  if (det == 0.0) return FALSE;
  // The inverse is the transposed cofactors over the determinant.
  double inverse[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) inverse[r][c] = cof[c][r] / det;
  }
  std::memcpy(out, inverse, sizeof(inverse));
  return TRUE;
}

void icc_Multiply3(const double a[3][3], const double b[3][3], double out[3][3]) {
  if (a == nullptr || b == nullptr || out == nullptr) return;
  double product[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) product[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
  }
  std::memcpy(out, product, sizeof(product));
}

DWORD icc_SwapBytes32(DWORD value) {
  return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

void* icc_AllocLocked(size_t bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (block == nullptr) return nullptr;
  void* address = GlobalLock(block);
  if (address == nullptr) GlobalFree(block);
  return address;
}

void icc_FreeLocked(void* block) {
  if (block == nullptr) return;
  HGLOBAL handle = GlobalHandle(block);
  if (handle == nullptr) return;
  GlobalUnlock(handle);
  GlobalFree(handle);
}

BOOL icc_ReadBlock(HANDLE file, void* buffer, DWORD bytes) {
  if (bytes == 0) return TRUE;
  if (buffer == nullptr) return FALSE;
  auto* at = static_cast<BYTE*>(buffer);
  DWORD done = 0;
  while (done < bytes) {
    const DWORD want = bytes - done < kReadPiece ? bytes - done : kReadPiece;
    DWORD got = 0;
    if (!ReadFile(file, at + done, want, &got, nullptr) || got == 0) return FALSE;
    done += got;
  }
  return TRUE;
}

BOOL icc_BuildAdaptation(double out[3][3], double whiteX, double whiteY, double whiteZ) {
  if (out == nullptr) return FALSE;
  const double sum = whiteX + whiteY + whiteZ;
  if (!(sum != 0.0)) return FALSE;
  const double x = whiteX / sum;
  const double y = whiteY / sum;

  double p[3][3];  // columns are the adaptation primaries
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) p[r][c] = AdaptationPrimaries[c][r];
  }
  double q[3][3];
  if (!icc_Invert3(p, q)) return FALSE;

  double scaledQ[3][3];  // diag(S) x Q
  for (int r = 0; r < 3; ++r) {
    const double toWhite = local_Chromatic(q[r], x, y);
    if (!(toWhite != 0.0)) return FALSE;
    const double s = y * (local_Chromatic(q[r], kD65x, kD65y) / toWhite) * kD65Scale;
    for (int c = 0; c < 3; ++c) scaledQ[r][c] = s * q[r][c];
  }
  double adapt[3][3];
  icc_Multiply3(p, scaledQ, adapt);
  icc_Multiply3(XyzToLinearSrgb, adapt, out);
  return TRUE;
}

BOOL icc_BuildConnectionAdaptation(double out[3][3]) {
  if (out == nullptr) return FALSE;
  // D65 of the same chromaticity the white-point adaptation aims at, Y = 1.
  const double d65[3] = {kD65x / kD65y, 1.0, (1.0 - kD65x - kD65y) / kD65y};
  double coneInverse[3][3];
  if (!icc_Invert3(BradfordConeResponse, coneInverse)) return FALSE;
  double scaledCone[3][3];  // diag(cone(D65) / cone(D50)) x cone
  for (int r = 0; r < 3; ++r) {
    const double* q = BradfordConeResponse[r];
    const double from = q[0] * ConnectionWhite[0] + q[1] * ConnectionWhite[1] + q[2] * ConnectionWhite[2];
    const double to = q[0] * d65[0] + q[1] * d65[1] + q[2] * d65[2];
    for (int c = 0; c < 3; ++c) scaledCone[r][c] = to / from * q[c];
  }
  double adapt[3][3];
  icc_Multiply3(coneInverse, scaledCone, adapt);
  icc_Multiply3(XyzToLinearSrgb, adapt, out);
  return TRUE;
}

void icc_InitTransform(ColourTransform* transform) {
  if (transform == nullptr) return;
  std::memset(transform, 0, sizeof(*transform));
  transform->mode = ICC_MODE_NONE;
}
