// Job-owner lines: the outside job-owner string library, bound by name once
// per header build, and the N-up, host-address, job-owner and host-name
// lines it answers.
#include <cstring>
#include <string>

#include "common/ddd.h"
#include "common/module.h"
#include "common/pjl.h"
#include "platform/platform.h"

namespace {

constexpr char16_t kJobAttr[] = u"@PJL SET JOBATTR=";
constexpr char kUnknownUser[] = "UnknownUser";

// The library's name must be a plain file name: a database cannot point the
// driver at a library elsewhere.
bool local_IsPlainName(const WCHAR* name) {
  if (!name || !name[0]) return false;
  std::u16string n(name);
  if (n == u"." || n == u"..") return false;
  return n.find_first_of(u"\\/:") == std::u16string::npos;
}

// One answer of the library as a line (without its line end).
int local_WriteAnswer(const char* buffer, int bufferBytes, DWORD features, PjlBuffer* out) {
  std::string text(buffer, strnlen(buffer, static_cast<size_t>(bufferBytes)));
  if (text.empty()) return 0;
  std::u16string wide = pjl_AnsiToWide(text.c_str());
  if (features & PJL_FEATURE_ATTRIBUTE) wide = std::u16string(kJobAttr) + u"\"" + wide + u"\"";
  return pjl_WriteString(wide.c_str(), out);
}

// An entry of the library in its own shape (null when missing).
template <typename Fn>
Fn local_Entry(PjlOwnerBinding* owner, int entry) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(pjl_OwnerBind(owner, entry)));
}

int local_LineEnd(const WCHAR* lineEnd, PjlBuffer* out) { return pjl_WriteString(lineEnd ? lineEnd : u"\n", out); }

int local_WriteJobOwner(PjlOwnerBinding* owner, PjlJobContext* context, DWORD features, PjlBuffer* out) {
  bool account = (pjl_GetNumber(context, 5163) & 0xFF) != 0;
  LONG kind = pjl_GetNumber(context, account ? 5178 : 5127) & 0xFFFF;
  DDMID ownerSetting = account ? 5150 : 5121;
  int mode, count, tray;
  if (features & (PJL_FEATURE_NUP | PJL_FEATURE_HOST_ADDRESS)) {
    mode = 1 + ((features & PJL_FEATURE_HOST_NAME) ? 4 : 0);
    count = 0;
    tray = 0;
  } else {
    if (kind == 0 || kind == 1 || kind == 5 || kind == 7) mode = 3;
    else if (kind == 3 || kind == 4 || kind == 6) mode = 4;
    else return 0;
    count = static_cast<int>(pjl_GetNumber(context, 295));
    if (count == 1) {
      LONG layout = pjl_GetNumber(context, 321);
      if (layout == 1) count = 100;
      else if (layout == 2) count = 2;
    }
    tray = pjl_OwnerTrayCode(context, features);
  }
  char buffer[PJL_OWNER_TEXT_BYTES + 1] = {};
  int size = PJL_OWNER_TEXT_BYTES;
  WORD word = 0;
  bool popup = (features & PJL_FEATURE_ACCOUNT) && pjl_GetNumber(context, account ? 5165 : 5164) == 1;
  int r;
  if (popup || kind == 1 || (kind >= 4 && kind <= 7)) {
    std::string text;
    if (popup) {
      if (pjl_GetNumber(context, 5183) == 1) {
        text = kUnknownUser;
      } else {
        WCHAR wide[512];
        pjl_GetTextSetting(context, 5174, wide, 512);
        text = pjl_ToAnsi(wide);
      }
    } else {
      WCHAR wide[512];
      pjl_GetTextSetting(context, ownerSetting, wide, 512);
      text = pjl_ToAnsi(wide);
    }
    auto fn = local_Entry<PFN_PJL_OWNER_INPUT>(owner, PJL_OWNER_FROM_INPUT);
    if (!fn) return PJL_ERR_OWNER;
    r = fn(mode, text.c_str(), count, tray, buffer, &size, &word);
  } else if (kind == 0 || kind == 3) {
    auto fn = local_Entry<PFN_PJL_OWNER_USER_HOST>(owner, PJL_OWNER_FROM_USER_HOST);
    if (!fn) return PJL_ERR_OWNER;
    r = fn(mode, count, tray, buffer, &size, &word);
  } else {
    return 0;
  }
  if (r == 0) return PJL_ERR_OWNER;
  return local_WriteAnswer(buffer, PJL_OWNER_TEXT_BYTES, features, out);
}

}  // namespace

// pjl_OwnerBind: an entry of the job-owner library.
// Loads the library on the first call of a build; null when it is missing.
FARPROC pjl_OwnerBind(PjlOwnerBinding* owner, int entry) {
  if (!owner || entry < 0 || entry >= PJL_OWNER_ENTRIES) return nullptr;
  if (!owner->tried) {
    owner->tried = TRUE;
    WCHAR* name = nullptr;
    WCHAR folder[MAX_PATH] = {};
    if (ddd_GetTextByKind(owner->main, 3, &name) == DDD_OK && local_IsPlainName(name) &&
        mod_GetDirectory(folder, sizeof folder)) {
      std::u16string path = std::u16string(folder) + name;
      owner->library = LoadLibraryW(path.c_str());
      if (owner->library) {
        for (int i = 0; i < PJL_OWNER_ENTRIES; ++i)
          owner->entries[i] = GetProcAddress(owner->library, pjl_kOwnerEntryNames[i]);
      }
    }
    ddd_FreeMemory(name);
  }
  return owner->library ? owner->entries[entry] : nullptr;
}

// pjl_OwnerRelease: unloads the library when this build loaded it.
// owner null: nothing.
void pjl_OwnerRelease(PjlOwnerBinding* owner) {
  if (!owner) return;
  if (owner->library) FreeLibrary(owner->library);
  owner->library = nullptr;
  owner->tried = FALSE;
  for (FARPROC& e : owner->entries) e = nullptr;
}

// pjl_NupCode: the library's N-up code of the job.
// Returns the code, or -1 when the library is not called.
int pjl_NupCode(const PjlJobContext* context) {
  LONG layout = pjl_GetNumber(context, 321);
  if (layout == 2) return 1;
  if (layout == 1) {
    LONG grid = pjl_GetNumber(context, 296);
    if (grid == 0x202) return 8;
    if (grid == 0x303) return 10;
    if (grid == 0x404) return 11;
  }
  switch (pjl_GetNumber(context, 295)) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 4;
    case 16: return 6;
    case 32: return 12;
    default: return -1;
  }
}

// pjl_OwnerTrayCode: the tray code handed to the job-owner entries.
// Unknown sources give 11.
int pjl_OwnerTrayCode(const PjlJobContext* context, DWORD features) {
  LONG source;
  if (features & PJL_FEATURE_TRAY_DEFAULT) {
    source = pjl_GetNumber(context, 13);
    if (source == 15) source = pjl_GetNumber(context, 265);
  } else {
    source = pjl_GetNumber(context, 265);
    if (source == 258) source = pjl_GetNumber(context, 13);
  }
  if (source == 4 || source == 260) {
    LONG manual = pjl_GetNumber(context, 388);
    if (manual == 3) return 9;
    if (manual == 1 || manual == 2 || manual == 7 || manual == 8) return 10;
    return 8;
  }
  switch (source) {
    case 7: return 0;
    case 1: return 1;
    case 3: return 2;
    case 265: return 3;
    case 266: return 4;
    case 267: return 5;
    case 2: return 6;
    case 257: return 7;
    default: return 11;
  }
}

// pjl_WriteOwnerLines: the job-owner lines, each ended by lineEnd.
// Returns bytes, or -510 when an entry is missing or fails.
int pjl_WriteOwnerLines(PjlOwnerBinding* owner, PjlJobContext* context, DWORD features, PjlBuffer* out,
                        const WCHAR* lineEnd) {
  if (!owner || !context) return PJL_ERR_ATTRIBUTE;
  int total = 0;
  auto add = [&](int n) {
    if (n >= 0) total += n;
    return n;
  };
  if (features & PJL_FEATURE_NUP) {
    int code = pjl_NupCode(context);
    if (code >= 0) {
      auto fn = local_Entry<PFN_PJL_NUP>(owner, PJL_OWNER_NUP);
      if (!fn) return PJL_ERR_OWNER;
      char buffer[PJL_OWNER_NUP_BYTES + 1] = {};
      int size = PJL_OWNER_NUP_BYTES;
      WORD word = 0;
      if (fn(code, buffer, &size, &word) == 0) return PJL_ERR_OWNER;
      if (int n = add(local_WriteAnswer(buffer, PJL_OWNER_NUP_BYTES, features, out)); n < 0) return n;
    }
    if (int n = add(local_LineEnd(lineEnd, out)); n < 0) return n;
  }
  if (features & PJL_FEATURE_HOST_ADDRESS) {
    auto fn = local_Entry<PFN_PJL_HOST_ADDRESS>(owner, PJL_OWNER_HOST_ADDRESS);
    char buffer[PJL_OWNER_ADDRESS_BYTES + 1] = {};
    int size = PJL_OWNER_ADDRESS_BYTES;
    WORD word = 0;
    // The host address is optional: a failure writes no line.
    if (fn && fn(buffer, &size, &word) != 0) {
      int n = add(local_WriteAnswer(buffer, PJL_OWNER_ADDRESS_BYTES, features, out));
      if (n < 0) return n;
      if (n > 0 && (n = add(local_LineEnd(lineEnd, out))) < 0) return n;
    }
  }
  {
    int n = add(local_WriteJobOwner(owner, context, features, out));
    if (n < 0) return n;
    if (n > 0 && (n = add(local_LineEnd(lineEnd, out))) < 0) return n;
  }
  if (features & PJL_FEATURE_HOST_NAME) {
    auto fn = local_Entry<PFN_PJL_HOST_NAME>(owner, PJL_OWNER_HOST_NAME);
    if (!fn) return PJL_ERR_OWNER;
    char buffer[PJL_OWNER_TEXT_BYTES + 1] = {};
    int size = PJL_OWNER_TEXT_BYTES;
    WORD word = 0;
    if (fn(32, buffer, &size, 0, &word) == 0) return PJL_ERR_OWNER;
    int n = add(local_WriteAnswer(buffer, PJL_OWNER_TEXT_BYTES, features, out));
    if (n < 0) return n;
    if (n > 0 && (n = add(local_LineEnd(lineEnd, out))) < 0) return n;
  }
  return total;
}
