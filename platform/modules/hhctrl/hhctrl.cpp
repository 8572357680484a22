// Stand-in of the HTML Help viewer: its one entry, exported by ordinal 15,
// appends a line "owner=<hex> path=<path> command=<n> data=<hex>" to
// <root>/log/hhctrl.log and answers a window handle of its own (1). A
// control file <root>/log/hhctrl.ctl with "block <ms>" makes each call wait
// that long first, as a viewer that takes its time.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/platform.h"

namespace {

std::string local_LogFolder() { return std::string(plat_GetMachineRoot()) + "/log"; }

DWORD local_BlockTime() {
  FILE* file = fopen((local_LogFolder() + "/hhctrl.ctl").c_str(), "rb");
  if (file == nullptr) return 0;
  unsigned long ms = 0;
  char word[16] = {};
  if (fscanf(file, "%15s %lu", word, &ms) != 2 || std::string(word) != "block") ms = 0;
  fclose(file);
  return static_cast<DWORD>(ms);
}

std::string local_Narrow(LPCWSTR text) {
  std::string out;
  for (const WCHAR* p = text; p && *p; ++p) out.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
  return out;
}

}  // namespace

DRV_EXPORT HWND WINAPI HtmlHelpW(HWND owner, LPCWSTR path, UINT command, DWORD_PTR data) {
  if (DWORD ms = local_BlockTime()) Sleep(ms);
  std::error_code ignored;
  std::filesystem::create_directories(local_LogFolder(), ignored);
  if (FILE* file = fopen((local_LogFolder() + "/hhctrl.log").c_str(), "ab")) {
    fprintf(file, "owner=%llx path=%s command=%u data=%llx\n",
            static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(owner)), local_Narrow(path).c_str(), command,
            static_cast<unsigned long long>(data));
    fclose(file);
  }
  return reinterpret_cast<HWND>(1);
}

DRV_EXPORT const DrvOrdinalExport drv_ordinal_exports[] = {{15, "HtmlHelpW"}, {0, nullptr}};
