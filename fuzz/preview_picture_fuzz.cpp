// Fuzz target of the pictures a model's settings database hands to the
// picture controls: each input is one stored device-independent bitmap as
// the picture records hold it (header, colour table, pixels). The check
// comes first and must agree with the load: a bitmap it refuses is never
// handed to GDI (result 6), one it accepts loads, the 8-bit ones through a
// palette made from their colour table, and is drawn as a layer of a
// picture control, over the button face and then opaque.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "fuzz-machine.h"
#include "pv-pictures.h"

namespace {

HWND g_control = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_MakeMachineRoot("preview-picture-fuzz");
  g_control = CreateWindowExW(0, u"Static", u"", WS_VISIBLE | WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr,
                              nullptr);
  if (!g_control) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const BYTE> dib(data, size);
  const BOOL sound = pv_CheckDib(dib);
  PvDibShape shape{};
  if (pv_ReadDibShape(dib, &shape) != sound) abort();
  if (sound && (shape.pixelsAt > size || shape.width <= 0 || shape.height <= 0)) abort();
  HPALETTE palette = nullptr;
  HBITMAP bitmap = nullptr;
  const LONG loaded = pv_LoadDibPicture(g_control, dib, &palette, &bitmap);
  if (!sound && (loaded != PV_NO_OBJECT || bitmap || palette)) abort();
  if ((loaded == PV_OK) != (bitmap != nullptr)) abort();
  if (bitmap) {
    BITMAP info{};
    if (GetObjectW(bitmap, sizeof info, &info) != sizeof info || info.bmWidth != shape.width ||
        info.bmHeight != shape.height)
      abort();
    PreviewLayer layers[2] = {{bitmap, 3, 2}, {}};
    RECT client{};
    GetClientRect(g_control, &client);
    HDC dc = GetDC(g_control);
    for (BOOL layered : {TRUE, FALSE}) {
      if (pv_DrawBuffered(nullptr, g_control, dc, &client, layers, palette, layered, layered, 1) != PV_OK) abort();
    }
    ReleaseDC(g_control, dc);
    DeleteObject(bitmap);
  }
  if (palette) DeleteObject(palette);
  return 0;
}
