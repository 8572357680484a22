// The resource container (.rsb): our own format, little-endian throughout.
//
//   header     "PRSB", u16 version (1 or 2), u16 0, u32 entry count, u32 directory offset
//   directory  count entries;
//                version 1: u16 kind, u16 id, u32 offset, u32 size, sorted by (kind, id)
//                version 2: u16 kind, u16 id, u16 language, u16 0, u32 offset, u32 size,
//                           sorted by (kind, id, language); language 0 is neutral
//   payloads   each 4-byte aligned, never overlapping one another, the header
//              or the directory
//
// Kinds: 1 string (UTF-16LE code units, no terminator), 2 bitmap (a DIB:
// a BMP file without its 14-byte file header), 3 icon (a DIB whose colour
// bits are followed by the 1-bit AND mask, header height doubled), 4 dialog
// template, 5 raw data.
//
// Dialog template: u32 style, u32 extended style, i16 x, y, cx, cy,
// u16 point size, text face name, text caption, u16 control count; each
// control: u16 id, text class, text title, i16 x, y, cx, cy, u32 style,
// u32 extended style. A text is a u16 count and that many UTF-16LE units.
//
// Extended dialog template: u16 1, u16 0xFFFF (the mark), u32 help id,
// u32 style, u32 extended style, i16 x, y, cx, cy, u16 point size,
// u16 weight, u8 italic, u8 character set, text face name, text caption,
// u16 control count; each control: u32 help id, then as above. (A plain
// template cannot start with the mark: its style would hold both WS_POPUP
// and WS_CHILD.)
//
// Shared by the platform's resource functions and the resource compiler, so
// the one reader decides what a sound container is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

constexpr uint32_t kRsbMagic = 0x42535250u;  // "PRSB" read as u32le
constexpr uint16_t kRsbVersion1 = 1;
constexpr uint16_t kRsbVersion2 = 2;
constexpr size_t kRsbHeaderSize = 16;
constexpr size_t kRsbEntrySize1 = 12;
constexpr size_t kRsbEntrySize2 = 16;
constexpr uint32_t kRsbDialogMark = 0xFFFF0001u;

enum RsbKind : uint16_t {
  RSB_KIND_STRING = 1,
  RSB_KIND_BITMAP = 2,
  RSB_KIND_ICON = 3,
  RSB_KIND_DIALOG = 4,
  RSB_KIND_DATA = 5,
};

struct RsbEntry {
  uint16_t kind = 0;
  uint16_t id = 0;
  uint16_t language = 0;
  uint32_t offset = 0;
  uint32_t size = 0;
};

// A block of 16 strings the platform builds for RT_STRING lookups: u16
// count and that many units for each string of the block.
struct RsbStringBlock {
  uint16_t block = 0;  // id / 16 + 1 of its strings
  uint16_t language = 0;
  std::vector<std::byte> bytes;
  RsbEntry entry;  // offset 0, size of bytes; the handle of the block
};

struct RsbBlockCache {
  std::mutex lock;
  std::deque<RsbStringBlock> blocks;  // stable addresses
};

// A validated container; bytes stay owned by whoever handed them in.
struct RsbImage {
  std::span<const std::byte> bytes;
  uint16_t version = 0;
  std::vector<RsbEntry> entries;
  std::shared_ptr<RsbBlockCache> blocks = std::make_shared<RsbBlockCache>();
};

// rsb_Parse: checks every rule above and fills out. Returns false for a
// damaged container (out is then empty).
bool rsb_Parse(std::span<const std::byte> bytes, RsbImage* out);
// rsb_ParseWhy: rsb_Parse that also says what is wrong with a damaged
// container (which part, at which offset) in *why, when why is given.
bool rsb_ParseWhy(std::span<const std::byte> bytes, RsbImage* out, std::string* why);

// rsb_Find: the entry of (kind, id) with the lowest language, or null.
const RsbEntry* rsb_Find(const RsbImage& image, uint16_t kind, uint16_t id);
// rsb_FindLanguage: the entry of (kind, id, language), or null.
const RsbEntry* rsb_FindLanguage(const RsbImage& image, uint16_t kind, uint16_t id, uint16_t language);

// rsb_Payload: the bytes of an entry of a parsed image.
std::span<const std::byte> rsb_Payload(const RsbImage& image, const RsbEntry& entry);

// Little-endian field access with bounds: false when the field does not fit.
bool rsb_ReadU16(std::span<const std::byte> bytes, size_t at, uint16_t* value);
bool rsb_ReadU32(std::span<const std::byte> bytes, size_t at, uint32_t* value);
void rsb_PutU16(std::vector<std::byte>& out, uint16_t value);
void rsb_PutU32(std::vector<std::byte>& out, uint32_t value);

// One control of a dialog template, and the template itself, as records.
struct RsbDialogControl {
  uint32_t helpId = 0;  // extended templates only
  uint16_t id = 0;
  std::u16string className;
  std::u16string title;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t style = 0;
  uint32_t exStyle = 0;
};

struct RsbDialog {
  bool extended = false;
  uint32_t helpId = 0;    // extended only
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint16_t pointSize = 0;
  uint16_t weight = 0;    // extended only
  uint8_t italic = 0;     // extended only
  uint8_t charset = 0;    // extended only
  std::u16string faceName;
  std::u16string caption;
  std::vector<RsbDialogControl> controls;
};

// rsb_DecodeDialog: reads a template that must fill bytes exactly.
bool rsb_DecodeDialog(std::span<const std::byte> bytes, RsbDialog* out);
// rsb_DecodeDialogPrefix: reads a template from the start of bytes (which
// may go on behind it); *used gets its length.
bool rsb_DecodeDialogPrefix(std::span<const std::byte> bytes, RsbDialog* out, size_t* used);
// rsb_DecodeDialogHeader: the template's own fields without its controls,
// true and false exactly as rsb_DecodeDialog (exact) or
// rsb_DecodeDialogPrefix (not exact) answer for the same bytes.
bool rsb_DecodeDialogHeader(std::span<const std::byte> bytes, bool exact, RsbDialog* out);
// rsb_EncodeDialog: the template bytes of a dialog (extended when
// dialog.extended; texts cut at 65535 units).
std::vector<std::byte> rsb_EncodeDialog(const RsbDialog& dialog);

// rsb_Build: a container from entries given as (kind, id, language,
// payload), sorted here; duplicates must have been refused by the caller.
// version 1 leaves the languages out (all must be 0).
struct RsbItem {
  uint16_t kind = 0;
  uint16_t id = 0;
  uint16_t language = 0;
  std::vector<std::byte> payload;
};
std::vector<std::byte> rsb_Build(std::vector<RsbItem> items, uint16_t version = kRsbVersion1);
