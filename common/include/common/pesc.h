// The driver's private escapes between its two modules: the user-interface
// module sends them with ExtEscape on the job's device context, the
// graphics module's DrvEscape answers them. One place for the codes, the
// payload sizes and the byte layouts both sides read and write.
//
// Payloads are little-endian byte blocks, read and written through the
// bound-checked helpers at the end, never by casting a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/bytes.h"
#include "platform/wintypes.h"

// ------------------------------------------------------------------ codes

constexpr WORD PESC_GET_OVERLAY_INFO = 0x5001;
constexpr WORD PESC_GET_SETTINGS = 0x5002;
constexpr WORD PESC_WATERMARK_DRAWING = 0x5003;
constexpr WORD PESC_SET_DRAW_OFFSET = 0x5004;
constexpr WORD PESC_SET_SETTINGS = 0x5005;
constexpr WORD PESC_GET_STAMP_TEXT = 0x5006;
constexpr WORD PESC_SET_STAMP_TEXT = 0x5007;
constexpr WORD PESC_STAMP_DRAWING = 0x5008;
constexpr WORD PESC_GET_FAX_FLAG = 0x5009;
constexpr WORD PESC_GET_PAGE_NUMBER = 0x500A;
constexpr WORD PESC_SET_OPTION_BLOCK = 0x500B;
constexpr WORD PESC_SET_TRAY_INFO = 0x5010;
constexpr WORD PESC_DOC_EVENT_ACTIVE = 0x5020;
constexpr WORD PESC_JOB_DATA_TRANSFER = 0x5021;
constexpr WORD PESC_SET_DOCUMENT_NAME = 0x5023;
constexpr WORD PESC_SET_FAX_DATA = 0x5024;
constexpr WORD PESC_SET_JOB_ATTRIBUTES = 0x5025;
constexpr WORD PESC_GET_ESCAPE_STATE = 0x5028;
constexpr WORD PESC_SET_ESCAPE_STATE = 0x5029;
constexpr WORD PESC_QUERY_DOC_STARTED = 0x502A;
constexpr WORD PESC_SET_DOC_EVENT_FLAG = 0x502B;
constexpr WORD PESC_SET_BLOCK = 0x502C;
constexpr WORD PESC_STORE_CALLER_BLOCK = 0x502D;
constexpr WORD PESC_READ_CALLER_BLOCK = 0x502E;
constexpr WORD PESC_SET_EXTRA_BUFFER = 0x502F;
constexpr WORD PESC_SET_TWO_VALUES = 0x5030;
constexpr WORD PESC_SET_MEASURE_SYSTEM = 0x5100;

// Values of the two-byte switches.
constexpr WORD PESC_TRANSFER_BEGIN = 0;
constexpr WORD PESC_TRANSFER_END = 1;
constexpr WORD PESC_MEASURE_INCH = 1;
constexpr WORD PESC_MEASURE_METRIC = 2;

// ---------------------------------------------------------- payload sizes

constexpr DWORD PESC_SETTINGS_BYTES = 5456;       // DriverDevmode with its NonDevBlock
constexpr DWORD PESC_OPTION_BLOCK_BYTES = 5312;   // PrinterDataBuffer
constexpr DWORD PESC_STAMP_BYTES = 768;           // stamp text block
constexpr DWORD PESC_DOCUMENT_NAME_CHARS = 260;   // without the terminator
constexpr DWORD PESC_DOCUMENT_NAME_BYTES = 522;   // 261 wide characters
constexpr DWORD PESC_OVERLAY_INFO_BYTES = 44;     // OverlayInfo
constexpr DWORD PESC_ESCAPE_STATE_BYTES = 12;     // escape state
constexpr DWORD PESC_TRAY_INFO_BYTES = 10;        // paper code and four margins
constexpr DWORD PESC_DRAW_OFFSET_BYTES = 8;       // two i32
constexpr DWORD PESC_FLAG_BYTES = 4;              // one u32
constexpr DWORD PESC_SWITCH_BYTES = 2;            // one u16

static_assert(PESC_DOCUMENT_NAME_BYTES == (PESC_DOCUMENT_NAME_CHARS + 1) * 2);

// ------------------------------------------------------------ OverlayInfo

// i32 watermark on an added page, i32 watermark on the current page, i32
// stamp, then four f32 (left, top, right, bottom, device pixels) of the
// printable area and four of the page area.
constexpr DWORD PESC_OVERLAY_ADDED_PAGE = 0;
constexpr DWORD PESC_OVERLAY_CURRENT_PAGE = 4;
constexpr DWORD PESC_OVERLAY_STAMP = 8;
constexpr DWORD PESC_OVERLAY_PRINTABLE = 12;
constexpr DWORD PESC_OVERLAY_PAGE_AREA = 28;
static_assert(PESC_OVERLAY_PRINTABLE + 16 == PESC_OVERLAY_PAGE_AREA);
static_assert(PESC_OVERLAY_PAGE_AREA + 16 == PESC_OVERLAY_INFO_BYTES);

// -------------------------------------------------------- stamp text block

// u32 stamp present, six i16 position codes (user, host, document name,
// page number, date, time; -1 not printed), the texts as terminated wide
// characters in fields of fixed width, the u16 page number.
constexpr DWORD PESC_STAMP_PRESENT = 0;
constexpr DWORD PESC_STAMP_POSITIONS = 4;
constexpr DWORD PESC_STAMP_ITEMS = 6;
constexpr DWORD PESC_STAMP_USER = 16;
constexpr DWORD PESC_STAMP_USER_CHARS = 64;
constexpr DWORD PESC_STAMP_HOST = 144;
constexpr DWORD PESC_STAMP_HOST_CHARS = 32;
constexpr DWORD PESC_STAMP_DOCUMENT = 208;
constexpr DWORD PESC_STAMP_DOCUMENT_CHARS = 261;
constexpr DWORD PESC_STAMP_PAGE_NUMBER = 730;
constexpr DWORD PESC_STAMP_DATE = 732;
constexpr DWORD PESC_STAMP_DATE_CHARS = 11;
constexpr DWORD PESC_STAMP_TIME = 754;
constexpr DWORD PESC_STAMP_TIME_CHARS = 7;
static_assert(PESC_STAMP_POSITIONS + 2 * PESC_STAMP_ITEMS == PESC_STAMP_USER);
static_assert(PESC_STAMP_USER + 2 * PESC_STAMP_USER_CHARS == PESC_STAMP_HOST);
static_assert(PESC_STAMP_HOST + 2 * PESC_STAMP_HOST_CHARS == PESC_STAMP_DOCUMENT);
static_assert(PESC_STAMP_DOCUMENT + 2 * PESC_STAMP_DOCUMENT_CHARS == PESC_STAMP_PAGE_NUMBER);
static_assert(PESC_STAMP_PAGE_NUMBER + 2 == PESC_STAMP_DATE);
static_assert(PESC_STAMP_DATE + 2 * PESC_STAMP_DATE_CHARS == PESC_STAMP_TIME);
static_assert(PESC_STAMP_TIME + 2 * PESC_STAMP_TIME_CHARS == PESC_STAMP_BYTES);

// ---------------------------------------------------------- tray-info block

// u16 paper code, then four u16 margins: left, right, top, bottom.
constexpr DWORD PESC_TRAY_PAPER = 0;
constexpr DWORD PESC_TRAY_MARGINS = 2;
constexpr DWORD PESC_TRAY_MARGIN_COUNT = 4;
constexpr WORD PESC_TRAY_NO_DRIVER_PAPER = 256;  // the form has no driver paper
static_assert(PESC_TRAY_MARGINS + 2 * PESC_TRAY_MARGIN_COUNT == PESC_TRAY_INFO_BYTES);

// ------------------------------------------------------------ escape state

// u32 escapes enabled, u32 colour mode active, u16 colour mode, u16 0. The
// sender keeps the 12 bytes as they come.
constexpr DWORD PESC_STATE_ENABLED = 0;
constexpr DWORD PESC_STATE_COLOUR_ACTIVE = 4;
constexpr DWORD PESC_STATE_COLOUR_MODE = 8;
constexpr DWORD PESC_STATE_RESERVED = 10;
static_assert(PESC_STATE_RESERVED + 2 == PESC_ESCAPE_STATE_BYTES);

// ------------------------------------------------- prepared job headers

// The block of prepared job headers: a head of five u32 {count, slot size
// s, 20, 20 + count * s, 20 + count * s + 4 * count}, count slots of s
// bytes (u32 length, then the header), the booklet patch table and the
// second-side patch table (one u32 per header each).
constexpr DWORD PESC_HEADER_COUNT = 0;
constexpr DWORD PESC_HEADER_SLOT_SIZE = 4;
constexpr DWORD PESC_HEADER_FIRST_SLOT = 8;
constexpr DWORD PESC_HEADER_BOOKLET_TABLE = 12;
constexpr DWORD PESC_HEADER_SIDE2_TABLE = 16;
constexpr DWORD PESC_HEADER_HEAD_BYTES = 20;
static_assert(PESC_HEADER_SIDE2_TABLE + 4 == PESC_HEADER_HEAD_BYTES);

// pesc_HeaderBlockBytes: the whole block of count headers of slot bytes.
constexpr uint64_t pesc_HeaderBlockBytes(uint64_t count, uint64_t slot) {
  return PESC_HEADER_HEAD_BYTES + count * (slot + 8);
}
// pesc_HeaderSlot: where slot i of slot bytes starts (its length word).
constexpr uint64_t pesc_HeaderSlot(uint64_t i, uint64_t slot) { return PESC_HEADER_HEAD_BYTES + i * slot; }
// pesc_HeaderBookletTable: where the booklet table of such a block starts,
// right behind its last slot.
constexpr uint64_t pesc_HeaderBookletTable(uint64_t count, uint64_t slot) { return pesc_HeaderSlot(count, slot); }
static_assert(pesc_HeaderBlockBytes(5, 100) == 20 + 5 * 108);

// --------------------------------------------------------- little-endian

// Bound-checked reads and writes of the payloads (the common byte-order
// helpers); a read outside gives 0 and a write outside does nothing.
inline DWORD pesc_Get32(std::span<const std::byte> b, uint64_t at) { return cmn_GetLE32(b, at); }
inline WORD pesc_Get16(std::span<const std::byte> b, uint64_t at) { return cmn_GetLE16(b, at); }
inline void pesc_Put32(std::span<std::byte> b, uint64_t at, DWORD v) { cmn_PutLE32(b, at, v); }
inline void pesc_Put16(std::span<std::byte> b, uint64_t at, WORD v) { cmn_PutLE16(b, at, v); }

// pesc_GetText / pesc_PutText: a terminated wide text of a field of chars
// characters (the last one always the terminator). Get copies into out
// (chars characters, terminated); Put fills the whole field.
inline void pesc_GetText(std::span<const std::byte> b, uint64_t at, DWORD chars, WCHAR* out) {
  if (!out || chars == 0) return;
  DWORD n = 0;
  for (; n + 1 < chars; ++n) {
    const WCHAR c = static_cast<WCHAR>(pesc_Get16(b, at + 2ull * n));
    if (c == 0) break;
    out[n] = c;
  }
  out[n] = 0;
}
inline void pesc_PutText(std::span<std::byte> b, uint64_t at, DWORD chars, const WCHAR* text) {
  bool ended = text == nullptr;
  for (DWORD n = 0; n < chars; ++n) {
    WCHAR c = 0;
    if (!ended && n + 1 < chars) c = text[n];
    if (c == 0) ended = true;
    pesc_Put16(b, at + 2ull * n, c);
  }
}
