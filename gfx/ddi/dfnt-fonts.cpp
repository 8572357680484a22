// Device fonts: the font module's lock, the shared default glyph set and
// the font queries. The device-font records themselves come later; until
// then a context has no device fonts and the queries fail.
#include "gfx-bodies.h"

namespace {

CRITICAL_SECTION local_fontLock;
bool local_started = false;
FD_GLYPHSET* local_defaultGlyphSet = nullptr;

}  // namespace

// dfnt_Start: initialises the device-font lock and makes the shared default
// glyph set. Returns 1 when the glyph set was made.
BOOL dfnt_Start(void) {
  if (!local_started) {
    InitializeCriticalSection(&local_fontLock);
    local_started = true;
  }
  EnterCriticalSection(&local_fontLock);
  if (!local_defaultGlyphSet) local_defaultGlyphSet = EngComputeGlyphSet(0, 0, 256);
  BOOL made = local_defaultGlyphSet != nullptr;
  LeaveCriticalSection(&local_fontLock);
  return made;
}

// dfnt_Stop: frees the shared glyph sets under the lock, then deletes it.
void dfnt_Stop(void) {
  if (!local_started) return;
  EnterCriticalSection(&local_fontLock);
  EngFreeMem(local_defaultGlyphSet);
  local_defaultGlyphSet = nullptr;
  LeaveCriticalSection(&local_fontLock);
  DeleteCriticalSection(&local_fontLock);
  local_started = false;
}

// dfnt_Lock: the device-font lock (valid between dfnt_Start and dfnt_Stop).
CRITICAL_SECTION* dfnt_Lock(void) { return &local_fontLock; }

// dfnt_DefaultGlyphSet: the shared default glyph set, or null.
FD_GLYPHSET* dfnt_DefaultGlyphSet(void) { return local_defaultGlyphSet; }

// dfnt_BuildTables: the device-font tables of a new context.
// context: the device context. Returns 1 (no device fonts yet).
BOOL dfnt_BuildTables(PdevContext* context) { return context != nullptr; }

// dfnt_FreeTables: frees the device-font tables of a context.
void dfnt_FreeTables(PdevContext* context) {
  if (!context) return;
  context->fonts.records = nullptr;
  context->fonts.count = 0;
}

// dfnt_QueryFont: body of DrvQueryFont. id cleared; null with ERROR_INVALID_PARAMETER.
IFIMETRICS* dfnt_QueryFont(DHPDEV /*pdev*/, ULONG_PTR /*file*/, ULONG /*face*/, ULONG_PTR* id) {
  if (id) *id = 0;
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

// dfnt_QueryFontTree: body of DrvQueryFontTree. id cleared; null with ERROR_INVALID_PARAMETER.
PVOID dfnt_QueryFontTree(DHPDEV /*pdev*/, ULONG_PTR /*file*/, ULONG /*face*/, ULONG /*mode*/, ULONG_PTR* id) {
  if (id) *id = 0;
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

// dfnt_QueryFontData: body of DrvQueryFontData. -1 with ERROR_INVALID_PARAMETER.
LONG dfnt_QueryFontData(DHPDEV /*pdev*/, FONTOBJ* /*font*/, ULONG /*mode*/, HGLYPH /*glyph*/, GLYPHDATA* /*data*/,
                        PVOID /*buffer*/, ULONG /*size*/) {
  SetLastError(ERROR_INVALID_PARAMETER);
  return -1;
}

// dfnt_QueryAdvanceWidths: body of DrvQueryAdvanceWidths. FALSE with ERROR_INVALID_PARAMETER.
BOOL dfnt_QueryAdvanceWidths(DHPDEV /*pdev*/, FONTOBJ* /*font*/, ULONG /*mode*/, HGLYPH* /*glyphs*/,
                             PVOID /*widths*/, ULONG /*count*/) {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
