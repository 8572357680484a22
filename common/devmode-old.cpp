// The rebuild of a current devmode from a devmode of an older layout: each
// row of the applicable item tables moves one old value to its DDMID.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "common/devmode-old.h"
#include "common/fmap.h"

namespace {

constexpr size_t kOffDmSize = 68;
constexpr size_t kOffDmDriverExtra = 70;
constexpr size_t kOffLayoutVersion = 220;  // DDMID 257 in every old layout

constexpr DDMID kIdDmSize = 0x0004;
constexpr DDMID kIdDmDriverExtra = 0x0005;
constexpr WORD kCurrentDmSize = 220;
constexpr WORD kCurrentDmDriverExtra = 1348;

// Room for the longest row and a terminator behind it.
constexpr size_t kValueBytes = DM_OLD_MAX_ROW_BYTES + 6;

// Reads a little-endian WORD inside the bytes; nothing outside them.
std::optional<WORD> local_ReadU16(std::span<const std::byte> bytes, size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 2) return std::nullopt;
  return static_cast<WORD>(std::to_integer<WORD>(bytes[offset]) |
                           (std::to_integer<WORD>(bytes[offset + 1]) << 8));
}

// Settings of the printer-data buffer: not part of a devmode.
bool local_IsPrinterDataId(DDMID id) {
  return id >= 0x1001 && id <= 0x2014;
}

// Calls fn for every row the version takes, in table order; stops at the
// first false answer and returns it.
template <typename Fn>
bool local_ForEachRow(const DmOldLayoutFamily& family, WORD version, Fn fn) {
  for (const DmOldItemTable& table : family.tables) {
    if (table.startVersion > version) continue;
    for (const DmOldItemRow& row : table.rows) {
      if (local_IsPrinterDataId(row.id)) continue;
      if (!fn(row)) return false;
    }
  }
  return true;
}

// The old bytes of a row, when they lie inside the source.
std::optional<std::span<const std::byte>> local_RowBytes(std::span<const std::byte> old, const DmOldItemRow& row) {
  const DWORD size = dm_OldRowSize(row);
  if (size == 0 || row.offset > old.size() || old.size() - row.offset < size) return std::nullopt;
  return old.subspan(row.offset, size);
}

// Writes one row: its old bytes, copied to an aligned buffer (texts end in a
// terminator there, so no text is read past its row), go to the field map.
bool local_WriteRow(const DmOldItemRow& row, std::span<const std::byte> old, DriverDevmode* devmode) {
  const std::optional<std::span<const std::byte>> bytes = local_RowBytes(old, row);
  alignas(8) std::array<BYTE, kValueBytes> value{};
  if (!bytes || bytes->size() > kValueBytes - 2) return false;
  std::memcpy(value.data(), bytes->data(), bytes->size());
  const DWORD size = static_cast<DWORD>(bytes->size());
  if (row.type == CMN_TYPE_WSTR || row.type == CMN_TYPE_LOGFONT) {
    const void* pointer = value.data();
    return fmap_SetValue(row.id, devmode, nullptr, row.type, size, &pointer) == 0;
  }
  return fmap_SetValue(row.id, devmode, nullptr, row.type, size, value.data()) == 0;
}

}  // namespace

// dm_OldRowSize: the bytes a row takes in the old devmode.
// Returns the text or font size, the type's size, or 0 for another type.
DWORD dm_OldRowSize(const DmOldItemRow& row) {
  switch (row.type) {
    case CMN_TYPE_FLAGS:
    case CMN_TYPE_INT:
    case CMN_TYPE_DWORD:
    case CMN_TYPE_LONG:
      return 4;
    case CMN_TYPE_SHORT:
    case CMN_TYPE_WORD:
      return 2;
    case CMN_TYPE_BYTE:
      return 1;
    case CMN_TYPE_WSTR:
    case CMN_TYPE_LOGFONT:
      return row.size;
    default:
      return 0;
  }
}

// dm_ApplyOldLayoutTables: the old rows of the source's family into the
// prepared destination, then the current dmSize and dmDriverExtra.
// source: the caller's bytes; destination: DM_OLD_DESTINATION_BYTES or more.
// Returns 1, or 0 (short buffers, no family, a row outside, a failed write).
BOOL dm_ApplyOldLayoutTables(std::span<const std::byte> source, std::span<std::byte> destination) {
  if (destination.size() < DM_OLD_DESTINATION_BYTES) return FALSE;
  const std::optional<WORD> dmSize = local_ReadU16(source, kOffDmSize);
  const std::optional<WORD> dmDriverExtra = local_ReadU16(source, kOffDmDriverExtra);
  if (!dmSize || !dmDriverExtra) return FALSE;
  // The devmode claims its own length; a forged one is held to the caller's bytes.
  const size_t length = std::min<size_t>(source.size(), size_t{*dmSize} + *dmDriverExtra);
  const std::span<const std::byte> old = source.first(length);
  const std::optional<WORD> version = local_ReadU16(old, kOffLayoutVersion);
  if (!version) return FALSE;
  const DmOldLayoutFamily* family = dm_FindOldLayoutFamily(*version);
  if (family == nullptr) return FALSE;

  // Every row is checked before the first write, so a short source leaves
  // the destination as the caller prepared it.
  const bool inside = local_ForEachRow(*family, *version, [&](const DmOldItemRow& row) {
    return local_RowBytes(old, row).has_value();
  });
  if (!inside) return FALSE;

  auto* devmode = reinterpret_cast<DriverDevmode*>(destination.data());
  const bool written = local_ForEachRow(*family, *version, [&](const DmOldItemRow& row) {
    return local_WriteRow(row, old, devmode);
  });
  if (!written) return FALSE;
  if (fmap_SetTyped(devmode, nullptr, kIdDmSize, CMN_TYPE_WORD, int{kCurrentDmSize}) != 0) return FALSE;
  return fmap_SetTyped(devmode, nullptr, kIdDmDriverExtra, CMN_TYPE_WORD, int{kCurrentDmDriverExtra}) == 0;
}
