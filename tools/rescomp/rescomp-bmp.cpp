// BMP files in and out: packed DIBs for bitmaps, icons with their masks.
#include "rescomp.h"

#include <cstring>

namespace {

// Converts between BMP files and the packed DIBs (info header, colour table and pixel rows without
// the file header) that a container stores. Going in, rc_ReadBmp checks and packs a file, and
// rc_MakeIcon joins two such results into one icon payload. Coming out, rc_DibInfo checks a
// payload and finds its parts, and rc_BmpFile and rc_MaskBmpFile put file headers back. Both
// readers go through local_Info, so the same limits on depth, size and colour table hold in both
// directions.
constexpr size_t kFileHeaderSize = 14;
constexpr int32_t kMaxSide = 32768;

bool local_I32(std::span<const std::byte> bytes, size_t at, int32_t* value) {
  uint32_t raw = 0;
  if (!rsb_ReadU32(bytes, at, &raw)) return false;
  *value = static_cast<int32_t>(raw);
  return true;
}

// Writes low byte first over bytes that must already exist; nothing here grows the vector.
void local_SetU32(std::vector<std::byte>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
}

// The accepted headers share the layout of their first 40 bytes, which is what lets local_Info
// read them all with fixed offsets. The old 12-byte core header keeps its sizes in 16-bit fields
// and so is refused.
bool local_HeaderSizeKnown(uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// Reads the fields of an info header that starts at `at`.
bool local_Info(std::span<const std::byte> bytes, size_t at, RcDib* out, uint32_t* compression,
                uint32_t* clrUsed, std::string* why) {
  uint16_t planes = 0;
  if (!rsb_ReadU32(bytes, at, &out->headerSize) || !local_I32(bytes, at + 4, &out->width) ||
      !local_I32(bytes, at + 8, &out->height) || !rsb_ReadU16(bytes, at + 12, &planes) ||
      !rsb_ReadU16(bytes, at + 14, &out->bitCount) || !rsb_ReadU32(bytes, at + 16, compression) ||
      !rsb_ReadU32(bytes, at + 32, clrUsed)) {
    *why = "BMP header is cut short";
    return false;
  }
  // Subtracting first avoids adding an untrusted header size to the offset. The difference cannot
  // wrap: at is 0 for a payload, and for a file rc_ReadBmp has already checked the length.
  if (!local_HeaderSizeKnown(out->headerSize) || bytes.size() - at < out->headerSize) {
    *why = "BMP header of " + std::to_string(out->headerSize) + " bytes is not a known form";
    return false;
  }
  if (out->bitCount != 1 && out->bitCount != 4 && out->bitCount != 8 && out->bitCount != 24) {
    *why = "BMP has " + std::to_string(out->bitCount) + " bits per pixel; only 1, 4, 8 or 24 are taken";
    return false;
  }
  if (planes != 1 || *compression != 0) {
    *why = "BMP is compressed or has more than one plane";
    return false;
  }
  // A negative height marks rows stored top-down. The lower bound also keeps the later negation of
  // height within int32_t.
  if (out->width <= 0 || out->width > kMaxSide || out->height == 0 || out->height > kMaxSide ||
      out->height < -kMaxSide) {
    *why = "BMP size " + std::to_string(out->width) + "x" + std::to_string(out->height) + " is out of range";
    return false;
  }
  const uint32_t maxColours = out->bitCount <= 8 ? (1u << out->bitCount) : 256u;
  // A count of 0 means the full table for the depth: 16 entries at 4 bits, none at 24 bits. A
  // 24-bit picture may still carry a table of up to 256 entries, which has to be counted to find
  // the pixels.
  out->colourCount = *clrUsed != 0 ? *clrUsed : (out->bitCount <= 8 ? maxColours : 0);
  if (out->colourCount > maxColours) {
    *why = "BMP colour table of " + std::to_string(*clrUsed) + " entries is too long";
    return false;
  }
  return true;
}

}  // namespace

// Rows are padded to whole 32-bit words. Ten pixels take (10 + 31) / 32 * 4 = 4 bytes at 1 bit,
// and (240 + 31) / 32 * 4 = 32 bytes at 24 bits.
uint32_t rc_Stride(int32_t width, uint16_t bitCount) {
  return ((static_cast<uint32_t>(width) * bitCount + 31u) / 32u) * 4u;
}

bool rc_ReadBmp(const std::vector<std::byte>& file, RcDib* out, std::string* why) {
  *out = RcDib{};
  std::span<const std::byte> bytes(file);
  uint32_t bitsAt = 0, compression = 0, clrUsed = 0;
  if (bytes.size() < kFileHeaderSize + 40 || bytes[0] != std::byte{'B'} || bytes[1] != std::byte{'M'} ||
      !rsb_ReadU32(bytes, 10, &bitsAt)) {
    *why = "not a BMP file";
    return false;
  }
  if (!local_Info(bytes, kFileHeaderSize, out, &compression, &clrUsed, why)) return false;
  const uint64_t tableEnd = kFileHeaderSize + uint64_t{out->headerSize} + uint64_t{out->colourCount} * 4;
  const uint32_t rows = static_cast<uint32_t>(out->height < 0 ? -out->height : out->height);
  // The largest accepted picture has 32768 rows of 98304 bytes, 3221225472 in all, so the later
  // cast to 32 bits loses nothing.
  const uint64_t bitsSize = uint64_t{rc_Stride(out->width, out->bitCount)} * rows;
  // The sums are 64-bit so that a huge bitsAt cannot wrap past the check. Pixels may start later
  // than the table's end, but not inside it.
  if (tableEnd > bytes.size() || bitsAt < tableEnd || uint64_t{bitsAt} + bitsSize > bytes.size()) {
    *why = "BMP file is cut short";
    return false;
  }
  // Header and table are copied first and the pixels right behind them, so a gap in the file
  // disappears and bitsOffset is simply the length so far.
  out->bytes.assign(file.begin() + kFileHeaderSize, file.begin() + static_cast<ptrdiff_t>(tableEnd));
  out->bitsOffset = static_cast<uint32_t>(out->bytes.size());
  out->bitsSize = static_cast<uint32_t>(bitsSize);
  out->bytes.insert(out->bytes.end(), file.begin() + bitsAt, file.begin() + static_cast<ptrdiff_t>(bitsAt + bitsSize));
  return true;
}

// heightDivisor is 1 for a bitmap and 2 for an icon, whose header height counts colour and mask
// rows together. The sizes in out describe the colour part only, while out->bytes keeps the whole
// payload.
bool rc_DibInfo(std::span<const std::byte> dib, int heightDivisor, RcDib* out, std::string* why) {
  *out = RcDib{};
  uint32_t compression = 0, clrUsed = 0;
  if (!local_Info(dib, 0, out, &compression, &clrUsed, why)) return false;
  if (heightDivisor == 2 && (out->height <= 0 || out->height % 2 != 0)) {
    *why = "icon height is not a doubled height";
    return false;
  }
  const int32_t rows = (out->height < 0 ? -out->height : out->height) / heightDivisor;
  out->bitsOffset = out->headerSize + out->colourCount * 4;
  out->bitsSize = rc_Stride(out->width, out->bitCount) * static_cast<uint32_t>(rows);
  uint64_t need = uint64_t{out->bitsOffset} + out->bitsSize;
  // An icon needs its 1-bit mask rows too. At 32x32 and 4 bits that is 512 bytes of colour plus
  // 128 of mask.
  if (heightDivisor == 2) need += uint64_t{rc_Stride(out->width, 1)} * static_cast<uint32_t>(rows);
  if (need > dib.size()) {
    *why = "bitmap is cut short";
    return false;
  }
  out->bytes.assign(dib.begin(), dib.end());
  return true;
}

bool rc_MakeIcon(const RcDib& colour, const RcDib& mask, std::vector<std::byte>* out, std::string* why) {
  if (mask.bitCount != 1) {
    *why = "icon mask must have 1 bit per pixel";
    return false;
  }
  // The signed heights are compared, so once this passes, the row order check on the colour bitmap
  // holds for the mask as well.
  if (mask.width != colour.width || mask.height != colour.height) {
    *why = "icon mask is not the size of its colour bitmap";
    return false;
  }
  if (colour.height < 0) {
    *why = "icon bitmaps must store their rows bottom-up";
    return false;
  }
  *out = std::vector<std::byte>(colour.bytes.begin(), colour.bytes.begin() + colour.bitsOffset + colour.bitsSize);
  // Only the mask's rows are appended; its header and colour table are left behind.
  out->insert(out->end(), mask.bytes.begin() + mask.bitsOffset, mask.bytes.begin() + mask.bitsOffset + mask.bitsSize);
  // The header counts the colour rows and the mask rows.
  local_SetU32(*out, 8, static_cast<uint32_t>(colour.height * 2));
  // Offset 20 is the header's image size, which must cover both parts, such as 512 + 128 = 640.
  local_SetU32(*out, 20, colour.bitsSize + mask.bitsSize);
  return true;
}

// headerSize and colourCount must describe dib itself, since they give the pixel offset: 14 + 40 +
// 16 * 4 = 118 for a 16-colour picture with the short header.
std::vector<std::byte> rc_BmpFile(std::span<const std::byte> dib, uint32_t headerSize, uint32_t colourCount) {
  std::vector<std::byte> out;
  out.push_back(std::byte{'B'});
  out.push_back(std::byte{'M'});
  rsb_PutU32(out, static_cast<uint32_t>(kFileHeaderSize + dib.size()));
  rsb_PutU32(out, 0);
  rsb_PutU32(out, static_cast<uint32_t>(kFileHeaderSize + headerSize + colourCount * 4));
  out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

// rows must already be padded to rc_Stride(width, 1) and, as height is written as a positive
// number, run bottom-up.
std::vector<std::byte> rc_MaskBmpFile(int32_t width, int32_t height, std::span<const std::byte> rows) {
  std::vector<std::byte> dib;
  rsb_PutU32(dib, 40);
  rsb_PutU32(dib, static_cast<uint32_t>(width));
  rsb_PutU32(dib, static_cast<uint32_t>(height));
  rsb_PutU16(dib, 1);
  rsb_PutU16(dib, 1);
  rsb_PutU32(dib, 0);
  rsb_PutU32(dib, static_cast<uint32_t>(rows.size()));
  rsb_PutU32(dib, 0);
  rsb_PutU32(dib, 0);
  rsb_PutU32(dib, 2);
  rsb_PutU32(dib, 0);
  rsb_PutU32(dib, 0x00000000u);  // 0: black, drawn
  rsb_PutU32(dib, 0x00FFFFFFu);  // 1: white, transparent
  dib.insert(dib.end(), rows.begin(), rows.end());
  return rc_BmpFile(dib, 40, 2);
}
