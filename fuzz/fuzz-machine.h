// Set-up shared by the fuzz programs that need a machine: a machine root of
// their own under TMPDIR, files copied from beside the program, and the
// back-end stand-in told to keep quiet.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "platform/platform.h"

// The program's folder as a system path, ending in "\\".
inline std::u16string fuzz_ProgramFolder() {
  WCHAR path[1024] = {};
  DWORD n = GetModuleFileNameW(nullptr, path, 1024);
  std::u16string p(path, n < 1024 ? n : 0);
  size_t slash = p.rfind(u'\\');
  return slash == std::u16string::npos ? std::u16string() : p.substr(0, slash + 1);
}

// A machine root "<TMPDIR>/<name>-<pid>" made current; aborts when it cannot.
inline std::string fuzz_MakeMachineRoot(const char* name) {
  const char* tmp = getenv("TMPDIR");
  std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-" + std::to_string(GetCurrentProcessId());
  if (!plat_SetMachineRoot(root.c_str())) abort();
  return root;
}

// Copies the file name from the first of folders (relative to the program's
// folder, "..\\" and the like) that has it, to the system path to.
inline bool fuzz_CopyFromProgram(const char16_t* name, const char16_t* to,
                                 std::initializer_list<const char16_t*> folders) {
  for (const char16_t* folder : folders)
    if (CopyFileW((fuzz_ProgramFolder() + folder + name).c_str(), to, FALSE)) return true;
  return false;
}

// The back-end stand-in reads its control file under <root>/log: no call log.
inline void fuzz_QuietBandCodec() {
  const std::string log = std::string(plat_GetMachineRoot()) + "/log";
  std::error_code ignored;
  std::filesystem::create_directories(log, ignored);
  FILE* f = fopen((log + "/bandcodec.ctl").c_str(), "wb");
  if (!f) abort();
  fputs("quiet\n", f);
  fclose(f);
}

// fuzz_WriteFile: bytes as the host file path; aborts when it cannot.
inline void fuzz_WriteFile(const std::string& path, const void* bytes, size_t size) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f || (size && fwrite(bytes, 1, size, f) != size) || fclose(f) != 0) abort();
}

// fuzz_WriteSeedsIfAsked: with DRV_FUZZ_WRITE_SEEDS naming a folder, the
// program writes its seeds there and ends (the build makes the corpus so).
inline void fuzz_WriteSeedsIfAsked(void (*write)(const std::string& folder)) {
  if (const char* seeds = getenv("DRV_FUZZ_WRITE_SEEDS")) {
    write(seeds);
    exit(0);
  }
}
