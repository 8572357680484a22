// The application's layout and colour overrides, written into the job's
// settings before each page set-up and kept aside to be taken back.
#include <cstring>

#include "common/fmap.h"
#include "doc.h"
#include "esc.h"

namespace {

// The settings the layout overrides write, in the order they are applied.
constexpr DDMID kLayoutIds[5] = {295, 264, 294, 321, 296};
constexpr DDMID kColourModeId = 270;

SHORT local_Duplex(const DriverDevmode* settings) {
  SHORT v = 0;
  std::memcpy(&v, reinterpret_cast<const BYTE*>(settings) + DMO_DUPLEX, sizeof v);
  return v;
}

void local_SetDuplex(DriverDevmode* settings, SHORT v) {
  std::memcpy(reinterpret_cast<BYTE*>(settings) + DMO_DUPLEX, &v, sizeof v);
}

// A setting's value as 16 bits, and its type and size for writing back.
WORD local_Read(DriverDevmode* settings, DDMID id, WORD* type, DWORD* size) {
  BYTE value[8] = {};
  *type = 0;
  *size = 0;
  fmap_GetValue(id, settings, nullptr, type, size, value);
  WORD v = 0;
  std::memcpy(&v, value, sizeof v);
  return v;
}

// A 16-bit value written in the setting's own width, sign kept.
int local_Write(DriverDevmode* settings, DDMID id, WORD type, DWORD size, SHORT v) {
  BYTE value[8] = {};
  const int64_t wide = v;
  const DWORD n = size > 0 && size <= sizeof value ? size : 2;
  std::memcpy(value, &wide, n);
  return fmap_SetValue(id, settings, nullptr, type ? type : CMN_TYPE_SHORT, n, value) == 0 ? 0 : -1;
}

int local_WriteBack(DriverDevmode* settings, DDMID id, SHORT v) {
  WORD type = 0;
  DWORD size = 0;
  local_Read(settings, id, &type, &size);
  return local_Write(settings, id, type, size, v);
}

// Before the overrides are written again: the values they replaced go
// back, except where a setting no longer holds the override (it was changed
// since, and the change stays).
int local_RestoreUnchanged(DriverDevmode* settings, EscapeState* state) {
  if (state->duplexOverride != -1 && local_Duplex(settings) == state->duplexOverride)
    local_SetDuplex(settings, state->savedDuplex);
  const SHORT overrides[5] = {state->pagesPerSheetOverride, state->orderOverride, state->override294,
                              state->override321, state->override296};
  for (int i = 0; i < 5; ++i) {
    WORD type = 0;
    DWORD size = 0;
    const SHORT now = static_cast<SHORT>(local_Read(settings, kLayoutIds[i], &type, &size));
    if (overrides[i] != -1 && now == overrides[i])
      local_WriteBack(settings, kLayoutIds[i], static_cast<SHORT>(state->saved[i]));
  }
  WORD type = 0;
  DWORD size = 0;
  if (state->colourModeActive && local_Read(settings, kColourModeId, &type, &size) == 0)
    local_WriteBack(settings, kColourModeId, static_cast<SHORT>(state->saved270));
  state->overridesApplied = 0;
  return 0;
}

}  // namespace

// esc_ApplyOverrides: writes the overrides that the escapes keep into the
// settings, keeping the values they replace. 0, -1 for a null argument or
// a write that failed (the overrides are then not marked applied).
int esc_ApplyOverrides(DriverDevmode* settings, EscapeState* state) {
  if (!settings || !state) return -1;
  int result = 0;
  if (state->overridesApplied) result = local_RestoreUnchanged(settings, state);
  bool written = false;
  state->savedDuplex = local_Duplex(settings);
  if (state->duplexOverride != -1) {
    local_SetDuplex(settings, state->duplexOverride);
    written = true;
  }
  const SHORT overrides[5] = {state->pagesPerSheetOverride, state->orderOverride, state->override294,
                              state->override321, state->override296};
  for (int i = 0; i < 5; ++i) {
    WORD type = 0;
    DWORD size = 0;
    state->saved[i] = local_Read(settings, kLayoutIds[i], &type, &size);
    if (overrides[i] == -1) continue;
    written = true;
    if (local_Write(settings, kLayoutIds[i], type, size, overrides[i]) != 0) result = -1;
  }
  WORD type = 0;
  DWORD size = 0;
  state->saved270 = local_Read(settings, kColourModeId, &type, &size);
  if (state->colourModeActive) {
    written = true;
    if (local_Write(settings, kColourModeId, type, size, 0) != 0) result = -1;
  }
  // With nothing overridden there is nothing to take back: a later set-up
  // or the end of the document must not put old values over the settings.
  if (result == 0 && written) state->overridesApplied = 1;
  return result;
}

// esc_RestoreInto: puts the overridden values back into the settings.
// settings, state; 0 (also when nothing was overridden), -1 for null.
int esc_RestoreInto(DriverDevmode* settings, EscapeState* state) {
  if (!settings || !state) return -1;
  if (!state->overridesApplied) return 0;
  local_SetDuplex(settings, state->savedDuplex);
  for (int i = 0; i < 5; ++i) local_WriteBack(settings, kLayoutIds[i], static_cast<SHORT>(state->saved[i]));
  local_WriteBack(settings, kColourModeId, static_cast<SHORT>(state->saved270));
  state->overridesApplied = 0;
  return 0;
}
