// What the graphics engine's files share: the private records behind the
// public objects, the registry that finds them, and the engine log.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi-builders.h"
#include "platform/gdi-engine.h"
#include "platform/handles.h"

// Kinds of the objects the engine keeps behind public records.
enum GdiKind : uint32_t {
  GDI_KIND_SURFACE = 1,
  GDI_KIND_PALETTE,
  GDI_KIND_DEVICE,
  GDI_KIND_DC_UNUSED,  // the window system keeps device contexts now
  GDI_KIND_PATH,
  GDI_KIND_CLIP,
  GDI_KIND_BRUSH,
  GDI_KIND_XLATE,
  GDI_KIND_XFORM,
  GDI_KIND_LINEATTRS,
  GDI_KIND_FONT,
  GDI_KIND_STRING,
};

// Objects that have a handle (PLAT_HK_GDI) share this part; the handle
// table holds the GdiHandleObject pointer.
struct GdiHandleObject {
  explicit GdiHandleObject(GdiKind k) : kind(k) {}
  GdiKind kind;
};

struct GdiSurface : GdiHandleObject {
  GdiSurface() : GdiHandleObject(GDI_KIND_SURFACE) {}
  SURFOBJ so{};
  std::vector<std::byte> bits;
  FLONG hooks = 0;
};

struct GdiPalette : GdiHandleObject {
  GdiPalette() : GdiHandleObject(GDI_KIND_PALETTE) {}
  ULONG mode = 0;
  std::vector<ULONG> colours;
};

struct GdiDevice : GdiHandleObject {
  GdiDevice() : GdiHandleObject(GDI_KIND_DEVICE) {}
  DHPDEV pdev = nullptr;
};

struct GdiPathRecord {
  FLONG flags = 0;
  std::vector<POINTFIX> points;
};

struct GdiPath {
  PATHOBJ po{};
  std::vector<GdiPathRecord> records;
  size_t cursor = 0;
};

struct GdiClip {
  CLIPOBJ co{};
  std::vector<GdiPathRecord> region;  // DC_COMPLEX only
};

struct GdiXlate {
  XLATEOBJ xo{};
  ULONG kind = PLAT_XLATE_IDENTITY;
  std::vector<ULONG> table;
};

struct GdiXform {
  XFORMOBJ xo{};
  XFORML m{};
  ULONG complexity = GX_IDENTITY;
};

struct GdiBrush {
  BRUSHOBJ bo{};
  SURFOBJ* target = nullptr;
  SURFOBJ* pattern = nullptr;
  SURFOBJ* mask = nullptr;
  XLATEOBJ* xlate = nullptr;
  ULONG hatch = HS_DDI_MAX;
  bool ownsPatternAndXlate = false;
  std::vector<std::unique_ptr<std::byte[]>> realizations;
  ULONG realizeCount = 0;
};

struct GdiLineAttrs {
  LINEATTRS la{};
  std::vector<FLOAT_LONG> style;
};

struct GdiFont {
  FONTOBJ fo{};
  GdiXform* xform = nullptr;
  std::vector<std::byte> ifi;  // IFIMETRICS and its names
  GLYPHDATA glyph{};
  PATHOBJ* glyphPath = nullptr;
  std::vector<std::byte> glyphBits;
};

struct GdiString {
  STROBJ so{};
  std::vector<GLYPHPOS> glyphs;
  std::vector<GLYPHDEF> defs;
  std::vector<std::vector<std::byte>> bits;  // one canned bitmap per glyph
  std::u16string text;
  ULONG pieceSize = 0;
  ULONG cursor = 0;
};

// The registry of public records made by the builders and services.
void gdi_Register(GdiKind kind, const void* object, void* state);
void gdi_Unregister(const void* object);
void* gdi_Find(GdiKind kind, const void* object);

template <typename T>
T* gdi_Lookup(GdiKind kind, const void* object) {
  return static_cast<T*>(gdi_Find(kind, object));
}

// A handle for object (PLAT_HK_GDI); the handle's close deletes it.
HANDLE gdi_NewHandle(GdiHandleObject* object);

// The object of a handle of the given kind, or null.
GdiHandleObject* gdi_HandleObject(HANDLE handle, GdiKind kind);

// A surface record made here (builder or EngCreateDeviceSurface), or null.
GdiSurface* gdi_SurfaceOf(const SURFOBJ* so);

// gdi_Log: one line of the engine log (a printf format).
void gdi_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A line that often comes many times in a row (a translation per pixel or
// row): a run of identical ones is one line that ends in " (x<count>)".
// gdi_LogRepeat: counts one more line of the current run when keyBytes of
// key (everything such a line is made of) are the run's; false otherwise,
// and the caller logs its line (made, without its end) with
// gdi_LogRepeatedText, which starts a run of that key.
bool gdi_LogRepeat(const void* key, size_t keyBytes);
void gdi_LogRepeatedText(const void* key, size_t keyBytes, std::string line);
// gdi_LogFlush: writes the lines gathered so far (the end of a document).
void gdi_LogFlush();

// Readable descriptions of arguments for log lines.
std::string gdi_DescribeSurface(const SURFOBJ* so);
std::string gdi_DescribeClip(const CLIPOBJ* co);
std::string gdi_DescribeXlate(const XLATEOBJ* xo);
std::string gdi_DescribeBrush(const BRUSHOBJ* bo);
std::string gdi_DescribeRect(const RECTL* rect);
std::string gdi_DescribePoint(const POINTL* point);
std::string gdi_DescribeAdjustment(const COLORADJUSTMENT* ca);
std::string gdi_DescribePath(const PATHOBJ* po);
std::string gdi_DescribeHandle(const void* handle);
const char* gdi_Pointer(const void* pointer);

// A registered transform (its complexity worked out) and its deletion.
GdiXform* gdi_NewXform(const XFORML& m);
void gdi_DeleteXform(GdiXform* xform);

// Path helpers shared by the clip and glyph code.
PATHOBJ* gdi_NewPath(std::vector<GdiPathRecord> records, FLONG pathFlags);

// The canned glyph shapes (gdi-builders.h documents them).
void gdi_CannedGlyphSize(HGLYPH glyph, LONG* width, LONG* height);
std::vector<GdiPathRecord> gdi_CannedGlyphOutline(HGLYPH glyph);
// The GLYPHBITS of glyph into bytes (resized); returns the record.
GLYPHBITS* gdi_CannedGlyphBits(HGLYPH glyph, std::vector<std::byte>* bytes);
