// Fuzz target of the readers of a printer's stored data and of the per-user
// store: the input is a list of stored values (the printer's data: chunked
// data of every kind, the font substitution, margins, the printer-data
// buffer, the user record, the private blob, the fax send list; the user's
// keys: favourites index and margins, stamps, per-user margins, the per-user
// blob), each record
//   u8 target   which value (modulo the table below)
//   u8 type     REG_BINARY, REG_DWORD or REG_SZ (modulo 3)
//   u16 length  little-endian, then that many bytes (cut at the input's end)
// written as they are; then every reader runs over the printer. The values
// an input wrote are removed before the next one.
//
// With DRV_FUZZ_WRITE_SEEDS=FOLDER it writes its seeds (the records of what
// the driver's own writers store on a fresh printer) and exits.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/fax.h"
#include "common/margins.h"
#include "common/ndev.h"
#include "common/spl.h"
#include "common/stp.h"
#include "common/text.h"
#include "common/usr.h"
#include "fuzz-sample.h"

namespace {

constexpr const char16_t* kPrinter = u"Fuzz Orim";
constexpr const char16_t* kMachinePrefix = u"Software\\Orim\\Orim Printer Driver Data\\";

enum Store { STORE_PRINTER, STORE_USER, STORE_STAMPS, STORE_MARGINS };

struct Target {
  Store store;
  const char16_t* subkey;  // of the user's key (STORE_USER)
  const char16_t* name;
};

constexpr Target kTargets[] = {
    {STORE_PRINTER, nullptr, u"FontSubTableSize"},     {STORE_PRINTER, nullptr, u"FontSubTable1"},
    {STORE_PRINTER, nullptr, u"FontSubTable2"},        {STORE_PRINTER, nullptr, u"SysTTFontListSize"},
    {STORE_PRINTER, nullptr, u"SysTTFontList1"},       {STORE_PRINTER, nullptr, u"PrinterDataSize"},
    {STORE_PRINTER, nullptr, u"PrinterData1"},         {STORE_PRINTER, nullptr, u"PrinterData2"},
    {STORE_PRINTER, nullptr, u"PrinterData7"},         {STORE_PRINTER, nullptr, u"UserSettingInfoSize"},
    {STORE_PRINTER, nullptr, u"UserSettingInfo1"},     {STORE_PRINTER, nullptr, u"UserSettingInfo2"},
    {STORE_PRINTER, nullptr, u"PaperMarginArraySize"}, {STORE_PRINTER, nullptr, u"PaperMarginArray1"},
    {STORE_PRINTER, nullptr, u"PaperMarginArray2"},    {STORE_PRINTER, nullptr, u"FaxSendListSize"},
    {STORE_PRINTER, nullptr, u"FaxSendList1"},         {STORE_PRINTER, nullptr, u"FaxSendList2"},
    {STORE_PRINTER, nullptr, u"N_DevSize"},            {STORE_PRINTER, nullptr, u"N_Dev1"},
    {STORE_PRINTER, nullptr, u"N_Dev6"},               {STORE_PRINTER, nullptr, u"TMBInfoSize"},
    {STORE_PRINTER, nullptr, u"TMBInfo1"},             {STORE_USER, u"Favorite", u"UserIndex"},
    {STORE_USER, u"Favorite\\UserSel00", u"Num"},      {STORE_USER, u"Favorite\\UserSel00\\PaperMargin", u"9"},
    {STORE_USER, u"Favorite\\UserSel01\\PaperMargin", u"11"},
    {STORE_USER, nullptr, u"N_DevSize"},               {STORE_USER, nullptr, u"N_Dev"},
    {STORE_USER, nullptr, u"TMBInfoSize"},             {STORE_USER, nullptr, u"TMBInfo"},
    {STORE_STAMPS, nullptr, u"Stamp Version"},         {STORE_STAMPS, nullptr, u"Draft"},
    {STORE_STAMPS, nullptr, u"Fuzz"},                  {STORE_MARGINS, nullptr, u"9"},
    {STORE_MARGINS, nullptr, u"11"},
};
constexpr size_t kTargetCount = std::size(kTargets);
constexpr DWORD kTypes[] = {REG_BINARY, REG_DWORD, REG_SZ};

FuzzSample g_sample;
HANDLE& g_printer = g_sample.printer;
DdmSession*& g_session = g_sample.session;
std::vector<size_t> g_written;  // the targets the last input wrote

void local_Stop() { fuzz_CloseSample(&g_sample); }

// The key of a target outside the printer's data; null when it cannot be
// opened (the reader then finds nothing either).
HKEY local_Key(const Target& target) {
  HKEY key = nullptr;
  switch (target.store) {
    case STORE_USER:
      if (!usr_OpenUserKey(g_printer, g_session, target.subkey, &key)) key = nullptr;
      break;
    case STORE_STAMPS:
      if (stp_OpenStampsKey(&key, g_printer, g_session) != STP_OK) key = nullptr;
      break;
    case STORE_MARGINS:
      if (mrg_OpenUserMarginKey(g_printer, g_session, kMachinePrefix, &key, nullptr) != MRG_OK) key = nullptr;
      break;
    case STORE_PRINTER:
      break;
  }
  return key;
}

void local_Write(const Target& target, DWORD type, const BYTE* bytes, DWORD size) {
  if (target.store == STORE_PRINTER) {
    SetPrinterDataW(g_printer, const_cast<LPWSTR>(target.name), type, const_cast<LPBYTE>(bytes), size);
    return;
  }
  if (HKEY key = local_Key(target)) {
    RegSetValueExW(key, target.name, 0, type, bytes, size);
    RegCloseKey(key);
  }
}

void local_Remove(const Target& target) {
  if (target.store == STORE_PRINTER) {
    DeletePrinterDataW(g_printer, const_cast<LPWSTR>(target.name));
    return;
  }
  if (HKEY key = local_Key(target)) {
    RegDeleteValueW(key, target.name);
    RegCloseKey(key);
  }
}

// Every reader of the stores, over whatever the input left there.
void local_ReadEverything() {
  for (DWORD kind = 0; kind < PrinterDataChunkTable.size(); ++kind) {
    DWORD size = 0;
    void* data = nullptr;
    if (spl_GetChunkedData(g_printer, &size, kind, 0, &data, FALSE)) cmn_SafeGlobalFree(data);
  }
  std::vector<BYTE> mine(SPL_PRINTERDATA_BUFFER_BYTES, 0);
  void* holder = mine.data();
  DWORD size = static_cast<DWORD>(mine.size());
  spl_GetChunkedData(g_printer, &size, SPL_KIND_PRINTERDATA, 0, &holder, TRUE);
  if (WCHAR* list = spl_ReadFontSubTable(g_printer)) cmn_SafeGlobalFree(list);
  if (PaperMarginList* margins = mrg_LoadMarginArray(g_printer)) {
    for (WORD paper : {1, 9, 11, 256}) {
      MarginRect rect{};
      mrg_GetListMargin(margins, paper, &rect, MRG_KIND_SWAP_LAST);
    }
    mrg_FreeMarginArray(margins);
  }
  DWORD count = 0, bytes = 0;
  if (BYTE* send = fax_LoadSendData(g_printer, 0, nullptr, &count, &bytes)) {
    for (DWORD i = 0; i < count && i < 64; ++i) {
      FaxDestination destination;
      fax_GetDestination(send, bytes, i, &destination);
    }
    fax_FreeBuffer(send);
  }
  std::vector<BYTE> printerData(SPL_PRINTERDATA_BUFFER_BYTES, 0);
  dm_InitFromPrinterData(g_printer, reinterpret_cast<PrinterDataBuffer*>(printerData.data()), g_session);
  std::vector<BYTE> record(USR_RECORD_BYTES, 0);
  usr_LoadUserSettingInfo(g_printer, g_session, record.data(), USR_PART_ALL);
  for (int store : {NDEV_STORE_PRINTER_DATA, NDEV_STORE_USER}) {
    std::vector<BYTE> nonDev(NDEV_BLOCK_BYTES, 0);
    BYTE* fax = nullptr;
    BYTE* payload = nullptr;
    DWORD payloadLength = 0;
    if (ndev_LoadSettings(g_printer, g_session, nullptr, store, &fax, nonDev.data(), &payload, &payloadLength)) {
      cmn_SafeGlobalFree(fax);
      cmn_SafeGlobalFree(payload);
    }
  }
  WORD index[100] = {};
  usr_GetFavoriteIndex(g_printer, g_session, index, 100, &count);
  usr_GetFavoriteMarginCount(g_printer, g_session, 0);
  HKEY favourite = nullptr;
  if (usr_OpenFavoriteMarginKey(g_printer, g_session, 1, &favourite)) {
    WCHAR name[USR_MARGIN_NAME_CHARS + 1];
    MarginRect rect{};
    for (DWORD i = 0; i < 8 && usr_ReadMarginValue(favourite, i, MRG_KIND_SWAP_LAST, name, &rect); ++i) {
    }
    RegCloseKey(favourite);
  }
  stp_CountStamps(g_printer, &count, g_session);
  DWORD names = 0, nameBytes = 0;
  // A null buffer asks for the size only.
  stp_ListStampNames(g_printer, nullptr, &names, &nameBytes, g_session);
  if (nameBytes > 0 && nameBytes < (1u << 20)) {
    std::vector<WCHAR> list(nameBytes / sizeof(WCHAR) + 1, 0);
    if (stp_ListStampNames(g_printer, list.data(), &names, &nameBytes, g_session) == STP_OK) {
      const WCHAR* end = list.data() + list.size();
      for (const WCHAR* name = list.data(); name < end && *name; name += plat_wcslen(name) + 1) {
        StampRecord stamp{};
        stp_GetStamp(g_printer, name, &stamp, FALSE, g_session);
      }
    }
  }
  for (WORD paper : {9, 11}) {
    MarginRect rect{};
    mrg_ReadUserMargin(g_printer, g_session, kMachinePrefix, paper, &rect);
  }
}

// The records of what the driver's own writers store on the printer.
void local_WriteSeeds(const std::string& folder) {
  std::vector<BYTE> printerData(SPL_PRINTERDATA_BUFFER_BYTES, 0);
  dm_InitFromPrinterData(g_printer, reinterpret_cast<PrinterDataBuffer*>(printerData.data()), g_session);
  spl_SetChunkedData(g_printer, printerData.data(), static_cast<DWORD>(printerData.size()), SPL_KIND_PRINTERDATA);
  std::vector<BYTE> record(USR_RECORD_BYTES, 0);
  usr_GetDefaultUserSettings(g_printer, record.data());
  usr_SaveUserSettingInfo(g_printer, g_session, record.data(), USR_PART_ALL);
  WCHAR* fonts = spl_GetFontSubTable(g_printer);
  if (fonts) {
    spl_SetFontSubTable(g_printer, 0, fonts);
    cmn_SafeGlobalFree(fonts);
  }
  const WORD index[] = {1, 0};
  usr_SetFavoriteIndex(g_printer, g_session, index, 2);
  const MarginRect wide{20, 30, 40, 50};
  usr_SetFavoriteMargin(g_printer, g_session, 1, 11, &wide, MRG_KIND_SWAP_LAST);
  usr_SetFavoriteMarginCount(g_printer, g_session, 0, 1);
  mrg_PutUserMargin(g_printer, g_session, kMachinePrefix, 9, &wide, MRG_KIND_SWAP_PAIRS);
  DWORD count = 0;
  stp_CountStamps(g_printer, &count, g_session);
  std::vector<BYTE> nonDev(NDEV_BLOCK_BYTES, 0);
  ndev_GetDefaultNonDevDataFor(g_session, nonDev.data());
  const BYTE payload[] = {1, 2, 3, 4};
  ndev_SaveSettings(g_printer, g_session, nullptr, NDEV_STORE_PRINTER_DATA, nullptr, 0, nonDev.data(), payload, 4);
  ndev_SaveSettings(g_printer, g_session, nullptr, NDEV_STORE_USER, nullptr, 0, nonDev.data(), payload, 4);
  PaperMarginList* margins = mrg_LoadMarginArray(g_printer);
  if (margins) {
    mrg_PutMargin(margins, 9, &wide, MRG_KIND_SWAP_LAST);
    mrg_SaveMarginArray(g_printer, margins);
    mrg_FreeMarginArray(margins);
  }

  // One seed of all the records, and one per store value.
  std::vector<BYTE> all;
  for (size_t t = 0; t < kTargetCount; ++t) {
    const Target& target = kTargets[t];
    std::vector<BYTE> value(1 << 16);
    DWORD type = 0, size = 0;
    LONG status;
    if (target.store == STORE_PRINTER) {
      status = static_cast<LONG>(GetPrinterDataW(g_printer, const_cast<LPWSTR>(target.name), &type, value.data(),
                                                 static_cast<DWORD>(value.size()), &size));
    } else {
      HKEY key = local_Key(target);
      size = static_cast<DWORD>(value.size());
      status = key ? RegQueryValueExW(key, target.name, nullptr, &type, value.data(), &size) : ERROR_FILE_NOT_FOUND;
      if (key) RegCloseKey(key);
    }
    if (status != ERROR_SUCCESS || size > 0xFFFF) continue;
    std::vector<BYTE> one = {static_cast<BYTE>(t), static_cast<BYTE>(type == REG_DWORD ? 1 : type == REG_SZ ? 2 : 0),
                             static_cast<BYTE>(size), static_cast<BYTE>(size >> 8)};
    one.insert(one.end(), value.begin(), value.begin() + size);
    all.insert(all.end(), one.begin(), one.end());
    fuzz_WriteFile(folder + "/value-" + std::to_string(t) + ".bin", one.data(), one.size());
  }
  fuzz_WriteFile(folder + "/all-values.bin", all.data(), all.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_OpenSample("stores-fuzz", kPrinter, &g_sample);
  // The printer's identity and the user's keys exist before any input.
  BYTE id[USR_PRNID_BYTES];
  if (!usr_EnsurePrnId(g_printer, id)) abort();
  atexit(local_Stop);
  fuzz_WriteSeedsIfAsked(local_WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (size_t t : g_written) local_Remove(kTargets[t]);
  g_written.clear();
  size_t at = 0;
  while (at + 4 <= size && g_written.size() < 64) {
    const size_t t = data[at] % kTargetCount;
    const DWORD type = kTypes[data[at + 1] % std::size(kTypes)];
    size_t length = static_cast<size_t>(data[at + 2] | data[at + 3] << 8);
    at += 4;
    if (length > size - at) length = size - at;
    local_Write(kTargets[t], type, data + at, static_cast<DWORD>(length));
    g_written.push_back(t);
    at += length;
  }
  local_ReadEverything();
  return 0;
}
