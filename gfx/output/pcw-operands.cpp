// Operand primitives of the command writers: big-endian values and the
// colour operand, written through the output stream; and the data sink.
#include <atomic>
#include <bit>

#include "ost.h"
#include "pcw.h"

namespace {

std::atomic<PcwDiscardObserver> g_discardObserver{nullptr};

}  // namespace

// pcw_PutBytes: writes raw bytes into the stream.
// stream, data (null with a non-zero length: -1), length (0: 0). Returns 0 / -1.
int pcw_PutBytes(OutputStream* stream, const void* data, DWORD length) {
  if (length == 0) return 0;
  return ost_Write(stream, length, data) == static_cast<int>(length) ? 0 : -1;
}

// pcw_PutByte: writes one byte.
// stream, value. Returns 0 / -1.
int pcw_PutByte(OutputStream* stream, BYTE value) { return pcw_PutBytes(stream, &value, 1); }

// pcw_PutU16: writes the low 16 bits of a value, high byte first.
// stream, value. Returns 0 / -1.
int pcw_PutU16(OutputStream* stream, DWORD value) {
  const BYTE bytes[2] = {static_cast<BYTE>(value >> 8), static_cast<BYTE>(value)};
  return pcw_PutBytes(stream, bytes, 2);
}

// pcw_PutU32: writes a 32-bit value, high byte first.
// stream, value. Returns 0 / -1.
int pcw_PutU32(OutputStream* stream, DWORD value) {
  const BYTE bytes[4] = {static_cast<BYTE>(value >> 24), static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 8),
                         static_cast<BYTE>(value)};
  return pcw_PutBytes(stream, bytes, 4);
}

// pcw_PutFloat: writes a float's bit pattern as a 32-bit value.
// stream, value. Returns 0 / -1.
int pcw_PutFloat(OutputStream* stream, float value) { return pcw_PutU32(stream, std::bit_cast<DWORD>(value)); }

// pcw_PutColor: writes a colour operand: kind byte, then 3 bytes (kind 4) or 1 (kind 3).
// stream, kind (other kinds: -1 after the kind byte), colour 0xRRGGBB. Returns 0 / -1.
int pcw_PutColor(OutputStream* stream, BYTE kind, DWORD colour) {
  if (pcw_PutByte(stream, kind) != 0) return -1;
  if (kind == 4) {
    const BYTE bytes[3] = {static_cast<BYTE>(colour >> 16), static_cast<BYTE>(colour >> 8), static_cast<BYTE>(colour)};
    return pcw_PutBytes(stream, bytes, 3);
  }
  if (kind == 3) return pcw_PutByte(stream, static_cast<BYTE>(colour));
  return -1;
}

// pcw_DiscardData: accepts a block and writes nothing anywhere.
// stream (unused), length, data (either may be empty). Returns 0.
int pcw_DiscardData(OutputStream* /*stream*/, DWORD length, const void* data) {
  PcwDiscardObserver observer = g_discardObserver.load();
  if (observer) observer(data ? length : 0, data);
  return 0;
}

// pcw_SetDiscardObserverForTests: sets the observer of the data sink.
// observer (null: none). No result.
void pcw_SetDiscardObserverForTests(PcwDiscardObserver observer) { g_discardObserver.store(observer); }

// pcw_TruncToLong: a float truncated toward zero, held to the 32-bit range.
// value (NaN: 0). Returns the integer.
LONG pcw_TruncToLong(float value) {
  if (!(value == value)) return 0;
  if (value >= 2147483648.0f) return 0x7FFFFFFF;
  if (value <= -2147483648.0f) return static_cast<LONG>(-2147483647 - 1);
  return static_cast<LONG>(value);
}
