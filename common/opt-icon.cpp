// Option pictures to icons. A picture is a device-independent bitmap of at
// most 32 x 32 pixels whose stored height counts the colour image and the
// transparency mask below it; it comes from the settings database, so every
// size in its header is checked against the blob before anything reads it.
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "common/ddd.h"
#include "common/opt.h"
#include "platform/platform.h"

namespace {

constexpr LONG kMaxSide = 32;
constexpr DWORD kCoreHeader = 12;
constexpr DWORD kInfoHeader = 40;

std::optional<DWORD> local_U32(std::span<const std::byte> b, size_t at) {
  if (at > b.size() || b.size() - at < 4) return std::nullopt;
  return static_cast<DWORD>(b[at]) | static_cast<DWORD>(b[at + 1]) << 8 | static_cast<DWORD>(b[at + 2]) << 16 |
         static_cast<DWORD>(b[at + 3]) << 24;
}

std::optional<WORD> local_U16(std::span<const std::byte> b, size_t at) {
  if (at > b.size() || b.size() - at < 2) return std::nullopt;
  return static_cast<WORD>(static_cast<WORD>(b[at]) | static_cast<WORD>(b[at + 1]) << 8);
}

// What the header says, once it has been checked against the blob.
struct DibLayout {
  DWORD headerSize;
  LONG width;
  LONG halfHeight;
  WORD bitCount;
  DWORD colours;     // colour-table entries
  DWORD entryBytes;  // 3 for a core header, 4 otherwise
  DWORD bitsOffset;
  DWORD rowBytes;    // of the colour image
  DWORD maskOffset;
  bool palette;      // a 256-colour picture gets a palette
};

std::optional<DibLayout> local_CheckDib(std::span<const std::byte> b) {
  DibLayout d{};
  auto headerSize = local_U32(b, 0);
  if (!headerSize) return std::nullopt;
  d.headerSize = *headerSize;
  if (d.headerSize != kCoreHeader && d.headerSize < kInfoHeader) return std::nullopt;
  if (d.headerSize > b.size()) return std::nullopt;
  LONG height = 0;
  DWORD used = 0;
  if (d.headerSize == kCoreHeader) {
    d.width = *local_U16(b, 4);
    height = *local_U16(b, 6);
    d.bitCount = *local_U16(b, 10);
    d.entryBytes = 3;
  } else {
    d.width = static_cast<LONG>(*local_U32(b, 4));
    height = static_cast<LONG>(*local_U32(b, 8));
    d.bitCount = *local_U16(b, 14);
    if (*local_U32(b, 16) != BI_RGB) return std::nullopt;  // the sizes below assume plain rows
    used = *local_U32(b, 32);
    d.entryBytes = 4;
  }
  if (d.width < 1 || d.width > kMaxSide || height < 2) return std::nullopt;
  d.halfHeight = height / 2;
  if (d.halfHeight > kMaxSide) return std::nullopt;
  switch (d.bitCount) {
    case 1: case 4: case 8: case 24: case 32: break;
    default: return std::nullopt;
  }
  if (d.bitCount < 32 && used > (1u << d.bitCount)) return std::nullopt;
  DWORD byCount = d.bitCount <= 8 ? 1u << d.bitCount : 0;
  d.colours = used ? used : byCount;
  d.palette = used == 256 || (used == 0 && d.bitCount == 8);
  // Every length is bounded above by a few kilobytes here, so nothing wraps.
  uint64_t table = static_cast<uint64_t>(d.colours) * d.entryBytes;
  d.rowBytes = ((static_cast<DWORD>(d.width) * d.bitCount + 31) / 32) * 4;
  uint64_t bitsOffset = d.headerSize + table;
  uint64_t maskOffset = bitsOffset + static_cast<uint64_t>(d.rowBytes) * static_cast<DWORD>(d.halfHeight);
  uint64_t end = maskOffset + 4ull * static_cast<DWORD>(d.halfHeight);
  if (end > b.size()) return std::nullopt;
  d.bitsOffset = static_cast<DWORD>(bitsOffset);
  d.maskOffset = static_cast<DWORD>(maskOffset);
  return d;
}

// The objects made on the way; whatever is not handed out goes at the end.
struct IconWork {
  HDC dc = nullptr;
  HPALETTE palette = nullptr;
  HPALETTE oldPalette = nullptr;
  HBITMAP bitmap = nullptr;
  ~IconWork() {
    if (dc && oldPalette) SelectPalette(dc, oldPalette, FALSE);
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    if (palette) DeleteObject(palette);
  }
};

}  // namespace

// opt_IconFromBytes: the icon (and 256-colour palette) of a picture's bytes,
// checked against size first. Returns 1, or 0 with both outs null.
BOOL opt_IconFromBytes(HMODULE resources, const BYTE* bytes, DWORD size, HICON* icon, HPALETTE* palette) {
  if (icon) *icon = nullptr;
  if (palette) *palette = nullptr;
  if (!bytes || !icon) return FALSE;
  std::span<const std::byte> blob(reinterpret_cast<const std::byte*>(bytes), size);
  std::optional<DibLayout> checked = local_CheckDib(blob);
  if (!checked) return FALSE;
  const DibLayout& d = *checked;

  // The header and colour table, with the height halved to the colour image.
  DWORD infoBytes = d.bitsOffset;
  std::vector<DWORD> infoWords((infoBytes + 3) / 4 + 1, 0);
  BYTE* info = reinterpret_cast<BYTE*>(infoWords.data());
  memcpy(info, bytes, infoBytes);
  if (d.headerSize == kCoreHeader) {
    WORD half = static_cast<WORD>(d.halfHeight);
    memcpy(info + 6, &half, 2);
  } else {
    LONG half = d.halfHeight;
    memcpy(info + 8, &half, 4);
  }
  const BITMAPINFOHEADER* header = reinterpret_cast<const BITMAPINFOHEADER*>(info);
  const BITMAPINFO* bitmapInfo = reinterpret_cast<const BITMAPINFO*>(info);
  const BYTE* colourBits = bytes + d.bitsOffset;

  IconWork work;
  work.dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  if (!work.dc) return FALSE;
  if (d.palette) {
    std::vector<BYTE> logBytes(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * d.colours, 0);
    LOGPALETTE* log = reinterpret_cast<LOGPALETTE*>(logBytes.data());
    log->palVersion = 0x300;
    log->palNumEntries = static_cast<WORD>(d.colours);
    PALETTEENTRY* entries = log->palPalEntry;
    for (DWORD i = 0; i < d.colours; ++i) {
      const BYTE* quad = bytes + d.headerSize + i * d.entryBytes;  // blue, green, red
      entries[i] = PALETTEENTRY{quad[2], quad[1], quad[0], 0};
    }
    work.palette = CreatePalette(log);
    if (!work.palette) return FALSE;
    work.oldPalette = SelectPalette(work.dc, work.palette, FALSE);
    if (!work.oldPalette || RealizePalette(work.dc) == GDI_ERROR) return FALSE;
  }

  work.bitmap = CreateDIBitmap(work.dc, header, CBM_INIT, colourBits, bitmapInfo, DIB_RGB_COLORS);
  if (!work.bitmap) return FALSE;
  if (SetDIBits(work.dc, work.bitmap, 0, static_cast<UINT>(d.halfHeight), colourBits, bitmapInfo,
                DIB_RGB_COLORS) == 0)
    return FALSE;
  BITMAP bm{};
  if (GetObjectW(work.bitmap, sizeof bm, &bm) != static_cast<int>(sizeof bm)) return FALSE;
  if (bm.bmWidth <= 0 || bm.bmHeight <= 0 || bm.bmWidthBytes <= 0) return FALSE;
  std::vector<BYTE> pixels(static_cast<size_t>(bm.bmWidthBytes) * bm.bmHeight * (bm.bmPlanes ? bm.bmPlanes : 1));
  if (GetBitmapBits(work.bitmap, static_cast<LONG>(pixels.size()), pixels.data()) <= 0) return FALSE;

  // The mask rows turned top-down, each cut to the icon's own row size.
  const DWORD maskRow = ((static_cast<DWORD>(bm.bmWidth) + 15) / 16) * 2;
  std::vector<BYTE> mask(static_cast<size_t>(maskRow) * kMaxSide, 0);
  for (LONG r = 0; r < d.halfHeight && r < kMaxSide; ++r) {
    const BYTE* source = bytes + d.maskOffset + static_cast<size_t>(d.halfHeight - 1 - r) * 4;
    memcpy(mask.data() + static_cast<size_t>(r) * maskRow, source, maskRow < 4 ? maskRow : 4);
  }
  if (bm.bmHeight > kMaxSide) return FALSE;

  HICON made = CreateIcon(static_cast<HINSTANCE>(resources), bm.bmWidth, bm.bmHeight, static_cast<BYTE>(bm.bmPlanes),
                          static_cast<BYTE>(bm.bmBitsPixel), mask.data(), pixels.data());
  if (!made) return FALSE;
  *icon = made;
  if (work.palette) {
    SelectPalette(work.dc, work.oldPalette, FALSE);
    work.oldPalette = nullptr;
    if (palette) {
      *palette = work.palette;
      work.palette = nullptr;
    }
  }
  return TRUE;
}

// opt_IconFromDib: the icon of an option picture record (a blob record).
// Returns 1, or 0 with both outs null (also for a null or other record).
BOOL opt_IconFromDib(HMODULE resources, const DddBlobRecord* dib, HICON* icon, HPALETTE* palette) {
  if (icon) *icon = nullptr;
  if (palette) *palette = nullptr;
  if (!dib || dib->type != DDD_KIND_BLOB) return FALSE;
  DWORD size = static_cast<DWORD>(dib->bytes.size());
  return opt_IconFromBytes(resources, dib->bytes.data(), size, icon, palette);
}
