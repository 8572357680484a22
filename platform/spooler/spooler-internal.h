// Private to platform/spooler: the printer record and handle shared by the
// spooler's files, and the store helpers every piece of spooler state uses.
//
// Layout under the machine root:
//   spool/printers/<hex>.printer   one printer (see spooler-printers.cpp)
//   spool/printers/<hex>.data      its printer data (see spooler-data.cpp)
//   spool/forms.dat                the user forms (see spooler-forms.cpp)
//   spool/jobs/<id>.spl, <id>.job  a job's bytes and its record
//   spool/changes/<serial>.chg     a printer's change counters (spooler-notify.cpp)
//   spool/ports                    the registered ports (spooler-ports.cpp)
//   spool/last-serial              the last printer identity given out
//   spool/write.lock               taken (flock) by every writer
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/spooler.h"
#include "spooler-devmode.h"

// A printer as the store keeps it.
struct SplPrinterRecord {
  std::u16string name, driverName, port, driverPath, dataFile;
  DWORD attributes = PRINTER_ATTRIBUTE_LOCAL;
  std::vector<BYTE> devmode;  // the default devmode, empty when none was set
  DWORD accessFlags = 0;      // PLAT_SPL_DENY_* bits
  std::u16string configFile;  // the configuration module; empty: the driver module
  DWORD driverVersion = PLAT_SPOOLER_DEFAULT_DRIVER_VERSION;  // cVersion
  std::u16string environment = PLAT_SPOOLER_ENVIRONMENT;
  std::vector<std::u16string> dependentFiles;
  std::u16string helpFile;    // the driver's help file; empty: none
  // The per-user default devmodes (level 9), by user name.
  std::vector<std::pair<std::u16string, std::vector<BYTE>>> userDevmodes;
  uint64_t serial = 0;        // the printer's identity for its life (0: a record of old)
};

// The current user's devmode of a printer, null when the user has none.
const std::vector<BYTE>* splint_UserDevmode(const SplPrinterRecord& record);
// Sets (or, with an empty devmode, removes) the current user's devmode.
void splint_SetUserDevmode(SplPrinterRecord& record, std::vector<BYTE> devmode);
// Whether bytes hold a devmode whose own sizes match them.
bool splint_DevmodeUsable(const std::vector<BYTE>& devmode);
// The devmode a caller handed over, dmSize + dmDriverExtra bytes; false
// when its sizes are unusable.
bool splint_TakeDevmode(const DEVMODEW* given, std::vector<BYTE>* devmode);


// ANSI and wide texts through the ANSI code page.
std::string splint_Ansi(const std::u16string& text);
std::u16string splint_FromAnsi(const char* text);

// The object behind a printer handle.
struct SplPrinterHandle {
  std::u16string name;  // the printer's current name (followed across renames)
  uint64_t serial = 0;
  ACCESS_MASK access = PRINTER_ACCESS_USE;
  DWORD jobId = 0;  // the open document's job, 0 when none
  bool inPage = false;
};

// splint_HandleObject: the object of a live printer handle, null otherwise.
// A handle whose printer was renamed takes the new name here.
SplPrinterHandle* splint_HandleObject(HANDLE printer);
// For reads: splint_HandleOnly gives the object with no look at the store;
// splint_RecordOf then gives its printer's record as this process last read
// it (no copy, null when the printer is not installed), following a rename
// by any process when the handle's name has no printer any more.
SplPrinterHandle* splint_HandleOnly(HANDLE printer);
std::shared_ptr<const SplPrinterRecord> splint_RecordOf(SplPrinterHandle* object);

// The printer store (spooler-printers.cpp).
bool splint_LoadPrinter(const std::u16string& name, SplPrinterRecord* record);
bool splint_StorePrinter(const SplPrinterRecord& record);
// Host path of a printer's record file; its data file is the same path with
// ".data" in place of ".printer".
std::string splint_PrinterFile(const std::u16string& name);
std::string splint_PrinterDataFile(const std::u16string& name);
// The printer of an identity, whatever its name now; false when none.
bool splint_FindPrinterBySerial(uint64_t serial, SplPrinterRecord* record);
// Renames a stored printer (record: as loaded; its name becomes newName)
// with its data file; 0 or ERROR_PRINTER_ALREADY_EXISTS,
// ERROR_INVALID_PRINTER_NAME, ERROR_WRITE_FAULT. Write lock held.
DWORD splint_RenamePrinter(SplPrinterRecord* record, const std::u16string& newName);

// A job's record (spooler-jobs.cpp): one file of "key=value" lines.
struct SplJobRecord {
  DWORD id = 0;
  std::u16string document, user, printer, datatype;
  std::string state = "printing";  // printing, done, printed, aborted
  DWORD pages = 0;
  unsigned long long bytes = 0;
  uint64_t printerSerial = 0;  // the printer's identity (0: a record of old)
  bool paused = false;
  uint64_t submitted = 0;  // UTC, 100-ns ticks since 1601
};
std::string splint_JobsFolder();
std::string splint_JobRecordPath(DWORD id);
std::string splint_JobDataPath(DWORD id);
bool splint_ReadJob(DWORD id, SplJobRecord* job);
bool splint_WriteJob(const SplJobRecord& job);

// Change notifications (spooler-notify.cpp): counts the changes (PRINTER_CHANGE_*
// bits) of the printer of serial, for every process's notifications.
void splint_NoteChange(uint64_t serial, DWORD changes);
// The identity of a printer by name (0 when it is not installed).
uint64_t splint_SerialOf(const std::u16string& name);

// Store helpers (spooler-store.cpp).
std::string splint_SpoolFolder();
bool splint_MakeFolders(const std::string& path);
// Replaces path with bytes: a new file in the same folder, then a rename, so
// a reader in any process sees the old file or the new one, never a part.
bool splint_WriteAtomic(const std::string& path, std::span<const std::byte> bytes);
// Reads a whole file; false when it is missing or unreadable.
bool splint_ReadWhole(const std::string& path, std::vector<std::byte>* bytes);

// Serialises the spooler's read-modify-write steps across every process of
// the machine (and the threads of this one).
class SplWriteLock {
 public:
  SplWriteLock();
  ~SplWriteLock();
  SplWriteLock(const SplWriteLock&) = delete;
  SplWriteLock& operator=(const SplWriteLock&) = delete;

 private:
  int fd_;
};

std::string splint_Utf8(const std::u16string& text);
std::u16string splint_Wide(const std::string& text);
std::u16string splint_Text(LPCWSTR text);
// Whether two printer-data, form or printer names are the same (case-insensitive).
bool splint_SameName(const std::u16string& a, const std::u16string& b);

// Little-endian byte helpers over bounded buffers.
void splint_PutU32(std::vector<std::byte>& out, uint32_t v);
void splint_PutText(std::vector<std::byte>& out, const std::u16string& text);
struct SplReader {
  std::span<const std::byte> bytes;
  size_t pos = 0;
  bool ok = true;
  uint32_t u32();
  std::u16string text();  // u32 length in UTF-16 units, then the units
  std::vector<BYTE> blob(uint32_t size);
};
// Appends magic + body + checksum; Verify checks and strips them.
std::vector<std::byte> splint_Seal(const char magic[4], const std::vector<std::byte>& body);
bool splint_Unseal(const char magic[4], const std::vector<std::byte>& file, std::span<const std::byte>* body);

// The counts of an Enum* call, cleared; false with ERROR_INVALID_PARAMETER
// when either is missing.
bool splint_EnumStart(LPDWORD needed, LPDWORD returned);
// Copies a UTF-16 string (with its NUL) to base + tail and advances tail.
LPWSTR splint_PutString(BYTE* base, DWORD& tail, const std::u16string& text);
inline DWORD splint_StringBytes(const std::u16string& text) {
  return static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
}

// A printer-data value as the store keeps it.
struct SplValue {
  std::u16string key;   // empty: the driver's own key of the plain calls
  std::u16string name;  // as first written
  DWORD type = 0;
  std::vector<BYTE> data;
};

// A printer's values of every key in the order they were first written
// (spooler-data.cpp); a missing or damaged file is a printer without data.
std::vector<SplValue> splint_LoadData(const std::u16string& printer);
// The same, shared: the copy this process keeps while the data file is unchanged.
std::shared_ptr<const std::vector<SplValue>> splint_DataOf(const std::u16string& printer);
// A read of the driver's key in two halves, as GetPrinterDataW does it:
// the find (the printer, the name, the read failure a test sets up, the
// value; *values keeps it alive) and the copy out (type, *needed, the
// bytes or ERROR_MORE_DATA).
DWORD splint_FindDriverValue(HANDLE printer, LPCWSTR valueName, std::shared_ptr<const std::vector<SplValue>>* values,
                             const SplValue** value);
DWORD splint_CopyValue(const SplValue& v, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed);

// Test hooks (spooler-hooks.cpp): whether this call of the kind
// (PLAT_SPL_FAIL_WRITE / _READ / _DELETE) is the one set up to fail; counts the call.
bool splint_ShouldFail(DWORD kind);

// The printer's user-interface module (spooler-modules.cpp), kept loaded
// between calls as the print client keeps it: loaded at the first call that
// needs it, loaded again once its file or the driver entry has changed and
// no call still runs in the old one, and freed at a machine reset and at
// exit. splint_UseDriverModule gives the module for one call (null when
// there is none or it does not load) and sets *use, which the call hands to
// splint_DoneDriverModule when it ends.
HMODULE splint_UseDriverModule(const SplPrinterRecord& record, uint64_t* use);
void splint_DoneDriverModule(uint64_t use);
// A library of the spooler's calls (file, by the loader's bare-name rules
// from the platform's folder), kept the same way from its first use to a
// machine reset or exit; each use ends with splint_DoneDriverModule.
HMODULE splint_UseLibrary(const char16_t* file, uint64_t* use);
