// Fuzz target of the field map, loaded by name through the platform loader
// as the driver loads it. The input is the devmode with its NonDevBlock, then
// the printer data (missing bytes are zero), then, when bytes remain, a
// per-user settings record. Every DDMID is read (a sample of them with one
// buffer left out too) and fixed-size values are written back; every DMAID is
// read through the number export and, for texts and fonts, through theirs;
// the user record is read and, from the input, written.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fieldmap/extid-tables.h"
#include "fieldmap/fieldmap.h"
#include "platform/platform.h"

namespace {

struct Exports {
  PFN_dma_GetValue dmaGetValue = nullptr;
  PFN_dma_SetValue dmaSetValue = nullptr;
  PFN_DMA_GetValue getValue = nullptr;
  PFN_DMA_GetStringData getString = nullptr;
  PFN_DMA_GetLogFontData getFont = nullptr;
  PFN_DMA_GetUserSettingInfo getUser = nullptr;
  PFN_DMA_SetUserSettingInfo setUser = nullptr;
};

Exports g_fm;

// Beyond the highest DDMID range of the field map, with room to spare.
constexpr DWORD kLastDdmid = 0x2100;
constexpr size_t kDevmodeBytes = DMA_DEVMODE_BYTES + DMA_NONDEV_BYTES;

template <typename F>
void local_Bind(HMODULE module, F& slot, const char* name) {
  slot = fieldmap_ProcAs<F>(GetProcAddress(module, name));
  if (slot == nullptr) abort();
}

// Reads id with both buffers and writes a fixed-size value back; every 32nd
// id is read with each buffer left out too (a null area must be refused).
void local_ReadDdmid(WORD id, std::vector<BYTE>& devmode, std::vector<BYTE>& printerData) {
  WORD type = 0, area = 0xFFFF;
  DWORD size = 0;
  alignas(8) std::array<BYTE, 8> value{};
  const WORD rc = g_fm.dmaGetValue(id, devmode.data(), printerData.data(), &type, &size, value.data(), &area);
  if (rc == DMA_RC_NO_RANGE) return;
  if ((id & 0x1F) == 0) {
    g_fm.dmaGetValue(id, nullptr, printerData.data(), &type, &size, value.data(), &area);
    g_fm.dmaGetValue(id, devmode.data(), nullptr, &type, &size, value.data(), nullptr);
    g_fm.dmaGetValue(id, devmode.data(), printerData.data(), &type, &size, value.data(), &area);
  }
  if (rc != DMA_RC_OK) return;
  if (type != 6 && type != 9 && size <= value.size()) {
    g_fm.dmaSetValue(id, devmode.data(), printerData.data(), type, size, value.data());
  }
}

// Reads dmaid as a number, and as text or a font when it is one.
void local_ReadDmaid(const DdmAccessRecord& record, WORD dmaid) {
  LONG number = 0;
  const LONG rc = g_fm.getValue(&record, dmaid, &number);
  if (rc == DMA_ERR_STRING) {
    DWORD length = 0;
    if (g_fm.getString(&record, dmaid, nullptr, &length) != DMA_ERR_MORE_DATA || length >= 0x10000) return;
    std::vector<CHAR> text(length);
    DWORD have = length;
    g_fm.getString(&record, dmaid, text.data(), &have);
    // One byte short must be refused, not written past.
    if (length > 0) {
      std::vector<CHAR> shortText(length - 1);
      have = length - 1;
      g_fm.getString(&record, dmaid, shortText.data(), &have);
    }
  } else if (rc == DMA_ERR_LOGFONT) {
    DWORD size = 0;
    if (g_fm.getFont(&record, dmaid, nullptr, &size) != DMA_ERR_MORE_DATA || size > sizeof(LOGFONTA)) return;
    LOGFONTA font{};
    g_fm.getFont(&record, dmaid, &font, &size);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = getenv("TMPDIR");
  std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/dma-fuzz-" + std::to_string(GetCurrentProcessId());
  if (!plat_SetMachineRoot(root.c_str())) abort();
  HMODULE module = LoadLibraryW(u"" DRV_FIELDMAP_FILE);
  if (module == nullptr) abort();
  local_Bind(module, g_fm.dmaGetValue, "dma_GetValue");
  local_Bind(module, g_fm.dmaSetValue, "dma_SetValue");
  local_Bind(module, g_fm.getValue, "DMA_GetValue");
  local_Bind(module, g_fm.getString, "DMA_GetStringData");
  local_Bind(module, g_fm.getFont, "DMA_GetLogFontData");
  local_Bind(module, g_fm.getUser, "DMA_GetUserSettingInfo");
  local_Bind(module, g_fm.setUser, "DMA_SetUserSettingInfo");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<BYTE> devmode(kDevmodeBytes, 0);
  std::vector<BYTE> printerData(DMA_PRINTERDATA_BYTES, 0);
  size_t at = 0;
  const size_t a = size < kDevmodeBytes ? size : kDevmodeBytes;
  if (a) std::memcpy(devmode.data(), data, a);
  at += a;
  const size_t b = size - at < DMA_PRINTERDATA_BYTES ? size - at : DMA_PRINTERDATA_BYTES;
  if (b) std::memcpy(printerData.data(), data + at, b);
  at += b;

  for (DWORD id = 0; id <= kLastDdmid; ++id) local_ReadDdmid(static_cast<WORD>(id), devmode, printerData);

  DdmAccessRecord record{};
  record.devmodeVersion = 0x5003;
  std::memcpy(record.printerName, "FUZZ PRINTER", 13);
  std::memcpy(record.driverName, "FUZZ DRIVER", 12);
  record.devmode = devmode.data();
  record.printerData = printerData.data();
  for (const DmaIdRange& range : kDmaIdSharedRanges) {
    for (DWORD dmaid = range.first; dmaid <= range.last; ++dmaid) local_ReadDmaid(record, static_cast<WORD>(dmaid));
  }
  for (WORD dmaid = 0x9001; dmaid <= 0x9008; ++dmaid) local_ReadDmaid(record, dmaid);
  local_ReadDmaid(record, 0);
  local_ReadDmaid(record, 0xFFFF);

  DWORD userBytes = 0;
  if (g_fm.getUser(&record, nullptr, &userBytes) == DMA_ERR_MORE_DATA && userBytes <= 0x10000) {
    std::vector<BYTE> user(userBytes);
    g_fm.getUser(&record, user.data(), &userBytes);
  }
  if (at + 2 <= size) {
    // The export reads as many bytes as the record's version word says (it
    // takes no length), so the record is held in exactly that many bytes,
    // the missing ones zero: a read past them is caught.
    const WORD version = static_cast<WORD>(data[at] | (data[at + 1] << 8));
    const size_t recordBytes = version == 1   ? USERSETTING_V1_BYTES
                               : version == 2 ? USERSETTING_V2_BYTES
                               : version == 3 ? USERSETTING_V3_BYTES
                                              : 2;
    std::vector<BYTE> user(recordBytes, 0);
    std::memcpy(user.data(), data + at, std::min(recordBytes, size - at));
    g_fm.setUser(&record, user.data(), static_cast<DWORD>(user.size()));
    for (DWORD id = 0x1401; id <= 0x1450; ++id) local_ReadDdmid(static_cast<WORD>(id), devmode, printerData);
  }
  return 0;
}
