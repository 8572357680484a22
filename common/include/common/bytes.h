// Byte layouts: little- and big-endian numbers read from and written to
// byte buffers, never by casting a buffer to a record.
//
// The span forms check the bound: a read outside the buffer gives 0 and a
// write outside it does nothing. The pointer forms (Load/Store) are for a
// place the caller has already checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/wintypes.h"

// ------------------------------------------------------------ unchecked

inline WORD cmn_LoadLE16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
inline DWORD cmn_LoadLE32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}
inline WORD cmn_LoadBE16(const BYTE* p) { return static_cast<WORD>(p[0] << 8 | p[1]); }
inline DWORD cmn_LoadBE32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) << 24 | static_cast<DWORD>(p[1]) << 16 | static_cast<DWORD>(p[2]) << 8 |
         static_cast<DWORD>(p[3]);
}
inline void cmn_StoreLE16(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}
inline void cmn_StoreLE32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}
inline void cmn_StoreBE16(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v >> 8);
  p[1] = static_cast<BYTE>(v);
}
inline void cmn_StoreBE32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (24 - 8 * i));
}

// -------------------------------------------------------------- checked

// True when n bytes at offset at lie inside a buffer of size bytes.
inline bool cmn_Fits(size_t size, uint64_t at, size_t n) { return at <= size && size - at >= n; }

inline WORD cmn_GetLE16(std::span<const BYTE> b, uint64_t at) { return cmn_Fits(b.size(), at, 2) ? cmn_LoadLE16(&b[at]) : 0; }
inline DWORD cmn_GetLE32(std::span<const BYTE> b, uint64_t at) { return cmn_Fits(b.size(), at, 4) ? cmn_LoadLE32(&b[at]) : 0; }
inline WORD cmn_GetBE16(std::span<const BYTE> b, uint64_t at) { return cmn_Fits(b.size(), at, 2) ? cmn_LoadBE16(&b[at]) : 0; }
inline DWORD cmn_GetBE32(std::span<const BYTE> b, uint64_t at) { return cmn_Fits(b.size(), at, 4) ? cmn_LoadBE32(&b[at]) : 0; }
inline void cmn_PutLE16(std::span<BYTE> b, uint64_t at, WORD v) {
  if (cmn_Fits(b.size(), at, 2)) cmn_StoreLE16(&b[at], v);
}
inline void cmn_PutLE32(std::span<BYTE> b, uint64_t at, DWORD v) {
  if (cmn_Fits(b.size(), at, 4)) cmn_StoreLE32(&b[at], v);
}
inline void cmn_PutBE16(std::span<BYTE> b, uint64_t at, WORD v) {
  if (cmn_Fits(b.size(), at, 2)) cmn_StoreBE16(&b[at], v);
}
inline void cmn_PutBE32(std::span<BYTE> b, uint64_t at, DWORD v) {
  if (cmn_Fits(b.size(), at, 4)) cmn_StoreBE32(&b[at], v);
}

// The same over std::byte buffers.
inline std::span<const BYTE> cmn_Bytes(std::span<const std::byte> b) {
  return {reinterpret_cast<const BYTE*>(b.data()), b.size()};
}
inline std::span<BYTE> cmn_Bytes(std::span<std::byte> b) { return {reinterpret_cast<BYTE*>(b.data()), b.size()}; }
inline WORD cmn_GetLE16(std::span<const std::byte> b, uint64_t at) { return cmn_GetLE16(cmn_Bytes(b), at); }
inline DWORD cmn_GetLE32(std::span<const std::byte> b, uint64_t at) { return cmn_GetLE32(cmn_Bytes(b), at); }
inline void cmn_PutLE16(std::span<std::byte> b, uint64_t at, WORD v) { cmn_PutLE16(cmn_Bytes(b), at, v); }
inline void cmn_PutLE32(std::span<std::byte> b, uint64_t at, DWORD v) { cmn_PutLE32(cmn_Bytes(b), at, v); }
