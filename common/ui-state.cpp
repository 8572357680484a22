// The sheet services the settings core uses: the sheet's state of a page
// window, feature and unit settings, and scaled-value conversions.
#include "common/ui-state.h"

#include <cstring>
#include <limits>

#include "common/units.h"

namespace {

LONG local_Saturate(long long v) {
  if (v > std::numeric_limits<LONG>::max()) return std::numeric_limits<LONG>::max();
  if (v < std::numeric_limits<LONG>::min()) return std::numeric_limits<LONG>::min();
  return static_cast<LONG>(v);
}

// The base of an exponent DDMID (392-403), or 0.
long long local_ExponentBase(DDMID id) {
  if (id < 392 || id > 403) return 0;
  switch ((id - 392) % 3) {
    case 0: return 1;
    case 1: return 256;
    default: return 65536;
  }
}

bool local_IsTenfold(DDMID id) { return id == 268 || id == 269 || id == 311 || id == 324; }

}  // namespace

// ui_GetSheetSession: the record a page keeps in DWLP_USER.
// window: a page window; returns null without one.
SheetSession* ui_GetSheetSession(HWND window) {
#if defined(DRV_MODULE_GFX)
  (void)window;
  return nullptr;
#else
  if (!window) return nullptr;
  return reinterpret_cast<SheetSession*>(GetWindowLongPtrW(window, DWLP_USER));
#endif
}

// ui_GetUiState: the sheet's state of a page window.
// window: a page window; returns null when it holds no SheetSession.
UiState* ui_GetUiState(HWND window) {
  SheetSession* session = ui_GetSheetSession(window);
  return session ? session->uiState : nullptr;
}

// ui_HasFeature: tests a feature bit or a mask of the first word.
// state: the sheet's state (null: 0); selector: CMN_FEATURE_BIT(n) or a mask.
BOOL ui_HasFeature(const UiState* state, DWORD selector) {
  if (!state) return FALSE;
  return cmn_TestFeatureBit(state->featureWords, selector);
}

// ui_GetMeasureSystem: the measurement system the sheet recorded.
// Returns 1 with *out, 0 for null arguments or an unknown value.
BOOL ui_GetMeasureSystem(const UiState* state, SHORT* out) {
  if (!state || !out) return FALSE;
  if (state->measureSystem != UI_MEASURE_METRIC && state->measureSystem != UI_MEASURE_US) return FALSE;
  *out = state->measureSystem;
  return TRUE;
}

// ui_GetUnitSettings: the pair of unit words of a sheet.
// state, unitSettings: both needed; returns 1, or 0 with nothing written.
BOOL ui_GetUnitSettings(const UiState* state, DWORD* unitSettings) {
  if (!state || !unitSettings) return FALSE;
  SHORT system = 0;
  if (!ui_GetMeasureSystem(state, &system)) return FALSE;
  unitSettings[0] = (ui_HasFeature(state, CMN_FEATURE_BIT(34)) && system == UI_MEASURE_US) ? 1 : 0;
  unitSettings[1] = ui_HasFeature(state, CMN_FEATURE_BIT(35)) ? 1 : 0;
  return TRUE;
}

// ui_ConvertScaledValue: converts between stored and shown forms.
// mode 1 shown to stored, else stored to shown; value: i32 for 392-403, else
// i16. Returns 1 for a scaled DDMID, 0 with the value copied (0 for nulls).
BOOL ui_ConvertScaledValue(int mode, DDMID id, WORD type, const void* value, LONG* result) {
  (void)type;
  if (!value || !result) return FALSE;
  long long base = local_ExponentBase(id);
  long long v = 0;
  if (base != 0) {
    LONG v32 = 0;
    memcpy(&v32, value, sizeof v32);
    v = v32;
  } else {
    SHORT v16 = 0;
    memcpy(&v16, value, sizeof v16);
    v = v16;
  }
  if (local_IsTenfold(id)) {
    *result = mode == 1 ? local_Saturate(v * 10) : static_cast<LONG>(v / 10);
    return TRUE;
  }
  if (base == 0) {
    *result = static_cast<LONG>(v);
    return FALSE;
  }
  if (mode == 1) {
    if (v < -3) {
      *result = static_cast<LONG>(base / 2);
    } else if (v + 3 >= 40) {
      *result = std::numeric_limits<LONG>::max();
    } else {
      *result = local_Saturate(base << (v + 3));
    }
    return TRUE;
  }
  if (v < base) {
    *result = -4;
    return TRUE;
  }
  long long k = -3;
  while ((base << (k + 3)) < v) ++k;
  *result = static_cast<LONG>(k);
  return TRUE;
}

// ui_ToHundredthInch: 0.1 mm to rounded 0.01 inch; 268, 269 and 324 are
// limited to -19..19.
LONG ui_ToHundredthInch(LONG value, DDMID id) {
  LONG r = cmn_TenthMmToHundredthInch(value);
  if (id == 268 || id == 269 || id == 324) {
    if (r > 19) r = 19;
    if (r < -19) r = -19;
  }
  return r;
}
