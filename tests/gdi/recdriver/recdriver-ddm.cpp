// The recording test driver as a driver of another family that keeps its
// settings itself: printer escape 4608, whose input is a 16-byte header
// {i32 result, u16 request type, u16 item or notice, i32 argument, u32
// length} followed by the data. The driver answers into the input buffer.
//
// Control file <root>/log/recdriver-ddm.ctl, one line each:
//   item N HEX            the bytes of item N (the size a query gives, the
//                         bytes a receive gets); an item sent by the
//                         caller replaces them for the rest of the context
//   size N BYTES          the size queries of item N answer BYTES instead
//   fail TYPE N RESULT    requests of that type and item (notice code for
//                         type 0) answer RESULT and change nothing
// Every request is logged to <root>/log/recdriver-ddm.log as
// "HEADER-HEX [data=HEX]" with the header as the caller sent it and, for a
// send, its data.
#include "recdriver-ddm.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/platform.h"

namespace {

struct DdmScript {
  std::map<WORD, std::vector<BYTE>> items;
  std::map<WORD, DWORD> sizes;
  std::map<std::pair<WORD, WORD>, LONG> failures;
};

std::vector<BYTE> local_FromHex(const std::string& hex) {
  std::vector<BYTE> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<BYTE>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::string local_ToHex(const BYTE* bytes, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}

DdmScript local_ReadScript() {
  DdmScript script;
  std::ifstream in(std::string(plat_GetMachineRoot()) + "/log/recdriver-ddm.ctl");
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    try {
      if (kind == "item") {
        unsigned item = 0;
        std::string hex;
        words >> item >> hex;
        script.items[static_cast<WORD>(item)] = local_FromHex(hex);
      } else if (kind == "size") {
        unsigned item = 0;
        unsigned long bytes = 0;
        words >> item >> bytes;
        script.sizes[static_cast<WORD>(item)] = static_cast<DWORD>(bytes);
      } else if (kind == "fail") {
        unsigned type = 0, item = 0;
        long result = 0;
        words >> type >> item >> result;
        script.failures[{static_cast<WORD>(type), static_cast<WORD>(item)}] = static_cast<LONG>(result);
      }
    } catch (const std::exception&) {
      // A line that does not read scripts nothing.
    }
  }
  return script;
}

void local_Log(const std::string& line) {
  const std::string folder = std::string(plat_GetMachineRoot()) + "/log";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  std::ofstream(folder + "/recdriver-ddm.log", std::ios::app) << line << "\n";
}

DWORD local_U32(const BYTE* p) { return static_cast<DWORD>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<DWORD>(p[3]) << 24; }
void local_PutU32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

}  // namespace

LONG recddm_Answer(std::map<WORD, std::vector<BYTE>>* sent, ULONG inSize, void* in) {
  if (!in || inSize < 16) return 0;
  BYTE* buffer = static_cast<BYTE*>(in);
  const WORD type = static_cast<WORD>(buffer[4] | buffer[5] << 8);
  const WORD item = static_cast<WORD>(buffer[6] | buffer[7] << 8);
  const DWORD length = local_U32(buffer + 12);
  std::string line = local_ToHex(buffer, 16);
  if (type == 3 && inSize >= 16 + size_t{length}) line += " data=" + local_ToHex(buffer + 16, length);
  local_Log(line);

  const DdmScript script = local_ReadScript();
  const auto failure = script.failures.find({type, item});
  if (failure != script.failures.end()) {
    local_PutU32(buffer, static_cast<DWORD>(failure->second));
    return 1;
  }
  auto stored = sent->find(item);
  const std::vector<BYTE>* bytes = stored != sent->end() ? &stored->second : nullptr;
  if (!bytes) {
    const auto scripted = script.items.find(item);
    if (scripted != script.items.end()) bytes = &scripted->second;
  }
  LONG result = 1;
  switch (type) {
    case 0:  // a notice
      break;
    case 1: {  // the size of an item
      const auto size = script.sizes.find(item);
      local_PutU32(buffer + 12, size != script.sizes.end() ? size->second : bytes ? static_cast<DWORD>(bytes->size()) : 0);
      break;
    }
    case 2:  // an item's bytes behind the header
      if (!bytes || inSize < 16 + size_t{length}) {
        result = -10;
        break;
      }
      memset(buffer + 16, 0, length);
      memcpy(buffer + 16, bytes->data(), std::min<size_t>(length, bytes->size()));
      break;
    case 3:  // an item from the caller
      if (inSize < 16 + size_t{length}) {
        result = -10;
        break;
      }
      (*sent)[item].assign(buffer + 16, buffer + 16 + length);
      break;
    default:
      result = -10;
  }
  local_PutU32(buffer, static_cast<DWORD>(result));
  return 1;
}
