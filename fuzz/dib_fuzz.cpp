// Fuzz target of the DIB reader behind CreateDIBitmap, SetDIBits,
// CreateDIBSection, StretchDIBits and LoadBitmapW. The input is a packed
// DIB (header, colour table, pixels), or a BMP file whose 14-byte file
// header is skipped. The reader (built into this program from the
// platform's source, so it is covered) checks it with the input's size and
// every pixel it accepts is read, with RGB and palette-index tables; then
// the same bytes go through the public functions, whose answer must agree:
// a BMP file loaded from disk, and the calls that take a header and bits
// apart, whose pixels must be the reader's.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gdidc-private.h"
#include "platform/platform.h"

namespace {

constexpr const WCHAR* kFilePath = u"c:\\fuzz\\picture.bmp";

void local_WriteBmp(const uint8_t* dib, size_t size) {
  HANDLE h = CreateFileW(kFilePath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) abort();
  BYTE header[14] = {'B', 'M'};
  const uint32_t total = static_cast<uint32_t>(size + sizeof(header));
  std::memcpy(header + 2, &total, 4);
  DWORD written = 0;
  WriteFile(h, header, sizeof(header), &written, nullptr);
  if (size) WriteFile(h, dib, static_cast<DWORD>(size), &written, nullptr);
  CloseHandle(h);
}

// Every pixel of an accepted DIB lies inside the input; their colours are summed.
uint32_t local_ReadAll(const GdcDib& dib, const uint8_t* data, size_t size) {
  const BYTE* end = data + size;
  if (dib.bits < data || dib.bits > end || dib.rowBytes * static_cast<size_t>(dib.height) > dib.bitsSize ||
      dib.bitsSize > static_cast<size_t>(end - dib.bits))
    abort();
  if (dib.bitsPixel <= 8 && dib.colours.size() != (size_t{1} << dib.bitsPixel)) abort();
  uint32_t sum = 0;
  for (LONG row = 0; row < dib.height; ++row)
    for (LONG x = 0; x < dib.width; ++x) sum += gdc_DibPixel(dib, x, row);
  return sum;
}

// The public functions agree with the reader, and give its pixels.
void local_Public(const uint8_t* data, size_t size, const GdcDib* dib) {
  local_WriteBmp(data, size);
  HANDLE loaded = LoadImageW(nullptr, kFilePath, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  if ((loaded != nullptr) != (dib != nullptr)) abort();
  if (loaded == nullptr) return;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(memory, loaded);
  const LONG lastRow = dib->height - 1;
  auto expect = [&](HDC dc, LONG x, LONG y) {
    const LONG row = dib->topDown ? y : lastRow - y;
    if (GetPixel(dc, x, y) != gdc_DibPixel(*dib, x, row)) abort();
  };
  expect(memory, 0, 0);
  expect(memory, dib->width - 1, lastRow);
  SelectObject(memory, old);
  DeleteObject(loaded);

  // Header and bits given apart (the reader trusts their size then).
  const auto* info = reinterpret_cast<const BITMAPINFO*>(data);
  const BYTE* bits = dib->bits;
  HBITMAP device = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
  if (device == nullptr) abort();
  old = SelectObject(memory, device);
  expect(memory, dib->width - 1, 0);
  if (SetDIBits(memory, device, 0, static_cast<UINT>(dib->height), bits, info, DIB_RGB_COLORS) != dib->height) abort();
  StretchDIBits(memory, 0, 0, dib->width, dib->height, 0, 0, dib->width, dib->height, bits, info, DIB_RGB_COLORS,
                SRCCOPY);
  expect(memory, 0, lastRow);
  SelectObject(memory, old);
  DeleteObject(device);
  void* sectionBits = nullptr;
  HBITMAP section = CreateDIBSection(screen, info, DIB_PAL_COLORS, &sectionBits, nullptr, 0);
  if (section != nullptr) DeleteObject(section);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = getenv("TMPDIR");
  std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/dib-fuzz-" + std::to_string(GetCurrentProcessId());
  if (!plat_SetMachineRoot(root.c_str())) abort();
  CreateDirectoryW(u"c:\\fuzz", nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= 14 && data[0] == 'B' && data[1] == 'M') {
    data += 14;
    size -= 14;
  }
  // The bytes in a buffer of their own, so that a read past them is caught.
  const std::vector<uint8_t> copy(data, data + size);
  const uint8_t* bytes = copy.empty() ? nullptr : copy.data();
  GdcDib dib;
  const bool sound =
      size != 0 && gdc_ReadDib(reinterpret_cast<const BITMAPINFO*>(bytes), size, DIB_RGB_COLORS, nullptr, nullptr, &dib);
  if (sound) local_ReadAll(dib, bytes, size);
  // Indices into a palette of three entries (others take the first).
  const std::vector<PALETTEENTRY> palette = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, PC_NOCOLLAPSE}};
  GdcDib indexed;
  if (size != 0 &&
      gdc_ReadDib(reinterpret_cast<const BITMAPINFO*>(bytes), size, DIB_PAL_COLORS, &palette, nullptr, &indexed))
    local_ReadAll(indexed, bytes, size);
  local_Public(bytes, size, sound ? &dib : nullptr);
  return 0;
}
