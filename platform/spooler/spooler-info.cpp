// Printer information: GetPrinterW levels 1, 2, 4, 5, 8 and 9 and SetPrinterW
// levels 2 (with the rename), 8 and 9. A printer keeps a global default
// devmode and one of each user that set one.
#include <cstring>

#include "platform/kernel.h"
#include "spooler-internal.h"

namespace {

constexpr const char16_t* kPrintProcessor = u"WinPrint";
constexpr const char16_t* kDatatype = u"RAW";

// Rounds n up to a multiple of to, which must not be 0: 13 to 8 gives 20 / 8 * 8 = 16, and 16
// stays 16.
DWORD local_Align(DWORD n, DWORD to) { return (n + to - 1) / to * to; }

// The current user's name, as the per-user devmodes are kept by it.
std::u16string local_UserName() {
  WCHAR name[256] = {};
  DWORD size = 256;
  return GetUserNameW(name, &size) ? std::u16string(name) : std::u16string();
}

// The devmode a GetPrinterW level hands out: level 2 the user's when set,
// else the global one; 8 the global one; 9 the user's.
const std::vector<BYTE>* local_LevelDevmode(const SplPrinterRecord& p, DWORD level) {
  const std::vector<BYTE>* user = splint_UserDevmode(p);
  // The choice is made before the size check, so at level 2 a user devmode with bad sizes gives
  // null and does not fall back to the global one.
  const std::vector<BYTE>* chosen = level == 9 ? user : level == 8 ? &p.devmode : user ? user : &p.devmode;
  return chosen && splint_DevmodeUsable(*chosen) ? chosen : nullptr;
}

// Levels 8 and 9: the record, then the devmode aligned behind it.
BOOL local_Level8(const SplPrinterRecord& p, DWORD level, LPBYTE info, DWORD bufferSize, LPDWORD needed) {
  const std::vector<BYTE>* devmode = local_LevelDevmode(p, level);
  const DWORD devmodeAt = local_Align(sizeof(PRINTER_INFO_8W), 8);
  // Without a devmode the record alone is the answer, and the call succeeds with a null pDevMode.
  const DWORD size = devmode ? devmodeAt + static_cast<DWORD>(devmode->size()) : sizeof(PRINTER_INFO_8W);
  *needed = size;
  // *needed is already set here, so a caller can ask with a null buffer, allocate that many bytes
  // and call again. The other levels work the same way.
  if (!info || bufferSize < size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // The record is built in a local and copied in at the end, because info is a plain byte pointer
  // that promises no alignment for the struct.
  PRINTER_INFO_8W head{};
  if (devmode) {
    memcpy(info + devmodeAt, devmode->data(), devmode->size());
    head.pDevMode = reinterpret_cast<LPDEVMODEW>(info + devmodeAt);
  }
  memcpy(info, &head, sizeof head);
  return TRUE;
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
  // tail is the offset of the next free byte: it starts behind the record and each
  // splint_PutString moves it on. The strings written must be the ones counted in size.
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
  const std::vector<BYTE>* devmode = local_LevelDevmode(p, 2);
  // The devmode sits right behind the record, aligned for its DWORDs; the
  // strings follow it.
  DWORD devmodeAt = local_Align(sizeof(PRINTER_INFO_2W), 8);
  // A devmode can have an odd length, and the UTF-16 strings need an even offset: a devmode at 136
  // with 221 bytes ends at 357, so the strings start at 358.
  DWORD stringsAt = devmode ? local_Align(devmodeAt + static_cast<DWORD>(devmode->size()), 2) : devmodeAt;
  // These ten entries must match the ten splint_PutString calls below. A string written there but
  // not counted here would run past the size that was checked. Each empty string still takes room
  // for its NUL.
  const std::u16string* strings[] = {&p.name, &empty, &p.port,    &p.driverName, &empty,
                                     &empty,  &empty, &processor, &datatype,     &empty};
  DWORD size = stringsAt;
  for (const std::u16string* s : strings) size += splint_StringBytes(*s);
  *needed = size;
  if (!info || bufferSize < size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Clears the record, the devmode area and the alignment gaps between them, so no gap keeps old
  // bytes of the caller's buffer.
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
  if (devmode) {
    memcpy(info + devmodeAt, devmode->data(), devmode->size());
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
  SplPrinterHandle* object = splint_HandleOnly(printer);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!needed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *needed = 0;
  // The level is checked before the record is fetched, and *needed stays 0 on this path, unlike
  // the failure for a short buffer.
  if (level != 1 && level != 2 && level != 4 && level != 5 && level != 8 && level != 9) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  std::shared_ptr<const SplPrinterRecord> loaded = splint_RecordOf(object);
  if (!loaded) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  // The record is shared, not copied. loaded keeps it alive until the helper returns, which also
  // covers the devmode pointers the helpers take into it.
  const SplPrinterRecord& record = *loaded;
  if (level == 8 || level == 9) return local_Level8(record, level, info, bufferSize, needed);
  if (level == 4) return local_Level4(record, info, bufferSize, needed);
  if (level == 5) return local_Level5(record, info, bufferSize, needed);
  return level == 1 ? local_Level1(record, info, bufferSize, needed) : local_Level2(record, info, bufferSize, needed);
}

// Checks the arguments and copies what it needs from the caller's memory first. Only then does it
// take the write lock, load the record, change it and store it, so a rejected argument leaves the
// store as it was.
PLATAPI BOOL SetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command) {
  SplPrinterHandle* object = splint_HandleObject(printer);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (level != 2 && level != 8 && level != 9) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (!info || command != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The user's own devmode needs no administer right.
  if (level != 9 && !(object->access & PRINTER_ACCESS_ADMINISTER)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  LPDEVMODEW given = nullptr;
  DWORD attributes = 0;
  LPWSTR newName = nullptr;
  if (level == 2) {
    PRINTER_INFO_2W head;
    memcpy(&head, info, sizeof head);
    given = head.pDevMode;
    attributes = head.Attributes;
    newName = head.pPrinterName;
  } else {
    // Level 9 is read through the same struct as level 8, as both carry just a devmode pointer.
    PRINTER_INFO_8W head;
    memcpy(&head, info, sizeof head);
    given = head.pDevMode;
  }
  std::vector<BYTE> devmode;
  // A null devmode passes here and means something different per level: level 2 keeps the stored
  // default, level 8 fails just below, and level 9 removes the user's own.
  if (given && !splint_TakeDevmode(given, &devmode)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (level == 8 && !given) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SplWriteLock lock;
  SplPrinterRecord record;
  // Loaded afresh under the lock, so the store below keeps what other writers changed before it
  // was taken.
  if (!splint_LoadPrinter(object->name, &record)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  if (level == 2) {
    record.attributes = attributes;
    if (given) record.devmode = std::move(devmode);
  } else if (level == 8) {
    record.devmode = std::move(devmode);
  } else {
    // devmode is still empty when the caller gave none, and that removes the user's entry.
    splint_SetUserDevmode(record, std::move(devmode));
  }
  // A new name is stored with the other changes, or nothing is.
  const bool rename = newName && splint_Text(newName) != record.name;
  const DWORD error = rename ? splint_RenamePrinter(&record, splint_Text(newName))
                             : (splint_StorePrinter(record) ? 0 : ERROR_WRITE_FAULT);
  if (error != 0) {
    SetLastError(error);
    return FALSE;
  }
  // After a rename record.name holds the new name, so this handle finds the printer by it at once.
  object->name = record.name;
  splint_NoteChange(record.serial, PRINTER_CHANGE_SET_PRINTER);
  return TRUE;
}

// ------------------------------------------------ shared with the spooler

bool splint_DevmodeUsable(const std::vector<BYTE>& devmode) {
  // Both size fields end at byte 72, where dmFields starts, so this makes the four byte reads
  // below stay in range.
  if (devmode.size() < offsetof(DEVMODEW, dmFields)) return false;
  WORD size = static_cast<WORD>(devmode[68] | devmode[69] << 8);
  WORD extra = static_cast<WORD>(devmode[70] | devmode[71] << 8);
  // Example: bytes 68 to 71 of DC 00 10 00 give size 220 and extra 16, so the vector must hold
  // exactly 236 bytes. The sum is taken as size_t and cannot wrap at 16 bits.
  return size >= offsetof(DEVMODEW, dmFields) && static_cast<size_t>(size) + extra == devmode.size();
}

// No length comes with the pointer, so the caller must provide dmSize + dmDriverExtra readable
// bytes. On false *devmode is left unchanged; on true its length agrees with its own size fields,
// as splint_DevmodeUsable requires.
bool splint_TakeDevmode(const DEVMODEW* given, std::vector<BYTE>* devmode) {
  const BYTE* dm = reinterpret_cast<const BYTE*>(given);
  WORD size = 0, extra = 0;
  memcpy(&size, dm + offsetof(DEVMODEW, dmSize), sizeof size);
  memcpy(&extra, dm + offsetof(DEVMODEW, dmDriverExtra), sizeof extra);
  if (size < offsetof(DEVMODEW, dmFields)) return false;
  devmode->assign(dm, dm + size + extra);
  return true;
}

// The result points into record.userDevmodes, so it holds only while the record lives and that
// list is not changed.
const std::vector<BYTE>* splint_UserDevmode(const SplPrinterRecord& record) {
  const std::u16string user = local_UserName();
  for (const auto& [name, devmode] : record.userDevmodes)
    if (splint_SameName(name, user)) return &devmode;
  return nullptr;
}

// Changes only the record in memory; the caller stores it, as SetPrinterW does under the write
// lock.
void splint_SetUserDevmode(SplPrinterRecord& record, std::vector<BYTE> devmode) {
  const std::u16string user = local_UserName();
  auto& list = record.userDevmodes;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!splint_SameName(list[i].first, user)) continue;
    // Erasing shifts the later entries, which is fine because the loop ends with the return below.
    if (devmode.empty()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    else list[i].second = std::move(devmode);
    return;
  }
  // Reached when the user has no entry yet: a devmode adds one, and an empty one leaves the list
  // as it is.
  if (!devmode.empty()) list.emplace_back(user, std::move(devmode));
}
