// The machine's ports with the monitors that serve them: registered by the
// set-up (plat_SpoolerAddPort) in spool/ports, one line "<hex name> <hex
// monitor> <hex description>" per port in registration order, and listed
// by EnumPortsW.
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "../kernel/kernel-objects.h"
#include "spooler-internal.h"

namespace {

// Keeps the machine's port list in one text file and hands it out in the size-then-fill manner of
// the Win32 enumeration calls. Adding a port loads the whole list, replaces or appends one entry
// and stores the list again, all under the write lock, so that no other addition made under it is
// lost. Names are kept as hex because the fields of a line are split at blanks, which a port or
// monitor name may contain.
struct Port {
  std::u16string name, monitor, description;
};

std::string local_PortsFile() { return splint_SpoolFolder() + "/ports"; }

std::vector<Port> local_Load() {
  std::vector<Port> ports;
  std::vector<std::byte> bytes;
  if (!splint_ReadWhole(local_PortsFile(), &bytes)) return ports;
  std::istringstream in(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, monitor, description;
    // A line without both a name and a monitor is skipped; a missing description is allowed and
    // stays empty.
    if (!(fields >> name >> monitor)) continue;
    fields >> description;
    ports.push_back(Port{kern_FromHex(name), kern_FromHex(monitor), kern_FromHex(description)});
  }
  return ports;
}

bool local_Store(const std::vector<Port>& ports) {
  std::string text;
  for (const Port& port : ports) {
    // An empty description is kept as "-", which is no hex.
    const std::string description = port.description.empty() ? "-" : kern_HexOf(port.description);
    text += kern_HexOf(port.name) + " " + kern_HexOf(port.monitor) + " " + description + "\n";
  }
  return splint_WriteAtomic(local_PortsFile(),
                            std::span<const std::byte>(reinterpret_cast<const std::byte*>(text.data()), text.size()));
}

}  // namespace

PLATAPI BOOL plat_SpoolerAddPort(LPCWSTR name, LPCWSTR monitor, LPCWSTR description) {
  if (!name || !name[0] || !monitor || !monitor[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SplWriteLock lock;
  std::vector<Port> ports = local_Load();
  Port port{splint_Text(name), splint_Text(monitor), splint_Text(description)};
  bool replaced = false;
  for (Port& kept : ports) {
    // A port added again is overwritten in place, so it keeps its position in the listing.
    if (splint_SameName(kept.name, port.name)) {
      kept = port;
      replaced = true;
    }
  }
  if (!replaced) ports.push_back(port);
  if (!local_Store(ports)) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

PLATAPI BOOL EnumPortsW(LPWSTR server, DWORD level, LPBYTE ports, DWORD bufferSize, LPDWORD needed,
                        LPDWORD returned) {
  if (!splint_EnumStart(needed, returned)) return FALSE;
  if (server && server[0]) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  if (level != 1 && level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // Sizes and contents come from this one copy, so a port added meanwhile can't make the fill
  // outgrow the checked size.
  const std::vector<Port> list = local_Load();
  const DWORD record = level == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W);
  DWORD size = static_cast<DWORD>(list.size()) * record;
  for (const Port& port : list) {
    size += splint_StringBytes(port.name);
    if (level == 2) size += splint_StringBytes(port.monitor) + splint_StringBytes(port.description);
  }
  *needed = size;
  // With no ports the size is 0 and the call succeeds without a buffer.
  if (size > 0 && (!ports || bufferSize < size)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // The strings start behind the fixed records: with three ports, at three times the record size.
  DWORD tail = static_cast<DWORD>(list.size()) * record;
  for (size_t i = 0; i < list.size(); ++i) {
    const Port& port = list[i];
    if (level == 1) {
      PORT_INFO_1W info{splint_PutString(ports, tail, port.name)};
      // Copied as bytes, since the caller's buffer need not be aligned for the structure.
      std::memcpy(ports + i * record, &info, sizeof info);
    } else {
      PORT_INFO_2W info{};
      info.pPortName = splint_PutString(ports, tail, port.name);
      info.pMonitorName = splint_PutString(ports, tail, port.monitor);
      info.pDescription = splint_PutString(ports, tail, port.description);
      info.fPortType = PORT_TYPE_WRITE | PORT_TYPE_READ;
      std::memcpy(ports + i * record, &info, sizeof info);
    }
  }
  *returned = static_cast<DWORD>(list.size());
  return TRUE;
}
