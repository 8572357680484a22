// The engine's glyph service as the text code of this program sees it: the
// stand-in's own answer, whose outline a test may replace with a path of its
// choosing (a glyph the stand-in cannot make).
#include <dlfcn.h>

#include "text-fixture.h"

namespace {

using GetGlyphsFn = ULONG (*)(FONTOBJ*, ULONG, ULONG, HGLYPH*, PVOID*);
PATHOBJ* g_outline = nullptr;

}  // namespace

void tt_SetGlyphOutline(PATHOBJ* path) { g_outline = path; }

extern "C" ULONG FONTOBJ_cGetGlyphs(FONTOBJ* font, ULONG mode, ULONG count, HGLYPH* handles, PVOID* glyph) {
  static const auto real = reinterpret_cast<GetGlyphsFn>(dlsym(RTLD_NEXT, "FONTOBJ_cGetGlyphs"));
  if (!real) return 0;
  const ULONG result = real(font, mode, count, handles, glyph);
  if (result == 1 && mode == FO_PATHOBJ && g_outline && glyph && *glyph)
    static_cast<GLYPHDATA*>(*glyph)->gdf.ppo = g_outline;
  return result;
}
