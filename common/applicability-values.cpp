// Which settings apply to the current colour and halftone choices, and the
// neutral values that stand in for those that do not.
#include <cstring>

#include "common/convert.h"
#include "common/fmap.h"
#include "common/merge.h"
#include "common/values.h"

namespace {

// Decides from the stored colour mode, colour kind and halftone numbers whether a setting applies,
// and replaces the value of one that does not with zero. Tables of id ranges drive both halves:
// one group picks the test for an id, the other the width of its zero. dm_GetEffectiveValue calls
// dm_QueryEffectiveValue, which reads the stored value first and then asks dm_GetApplicability
// whether to keep it. An id that can be found not applicable must therefore also stand in a
// neutral table, or the query ends in an error.
struct IdSpan {
  WORD first;
  WORD last;
};

// Both ends of a span count, so {291, 291} matches just 291.
template <size_t N>
bool local_In(DDMID id, const IdSpan (&spans)[N]) {
  for (const IdSpan& s : spans) {
    if (id >= s.first && id <= s.last) return true;
  }
  return false;
}

constexpr DDMID kColorMode = 270;
constexpr DDMID kColorKind = 271;
constexpr DDMID kHalftone = 293;

// Colour-only settings decided by the halftone choice too.
constexpr IdSpan kColorAndHalftone[] = {{278, 281}, {291, 291}};
constexpr IdSpan kNotMonochrome[] = {{392, 400}, {1317, 1317}};
constexpr IdSpan kMonochromeOnly[] = {{454, 454}, {1308, 1308}, {1311, 1311}, {1318, 1318}};
constexpr IdSpan kHalftoneOnly[] = {{273, 277}, {282, 288}, {1303, 1304}, {1832, 1833}};

// Neutral values by width.
constexpr IdSpan kNeutral32[] = {{273, 273}, {392, 400}, {1303, 1304}, {1307, 1308}, {1311, 1311}, {1317, 1318}};
// 274 to 288 covers in one span ids that the tables above split between the halftone test alone
// and the colour and halftone tests together.
constexpr IdSpan kNeutral16[] = {{274, 288}, {291, 291}};
constexpr IdSpan kNeutral8[] = {{454, 454}};
constexpr IdSpan kNeutralText[] = {{1832, 1833}};

// 1 applicable, 2 not, 3 unreadable.
int local_ByHalftone(DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  LONG v = 0;
  if (!dm_GetNumber(kHalftone, devmode, printerData, &v)) return DM_APPLICABILITY_ERROR;
  return v == 2 || v == 4 ? DM_APPLICABLE : DM_NOT_APPLICABLE;
}

// Mode 1 counts as monochrome. With applicableWhenMono false, mode 1 gives not applicable and any
// other mode applicable; true turns this round.
int local_ByColorMode(DriverDevmode* devmode, PrinterDataBuffer* printerData, bool applicableWhenMono) {
  LONG v = 0;
  if (!dm_GetNumber(kColorMode, devmode, printerData, &v)) return DM_APPLICABILITY_ERROR;
  return (v == 1) == applicableWhenMono ? DM_APPLICABLE : DM_NOT_APPLICABLE;
}

// Clears a whole pointer's width whatever size is reported, so value needs room for that even for
// a one-byte setting.
void local_Zero(void* value, DWORD* size, DWORD bytes) {
  std::memset(value, 0, sizeof(void*));
  *size = bytes;
}

}  // namespace

// dm_GetApplicability: whether a setting applies.
// Returns 1 applicable, 2 not applicable, 3 error.
int dm_GetApplicability(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData) {
  if (local_In(id, kColorAndHalftone)) {
    const int mono = local_ByColorMode(devmode, printerData, false);
    // Passes on a read error as well as "not applicable"; the halftone is read only once the
    // colour mode allows the setting.
    if (mono != DM_APPLICABLE) return mono;
    return local_ByHalftone(devmode, printerData);
  }
  if (local_In(id, kNotMonochrome)) return local_ByColorMode(devmode, printerData, false);
  if (local_In(id, kMonochromeOnly)) return local_ByColorMode(devmode, printerData, true);
  if (id == 1307) {
    LONG v = 0;
    if (!dm_GetNumber(kColorKind, devmode, printerData, &v)) return DM_APPLICABILITY_ERROR;
    return v == 8 ? DM_APPLICABLE : DM_NOT_APPLICABLE;
  }
  if (local_In(id, kHalftoneOnly)) return local_ByHalftone(devmode, printerData);
  // An id in no table depends on nothing here and applies.
  return DM_APPLICABLE;
}

// dm_QueryEffectiveValue: a setting's value, neutral when it does not apply.
// Returns 0, or 3.
int dm_QueryEffectiveValue(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, WORD* type, DWORD* size,
                           void* value) {
  if (!type || !size || !value) return DM_APPLICABILITY_ERROR;
  if (fmap_GetValue(id, devmode, printerData, type, size, value) != 0) return DM_APPLICABILITY_ERROR;
  if (id == 346) {
    LONG quality = 0;
    if (!dm_GetNumber(20, devmode, printerData, &quality)) return DM_APPLICABILITY_ERROR;
    // The reported size stays as read; the clearing stops at the smaller of that size and a
    // pointer's width.
    if (quality != 600) std::memset(value, 0, *size < sizeof(void*) ? *size : sizeof(void*));
    return 0;
  }
  if (id == 8205) {
    LONG plain = 0;
    if (!dm_GetNumber(336, devmode, printerData, &plain)) return DM_APPLICABILITY_ERROR;
    if (plain == 1) {
      const DWORD v = 0x1010802;
      std::memset(value, 0, sizeof(void*));
      std::memcpy(value, &v, sizeof v);
    }
    return 0;
  }
  const int applies = dm_GetApplicability(id, devmode, printerData);
  if (applies == DM_APPLICABLE) return 0;
  if (applies != DM_NOT_APPLICABLE) return DM_APPLICABILITY_ERROR;
  if (local_In(id, kNeutral32)) {
    local_Zero(value, size, 4);
  } else if (local_In(id, kNeutral16)) {
    local_Zero(value, size, 2);
  } else if (local_In(id, kNeutral8)) {
    local_Zero(value, size, 1);
  } else if (local_In(id, kNeutralText)) {
    // Size 0 with a cleared pointer: the neutral text is a null address, not an empty string.
    local_Zero(value, size, 0);
  } else {
    // Reached when an id is added to an applicability table without a neutral width.
    return DM_APPLICABILITY_ERROR;
  }
  return 0;
}

// dm_GetEffectiveValue: the effective value as a number or text address.
// Returns -1 on error.
LONG_PTR dm_GetEffectiveValue(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id) {
  WORD type = 0;
  DWORD size = 0;
  // Eight zeroed, aligned bytes hold the pointer-wide writes of the query, and bytes it leaves
  // alone read as zero.
  alignas(8) BYTE raw[8] = {};
  if (dm_QueryEffectiveValue(id, devmode, printerData, &type, &size, raw) != 0) return -1;
  DdmValue value{};
  std::memcpy(&value, raw, sizeof value);
  switch (type) {
    case CMN_TYPE_WSTR:
    case CMN_TYPE_LOGFONT: return reinterpret_cast<LONG_PTR>(value.text);
    case CMN_TYPE_FLAGS:
    case CMN_TYPE_DWORD: return static_cast<LONG_PTR>(value.u32);
    default: return static_cast<LONG_PTR>(val_GetInt(type, &value));
  }
}
