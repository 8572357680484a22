// The application escapes 4209, 4211, 4212 and 4216: the protocol switch and
// the driver's signature, the forced colour mode, the duplex and
// pages-per-sheet queries and overrides, and the raw buffer.
#include <cstring>

#include "common/fmap.h"
#include "esc.h"

namespace {

constexpr WORD kEnable = 1;
constexpr WORD kDisable = 2;
constexpr WORD kDescribe = 3;
constexpr WORD kSignature = 0x6585;

constexpr WORD kColourSubFunction = 0x1103;
constexpr WORD kLayoutSubFunction = 0x1104;

constexpr DWORD kDmDuplexField = 0x1000;

ULONG local_Describe(EscapeCall& call, WORD code) {
  if (!call.hasOut) return ESC_FAIL;
  if (call.out.size() < ESC_DESCRIBE_BYTES) return esc_Code(-4);
  if (pesc_Get32(call.out, 0) != ESC_DESCRIBE_BYTES && call.out.size() != ESC_DESCRIBE_BYTES) return esc_Code(-4);
  EscapeSubFunction row{};
  if (esc_LookupSubFunction(call.context, code, &row) != 0) return esc_Code(-3);
  pesc_Put32(call.out, 0, ESC_DESCRIBE_BYTES);
  pesc_Put16(call.out, 4, row.escape);
  for (int i = 0; i < 3; ++i) pesc_Put32(call.out, 6 + 4 * i, row.values[i]);
  return 1;
}

// A 16-bit value of the settings, by the field map.
SHORT local_Setting(PdevContext* context, DDMID id) { return static_cast<SHORT>(pdev_GetOption16(context, id)); }

ULONG local_DuplexQuery(EscapeCall& call) {
  if (!call.hasOut || call.out.size() < 2) return esc_Code(-4);
  const SHORT duplex = pdev_GetDmShort(call.context, DMO_DUPLEX);
  if (duplex < 1 || duplex > 3) return ESC_FAIL;
  pesc_Put16(call.out, 0, static_cast<WORD>(0x1310 + duplex));
  return 1;
}

ULONG local_DuplexOverride(EscapeCall& call, WORD value) {
  EscapeState& s = call.context->escape;
  switch (value) {
    case 0x1311: s.duplexOverride = 1; return 1;
    case 0x1314: s.duplexOverride = -1; return 1;
    case 0x1312:
    case 0x1313:
      if (!(pdev_GetDmDword(call.context, DMO_FIELDS) & kDmDuplexField)) return esc_Code(-6);
      s.duplexOverride = value == 0x1312 ? 2 : 3;
      return 1;
    default: return esc_Code(-5);
  }
}

bool local_IsPagesPerSheet(LONG v) { return v == 1 || v == 2 || v == 4 || v == 8 || v == 16 || v == 32; }

ULONG local_PagesQuery(EscapeCall& call) {
  if (!call.hasOut || call.out.size() < 2) return esc_Code(-4);
  PdevContext* context = call.context;
  if (local_Setting(context, 321) != 0) {
    pesc_Put16(call.out, 0, 0);
    return 1;
  }
  const SHORT pages = local_Setting(context, 295);
  if (!local_IsPagesPerSheet(pages)) return ESC_FAIL;
  pesc_Put16(call.out, 0, static_cast<WORD>(pages));
  return 1;
}

ULONG local_PagesOverride(EscapeCall& call, WORD value) {
  EscapeState& s = call.context->escape;
  if (value == 0) {
    s.pagesPerSheetOverride = s.orderOverride = s.override294 = s.override321 = s.override296 = -1;
    return 1;
  }
  if (!local_IsPagesPerSheet(value)) return esc_Code(-5);
  s.pagesPerSheetOverride = static_cast<SHORT>(value);
  s.orderOverride = value == 1 ? 0 : value == 2 ? 1 : 3;
  s.override294 = 1;
  s.override321 = -1;
  s.override296 = 0;
  return 1;
}

}  // namespace

// esc_Query: escape 4209. call: {u32 8, u16 sub-code, u16 argument}.
// 1; 0xFFFFFFFF without input or a needed output; -4 for a bad size; -3
// for a sub-function not offered; -2 for an unknown sub-code.
ULONG esc_Query(EscapeCall& call) {
  if (!call.hasIn) return ESC_FAIL;
  if (call.in.size() < 8 || pesc_Get32(call.in, 0) != 8) return esc_Code(-4);
  EscapeState& s = call.context->escape;
  switch (pesc_Get16(call.in, 4)) {
    case kEnable: s.enabled = 1; return 1;
    case kDisable: s.enabled = 0; return 1;
    case kDescribe: return local_Describe(call, pesc_Get16(call.in, 6));
    case kSignature:
      if (!call.hasOut || call.out.size() < 4) return ESC_FAIL;
      pesc_Put32(call.out, 0, ESC_SIGNATURE);
      return 1;
    default: return esc_Code(-2);
  }
}

// esc_SetMode: escape 4211. call: {u16 code}. 1; 0 when the colour mode
// is not offered; -3 for an unknown code; -6 when refused in this state.
ULONG esc_SetMode(EscapeCall& call) {
  PdevContext* context = call.context;
  if (esc_LookupSubFunction(context, kColourSubFunction, nullptr) != 0) return 0;
  EscapeState& s = context->escape;
  const WORD code = pesc_Get16(call.in, 0);
  if (code < 0x1201 || code > 0x1205) return esc_Code(-3);
  const bool started = (context->entryFlags & PDEV_DOC_STARTED) != 0;
  switch (code) {
    case 0x1201:
      if (started) return esc_Code(-6);
      s.colourModeActive = 1;
      s.colourMode = 0;
      return 1;
    case 0x1202:
      if (started) return esc_Code(-6);
      s.colourModeActive = 0;
      return 1;
    default:
      if (!s.colourModeActive) return esc_Code(-6);
      s.colourMode = code == 0x1203 ? 1 : code == 0x1204 ? 2 : 0;
      return 1;
  }
}

// esc_LayoutControl: escape 4212. call: {u32 8, u16 code, u16 value}, an
// output {u16} for queries. 1; 0xFFFFFFFF without input or for a setting
// the query cannot name; 0 when not offered; -3, -4, -5, -6 as refused.
ULONG esc_LayoutControl(EscapeCall& call) {
  if (!call.hasIn) return ESC_FAIL;
  if (esc_LookupSubFunction(call.context, kLayoutSubFunction, nullptr) != 0) return 0;
  if (call.in.size() < 8 || pesc_Get32(call.in, 0) != 8) return esc_Code(-4);
  const WORD value = pesc_Get16(call.in, 6);
  switch (pesc_Get16(call.in, 4)) {
    case 0x1301: return local_DuplexQuery(call);
    case 0x1302: return local_DuplexOverride(call, value);
    case 0x1303: return local_PagesQuery(call);
    case 0x1304: return local_PagesOverride(call, value);
    default: return esc_Code(-3);
  }
}

// esc_StoreBuffer: escape 4216. call: {u32 n, n bytes}, n at most 65,532.
// 1; 0xFFFFFFFF without input, for n of 1 to 3 (the kept block is dropped)
// or when the block cannot be allocated; -4 for a size out of bounds.
ULONG esc_StoreBuffer(EscapeCall& call) {
  if (!call.hasIn) return ESC_FAIL;
  PdevContext* context = call.context;
  if (call.in.size() < 4) return esc_Code(-4);
  const uint64_t n = pesc_Get32(call.in, 0);
  if (n + 4 > ESC_STORE_LIMIT || call.in.size() < n + 4) return esc_Code(-4);
  if (n >= 1 && n <= 3) {
    esc_FreeCallerBlock(context);
    return ESC_FAIL;
  }
  if (!context->callerBlock || context->callerBlockSize != n) {
    esc_FreeCallerBlock(context);
    if (n == 0) return 1;
    context->callerBlock = HeapAlloc(context->heap, HEAP_ZERO_MEMORY, static_cast<SIZE_T>(n));
    if (!context->callerBlock) return ESC_FAIL;
    context->callerBlockSize = static_cast<DWORD>(n);
  }
  std::memcpy(context->callerBlock, call.in.data() + 4, static_cast<size_t>(n));
  return 1;
}
