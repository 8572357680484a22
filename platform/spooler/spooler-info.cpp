// Printer information: GetPrinterW levels 1, 2, 4 and 5 and SetPrinterW
// level 2 (with the rename).
#include <cstring>

#include "platform/kernel.h"
#include "spooler-internal.h"

namespace {

constexpr const char16_t* kPrintProcessor = u"WinPrint";
constexpr const char16_t* kDatatype = u"RAW";

DWORD local_Align(DWORD n, DWORD to) { return (n + to - 1) / to * to; }

// The default devmode is used only when its own sizes agree with the bytes kept.
bool local_DevmodeUsable(const std::vector<BYTE>& devmode) {
  if (devmode.size() < offsetof(DEVMODEW, dmFields)) return false;
  WORD size = static_cast<WORD>(devmode[68] | devmode[69] << 8);
  WORD extra = static_cast<WORD>(devmode[70] | devmode[71] << 8);
  return size >= offsetof(DEVMODEW, dmFields) && static_cast<size_t>(size) + extra == devmode.size();
}

BOOL local_Level1(const SplPrinterRecord& p, LPBYTE info, DWORD bufferSize, LPDWORD needed) {
  const std::u16string description = p.name + u"," + p.driverName + u",";
  const std::u16string comment;
  DWORD size = sizeof(PRINTER_INFO_1W) + splint_StringBytes(description) + splint_StringBytes(p.name) +
               splint_StringBytes(comment);
  *needed = size;
  if (!info || bufferSize < size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  PRINTER_INFO_1W head{};
  DWORD tail = sizeof head;
  head.Flags = PRINTER_ENUM_ICON8;
  head.pDescription = splint_PutString(info, tail, description);
  head.pName = splint_PutString(info, tail, p.name);
  head.pComment = splint_PutString(info, tail, comment);
  memcpy(info, &head, sizeof head);
  return TRUE;
}

BOOL local_Level2(const SplPrinterRecord& p, LPBYTE info, DWORD bufferSize, LPDWORD needed) {
  const std::u16string empty, processor = kPrintProcessor, datatype = kDatatype;
  const bool hasDevmode = local_DevmodeUsable(p.devmode);
  // The devmode sits right behind the record, aligned for its DWORDs; the
  // strings follow it.
  DWORD devmodeAt = local_Align(sizeof(PRINTER_INFO_2W), 8);
  DWORD stringsAt = hasDevmode ? local_Align(devmodeAt + static_cast<DWORD>(p.devmode.size()), 2) : devmodeAt;
  const std::u16string* strings[] = {&p.name, &empty, &p.port,    &p.driverName, &empty,
                                     &empty,  &empty, &processor, &datatype,     &empty};
  DWORD size = stringsAt;
  for (const std::u16string* s : strings) size += splint_StringBytes(*s);
  *needed = size;
  if (!info || bufferSize < size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  memset(info, 0, stringsAt);
  PRINTER_INFO_2W head{};
  DWORD tail = stringsAt;
  head.pServerName = nullptr;
  head.pPrinterName = splint_PutString(info, tail, p.name);
  head.pShareName = splint_PutString(info, tail, empty);
  head.pPortName = splint_PutString(info, tail, p.port);
  head.pDriverName = splint_PutString(info, tail, p.driverName);
  head.pComment = splint_PutString(info, tail, empty);
  head.pLocation = splint_PutString(info, tail, empty);
  head.pSepFile = splint_PutString(info, tail, empty);
  head.pPrintProcessor = splint_PutString(info, tail, processor);
  head.pDatatype = splint_PutString(info, tail, datatype);
  head.pParameters = splint_PutString(info, tail, empty);
  if (hasDevmode) {
    memcpy(info + devmodeAt, p.devmode.data(), p.devmode.size());
    head.pDevMode = reinterpret_cast<LPDEVMODEW>(info + devmodeAt);
  }
  head.Attributes = p.attributes;
  head.Priority = 1;
  memcpy(info, &head, sizeof head);
  return TRUE;
}

BOOL local_Level4(const SplPrinterRecord& p, LPBYTE info, DWORD bufferSize, LPDWORD needed) {
  DWORD size = sizeof(PRINTER_INFO_4W) + splint_StringBytes(p.name);
  *needed = size;
  if (!info || bufferSize < size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  PRINTER_INFO_4W head{};
  DWORD tail = sizeof head;
  head.pPrinterName = splint_PutString(info, tail, p.name);
  head.Attributes = p.attributes;
  memcpy(info, &head, sizeof head);
  return TRUE;
}

BOOL local_Level5(const SplPrinterRecord& p, LPBYTE info, DWORD bufferSize, LPDWORD needed) {
  DWORD size = sizeof(PRINTER_INFO_5W) + splint_StringBytes(p.name) + splint_StringBytes(p.port);
  *needed = size;
  if (!info || bufferSize < size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  PRINTER_INFO_5W head{};
  DWORD tail = sizeof head;
  head.pPrinterName = splint_PutString(info, tail, p.name);
  head.pPortName = splint_PutString(info, tail, p.port);
  head.Attributes = p.attributes;
  head.DeviceNotSelectedTimeout = 15000;
  head.TransmissionRetryTimeout = 45000;
  memcpy(info, &head, sizeof head);
  return TRUE;
}

}  // namespace

PLATAPI BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD bufferSize, LPDWORD needed) {
  SplPrinterHandle* object = splint_HandleObject(printer);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!needed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *needed = 0;
  if (level != 1 && level != 2 && level != 4 && level != 5) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  SplPrinterRecord record;
  if (!splint_LoadPrinter(object->name, &record)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  if (level == 4) return local_Level4(record, info, bufferSize, needed);
  if (level == 5) return local_Level5(record, info, bufferSize, needed);
  return level == 1 ? local_Level1(record, info, bufferSize, needed) : local_Level2(record, info, bufferSize, needed);
}

PLATAPI BOOL SetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command) {
  SplPrinterHandle* object = splint_HandleObject(printer);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (!info || command != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!(object->access & PRINTER_ACCESS_ADMINISTER)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  PRINTER_INFO_2W given;
  memcpy(&given, info, sizeof given);
  std::vector<BYTE> devmode;
  if (given.pDevMode) {
    const BYTE* dm = reinterpret_cast<const BYTE*>(given.pDevMode);
    WORD size = 0, extra = 0;
    memcpy(&size, dm + offsetof(DEVMODEW, dmSize), sizeof size);
    memcpy(&extra, dm + offsetof(DEVMODEW, dmDriverExtra), sizeof extra);
    if (size < offsetof(DEVMODEW, dmFields)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    devmode.assign(dm, dm + size + extra);
  }
  SplWriteLock lock;
  SplPrinterRecord record;
  if (!splint_LoadPrinter(object->name, &record)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  record.attributes = given.Attributes;
  if (given.pDevMode) record.devmode = std::move(devmode);
  // A new name is stored with the other changes, or nothing is.
  const bool rename = given.pPrinterName && splint_Text(given.pPrinterName) != record.name;
  const DWORD error = rename ? splint_RenamePrinter(&record, splint_Text(given.pPrinterName))
                             : (splint_StorePrinter(record) ? 0 : ERROR_WRITE_FAULT);
  if (error != 0) {
    SetLastError(error);
    return FALSE;
  }
  object->name = record.name;
  splint_NoteChange(record.serial, PRINTER_CHANGE_SET_PRINTER);
  return TRUE;
}
