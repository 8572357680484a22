// pmcnet's settings file and the network guard in front of every send.
#include <arpa/inet.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "pmc-local.h"
#include "platform/platform.h"

namespace {

// The settings file's system path: pmcnet.ini in the library's own folder.
std::u16string local_SettingsPath() {
  // The lookup goes by the address of a function in this library, so the path found is the
  // library's and not that of the program that loaded it. The reference count stays unchanged, so
  // there is no handle to free.
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&pmc_ReadSettings), &self)) {
    return {};
  }
  WCHAR path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
  // A path that does not fit comes back cut, with the buffer size as its length. The empty result
  // makes local_Read use its fallbacks.
  if (length == 0 || length >= MAX_PATH) return {};
  std::u16string folder(path, length);
  const size_t slash = folder.rfind(u'\\');
  if (slash == std::u16string::npos) return {};
  return folder.substr(0, slash + 1) + u"pmcnet.ini";
}

std::string local_Read(const std::u16string& file, const char16_t* section, const char16_t* key,
                       const char16_t* fallback) {
  WCHAR value[512];
  if (file.empty()) {
    value[0] = 0;
  } else {
    GetPrivateProfileStringW(section, key, fallback, value, 512, file.c_str());
  }
  const WCHAR* shown = file.empty() ? fallback : value;
  char utf8[1024];
  // The -1 has the text converted up to its terminator. A failed conversion gives an empty string,
  // not the fallback.
  if (plat_WideToUtf8(shown, -1, utf8, sizeof utf8) < 0) return {};
  return utf8;
}

// The text of a process's network namespace ("net:[4026531840]"), from its
// link under /proc ("self" or a process number); empty when unreadable.
std::string local_Namespace(const char* process) {
  const std::string path = std::string("/proc/") + process + "/ns/net";
  char link[128];
  // readlink adds no terminator, so the string is built from the returned length.
  const ssize_t length = readlink(path.c_str(), link, sizeof link - 1);
  if (length <= 0) return {};
  return std::string(link, static_cast<size_t>(length));
}

}  // namespace

PmcSettings pmc_ReadSettings() {
  const std::u16string file = local_SettingsPath();
  PmcSettings settings;
  // Only the exact text "2c" selects version 2c; "2" or "v2c" gives version 1.
  settings.version = local_Read(file, u"SNMP", u"Version", u"1") == "2c" ? kBerVersion2c : kBerVersion1;
  settings.defaultCommunity = local_Read(file, u"SNMP", u"DefaultCommunity", u"public");
  settings.allowed = pmc_ParseNetworks(local_Read(file, u"Network", u"AllowedNetworks", u"10.231.0.0/24"));
  // Only the exact text "0" turns the namespace check off; "no" or "false" leaves it on.
  settings.requireTestNamespace = local_Read(file, u"Network", u"RequireTestNamespace", u"1") != "0";
  return settings;
}

std::vector<PmcNetwork> pmc_ParseNetworks(std::string_view text) {
  std::vector<PmcNetwork> networks;
  size_t at = 0;
  // Reading stops after 64 accepted networks; skipped entries do not count.
  while (at < text.size() && networks.size() < 64) {
    const size_t stop = text.find_first_of(", \t", at);
    const std::string entry(text.substr(at, stop == std::string_view::npos ? std::string_view::npos : stop - at));
    at = stop == std::string_view::npos ? text.size() : stop + 1;
    const size_t slash = entry.find('/');
    if (entry.empty() || slash == std::string::npos) continue;
    uint32_t address = 0;
    char* end = nullptr;
    const unsigned long bits = strtoul(entry.c_str() + slash + 1, &end, 10);
    if (!pmc_ParseAddress(entry.substr(0, slash).c_str(), &address) || *end != 0 || end == entry.c_str() + slash + 1 ||
        bits > 32) {
      continue;
    }
    const uint32_t mask = bits == 0 ? 0 : ~uint32_t{0} << (32 - bits);
    networks.push_back({address & mask, mask});
  }
  return networks;
}

bool pmc_ParseAddress(const char* text, uint32_t* address) {
  in_addr parsed{};
  if (!text || inet_pton(AF_INET, text, &parsed) != 1) return false;
  *address = ntohl(parsed.s_addr);
  return true;
}

std::string pmc_AddressText(uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::string pmc_GuardRefusal(const PmcSettings& settings, uint32_t address, bool broadcast) {
  if (settings.requireTestNamespace) {
    const char* wanted = getenv("DRV_TEST_NETNS");
    const std::string own = local_Namespace("self");
    // An unset variable or an unreadable link refuses, so the check fails closed.
    if (!wanted || !*wanted || own.empty() || own != wanted) return "not in the test network namespace";
    // Whatever the variable says, the namespace of process 1 (the host's,
    // or one that cannot be told apart from it) is never a test network.
    const std::string first = local_Namespace("1");
    if (first.empty() || first == own) return "in the network namespace of process 1";
  }
  // A broadcast is settled here and does not consult the allowed networks.
  if (broadcast) return address == kPmcLimitedBroadcast ? "" : "no limited broadcast";
  // Tested before the list, so not even a /0 entry lets it through as a unicast target.
  if (address == kPmcLimitedBroadcast) return "a broadcast address";
  for (const PmcNetwork& network : settings.allowed) {
    if ((address & network.mask) != network.address) continue;
    // A network's own address and its broadcast address are no hosts.
    const uint32_t host = address & ~network.mask;
    // In a /24 this refuses .0 and .255. Masks of /31 and /32 are exempt: a /32 has a host part of
    // 0, so its single address would otherwise be refused. The first network containing the
    // address decides, and later entries are not tried.
    if (network.mask < 0xFFFFFFFEu && (host == 0 || host == ~network.mask)) return "no host address";
    return "";
  }
  return "outside the allowed networks";
}
