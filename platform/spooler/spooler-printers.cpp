// The spooler's printer store and printer handles. Each printer is one small
// file under <root>/spool/printers, named by the hex form of its UTF-8 name
// so that no printer name can reach outside the folder; files are replaced
// whole (write to a temporary file, then rename), so a reader in another
// process never sees half a printer.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <unordered_map>

#include "../core/store-files.h"
#include "platform/codepage.h"
#include "platform/handles.h"
#include "platform/machine.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "spooler-internal.h"
#include "spooler-record.h"

namespace {

using PrinterInfo = SplPrinterRecord;
using PrinterHandle = SplPrinterHandle;

// Printer names compare without regard to case, as the spooler's do.
std::string local_Folder() { return std::string(plat_GetMachineRoot()) + "/spool/printers"; }

// Folds the case before making the hex, so a name in any case leads straight to one file without a
// search: abc and ABC both give 414243.printer. Lookups, stores and deletes all go through here,
// so a change to this mapping would lose the printers already stored.
std::string local_FileOf(const std::u16string& name) {
  std::u16string folded = name;
  for (char16_t& ch : folded) ch = plat_towupper(ch);
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned char ch : splint_Utf8(folded)) {
    hex += digits[ch >> 4];
    hex += digits[ch & 15];
  }
  // A long name would pass the host's limit of a file name: it is named by
  // two 64-bit hashes of its folded text instead.
  if (hex.size() > 200) {
    // Reached from 101 bytes of UTF-8 on, as 100 bytes give just 200 digits. The two chains start
    // from different values and step differently, so that a clash needs both to agree.
    uint64_t a = 0xcbf29ce484222325ull;
    uint64_t b = 0x84222325cbf29ce4ull;
    for (unsigned char ch : splint_Utf8(folded)) {
      a = (a ^ ch) * 0x100000001b3ull;
      b = (b ^ ch) * 0x100000001b3ull + 1;
    }
    char hashed[40];
    // The leading h is no hex digit, so a hashed name can't equal the plain hex of another
    // printer. The text takes 33 characters and its ending zero.
    std::snprintf(hashed, sizeof hashed, "h%016llx%016llx", static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b));
    hex = hashed;
  }
  return local_Folder() + "/" + hex + ".printer";
}

// Creates each level in turn: /a/b makes /a/ and then /a/b/. Empty pieces from doubled slashes are
// skipped.
bool local_MakeFolders(const std::string& path) {
  std::string partial;
  std::stringstream parts(path);
  std::string piece;
  if (!path.empty() && path[0] == '/') partial = "/";
  while (std::getline(parts, piece, '/')) {
    if (piece.empty()) continue;
    partial += piece + "/";
    // A level that exists already is the normal case, also when another process made it a moment
    // ago.
    if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Values are one per line as key=value; a line end inside a value is kept
// escaped so that it cannot start another key.
std::string local_Escape(const std::string& v) {
  std::string out;
  for (char ch : v) {
    // Doubled so that a backslash in a path, such as the one in C:\new, isn't taken for an escape
    // by local_Unescape.
    if (ch == '\\') out += "\\\\";
    else if (ch == '\n') out += "\\n";
    else if (ch == '\r') out += "\\r";
    else out += ch;
  }
  return out;
}

std::string local_Unescape(const std::string& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    // A backslash takes the next character with it: n and r become line ends, any other stands for
    // itself. One at the very end has no partner and is kept.
    if (v[i] == '\\' && i + 1 < v.size()) {
      char e = v[++i];
      out += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
    } else {
      out += v[i];
    }
  }
  return out;
}

// The default devmode is kept as hex on its line.
std::string local_ToHex(const std::vector<BYTE>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (BYTE b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

// Reads the lower-case digits local_ToHex writes. An odd digit at the end is dropped: 4a6 gives
// the single byte 4a.
std::vector<BYTE> local_FromHex(const std::string& hex) {
  auto nibble = [](char c) -> unsigned {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    return 0;  // a damaged record gives zero bytes, never a fault
  };
  std::vector<BYTE> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<BYTE>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
  }
  return out;
}

// Fills info from the lines local_Store wrote, in any order; unknown keys are skipped. Keys that
// are missing leave their fields as they were and the list keys append, so info has to come in
// fresh. Returns false for a record without a name.
bool local_DecodeFile(const std::vector<std::byte>& bytes, PrinterInfo& info) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    std::u16string value = splint_Wide(local_Unescape(line.substr(eq + 1)));
    if (key == "name") info.name = value;
    else if (key == "driver") info.driverName = value;
    else if (key == "port") info.port = value;
    else if (key == "driverPath") info.driverPath = value;
    else if (key == "dataFile") info.dataFile = value;
    else if (key == "attributes") info.attributes = static_cast<DWORD>(strtoul(line.c_str() + eq + 1, nullptr, 10));
    else if (key == "access") info.accessFlags = static_cast<DWORD>(strtoul(line.c_str() + eq + 1, nullptr, 10));
    else if (key == "devmode") info.devmode = local_FromHex(line.substr(eq + 1));
    else if (key == "configFile") info.configFile = value;
    else if (key == "driverVersion") info.driverVersion = static_cast<DWORD>(strtoul(line.c_str() + eq + 1, nullptr, 10));
    else if (key == "environment") info.environment = value;
    else if (key == "dependentFile") info.dependentFiles.push_back(value);
    else if (key == "helpFile") info.helpFile = value;
    else if (key == "userDevmode") {
      // <hex of the user's UTF-8 name>:<hex of the devmode>
      const std::string both = line.substr(eq + 1);
      // The user's name is in hex and can't hold a colon, so the first one is the separator:
      // 6162:0102 is user ab with the two bytes 01 02.
      const size_t colon = both.find(':');
      if (colon == std::string::npos) continue;
      const std::vector<BYTE> user = local_FromHex(both.substr(0, colon));
      info.userDevmodes.emplace_back(splint_Wide(std::string(user.begin(), user.end())),
                                     local_FromHex(both.substr(colon + 1)));
    }
    else if (key == "serial") info.serial = strtoull(line.c_str() + eq + 1, nullptr, 10);
  }
  return !info.name.empty();
}

// A printer file as last read by this process, read again once the file's stamp changes.
struct LoadedPrinter {
  // False for a file that could not be read or that holds no name; info is not to be used then.
  bool found = false;
  PrinterInfo info;
};

// The last bytes decoded of each printer file: a file read again because it
// changed only moments ago mostly holds the same bytes, and those need no
// second decoding.
struct DecodedPrinter {
  // Compared byte for byte with a new reading, so loaded is reused only for exactly the text it
  // was decoded from.
  std::vector<std::byte> bytes;
  std::shared_ptr<const LoadedPrinter> loaded;
};

// Never returns null: a file that can't be read gives an entry with found false. The entries are
// shared between callers and therefore const; whoever wants to change a record works on a copy, as
// local_LoadFile makes. There are two levels, the cache that goes by the file's stamp and the map
// that goes by its bytes.
std::shared_ptr<const LoadedPrinter> local_Loaded(const std::string& path) {
  static storefile::StampedCache<LoadedPrinter> cache;
  static std::mutex lastLock;
  static std::unordered_map<std::string, DecodedPrinter> last;
  return cache.Get(path, [](const std::string& file, storefile::Stamp* stamp) {
    std::vector<std::byte> bytes;
    if (!storefile::ReadRegularStamped(file, &bytes, size_t{1} << 30, stamp))
      return std::make_shared<const LoadedPrinter>();
    {
      // The lock covers only the look into the map. Decoding runs outside it, so two threads may
      // decode the same file at once; both results are equal and the later one stays in the map.
      std::lock_guard<std::mutex> guard(lastLock);
      auto it = last.find(file);
      if (it != last.end() && it->second.bytes == bytes) return it->second.loaded;
    }
    auto fresh = std::make_shared<LoadedPrinter>();
    fresh->found = local_DecodeFile(bytes, fresh->info);
    std::shared_ptr<const LoadedPrinter> loaded(std::move(fresh));
    std::lock_guard<std::mutex> guard(lastLock);
    // Keeps the map from growing without end. Clearing it costs only new decoding, since records
    // already handed out live on through their shared pointers.
    if (last.size() >= 256) last.clear();
    last[file] = DecodedPrinter{std::move(bytes), loaded};
    return loaded;
  });
}

// Copies the record out, so the caller may change it freely. On false, info is left untouched.
bool local_LoadFile(const std::string& path, PrinterInfo& info) {
  std::shared_ptr<const LoadedPrinter> loaded = local_Loaded(path);
  if (!loaded->found) return false;
  info = loaded->info;
  return true;
}

bool local_Load(const std::u16string& name, PrinterInfo& info) { return local_LoadFile(local_FileOf(name), info); }

// A new printer identity (write lock held): one more than the last one.
uint64_t local_NextSerial() {
  const std::string path = splint_SpoolFolder() + "/last-serial";
  std::vector<std::byte> bytes;
  // Stays 0 when there is no counter yet, so the first serial is 1 and 0 is left to mean a printer
  // without an identity.
  uint64_t last = 0;
  if (splint_ReadWhole(path, &bytes))
    last = strtoull(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()).c_str(), nullptr, 10);
  const std::string text = std::to_string(last + 1);
  splint_WriteAtomic(path, std::span<const std::byte>(reinterpret_cast<const std::byte*>(text.data()), text.size()));
  return last + 1;
}

// Writes the record to the file its own name leads to, whatever file it was loaded from; a rename
// therefore has to remove the old file itself. Each key written here needs its branch in
// local_DecodeFile, or its value is lost at the next load and store.
bool local_Store(const PrinterInfo& info) {
  if (!local_MakeFolders(local_Folder())) return false;
  std::ostringstream out;
  out << "name=" << local_Escape(splint_Utf8(info.name)) << "\n"
      << "driver=" << local_Escape(splint_Utf8(info.driverName)) << "\n"
      << "port=" << local_Escape(splint_Utf8(info.port)) << "\n"
      << "driverPath=" << local_Escape(splint_Utf8(info.driverPath)) << "\n"
      << "dataFile=" << local_Escape(splint_Utf8(info.dataFile)) << "\n"
      << "attributes=" << info.attributes << "\n"
      << "access=" << info.accessFlags << "\n"
      << "devmode=" << local_ToHex(info.devmode) << "\n"
      << "configFile=" << local_Escape(splint_Utf8(info.configFile)) << "\n"
      << "driverVersion=" << info.driverVersion << "\n"
      << "environment=" << local_Escape(splint_Utf8(info.environment)) << "\n"
      << "helpFile=" << local_Escape(splint_Utf8(info.helpFile)) << "\n"
      << "serial=" << info.serial << "\n";
  // One line per file, read back in the same order.
  for (const std::u16string& file : info.dependentFiles)
    out << "dependentFile=" << local_Escape(splint_Utf8(file)) << "\n";
  for (const auto& [user, devmode] : info.userDevmodes) {
    const std::string name = splint_Utf8(user);
    // In hex so that a colon or line end in the user's name can't disturb the line.
    out << "userDevmode=" << local_ToHex(std::vector<BYTE>(name.begin(), name.end())) << ":" << local_ToHex(devmode)
        << "\n";
  }
  const std::string text = out.str();
  return splint_WriteAtomic(local_FileOf(info.name),
                            std::span<const std::byte>(reinterpret_cast<const std::byte*>(text.data()), text.size()));
}

void local_DestroyHandle(void* object) { delete static_cast<PrinterHandle*>(object); }

// A set-up change of an installed printer's record: FALSE with
// ERROR_INVALID_PRINTER_NAME (no such printer) or ERROR_WRITE_FAULT.
template <typename Change>
BOOL local_ChangePrinter(LPCWSTR name, Change change) {
  // change works on a private copy, so neither the cached record nor the file is altered if the
  // store fails.
  PrinterInfo info;
  if (!name || !local_Load(splint_Text(name), info)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  change(info);
  if (!local_Store(info)) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

// Appends a string to the tail of a driver-information buffer.
LPWSTR local_Put(BYTE* base, DWORD& tail, const std::u16string& text) {
  // tail is a byte offset and moves past the text and its ending zero: "RAW" takes 4 characters or
  // 8 bytes, so 100 becomes 108. The copy goes by size(), so zeros inside the text, as in a list
  // of files, are kept. The caller has to have checked the room.
  LPWSTR at = reinterpret_cast<LPWSTR>(base + tail);
  memcpy(at, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  tail += static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
  return at;
}

}  // namespace

// Installs a printer, or installs it again under the same name. The record is built new and only
// the serial is taken over, so what the other set-up calls had stored, such as the configuration
// and help files, starts again at its defaults.
PLATAPI BOOL plat_SpoolerAddPrinter(LPCWSTR name, LPCWSTR driverName, LPCWSTR port, LPCWSTR driverPath,
                                    LPCWSTR dataFile) {
  if (!name || !name[0] || !driverName || !driverName[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PrinterInfo info;
  info.name = splint_Text(name);
  info.driverName = splint_Text(driverName);
  info.port = splint_Text(port);
  info.driverPath = splint_Text(driverPath);
  info.dataFile = splint_Text(dataFile);
  SplWriteLock lock;
  // A printer installed again keeps its identity.
  PrinterInfo before;
  // The lock has to be held from this look at the old record to the store, and local_NextSerial
  // relies on it too. A stored record with serial 0 is given a new one.
  info.serial = local_Load(info.name, before) && before.serial ? before.serial : local_NextSerial();
  if (!local_Store(info)) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

// Names the module splint_UseDriverModule loads in preference to the driver's own; with an empty
// name the driver module serves again.
PLATAPI BOOL plat_SpoolerSetConfigFile(LPCWSTR name, LPCWSTR configFile) {
  return local_ChangePrinter(name, [&](PrinterInfo& info) { info.configFile = splint_Text(configFile); });
}

PLATAPI BOOL plat_SpoolerSetDriverInfo(LPCWSTR name, DWORD version, LPCWSTR environment, LPCWSTR dependentFiles) {
  return local_ChangePrinter(name, [&](PrinterInfo& info) {
    info.driverVersion = version;
    info.environment = environment && environment[0] ? splint_Text(environment) : PLAT_SPOOLER_ENVIRONMENT;
    info.dependentFiles.clear();
    // The list is a run of zero-ended strings closed by an empty one: a, zero, b, zero, zero gives
    // a and b. Each step passes the text and its zero; a null list gives no files.
    for (LPCWSTR at = dependentFiles; at && *at; at += plat_wcslen(at) + 1) info.dependentFiles.push_back(at);
  });
}

PLATAPI BOOL plat_SpoolerSetHelpFile(LPCWSTR name, LPCWSTR helpFile) {
  return local_ChangePrinter(name, [&](PrinterInfo& info) { info.helpFile = splint_Text(helpFile); });
}

PLATAPI BOOL plat_SpoolerDeletePrinter(LPCWSTR name) {
  // Taken before the file goes, since the serial can't be looked up by name afterwards and the
  // notification needs it.
  const uint64_t serial = name ? splint_SerialOf(splint_Text(name)) : 0;
  // The failing unlink is what tells that there is no such printer; no load is needed first.
  if (!name || unlink(local_FileOf(splint_Text(name)).c_str()) != 0) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  unlink(splint_PrinterDataFile(splint_Text(name)).c_str());
  splint_NoteChange(serial, PRINTER_CHANGE_DELETE_PRINTER);
  return TRUE;
}

PLATAPI BOOL OpenPrinterW(LPWSTR printerName, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults) {
  if (!printer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *printer = nullptr;
  PrinterInfo info;
  if (!printerName || !printerName[0] || !local_Load(splint_Text(printerName), info)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  // No defaults, or a wanted access of 0, asks for plain use, which the check below lets through.
  ACCESS_MASK access = defaults && defaults->DesiredAccess ? defaults->DesiredAccess : PRINTER_ACCESS_USE;
  if ((access & PRINTER_ACCESS_ADMINISTER) && (info.accessFlags & PLAT_SPL_DENY_FULL_ACCESS)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (splrec_ShouldFail(PLAT_SPL_CALL_OPEN)) return FALSE;
  // The handle keeps the name and serial rather than the record, so later calls read the printer
  // as it is then and can follow a rename.
  PrinterHandle* object = new PrinterHandle{info.name, info.serial, access};
  HANDLE h = plat_HandleAlloc(PLAT_HK_PRINTER, object, local_DestroyHandle);
  if (!h) {
    // Without a handle the object still belongs to this function; once there is one,
    // local_DestroyHandle deletes it.
    delete object;
    return FALSE;
  }
  *printer = h;
  return TRUE;
}

PLATAPI BOOL ClosePrinter(HANDLE printer) {
  if (!plat_HandleFree(printer, PLAT_HK_PRINTER)) return FALSE;
  // Asked only after the handle is freed, so a failure made here doesn't leave it open and the
  // caller must not close it again.
  return splrec_ShouldFail(PLAT_SPL_CALL_CLOSE) ? FALSE : TRUE;
}

PLATAPI BOOL GetPrinterDriverW(HANDLE printer, LPWSTR environment, DWORD level, LPBYTE driverInfo, DWORD bufferSize,
                               LPDWORD needed) {
  PrinterHandle* object = static_cast<PrinterHandle*>(plat_HandleGet(printer, PLAT_HK_PRINTER));
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!needed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *needed = 0;
  if (environment && plat_wcsicmp(environment, PLAT_SPOOLER_ENVIRONMENT) != 0) {
    SetLastError(ERROR_INVALID_ENVIRONMENT);
    return FALSE;
  }
  if (level != 2 && level != 3) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // Holding this pointer keeps the record alive for the whole call; info and the strings below
  // refer into it and are not copies.
  const std::shared_ptr<const LoadedPrinter> loaded = local_Loaded(local_FileOf(object->name));
  if (!loaded->found) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return FALSE;
  }
  const PrinterInfo& info = loaded->info;
  // Without a configuration module of its own the driver module serves.
  const std::u16string& config = info.configFile.empty() ? info.driverPath : info.configFile;
  const std::u16string monitor, datatype = u"RAW";
  std::u16string dependent;
  // Each file brings its own zero, and the one counted in size()+1 below closes the list: a and b
  // become a, zero, b, zero, zero.
  for (const std::u16string& file : info.dependentFiles) dependent += file + u'\0';
  // An empty list still ends with its empty string.
  if (dependent.empty()) dependent.push_back(u'\0');
  const DWORD head = level == 2 ? sizeof(DRIVER_INFO_2W) : sizeof(DRIVER_INFO_3W);
  // The order has to match slots below entry by entry. The first five are the strings of level 2,
  // so new ones may only be added behind them.
  const std::u16string* strings[] = {&info.driverName, &info.environment, &info.driverPath, &info.dataFile,
                                     &config,          &info.helpFile,    &dependent,       &monitor,
                                     &datatype};
  const size_t count = level == 2 ? 5 : 9;
  DWORD size = head;
  // The same lengths local_Put advances by, so the fill ends exactly at size.
  for (size_t i = 0; i < count; ++i) size += static_cast<DWORD>((strings[i]->size() + 1) * sizeof(WCHAR));
  *needed = size;
  // *needed is set by now, so a first call without a buffer learns the size to come back with.
  if (!driverInfo || bufferSize < size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  DRIVER_INFO_3W full{};
  DWORD tail = head;
  full.cVersion = info.driverVersion;
  LPWSTR* slots[] = {&full.pName,      &full.pEnvironment,     &full.pDriverPath,  &full.pDataFile,
                     &full.pConfigFile, &full.pHelpFile,       &full.pDependentFiles, &full.pMonitorName,
                     &full.pDefaultDataType};
  for (size_t i = 0; i < count; ++i) *slots[i] = local_Put(driverInfo, tail, *strings[i]);
  // Level 2 is the front of level 3.
  static_assert(offsetof(DRIVER_INFO_3W, pConfigFile) == offsetof(DRIVER_INFO_2W, pConfigFile));
  // The structure is filled as level 3 for both levels, and only the first head bytes are copied;
  // for level 2 that leaves out the fields behind pConfigFile.
  memcpy(driverInfo, &full, head);
  return TRUE;
}

// ------------------------------------------------ shared with the spooler

SplPrinterHandle* splint_HandleOnly(HANDLE printer) {
  return static_cast<PrinterHandle*>(plat_HandleGet(printer, PLAT_HK_PRINTER));
}

// Gives the handle's current record without copying it, or null when the printer is found neither
// by name nor by serial. A rename noticed here is kept in the handle, so the next call finds the
// file at once.
std::shared_ptr<const SplPrinterRecord> splint_RecordOf(SplPrinterHandle* object) {
  std::shared_ptr<const LoadedPrinter> loaded = local_Loaded(local_FileOf(object->name));
  if (!loaded->found && object->serial) {
    // Renamed (by any process): the identity finds the printer again.
    PrinterInfo info;
    if (splint_FindPrinterBySerial(object->serial, &info)) {
      object->name = info.name;
      loaded = local_Loaded(local_FileOf(object->name));
    }
  }
  if (!loaded->found) return nullptr;
  // Points at info but shares ownership of the whole entry, so the record stays valid for as long
  // as the caller holds it, even after the file is read again.
  return std::shared_ptr<const SplPrinterRecord>(loaded, &loaded->info);
}

// Returns null only when plat_HandleGet finds no printer object. A printer deleted meanwhile still
// gives its object, so callers that need the record have to load it and check.
SplPrinterHandle* splint_HandleObject(HANDLE printer) {
  auto* object = static_cast<PrinterHandle*>(plat_HandleGet(printer, PLAT_HK_PRINTER));
  struct stat st;
  // Only asks whether the file is there, which spares reading the record on every call; the search
  // through the folder runs just when it is missing.
  if (object && object->serial && stat(local_FileOf(object->name).c_str(), &st) != 0) {
    // Renamed (by any process): the identity finds the printer again.
    PrinterInfo info;
    if (splint_FindPrinterBySerial(object->serial, &info)) object->name = info.name;
  }
  return object;
}

// Goes through the printer files one by one until a serial matches, so its cost grows with the
// number of printers. It is meant for when the name has failed.
bool splint_FindPrinterBySerial(uint64_t serial, SplPrinterRecord* record) {
  // Records without an identity hold 0 as well, so a search for it could return an unrelated
  // printer.
  if (serial == 0) return false;
  DIR* folder = opendir(local_Folder().c_str());
  if (!folder) return false;
  bool found = false;
  while (dirent* entry = readdir(folder)) {
    const std::string file = entry->d_name;
    // Passes over the .data files, the folder's own dot entries and anything else; 8 is the length
    // of ".printer", and a name has to stand before it.
    if (file.size() <= 8 || file.compare(file.size() - 8, 8, ".printer") != 0) continue;
    PrinterInfo info;
    if (local_LoadFile(local_Folder() + "/" + file, info) && info.serial == serial) {
      *record = info;
      found = true;
      break;
    }
  }
  closedir(folder);
  return found;
}

// 0 means either no such printer or one without an identity.
uint64_t splint_SerialOf(const std::u16string& name) {
  PrinterInfo info;
  return local_Load(name, info) ? info.serial : 0;
}

// Returns 0 or an error code and leaves the last error alone. On success record carries the new
// name; the serial stays the same, which is how open handles find the printer again.
DWORD splint_RenamePrinter(SplPrinterRecord* record, const std::u16string& newName) {
  if (newName.empty()) return ERROR_INVALID_PRINTER_NAME;
  const std::string from = local_FileOf(record->name), to = local_FileOf(newName);
  PrinterInfo other;
  // A change of case only, such as office to Office, leads to the same file and is let through;
  // the store then just rewrites the record with the new spelling.
  if (from != to && local_Load(newName, other)) return ERROR_PRINTER_ALREADY_EXISTS;
  const std::string dataFrom = splint_PrinterDataFile(record->name), dataTo = splint_PrinterDataFile(newName);
  const std::u16string oldName = record->name;
  record->name = newName;
  // The new file is written before the old one goes, so the printer can be found at any moment;
  // for a short while both files carry the same serial.
  if (!local_Store(*record)) {
    // Put back so that the caller's record still matches the file on disk.
    record->name = oldName;
    return ERROR_WRITE_FAULT;
  }
  // With one and the same file the unlink would remove the record just stored.
  if (from != to) {
    rename(dataFrom.c_str(), dataTo.c_str());
    unlink(from.c_str());
  }
  return 0;
}

bool splint_LoadPrinter(const std::u16string& name, SplPrinterRecord* record) {
  *record = SplPrinterRecord{};
  // Uses the reset above: a failed load doesn't touch the record, so the caller sees defaults and
  // not the values of an earlier printer.
  return local_Load(name, *record);
}

bool splint_StorePrinter(const SplPrinterRecord& record) { return local_Store(record); }

std::string splint_PrinterFile(const std::u16string& name) { return local_FileOf(name); }

std::string splint_PrinterDataFile(const std::u16string& name) {
  std::string path = local_FileOf(name);
  // Replaces the 8 characters of ".printer", so the data file shares the folded or hashed name:
  // 414243.printer goes with 414243.data.
  return path.substr(0, path.size() - 8) + ".data";
}
