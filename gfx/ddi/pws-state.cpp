// The graphics-state filter: the fitting tests, the packed colour, creation
// and control of the writer state, and the operations that send no command.
#include <cmath>

#include "pcw.h"
#include "pws.h"

namespace {

constexpr DDMID kSettingsVersionId = 8205;

DWORD local_OsClass(const OSVERSIONINFOW& info) {
  if (info.dwMajorVersion <= 4) return PWS_OS_NT4;
  if (info.dwMajorVersion == 5 && info.dwMinorVersion == 0) return PWS_OS_2000;
  return PWS_OS_LATER;
}

}  // namespace

// pws_Fits16: whether a value fits a signed 16-bit operand.
// v. Returns true for -32,768 to 32,767.
bool pws_Fits16(LONG v) { return v >= -32768 && v <= 32767; }

// pws_FixFits: whether a 28.4 value is a whole pixel that fits 16 bits.
// v. Returns true when its low four bits are 0 and it lies in -524,288 to 524,287.
bool pws_FixFits(LONG v) { return (v & 0xF) == 0 && v >= -524288 && v <= 524287; }

// pws_FloatWhole16: whether a float is whole and fits 16 bits.
// f (NaN and infinities: false). Returns true when trunc(f) = f in -32,768 to 32,767.
bool pws_FloatWhole16(float f) {
  if (!std::isfinite(f) || std::trunc(f) != f) return false;
  return f >= -32768.0f && f <= 32767.0f;
}

// pws_FloatWholeByte: whether a float is whole and byte-sized.
// f (NaN and infinities: false). Returns true when trunc(f) = f in -128 to 127.
bool pws_FloatWholeByte(float f) {
  if (!std::isfinite(f) || std::trunc(f) != f) return false;
  return f >= -128.0f && f <= 127.0f;
}

// pws_PackColor: colour bytes as one value: gray g (kind 3) as g * 0x010101,
// other kinds b0, b1, b2 as (b0 << 16) | (b1 << 8) | b2.
// kind, colour (1 byte for kind 3, else 3; null: 0). Returns the packed value.
DWORD pws_PackColor(BYTE kind, const BYTE* colour) {
  if (!colour) return 0;
  if (kind == 3) return colour[0] * 0x010101u;
  return (static_cast<DWORD>(colour[0]) << 16) | (static_cast<DWORD>(colour[1]) << 8) | colour[2];
}

// pws_Create: the writer state of a job, with its cache, the context's output
// stream, the OS class and the settings version.
// context, creation value (null context or value 0: null). Returns the state or null.
PdlWriterState* pws_Create(PdevContext* context, DWORD creationValue) {
  if (!context || creationValue == 0) return nullptr;
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExW(&info)) return nullptr;
  auto* state = static_cast<PdlWriterState*>(GlobalAlloc(GPTR, sizeof(PdlWriterState)));
  if (!state) return nullptr;
  state->resetWord1 = 1;
  state->resetWord2 = 1;
  state->creationValue = creationValue;
  // Without a cache every setting goes out; the state is still usable.
  state->cache = pcache_Create();
  state->cacheOn = state->cache ? 1 : 0;
  state->output = context->output;
  // An unreadable setting counts as version 0, the oldest.
  const LONG version = context->printerData ? pdev_GetEffective(context, kSettingsVersionId) : -1;
  state->settingsVersion = version == -1 ? 0 : static_cast<DWORD>(version);
  state->osClass = local_OsClass(info);
  return state;
}

// pws_Destroy: frees the state and its cache.
// state (null: nothing).
void pws_Destroy(PdlWriterState* state) {
  if (!state) return;
  pcache_Destroy(state->cache);
  GlobalFree(state);
}

// pws_SetResetMode: sets the two reset words.
// state (null: -1), word 1, word 2. Returns 0.
int pws_SetResetMode(PdlWriterState* state, DWORD word1, DWORD word2) {
  if (!state) return -1;
  state->resetWord1 = word1;
  state->resetWord2 = word2;
  return 0;
}

// pws_EnableCache: switches the cache's compares on or off; clears the
// transform mark. state (null: 0), on. Returns the previous enabled value.
DWORD pws_EnableCache(PdlWriterState* state, DWORD on) {
  if (!state) return 0;
  state->transformMark = 0;
  return pcache_SetEnabled(state->cache, on);
}

// pws_ResetCache: every attribute is sent again from now on; the pattern
// state too when reset word 2 is 1. Clears the transform mark.
// state (null: -1). Returns 0.
int pws_ResetCache(PdlWriterState* state) {
  if (!state) return -1;
  if (state->resetWord2 == 1) pws_ResetPatternState(state);
  pcache_Reset(state->cache);
  state->transformMark = 0;
  return 0;
}

// pws_ResetPatternState: clears the cached pattern resolutions and pattern
// state. state (null: -1). Returns 0.
int pws_ResetPatternState(PdlWriterState* state) {
  if (!state) return -1;
  pcache_ResetPattern(state->cache);
  return 0;
}

// pws_SendComment: one piece of the job comment to the writer's data sink.
// state (null: -1), length (above 255: -1), bytes. Returns 0 / -1.
int pws_SendComment(PdlWriterState* state, DWORD length, const BYTE* bytes) {
  if (!state || length > 255 || (length && !bytes)) return -1;
  return pcw_DiscardData(state->output, length, bytes) == 0 ? 0 : -1;
}

// pws_HookQuery: where a device-side step would be asked about; nothing is
// asked in this system. state, what, data (all unused). Returns 0.
int pws_HookQuery(PdlWriterState* /*state*/, DWORD /*what*/, void* /*data*/) { return 0; }

// pws_HookNotify: where a device-side step would be announced; nothing is
// announced in this system. state, what, data (all unused). Returns 0.
int pws_HookNotify(PdlWriterState* /*state*/, DWORD /*what*/, void* /*data*/) { return 0; }
