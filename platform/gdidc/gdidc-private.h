// What the device-context files share: the records behind the handles and
// the registry that tells our records from other objects of the same
// handle kind.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi-dc.h"
#include "platform/gdi-print.h"
#include "platform/handles.h"

// Tags open every record; their values are far from small kind numbers so
// that a record is never mistaken for another module's object.
enum GdcTag : uint32_t {
  GDC_TAG_DC = 0x47444301u,
  GDC_TAG_PALETTE = 0x47444302u,
  GDC_TAG_BITMAP = 0x47444303u,
  GDC_TAG_ICON = 0x47444304u,
};

struct GdcObject {
  explicit GdcObject(GdcTag t) : tag(t) {}
  uint32_t tag;
  HANDLE handle = nullptr;
  bool stock = false;
};

struct GdcPalette : GdcObject {
  GdcPalette() : GdcObject(GDC_TAG_PALETTE) {}
  WORD version = 0x300;
  std::vector<PALETTEENTRY> entries;
  int selections = 0;  // contexts it is selected into
};

struct GdcContext;

struct GdcBitmap : GdcObject {
  GdcBitmap() : GdcObject(GDC_TAG_BITMAP) {}
  LONG width = 0;
  LONG height = 0;
  WORD planes = 1;
  WORD bitsPixel = 1;
  LONG rowBytes = 0;
  std::vector<BYTE> bits;  // rows top first
  GdcContext* selectedInto = nullptr;
};

// The printer kind of a context: the printer, its modules and the graphics
// module's device context and surface (dc-printer.cpp).
struct GdcPrinterJob {
  HANDLE printer = nullptr;
  std::u16string deviceName;
  std::u16string driverPath;
  std::u16string configPath;
  bool graphicsLoaded = false;
  bool configLoaded = false;
  bool announced = false;  // CREATEDCPRE was accepted: DELETEDC is due
  HDEV device = nullptr;
  DHPDEV pdev = nullptr;
  HSURF surface = nullptr;
  SURFOBJ* target = nullptr;
  DWORD jobId = 0;
  std::u16string documentName;  // of the open document
  int eventDepth = 0;  // document events of this context now running
  GDIINFO gdiInfo{};
};

struct GdcContext : GdcObject {
  GdcContext() : GdcObject(GDC_TAG_DC) {}
  bool memory = false;
  GdcPrinterJob* printer = nullptr;  // set for printer contexts
  GdcPalette* palette = nullptr;  // never null while the context lives
  GdcBitmap* bitmap = nullptr;    // memory contexts only
  BOOL forceBackground = FALSE;
};

struct GdcIcon : GdcObject {
  GdcIcon() : GdcObject(GDC_TAG_ICON) {}
  HINSTANCE instance = nullptr;
  int width = 0;
  int height = 0;
  BYTE planes = 1;
  BYTE bitsPixel = 1;
  DWORD maskRowBytes = 0;
  DWORD colourRowBytes = 0;
  std::vector<BYTE> mask;
  std::vector<BYTE> colour;
};

// The lock every call holds while it uses records. Recursive because a
// handle's close runs the destroy routine, which takes it again.
std::recursive_mutex& gdc_Lock();

// The live record of handle with tag, or null. Call with the lock held.
GdcObject* gdc_Find(HANDLE handle, GdcTag tag);

template <typename T>
T* gdc_Lookup(HANDLE handle, GdcTag tag) {
  return static_cast<T*>(gdc_Find(handle, tag));
}

// Registers object and gives it a handle (PLAT_HK_GDI); on failure the
// object is deleted and null returned. Call with the lock held.
HANDLE gdc_Register(GdcObject* object);

// Closes the handle of object, which deletes it. Call with the lock held.
void gdc_Release(GdcObject* object);

// The stock objects (created on first use, never deleted).
GdcPalette* gdc_StockPalette();
GdcBitmap* gdc_StockBitmap();

// Printer contexts (dc-printer.cpp): made by CreateDCW for a printer name;
// DeleteDC runs their end and releases the handle (call without the lock);
// the record's delete frees the job.
HDC gdc_CreatePrinterDC(LPCWSTR device, const DEVMODEW* devmode);
void gdc_DeletePrinterDC(HDC dc, GdcContext* context);
void gdc_FreePrinterJob(GdcPrinterJob* job);
bool gdc_IsDisplayName(LPCWSTR name);

// Bytes of a bitmap row of width pixels at bitsPixel bits: a multiple of 2.
LONG gdc_RowBytes(LONG width, WORD bitsPixel);
