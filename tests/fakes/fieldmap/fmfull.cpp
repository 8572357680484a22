// fmfull64.dll: a field map with every entry point the driver-data library
// can bind. The eight value, text, font and user-record entries forward to
// the real fieldmap64.dll beside it; the optional ones work on the session
// record's lists and blocks (fm-items.h), and the document-property ones
// write and read the session's one-time data file in the layout of the
// driver's job side data. Every call the library makes is logged, one line
// each, to <root>/log/fmfull.log.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fm-items.h"
#include "platform/platform.h"
#include "platform/thread-value.h"

namespace {

// The entries of the real library, by name. One that is not found stays null, and its wrapper
// below then answers DDM_ERR_FAILED instead of calling it.
struct RealFieldMap {
  HMODULE module = nullptr;
  PFN_DMA_GetValue getValue = nullptr;
  PFN_DMA_SetValue setValue = nullptr;
  PFN_DMA_GetStringData getString = nullptr;
  PFN_DMA_SetStringData setString = nullptr;
  PFN_DMA_GetLogFontData getFont = nullptr;
  PFN_DMA_SetLogFontData setFont = nullptr;
  PFN_DMA_GetUserSettingInfo getUser = nullptr;
  PFN_DMA_SetUserSettingInfo setUser = nullptr;
};

RealFieldMap g_real;

// The real field map, loaded at the first call.
RealFieldMap& local_Real() {
  RealFieldMap& real = g_real;
  // The module handle marks the work as done, so a load that failed is tried again at the next
  // call.
  if (!real.module) {
    real.module = LoadLibraryW(u"fieldmap64.dll");
    if (real.module) {
      real.getValue = fieldmap_ProcAs<PFN_DMA_GetValue>(GetProcAddress(real.module, "DMA_GetValue"));
      real.setValue = fieldmap_ProcAs<PFN_DMA_SetValue>(GetProcAddress(real.module, "DMA_SetValue"));
      real.getString = fieldmap_ProcAs<PFN_DMA_GetStringData>(GetProcAddress(real.module, "DMA_GetStringData"));
      real.setString = fieldmap_ProcAs<PFN_DMA_SetStringData>(GetProcAddress(real.module, "DMA_SetStringData"));
      real.getFont = fieldmap_ProcAs<PFN_DMA_GetLogFontData>(GetProcAddress(real.module, "DMA_GetLogFontData"));
      real.setFont = fieldmap_ProcAs<PFN_DMA_SetLogFontData>(GetProcAddress(real.module, "DMA_SetLogFontData"));
      real.getUser = fieldmap_ProcAs<PFN_DMA_GetUserSettingInfo>(GetProcAddress(real.module, "DMA_GetUserSettingInfo"));
      real.setUser = fieldmap_ProcAs<PFN_DMA_SetUserSettingInfo>(GetProcAddress(real.module, "DMA_SetUserSettingInfo"));
    }
  }
  return real;
}

// Calls the items code makes back into the record's entries are not the
// library's: only the outermost call of a thread is logged. The double is
// loaded and freed while threads run, so no thread-local storage.
ThreadValue<int> g_depth;
// Counts how deep a thread is inside this library's entries. The DMA_ exports declare one as their
// first statement, so it covers both the work and the logging, and the destructor lowers the count
// however the call ends. An item entry called from outside runs at depth 1; a value entry it calls
// back through the record runs at 2.
struct Depth {
  Depth() { ++g_depth.get(); }
  ~Depth() { --g_depth.get(); }
};

// Logs a finished call and passes its result on. The result is an argument, so the work is done
// before the line is written. The type is a parameter because most entries answer a LONG code but
// the size query a DWORD.
template <typename R>
R local_Note(const std::string& call, R rc) {
  // Depth 1 is the outermost call; deeper ones return their result without a line.
  if (g_depth.get() == 1) {
    const std::string folder = std::string(plat_GetMachineRoot()) + "/log";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // Opened for appending and closed again for each line, so a test can read the log between
    // calls.
    std::ofstream out(folder + "/fmfull.log", std::ios::app);
    out << call << " rc=" << static_cast<long>(rc) << "\n";
  }
  return rc;
}

// Four hexadecimal digits, as in the in-memory table's log: 374 becomes 0x0176.
std::string local_Id(WORD dmaid) {
  char text[16];
  snprintf(text, sizeof text, "0x%04X", dmaid);
  return text;
}

// For kind 5 the pointer itself carries a number in its low 16 bits and must not be read as text:
// a pointer value of 3 is logged as 3. For the other kinds it is a text or null.
std::string local_Name(DWORD kind, const CHAR* name) {
  if (kind == 5) return std::to_string(reinterpret_cast<uintptr_t>(name) & 0xFFFF);
  return name ? std::string(name) : std::string("(null)");
}

// The one-time file the session made, as DMAID 374 of its devmode names it;
// empty when the record names none.
std::string local_OneTimeFile(const DdmAccessRecord* r) {
  std::vector<CHAR> text(520, 0);
  DWORD size = static_cast<DWORD>(text.size());
  RealFieldMap& real = local_Real();
  // Asks the real field map directly rather than the export of this library, so the lookup adds no
  // line to the log.
  if (!real.getString || real.getString(r, 374, text.data(), &size) != DDM_OK) return {};
  const std::string name = text.data();
  // The devmode may carry a name that this session did not make. Only a name equal to the record's
  // own is used, so another file is neither read nor overwritten.
  if (!r->oneTimeFile || name != r->oneTimeFile) return {};
  return name;
}

// Turns a path of the driver's side into one the host's file streams can open. Each byte becomes
// one UTF-16 unit, which suits ASCII names. A failed conversion gives an empty path, and opening
// that fails in the callers.
std::string local_HostPath(const std::string& path) {
  std::u16string wide(path.begin(), path.end());
  char host[1024] = {};
  return plat_ToHostPath(reinterpret_cast<const WCHAR*>(wide.c_str()), host, sizeof host) ? host : "";
}

// An empty TMBINFO section: the tag and a payload size of 0.
std::vector<BYTE> local_EmptyTmbSection() {
  std::vector<BYTE> section(20, 0);
  const char16_t tag[] = u"TMBINFO";
  // Seven letters and the NUL fill bytes 0 to 15; bytes 16 to 19 keep the zero payload size.
  memcpy(section.data(), tag, sizeof tag);
  return section;
}

// Starts the file afresh with the N_Dev block and the TMB section behind it. It has to run before
// local_AppendOneTime, since truncating drops any fax data already there. A session without a
// one-time file is no error.
LONG local_WriteDocProp(DdmAccessRecord* r, const DdmDocPropBlock& b) {
  const std::string file = local_OneTimeFile(r);
  if (file.empty()) return DDM_OK;  // no one-time data asked for
  std::ofstream out(local_HostPath(file), std::ios::binary | std::ios::trunc);
  if (b.nDev) out.write(reinterpret_cast<const char*>(b.nDev), b.nDevSize);
  // A TMB section is written even when the caller has none: DMA_ReplaceDocProp finds the fax data
  // by stepping over this section, and without it would take fax bytes for its header.
  std::vector<BYTE> tmb = b.tmbInfo ? std::vector<BYTE>(b.tmbInfo, b.tmbInfo + b.tmbInfoSize) : local_EmptyTmbSection();
  out.write(reinterpret_cast<const char*>(tmb.data()), static_cast<std::streamsize>(tmb.size()));
  return out ? DDM_OK : DDM_ERR_FAILED;
}

// Adds the fax data behind the two blocks local_WriteDocProp wrote. Without a file or fax data
// there is nothing to do, which counts as success.
LONG local_AppendOneTime(DdmAccessRecord* r, const DdmDocPropBlock& b) {
  const std::string file = local_OneTimeFile(r);
  if (file.empty() || !b.fax) return DDM_OK;
  std::ofstream out(local_HostPath(file), std::ios::binary | std::ios::app);
  out.write(reinterpret_cast<const char*>(b.fax), b.faxSize);
  return out ? DDM_OK : DDM_ERR_FAILED;
}

// The sizes as the caller passed them, also for blocks that are not written.
std::string local_Sizes(const DdmDocPropBlock& b) {
  std::ostringstream text;
  text << " nDev=" << b.nDevSize << " tmb=" << b.tmbInfoSize << " fax=" << b.faxSize << " sp=" << b.spInfoSize;
  return text.str();
}

// Reads the size fields low byte first, whatever their alignment: 10 27 00 00 gives 10000. The top
// byte is shifted as a DWORD because from 0x80 on it would not fit a signed int.
DWORD local_Le32(const BYTE* p) { return static_cast<DWORD>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<DWORD>(p[3]) << 24; }

}  // namespace

DRV_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // The handle is set only if some call loaded the real field map. Resetting the structure drops
  // the entry pointers together with the module they point into.
  if (reason == DLL_PROCESS_DETACH && g_real.module) {
    FreeLibrary(g_real.module);
    g_real = RealFieldMap{};
  }
  return TRUE;
}

// ------------------------------------------------- the required entries

DRV_EXPORT LONG DMA_GetValue(const DdmAccessRecord* r, WORD dmaid, LONG* value) {
  // Must stand before the forwarded call: the log line is written only while this guard holds the
  // depth at 1.
  Depth d;
  RealFieldMap& real = local_Real();
  return local_Note("DMA_GetValue " + local_Id(dmaid), real.getValue ? real.getValue(r, dmaid, value) : DDM_ERR_FAILED);
}

DRV_EXPORT LONG DMA_SetValue(const DdmAccessRecord* r, WORD dmaid, DWORD value) {
  Depth d;
  RealFieldMap& real = local_Real();
  // The value is logged as an unsigned decimal, so -1 shows as 4294967295.
  return local_Note("DMA_SetValue " + local_Id(dmaid) + " " + std::to_string(value),
                    real.setValue ? real.setValue(r, dmaid, value) : DDM_ERR_FAILED);
}

DRV_EXPORT LONG DMA_GetStringData(const DdmAccessRecord* r, WORD dmaid, CHAR* buffer, DWORD* length) {
  Depth d;
  RealFieldMap& real = local_Real();
  return local_Note("DMA_GetStringData " + local_Id(dmaid),
                    real.getString ? real.getString(r, dmaid, buffer, length) : DDM_ERR_FAILED);
}

DRV_EXPORT LONG DMA_SetStringData(const DdmAccessRecord* r, WORD dmaid, const CHAR* text, DWORD length) {
  Depth d;
  RealFieldMap& real = local_Real();
  // The log names the field but leaves out the text that was set.
  return local_Note("DMA_SetStringData " + local_Id(dmaid),
                    real.setString ? real.setString(r, dmaid, text, length) : DDM_ERR_FAILED);
}

DRV_EXPORT LONG DMA_GetLogFontData(const DdmAccessRecord* r, WORD dmaid, LOGFONTA* font, DWORD* size) {
  Depth d;
  RealFieldMap& real = local_Real();
  return local_Note("DMA_GetLogFontData " + local_Id(dmaid),
                    real.getFont ? real.getFont(r, dmaid, font, size) : DDM_ERR_FAILED);
}

DRV_EXPORT LONG DMA_SetLogFontData(const DdmAccessRecord* r, WORD dmaid, const LOGFONTA* font, DWORD size) {
  Depth d;
  RealFieldMap& real = local_Real();
  return local_Note("DMA_SetLogFontData " + local_Id(dmaid),
                    real.setFont ? real.setFont(r, dmaid, font, size) : DDM_ERR_FAILED);
}

DRV_EXPORT LONG DMA_GetUserSettingInfo(const DdmAccessRecord* r, void* record, DWORD* size) {
  Depth d;
  RealFieldMap& real = local_Real();
  return local_Note("DMA_GetUserSettingInfo", real.getUser ? real.getUser(r, record, size) : DDM_ERR_FAILED);
}

DRV_EXPORT LONG DMA_SetUserSettingInfo(const DdmAccessRecord* r, const void* record, DWORD size) {
  Depth d;
  RealFieldMap& real = local_Real();
  return local_Note("DMA_SetUserSettingInfo " + std::to_string(size),
                    real.setUser ? real.setUser(r, record, size) : DDM_ERR_FAILED);
}

// ------------------------------------------------- the optional entries

DRV_EXPORT DWORD DMA_QueryStructSize(DWORD kind) {
  Depth d;
  // The rc in this line is the size in bytes, not an error code.
  return local_Note("DMA_QueryStructSize " + std::to_string(kind), fake_QueryStructSize(kind));
}

DRV_EXPORT LONG DMA_GetNameFromInfo(const BYTE* item, DWORD kind, DWORD* length, CHAR* name) {
  Depth d;
  // A null name asks for the length only; the log tells the two steps apart.
  return local_Note("DMA_GetNameFromInfo " + std::to_string(kind) + (name ? " fetch" : " size"),
                    fake_GetNameFromInfo(item, kind, length, name));
}

DRV_EXPORT LONG DMA_AccessibleData(DdmAccessRecord* r, DWORD kind, const CHAR* name) {
  Depth d;
  return local_Note("DMA_AccessibleData " + std::to_string(kind) + " " + local_Name(kind, name),
                    fake_AccessibleData(r, kind, name));
}

DRV_EXPORT LONG DMA_ApplyData(DdmAccessRecord* r, DWORD kind, DWORD mode, const CHAR* name) {
  Depth d;
  return local_Note("DMA_ApplyData " + std::to_string(kind) + " " + std::to_string(mode) + " " + local_Name(kind, name),
                    fake_ApplyData(r, kind, mode, name));
}

DRV_EXPORT LONG DMA_DeleteData(DdmAccessRecord* r, DWORD kind, const CHAR* name) {
  Depth d;
  return local_Note("DMA_DeleteData " + std::to_string(kind) + " " + local_Name(kind, name),
                    fake_DeleteData(r, kind, name));
}

DRV_EXPORT LONG DMA_SetFaxAddressNum(DdmAccessRecord* r, DWORD add, DWORD count) {
  Depth d;
  // A fax header made empty by the library gets the section tag the
  // driver's side data carries.
  if (r && r->faxHeader && r->faxHeader[0] == 0) {
    // The tag takes 16 bytes with its NUL and so ends just before the address count at
    // FAKE_FAX_COUNT_OFFSET. Its first byte is not 0, so later calls leave the header alone.
    const char16_t tag[] = u"RFAX001";
    memcpy(r->faxHeader, tag, sizeof tag);
  }
  return local_Note("DMA_SetFaxAddressNum " + std::to_string(add) + " " + std::to_string(count),
                    fake_SetFaxAddressNum(r, add, count));
}

DRV_EXPORT LONG DMA_GetFaxAddressNum(const BYTE* header, WORD* count) {
  Depth d;
  return local_Note("DMA_GetFaxAddressNum", fake_GetFaxAddressNum(header, count));
}

DRV_EXPORT LONG DMA_EnumDMAID_ByTargetInfo(DdmAccessRecord* r, DWORD kind, DWORD* count, DdmDmaIdEntry* list) {
  Depth d;
  return local_Note("DMA_EnumDMAID_ByTargetInfo " + std::to_string(kind), fake_EnumDMAID_ByTargetInfo(r, kind, count, list));
}

DRV_EXPORT LONG DMA_GetStringData_StrLength(const DdmAccessRecord* r, WORD dmaid, CHAR* buffer, DWORD* size) {
  Depth d;
  return local_Note("DMA_GetStringData_StrLength " + local_Id(dmaid), fake_GetStringData_StrLength(r, dmaid, buffer, size));
}

DRV_EXPORT LONG DMA_SetStringData_StrLength(const DdmAccessRecord* r, WORD dmaid, const CHAR* text, DWORD size) {
  Depth d;
  return local_Note("DMA_SetStringData_StrLength " + local_Id(dmaid), fake_SetStringData_StrLength(r, dmaid, text, size));
}

DRV_EXPORT LONG DMA_ExtractDocProp(DdmAccessRecord* r, BYTE* nDev, DWORD nDevSize, BYTE* tmb, DWORD tmbSize, BYTE* fax,
                                   DWORD faxSize, BYTE* sp, DWORD spSize) {
  Depth d;
  // Filled by position, so the arguments must keep the field order of DdmDocPropBlock. Both forms
  // of the call then share one writer. The sp block is only logged, as the file has no section for
  // it.
  const DdmDocPropBlock b{nDev, nDevSize, tmb, tmbSize, fax, faxSize, sp, spSize};
  return local_Note("DMA_ExtractDocProp" + local_Sizes(b), local_WriteDocProp(r, b));
}

DRV_EXPORT LONG DMA_ExtractDocPropEx(DdmAccessRecord* r, const DdmDocPropBlock* b) {
  Depth d;
  // The block is read for the log before anything else, so b must not be null.
  return local_Note("DMA_ExtractDocPropEx" + local_Sizes(*b), local_WriteDocProp(r, *b));
}

DRV_EXPORT LONG DMA_ExtractOneTime(DdmAccessRecord* r, BYTE* nDev, DWORD nDevSize, BYTE* tmb, DWORD tmbSize, BYTE* fax,
                                   DWORD faxSize, BYTE* sp, DWORD spSize) {
  Depth d;
  const DdmDocPropBlock b{nDev, nDevSize, tmb, tmbSize, fax, faxSize, sp, spSize};
  // Only the fax part reaches the file; the other three show up in the log by their sizes.
  return local_Note("DMA_ExtractOneTime" + local_Sizes(b), local_AppendOneTime(r, b));
}

DRV_EXPORT LONG DMA_ExtractOneTimeEx(DdmAccessRecord* r, const DdmDocPropBlock* b) {
  Depth d;
  return local_Note("DMA_ExtractOneTimeEx" + local_Sizes(*b), local_AppendOneTime(r, *b));
}

// The one-time file the devmode names, taken apart into its N_Dev block,
// TMB block and fax data: the sizes first, then the bytes.
DRV_EXPORT LONG DMA_ReplaceDocProp(DdmAccessRecord* r, DdmDocPropBlock* b) {
  Depth d;
  // Without a one-time file the path is empty, the open fails and the branch below answers.
  std::ifstream in(local_HostPath(local_OneTimeFile(r)), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const BYTE* p = reinterpret_cast<const BYTE*>(bytes.data());
  const size_t size = bytes.size();
  LONG rc = DDM_ERR_FAILED;
  // Reading through the buffer iterators does not touch the stream's state, so this is true only
  // when the file could not be opened; an empty file goes on to the size checks.
  if (!in) {
    // No one-time data: four sizes of 0, then nothing to hand back. The
    // two calls look the same, so the record that was told the sizes last
    // is remembered.
    static const DdmAccessRecord* told = nullptr;
    // For one record the first call stores it and answers DDM_ERR_MORE_DATA, the second finds it
    // and answers DDM_OK, and the third starts over. A size call for another record in between
    // makes this record start again with the sizes.
    const bool fetch = told == r;
    *b = DdmDocPropBlock{};
    told = fetch ? nullptr : r;
    return local_Note(std::string("DMA_ReplaceDocProp") + (fetch ? " fetch" : " size"),
                      fetch ? DDM_OK : DDM_ERR_MORE_DATA);
  }
  // The checks go from the front: each header must lie inside the file before its size field is
  // read. A file that fails one leaves b untouched and answers DDM_ERR_FAILED.
  if (size >= 24) {
    // With a payload of 100 the N_Dev block takes 124 bytes, so the file needs at least 144 for
    // the TMB header. If that has no payload and the file has 200 bytes, the remaining 56 are fax
    // data. The sums use size_t so that a huge stored size cannot wrap in 64 bits and pass the
    // checks.
    const size_t nDev = 24 + size_t{local_Le32(p + 20)};
    if (nDev + 20 <= size) {
      const size_t tmb = 20 + size_t{local_Le32(p + nDev + 16)};
      if (nDev + tmb <= size) {
        const size_t fax = size - nDev - tmb;
        // A null nDev asks for the sizes. On the second call the buffers must hold the sizes
        // reported here, as the copies below take their lengths from the file.
        if (!b->nDev) {
          b->nDevSize = static_cast<DWORD>(nDev);
          b->tmbInfoSize = static_cast<DWORD>(tmb);
          b->faxSize = static_cast<DWORD>(fax);
          b->spInfoSize = 0;
          rc = DDM_ERR_MORE_DATA;
        } else {
          memcpy(b->nDev, p, nDev);
          // These two may be null even in a fetch, and their part is then left out.
          if (b->tmbInfo) memcpy(b->tmbInfo, p + nDev, tmb);
          if (b->fax) memcpy(b->fax, p + nDev + tmb, fax);
          rc = DDM_OK;
        }
      }
    }
  }
  return local_Note(std::string("DMA_ReplaceDocProp") + (b->nDev ? " fetch" : " size"), rc);
}

DRV_EXPORT LONG DMA_CheckAndUpdateNonDev(HANDLE, DdmAccessRecord*, BYTE**, DWORD* size) {
  Depth d;
  // Changes nothing and reports success; a null size is logged as 0.
  return local_Note("DMA_CheckAndUpdateNonDev " + std::to_string(size ? *size : 0), DDM_OK);
}
