// The stored form of secrets: scrambled bytes written in Base64, with the
// field map's scrambler and codec. Decoded values are never traced.
#include <cstring>

#include "common/text.h"
#include "fieldmap/ksp.h"
#include "platform/platform.h"

namespace {

constexpr int kNoBlock = -10;

// A zero-filled work block, freed and wiped on scope exit.
struct LocalBlock {
  BYTE* bytes;
  size_t size;
  explicit LocalBlock(size_t n)
      : bytes(static_cast<BYTE*>(reinterpret_cast<void*>(GlobalAlloc(GPTR, n)))), size(n) {}
  ~LocalBlock() {
    if (bytes != nullptr) {
      std::memset(bytes, 0, size);
      GlobalFree(reinterpret_cast<HGLOBAL>(bytes));
    }
  }
  LocalBlock(const LocalBlock&) = delete;
  LocalBlock& operator=(const LocalBlock&) = delete;
};

WCHAR* local_Widen(const char* text) {
  return cmn_AnsiToWideAlloc(0, text, nullptr);
}

}  // namespace

// cmn_GetEncodedLength: the Base64 size of n bytes with a terminator.
// n: byte count. Returns (n + 2) / 3 * 4 + 1, or -10 for a negative n.
int cmn_GetEncodedLength(int n) {
  if (n < 0 || n > 0x5FFFFFF0) return -10;
  return (n + 2) / 3 * 4 + 1;
}

// cmn_ScrambleToBase64: scrambles n bytes and Base64-encodes them into out.
// Returns the encoder's result (0 success), or -10 without a work block.
int cmn_ScrambleToBase64(const BYTE* bytes, int n, char* out, DWORD* outLength, int outSize) {
  if (n < 0 || n > 0x5FFFFFF0) return -2;
  LocalBlock block(static_cast<size_t>(n) + 1);
  if (block.bytes == nullptr) return kNoBlock;
  DWORD scrambled = 0;
  int result = KSPEncrypt(bytes, n, block.bytes, &scrambled, n + 1);
  if (result != 0) return result;
  return KSPBinToB64(block.bytes, n, out, outLength, outSize);
}

// cmn_Base64ToUnscrambled: decodes n Base64 characters and unscrambles them.
// Returns the decoder's result (0 success), or -10 without a work block.
int cmn_Base64ToUnscrambled(const char* text, int n, BYTE* out, DWORD* outLength, int outSize) {
  if (n < 0 || n > 0x5FFFFFF0) return -2;
  LocalBlock block(static_cast<size_t>(n) + 1);
  if (block.bytes == nullptr) return kNoBlock;
  DWORD decoded = 0;
  int result = KSPB64ToBin(text, n, block.bytes, &decoded, n + 1);
  if (result != 0) return result;
  if (decoded == 0) {
    if (outLength != nullptr) *outLength = 0;
    return 0;
  }
  return KSPEncrypt(block.bytes, static_cast<INT>(decoded), out, outLength, outSize);
}

// cmn_EncodeDecodeString64: encodes (mode 1) or decodes a stored secret.
// out: receives the allocated UTF-16 result. Returns 1, or 0 (out null).
BOOL cmn_EncodeDecodeString64(int mode, const WCHAR* text, WCHAR** out) {
  if (out == nullptr) return FALSE;
  *out = nullptr;
  if (text == nullptr || text[0] == 0) return FALSE;
  char* ansi = cmn_WideToAnsiAlloc(0, text);
  if (ansi == nullptr) return FALSE;
  int n = static_cast<int>(std::strlen(ansi));
  BOOL ok = FALSE;
  if (n > 0 && mode == 1) {
    int size = cmn_GetEncodedLength(n);
    LocalBlock encoded(static_cast<size_t>(size > 0 ? size : 1));
    DWORD length = 0;
    if (size > 0 && encoded.bytes != nullptr &&
        cmn_ScrambleToBase64(reinterpret_cast<const BYTE*>(ansi), n,
                             reinterpret_cast<char*>(encoded.bytes), &length, size) == 0) {
      *out = local_Widen(reinterpret_cast<const char*>(encoded.bytes));
      ok = *out != nullptr;
    }
  } else if (n > 0) {
    int size = n / 4 * 3 + 1;
    LocalBlock decoded(static_cast<size_t>(size) + 1);  // one more: always terminated
    DWORD length = 0;
    if (decoded.bytes != nullptr &&
        cmn_Base64ToUnscrambled(ansi, n, decoded.bytes, &length, size) == 0) {
      decoded.bytes[length < static_cast<DWORD>(size) ? length : static_cast<DWORD>(size)] = 0;
      *out = local_Widen(reinterpret_cast<const char*>(decoded.bytes));
      ok = *out != nullptr;
    }
  }
  std::memset(ansi, 0, static_cast<size_t>(n));
  GlobalFree(reinterpret_cast<HGLOBAL>(ansi));
  return ok;
}
