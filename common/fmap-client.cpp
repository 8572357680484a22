// The field-map client: loads the field map by the file name in the module's
// own strings, binds its two entries by name on first use, and answers the
// one setting the field map does not hold. Process-wide without locks.
#include <atomic>
#include <cstdarg>
#include <cstring>
#include <new>

#include "common/fmap.h"
#include "common/module.h"
#include "common/trace.h"
#include "common/values.h"
#include "fieldmap/fieldmap.h"
#include "fieldmap/read-plan.h"
#include "platform/platform.h"

namespace {

using LocalGetValue = PFN_dma_GetValue;
using LocalSetValue = PFN_dma_SetValue;

constexpr char kGetValueName[] = "dma_GetValue";
constexpr char kSetValueName[] = "dma_SetValue";
constexpr char kReadPlanName[] = "dma_GetReadPlan";

// Areas of a setting, and where each begins.
constexpr WORD kAreaDevmode = 0;
constexpr WORD kAreaNonDev = 1;
constexpr WORD kAreaPrinterData = 2;

struct LocalFieldMapState {
  WORD count;
  HMODULE module;
  LocalGetValue getValue;
  LocalSetValue setValue;
};

LocalFieldMapState g_fieldMap = {};

// The field map's read plans, asked once per page of 256 DDMIDs while it is
// loaded, so a number, flag or masked-byte setting is read straight from its
// field without a call into the field map. A page is filled whole before it
// is published and never written after, so threads only read it. Without the
// plan export (an older field map) every read goes to dma_GetValue.
struct LocalPlan {
  BYTE kind;
  BYTE area;
  BYTE readBytes;
  BYTE writeBytes;
  BYTE exposedType;
  BYTE exposedSize;
  BYTE inverted;
  WORD offset;
  DWORD mask;  // text: its field's WCHARs
};
constexpr unsigned kPlanPageIds = 256;
constexpr unsigned kPlanPages = 0x2100 / kPlanPageIds;  // past the field map's highest direct DDMID
using LocalPlanPage = LocalPlan[kPlanPageIds];
std::atomic<LocalPlanPage*> g_planPages[kPlanPages];
// 0 not yet asked, 1 bound, 2 the field map has no plans.
std::atomic<int> g_planExport{0};
PFN_dma_GetReadPlan g_readPlan = nullptr;

void local_FreePlans() {
  for (auto& page : g_planPages) delete[] page.exchange(nullptr);
  g_readPlan = nullptr;
  g_planExport.store(0);
}

const LocalPlan* local_Plan(DDMID id) {
  const unsigned pageIndex = id / kPlanPageIds;
  if (pageIndex >= kPlanPages) return nullptr;
  LocalPlanPage* page = g_planPages[pageIndex].load(std::memory_order_acquire);
  if (page == nullptr) {
    int state = g_planExport.load(std::memory_order_acquire);
    if (state == 0) {
      if (g_fieldMap.module == nullptr) return nullptr;
      g_readPlan = reinterpret_cast<PFN_dma_GetReadPlan>(
          reinterpret_cast<void (*)()>(GetProcAddress(g_fieldMap.module, kReadPlanName)));
      state = g_readPlan != nullptr ? 1 : 2;
      g_planExport.store(state, std::memory_order_release);
    }
    if (state != 1) return nullptr;
    LocalPlanPage* filled = new (std::nothrow) LocalPlanPage[1];
    if (filled == nullptr) return nullptr;
    LocalPlan* plans = *filled;
    for (unsigned i = 0; i < kPlanPageIds; ++i) {
      DmaReadPlan p{};
      plans[i] = LocalPlan{};
      if (g_readPlan(static_cast<WORD>(pageIndex * kPlanPageIds + i), &p) != 0 || p.kind == DMA_READ_NONE ||
          p.kind > DMA_READ_FONT || p.area > 2 || p.offset > 0xFFFF)
        continue;
      plans[i] = LocalPlan{static_cast<BYTE>(p.kind), static_cast<BYTE>(p.area), p.readBytes, p.writeBytes,
                           p.exposedType, p.exposedSize, p.inverted, static_cast<WORD>(p.offset),
                           p.kind == DMA_READ_TEXT ? p.capacity / 2 : p.mask};
    }
    LocalPlanPage* expected = nullptr;
    page = filled;
    if (!g_planPages[pageIndex].compare_exchange_strong(expected, page, std::memory_order_acq_rel)) {
      delete[] filled;
      page = expected;
    }
  }
  const LocalPlan& plan = (*page)[id % kPlanPageIds];
  return plan.kind != DMA_READ_NONE ? &plan : nullptr;
}

DWORD local_ReadLe4(const BYTE* field) {
  return static_cast<DWORD>(field[0]) | static_cast<DWORD>(field[1]) << 8 | static_cast<DWORD>(field[2]) << 16 |
         static_cast<DWORD>(field[3]) << 24;
}

// The WCHARs of a text field before its terminator, capacityChars when it
// has none; read as bytes (the field may lie on an odd offset), four WCHARs
// a step while no 16-bit lane of the step is zero.
size_t local_TextChars(const BYTE* field, size_t capacityChars) {
  constexpr unsigned long long kLow = 0x0001000100010001ull;
  constexpr unsigned long long kHigh = 0x8000800080008000ull;
  size_t chars = 0;
  for (; chars + 4 <= capacityChars; chars += 4) {
    unsigned long long word = 0;
    std::memcpy(&word, field + 2 * chars, sizeof word);
    if (((word - kLow) & ~word & kHigh) != 0) break;
  }
  while (chars < capacityChars && (field[2 * chars] | field[2 * chars + 1]) != 0) ++chars;
  return chars;
}

// The read dma_GetValue makes for a planned setting, made here.
inline WORD local_ReadPlanned(const LocalPlan& plan, DriverDevmode* devmode, PrinterDataBuffer* printerData, WORD* type,
                       DWORD* size, void* value) {
  if (type == nullptr || size == nullptr || value == nullptr) return FMAP_ERR_UNAVAILABLE;
  BYTE* base = plan.area == kAreaDevmode    ? reinterpret_cast<BYTE*>(devmode)
               : plan.area == kAreaNonDev   ? (devmode ? reinterpret_cast<BYTE*>(devmode) + CMN_DEVMODE_SIZE : nullptr)
                                            : reinterpret_cast<BYTE*>(printerData);
  if (base == nullptr) return FMAP_ERR_UNAVAILABLE;
  const BYTE* field = base + plan.offset;
  if (plan.kind >= DMA_READ_TEXT) {
    // Its address, as the field map's offset is turned into one below.
    DWORD bytes = sizeof(LOGFONTW);
    if (plan.kind == DMA_READ_TEXT) {
      const size_t chars = local_TextChars(field, plan.mask);
      if (chars == plan.mask) return DMA_RC_TOO_LONG;
      bytes = static_cast<DWORD>(2 * chars + 2);
    }
    const ULONG_PTR address = reinterpret_cast<ULONG_PTR>(field);
    std::memcpy(value, &address, sizeof address);
    *type = plan.exposedType;
    *size = bytes;
    return 0;
  }
  if (plan.kind == DMA_READ_NUMBER) {
    // Fixed widths, so each copy is a move rather than a call.
    DWORD bytes = 0;
    switch (plan.readBytes) {
      case 1: std::memcpy(&bytes, field, 1); break;
      case 2: std::memcpy(&bytes, field, 2); break;
      default: std::memcpy(&bytes, field, 4); break;
    }
    switch (plan.writeBytes) {
      case 1: std::memcpy(value, &bytes, 1); break;
      case 2: std::memcpy(value, &bytes, 2); break;
      default: std::memcpy(value, &bytes, 4); break;
    }
  } else {
    const DWORD word = local_ReadLe4(field);
    BYTE out[4] = {};
    if (plan.kind == DMA_READ_FLAG) {
      out[0] = static_cast<BYTE>(((word & plan.mask) != 0) != (plan.inverted != 0));
    } else {
      const DWORD v = word & plan.mask;
      out[0] = static_cast<BYTE>(v);
      out[1] = static_cast<BYTE>(v >> 8);
      out[2] = static_cast<BYTE>(v >> 16);
      out[3] = static_cast<BYTE>(v >> 24);
    }
    std::memset(value, 0, plan.exposedSize);
    std::memcpy(value, out, sizeof out);
  }
  *type = plan.exposedType;
  *size = plan.exposedSize;
  return 0;
}

WORD local_AskFieldMap(LocalGetValue entry, DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                       WORD* type, DWORD* size, void* value);

LocalGetValue local_GetValueEntry() {
  if (g_fieldMap.getValue == nullptr && g_fieldMap.module != nullptr) {
    g_fieldMap.getValue =
        reinterpret_cast<LocalGetValue>(
        reinterpret_cast<void (*)()>(GetProcAddress(g_fieldMap.module, kGetValueName)));
  }
  return g_fieldMap.getValue;
}

LocalSetValue local_SetValueEntry() {
  if (g_fieldMap.setValue == nullptr && g_fieldMap.module != nullptr) {
    g_fieldMap.setValue =
        reinterpret_cast<LocalSetValue>(
        reinterpret_cast<void (*)()>(GetProcAddress(g_fieldMap.module, kSetValueName)));
  }
  return g_fieldMap.setValue;
}

int local_Length(const WCHAR* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

}  // namespace

// fmap_Load: takes a reference on the field map, loading it on the first.
// module: the module whose string 32766 names the field map. Returns 1 or 0.
BOOL fmap_Load(HMODULE module) {
  WORD previous = g_fieldMap.count;
  if (g_fieldMap.count < 0xFFFF) ++g_fieldMap.count;
  if (previous != 0) return TRUE;
  if (module == nullptr) return FALSE;
  WCHAR path[MAX_PATH] = {};
  if (!mod_GetDirectory(path, sizeof path)) return FALSE;
  int dirLength = local_Length(path);
  int n = LoadStringW(module, CMN_STR_FIELDMAP_FILE, path + dirLength, MAX_PATH - dirLength);
  // A name cut by the buffer would load some other file.
  if (n <= 0 || dirLength + n >= MAX_PATH - 1) return FALSE;
  g_fieldMap.module = LoadLibraryW(path);
  return g_fieldMap.module != nullptr;
}

// fmap_Identity: which field map writes go to: its bound write entry (0
// without one). Two answers that are equal name the same field map.
ULONG_PTR fmap_Identity(void) { return reinterpret_cast<ULONG_PTR>(local_SetValueEntry()); }

// fmap_Release: drops a reference on the field map.
// The last one frees it and forgets both entries.
void fmap_Release(void) {
  if (g_fieldMap.count == 0) return;
  if (--g_fieldMap.count == 0) {
    local_FreePlans();
    if (g_fieldMap.module != nullptr) FreeLibrary(g_fieldMap.module);
    g_fieldMap = LocalFieldMapState{};
  }
}

// fmap_ResetForTests: drops every reference on the field map at once.
// No arguments, no result.
void fmap_ResetForTests(void) {
  if (g_fieldMap.count != 0) {
    g_fieldMap.count = 1;
    fmap_Release();
  }
}

// fmap_IsLoaded: whether the field map's module is held.
// Returns 1 or 0.
BOOL fmap_IsLoaded(void) {
  return g_fieldMap.module != nullptr;
}

// fmap_GetValue: reads a setting through the field map.
// value: 8 bytes; texts and fonts come back as addresses. Returns its code.
WORD fmap_GetValue(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, WORD* type,
                   DWORD* size, void* value) {
  if (id == FMAP_ID_CLIENT_CONSTANT) {
    if (type == nullptr || size == nullptr || value == nullptr) return FMAP_ERR_UNAVAILABLE;
    *type = CMN_TYPE_WORD;
    *size = 2;
    WORD constant = 4;
    std::memcpy(value, &constant, sizeof constant);
    return 0;
  }
  // A page of plans is there only while the field map that filled it is loaded.
  if (id / kPlanPageIds < kPlanPages) {
    if (const LocalPlanPage* page = g_planPages[id / kPlanPageIds].load(std::memory_order_acquire)) {
      const LocalPlan& plan = (*page)[id % kPlanPageIds];
      if (plan.kind != DMA_READ_NONE) return local_ReadPlanned(plan, devmode, printerData, type, size, value);
      return local_AskFieldMap(local_GetValueEntry(), id, devmode, printerData, type, size, value);
    }
  }
  LocalGetValue entry = local_GetValueEntry();
  if (entry == nullptr) return FMAP_ERR_UNAVAILABLE;
  if (const LocalPlan* plan = local_Plan(id)) return local_ReadPlanned(*plan, devmode, printerData, type, size, value);
  return local_AskFieldMap(entry, id, devmode, printerData, type, size, value);
}

namespace {

// The read through the field map's own entry; texts and fonts come back as
// addresses in their area.
WORD local_AskFieldMap(LocalGetValue entry, DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData,
                       WORD* type, DWORD* size, void* value) {
  if (entry == nullptr) return FMAP_ERR_UNAVAILABLE;
  WORD area = 0;
  WORD result;
  try {
    result = entry(id, devmode, printerData, type, size, value, &area);
  } catch (...) {
    trc_Print(u"An exception occurred in dma_GetValue. wFuncID[0x%04x]", id);
    if (type != nullptr) *type = CMN_TYPE_FLAGS;
    return FMAP_ERR_UNAVAILABLE;
  }
  if (result == 0 && type != nullptr && value != nullptr &&
      (*type == CMN_TYPE_WSTR || *type == CMN_TYPE_LOGFONT)) {
    ULONG_PTR offset = 0;
    std::memcpy(&offset, value, sizeof offset);
    ULONG_PTR base = 0;
    if (area == kAreaDevmode) {
      base = reinterpret_cast<ULONG_PTR>(devmode);
    } else if (area == kAreaNonDev) {
      base = reinterpret_cast<ULONG_PTR>(devmode) + CMN_DEVMODE_SIZE;
    } else if (area == kAreaPrinterData) {
      base = reinterpret_cast<ULONG_PTR>(printerData);
    }
    ULONG_PTR address = base + offset;
    std::memcpy(value, &address, sizeof address);
  }
  return result;
}

}  // namespace

// fmap_SetValue: writes a setting through the field map.
// value: the number, or a pointer to the text or LOGFONTW. Returns its code.
WORD fmap_SetValue(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, WORD type,
                   DWORD size, const void* value) {
  LocalSetValue entry = local_SetValueEntry();
  if (entry == nullptr) return FMAP_ERR_UNAVAILABLE;
  return entry(id, devmode, printerData, type, size, value);
}

// fmap_GetTyped: a setting's value when it reads with the size of the type.
// Returns the value (type 6: the text's address); 0 otherwise.
ULONG_PTR fmap_GetTyped(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id,
                        WORD type) {
  if (devmode == nullptr) return 0;
  DWORD expected;
  switch (type) {
    case CMN_TYPE_FLAGS: case CMN_TYPE_INT: case CMN_TYPE_DWORD: expected = 4; break;
    case CMN_TYPE_SHORT: case CMN_TYPE_WORD: expected = 2; break;
    case CMN_TYPE_BYTE: expected = 1; break;
    case CMN_TYPE_WSTR: expected = 0; break;
    default: return 0;
  }
  WORD gotType = 0;
  DWORD size = 0;
  alignas(8) BYTE value[8] = {};
  if (fmap_GetValue(id, devmode, printerData, &gotType, &size, value) != 0) return 0;
  if (type != CMN_TYPE_WSTR && size != expected) return 0;
  ULONG_PTR out = 0;
  std::memcpy(&out, value, type == CMN_TYPE_WSTR ? sizeof out : expected);
  return out;
}

bool fmap_GetHolder(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, WORD* type, DWORD* size,
                    DdmValue* value) {
  if (!type || !value) return false;
  DWORD ignored = 0;
  if (!size) size = &ignored;
  alignas(8) BYTE raw[8] = {};
  *type = 0;
  *size = 0;
  if (fmap_GetValue(id, devmode, printerData, type, size, raw) != 0) return false;
  std::memcpy(value, raw, sizeof *value);
  return true;
}

bool fmap_GetNumber(DDMID id, DriverDevmode* devmode, PrinterDataBuffer* printerData, DWORD* out) {
  WORD type = 0;
  DWORD size = 0;
  BYTE value[8] = {};
  if (!out || fmap_GetValue(id, devmode, printerData, &type, &size, value) != 0) return false;
  if (type == CMN_TYPE_WSTR || type == CMN_TYPE_LOGFONT) return false;
  *out = val_GetUInt(type, value);
  return true;
}

// fmap_SetTyped: writes the argument after type with the size of its type.
// Returns the write's code, 0xFFFF for a null devmode, 2 for other types.
WORD fmap_SetTyped(DriverDevmode* devmode, PrinterDataBuffer* printerData, DDMID id, int typeArg,
                   ...) {
  const WORD type = static_cast<WORD>(typeArg);
  if (devmode == nullptr) return 0xFFFF;
  DWORD size;
  switch (type) {
    case CMN_TYPE_FLAGS: case CMN_TYPE_INT: case CMN_TYPE_DWORD: case CMN_TYPE_LONG: size = 4; break;
    case CMN_TYPE_SHORT: case CMN_TYPE_WORD: size = 2; break;
    case CMN_TYPE_BYTE: size = 1; break;
    case CMN_TYPE_WSTR: size = 0; break;
    default: return 2;
  }
  va_list args;
  va_start(args, typeArg);
  WORD result;
  if (type == CMN_TYPE_WSTR) {
    const WCHAR* text = va_arg(args, const WCHAR*);
    DWORD bytes = text == nullptr ? 0 : static_cast<DWORD>((local_Length(text) + 1) * sizeof(WCHAR));
    // A text travels as a pointer: the value buffer holds the text's address.
    result = fmap_SetValue(id, devmode, printerData, type, bytes, &text);
  } else {
    int number = va_arg(args, int);
    // Little-endian: the first size bytes are the low bytes of the number.
    BYTE bytes[sizeof number];
    std::memcpy(bytes, &number, sizeof number);
    result = fmap_SetValue(id, devmode, printerData, type, size, bytes);
  }
  va_end(args);
  return result;
}

// fmap_IsUserStringId: whether the setting holds text typed in by the user.
// id: a DDMID. Returns 1 for 297-320 and 1286-1288, else 0.
BOOL fmap_IsUserStringId(DDMID id) {
  return (id >= 297 && id <= 320) || (id >= 1286 && id <= 1288);
}
