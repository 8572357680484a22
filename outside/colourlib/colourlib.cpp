// Stand-in of the outside colour-enhancement library. It analyses nothing:
// each call appends one line to <root>/log/cil.log,
//   "<entry> [handle=<h>] [mode=<m>] [width=<w> height=<h> crc=<CRC-32 hex>] -> <result>",
// the checksum taken over the width × height × 3 source bytes. Handles are
// 1, 2, 3 ... in the order of the machine root's log. Both *_Correct calls
// write 255 - v for every source byte v, so a conversion can be seen.
// <root>/log/cil.ctl makes calls answer other values: lines
// "<entry> <n|*> <result>" (the nth call of the entry, or every call);
// for cil_Create_Handle the result is the handle given. Default 0.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

#include "cil_api.h"
#include "platform/platform.h"

namespace {

constexpr std::array<uint32_t, 256> kCrcTable = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}();

std::mutex g_lock;

uint32_t local_Crc(std::span<const uint8_t> bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (uint8_t b : bytes) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string local_LogFolder() { return std::string(plat_GetMachineRoot()) + "/log"; }

std::string local_ReadFile(const std::string& path) {
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return {};
  std::string text;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() < (1u << 24)) text.append(buffer, got);
  fclose(file);
  return text;
}

void local_AppendLog(const std::string& line) {
  std::error_code ignored;
  std::filesystem::create_directories(local_LogFolder(), ignored);
  FILE* file = fopen((local_LogFolder() + "/cil.log").c_str(), "ab");
  if (!file) return;
  fwrite(line.data(), 1, line.size(), file);
  fputc('\n', file);
  fclose(file);
}

// Earlier calls of an entry in the log, and for cil_Create_Handle the
// handles it gave that were not 0.
struct LogCounts {
  unsigned calls = 0;
  unsigned handles = 0;
};

LogCounts local_CountCalls(std::string_view entry) {
  LogCounts counts;
  std::istringstream lines(local_ReadFile(local_LogFolder() + "/cil.log"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    if (name == "cil_Create_Handle") {
      const size_t arrow = line.rfind("-> ");
      if (arrow != std::string::npos && line.substr(arrow + 3) != "0") ++counts.handles;
    }
    if (name == entry) ++counts.calls;
  }
  return counts;
}

// The scripted answer of the nth call of an entry, or the default.
long long local_Answer(std::string_view entry, unsigned nth, long long fallback) {
  std::istringstream lines(local_ReadFile(local_LogFolder() + "/cil.ctl"));
  std::string line;
  long long answer = fallback;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string name, which, value;
    if (!(words >> name >> which >> value) || name != entry) continue;
    if (which != "*" && strtoul(which.c_str(), nullptr, 10) != nth) continue;
    answer = strtoll(value.c_str(), nullptr, 0);
  }
  return answer;
}

std::string local_Pixels(const uint8_t* pixels, uint16_t width, uint16_t height) {
  const size_t size = static_cast<size_t>(width) * height * 3;
  char text[64];
  snprintf(text, sizeof text, " width=%u height=%u crc=%08x", width, height,
           pixels ? static_cast<unsigned>(local_Crc(std::span<const uint8_t>(pixels, size))) : 0u);
  return text;
}

std::string local_Handle(CIL_HANDLE h) {
  return " handle=" + std::to_string(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(h)));
}

// One logged call: its scripted result, logged after its arguments.
int32_t local_Call(std::string_view entry, const std::string& arguments) {
  std::lock_guard<std::mutex> hold(g_lock);
  const unsigned nth = local_CountCalls(entry).calls + 1;
  const auto result = static_cast<int32_t>(local_Answer(entry, nth, 0));
  local_AppendLog(std::string(entry) + arguments + " -> " + std::to_string(result));
  return result;
}

int32_t local_Correct(std::string_view entry, CIL_HANDLE h, const uint8_t* source, uint8_t* target,
                      uint16_t width, uint16_t height) {
  const int32_t result = local_Call(entry, local_Handle(h) + local_Pixels(source, width, height));
  if (source && target) {
    const size_t size = static_cast<size_t>(width) * height * 3;
    for (size_t i = 0; i < size; ++i) target[i] = static_cast<uint8_t>(255 - source[i]);
  }
  return result;
}

}  // namespace

DRV_EXPORT CIL_HANDLE cil_Create_Handle(void) {
  std::lock_guard<std::mutex> hold(g_lock);
  const LogCounts counts = local_CountCalls("cil_Create_Handle");
  const long long handle = local_Answer("cil_Create_Handle", counts.calls + 1, counts.handles + 1);
  local_AppendLog("cil_Create_Handle -> " + std::to_string(handle));
  return reinterpret_cast<CIL_HANDLE>(static_cast<uintptr_t>(handle));
}

DRV_EXPORT int32_t cil_Delete_Handle(CIL_HANDLE h) { return local_Call("cil_Delete_Handle", local_Handle(h)); }

DRV_EXPORT int32_t cil_Create_QCE_YC_Param_Init(CIL_HANDLE h) {
  return local_Call("cil_Create_QCE_YC_Param_Init", local_Handle(h));
}

DRV_EXPORT int32_t cil_Create_QCE_CB_Param_Init(CIL_HANDLE h) {
  return local_Call("cil_Create_QCE_CB_Param_Init", local_Handle(h));
}

DRV_EXPORT int32_t cil_Create_QCE_YC_Param(CIL_HANDLE h, const uint8_t* pixels, uint16_t width, uint16_t height) {
  return local_Call("cil_Create_QCE_YC_Param", local_Handle(h) + local_Pixels(pixels, width, height));
}

DRV_EXPORT int32_t cil_Create_QCE_CB_Param(CIL_HANDLE h, const uint8_t* pixels, uint16_t width, uint16_t height) {
  return local_Call("cil_Create_QCE_CB_Param", local_Handle(h) + local_Pixels(pixels, width, height));
}

DRV_EXPORT int32_t cil_Create_QCE_YC_Param_Finish(CIL_HANDLE h) {
  return local_Call("cil_Create_QCE_YC_Param_Finish", local_Handle(h));
}

DRV_EXPORT int32_t cil_Create_QCE_CB_Param_Finish(CIL_HANDLE h) {
  return local_Call("cil_Create_QCE_CB_Param_Finish", local_Handle(h));
}

DRV_EXPORT int32_t cil_QCE_YC_Correct(CIL_HANDLE h, const uint8_t* source, uint8_t* target, uint16_t width,
                                      uint16_t height) {
  return local_Correct("cil_QCE_YC_Correct", h, source, target, width, height);
}

#ifndef COLOURLIB_PARTIAL
DRV_EXPORT int32_t cil_QCE_CB_Correct(CIL_HANDLE h, const uint8_t* source, uint8_t* target, uint16_t width,
                                      uint16_t height) {
  return local_Correct("cil_QCE_CB_Correct", h, source, target, width, height);
}

DRV_EXPORT int32_t cil_SetQCEMode(CIL_HANDLE h, int32_t mode) {
  return local_Call("cil_SetQCEMode", local_Handle(h) + " mode=" + std::to_string(mode));
}
#endif
