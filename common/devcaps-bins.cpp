// Device capabilities: the bin list (DC_BINS, DC_BINNAMES). A bin is offered
// when the constraint engine does not refuse its source outright.
#include <cstring>
#include <vector>

#include "common/cst.h"
#include "common/devcaps.h"
#include "common/fmap.h"
#include "common/session.h"
#include "platform/platform.h"

namespace {

struct BinEntry {
  WORD bin;
  WORD type;
  DdmValue value;
  std::u16string name;
};

// The options of an item: value (16-bit bin number), type and text.
bool local_ReadOptions(DdmSession* session, DDMID id, std::vector<BinEntry>* out) {
  WORD valueType = 0;
  WORD count = 0;
  const WCHAR* text = nullptr;
  DddRecord* item = nullptr;
  SHORT status = 0;
  if (!ddm_GetItemInfo(session, id, &valueType, &count, &text, &item, &status)) return false;
  ddm_FreeItem(&item);
  for (WORD n = 1; n <= count; ++n) {
    DddOptionValueRecord* option = nullptr;
    if (!ddm_GetOption(session, id, n, &option, &status)) return false;
    const void* value = nullptr;
    const WCHAR* name = nullptr;
    WORD type = 0;
    ddm_GetOptionParts(option, &value, &name, &type, nullptr);
    BinEntry e{};
    e.type = type;
    if (value && type != CMN_TYPE_WSTR) memcpy(&e.value.u32, value, type == 2 || type == 3 ? 2 : type == 8 ? 1 : 4);
    e.bin = e.value.u16;
    if (name) e.name = name;
    ddm_FreeRecord(&option);
    if (!value) return false;
    out->push_back(std::move(e));
  }
  return true;
}

}  // namespace

// dc_BinList: DC_BINS (16-bit bin numbers) and DC_BINNAMES (24-character
// slots) of the default-source options the constraint check does not refuse.
// Returns the number of offered bins, -1 when a flag is missing or a step fails.
LONG dc_BinList(HANDLE printer, WORD code, void* output, DWORD flags, DriverDevmode* devmode,
                PrinterDataBuffer* printerData, DdmSession* session) {
  const DWORD needed = DC_HAVE_SESSION | DC_HAVE_DEVMODE | DC_HAVE_PRINTERDATA;
  if ((flags & needed) != needed || !session || !devmode || !printerData) return DC_FAILED;
  std::vector<BinEntry> sources;
  std::vector<BinEntry> trays;
  if (!local_ReadOptions(session, 13, &sources) || !local_ReadOptions(session, 265, &trays)) return DC_FAILED;
  // The value is checked in the type the setting itself has.
  auto fieldType = [&](DDMID id, WORD fallback) {
    WORD type = 0;
    DWORD size = 0;
    alignas(8) BYTE raw[8] = {};
    return fmap_GetValue(id, devmode, printerData, &type, &size, raw) == 0 ? type : fallback;
  };
  std::vector<const BinEntry*> offered;
  for (const BinEntry& s : sources) {
    bool shared = false;
    for (const BinEntry& t : trays) shared = shared || t.bin == s.bin;
    ConflictResult* result = cst_AllocResult();
    if (!result) return DC_FAILED;
    const DDMID id = shared ? 265 : 13;
    int rc = cst_CheckItem(shared ? 3 : 2, printer, session, devmode, printerData, nullptr, id,
                           fieldType(id, s.type), &s.value, result, nullptr, 0);
    WORD status = result->status;
    cst_FreeResult(result);
    if (rc != 0) return DC_FAILED;
    if (status != 1 && status != 6) offered.push_back(&s);
  }
  if (output && code == DC_BINS) {
    BYTE* out = static_cast<BYTE*>(output);
    for (size_t i = 0; i < offered.size(); ++i) memcpy(out + i * 2, &offered[i]->bin, 2);
  } else if (output && code == DC_BINNAMES) {
    WCHAR* out = static_cast<WCHAR*>(output);
    for (size_t i = 0; i < offered.size(); ++i) {
      WCHAR* slot = out + i * DC_BIN_NAME_CHARS;
      const std::u16string& name = offered[i]->name;
      size_t n = name.size() < DC_BIN_NAME_CHARS - 1 ? name.size() : DC_BIN_NAME_CHARS - 1;
      memcpy(slot, name.data(), n * sizeof(WCHAR));
      slot[n] = 0;
      slot[DC_BIN_NAME_CHARS - 1] = 0;  // a cut name still ends in the slot
    }
  }
  return static_cast<LONG>(offered.size());
}
