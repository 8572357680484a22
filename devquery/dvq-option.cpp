// The option classes: connection, model check, copies and the option keys.
#include <cstring>

#include "dvq-local.h"

namespace {

constexpr char kModelPrefix[] = "1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3";
constexpr char kSysObjectIdOid[] = "1.3.6.1.2.1.1.2";

// A per-tray key's row, or null for an index outside the trays read.
const DVQInputTrayRow* local_Tray(const DVQInputTrayRow* rows, int count, int index) {
  return index < 0 || index >= count ? nullptr : &rows[index];
}

}  // namespace

// ---------------------------------------------------------------- keys

NPmcResult::ECode DvqAccess::Boolean(const CDVQDevCommOption& o, const char* key, bool* value) {
  struct Key {
    const char* name;
    bool CDVQDevCommOption::*flag;
  };
  static constexpr Key kKeys[] = {{"RamDisk", &CDVQDevCommOption::m_ramDisk},
                                  {"DuplexModule", &CDVQDevCommOption::m_duplexModule},
                                  {"InTrayMSI", &CDVQDevCommOption::m_manualSheetInserter}};
  for (const Key& k : kKeys) {
    if (strcmp(key, k.name) != 0) continue;
    *value = o.*k.flag;
    return NPmcResult::eSuccess;
  }
  return NDvqResult::eUnknown;
}

NPmcResult::ECode DvqAccess::Integer(const CDVQDevCommOption& o, const char* key, LONG* value, int index) {
  struct Key {
    const char* name;
    int (*option)(const CDVQDevCommOption&);  // a key of the printer
    int DVQInputTrayRow::*tray;               // or a per-tray key
  };
  static constexpr Key kKeys[] = {
      {"MemorySizeInKByte", [](const CDVQDevCommOption& p) { return p.m_memorySize; }, nullptr},
      {"MemorySizeInMByte", [](const CDVQDevCommOption& p) { return p.m_memorySize / 1024; }, nullptr},
      {"NumberOfInputTray", [](const CDVQDevCommOption& p) { return p.m_inputTrayCount; }, nullptr},
      {"InputTrayIndex", nullptr, &DVQInputTrayRow::trayIndex},
      {"InputTrayType", nullptr, &DVQInputTrayRow::inputType},
      {"InputTrayMaxCapacityInSheets", nullptr, &DVQInputTrayRow::maxCapacity},
      {"InputTrayCurrentLevelInPercent", nullptr, &DVQInputTrayRow::currentPercent},
      {"InputTrayMediaSize", nullptr, &DVQInputTrayRow::mediaSize},
      {"InputTrayMediaDirection", nullptr, &DVQInputTrayRow::mediaDirection},
      {"InputTrayMediaDimFeedDirChosen", nullptr, &DVQInputTrayRow::dimFeed},
      {"InputTrayMediaDimXFeedDirChosen", nullptr, &DVQInputTrayRow::dimCrossFeed},
  };
  for (const Key& k : kKeys) {
    if (strcmp(key, k.name) != 0) continue;
    if (k.option) {
      *value = k.option(o);
      return NPmcResult::eSuccess;
    }
    const DVQInputTrayRow* row = local_Tray(o.m_inputTrays, o.m_inputTrayCount, index);
    if (!row) return NDvqResult::eBadIndex;
    *value = row->*k.tray;
    return NPmcResult::eSuccess;
  }
  return NDvqResult::eUnknown;
}

NPmcResult::ECode DvqAccess::Text(const CDVQDevCommOption& o, const char* key, const char** value, int index) {
  struct Key {
    const char* name;
    const char* (*option)(const CDVQDevCommOption&);
    const char* (*tray)(const DVQInputTrayRow&);
  };
  static constexpr Key kKeys[] = {
      {"PrinterRomVersion", [](const CDVQDevCommOption& p) -> const char* { return p.m_romVersion; }, nullptr},
      {"SysName", [](const CDVQDevCommOption& p) -> const char* { return p.m_sysName; }, nullptr},
      {"NetWareSAPUnitName", [](const CDVQDevCommOption& p) -> const char* { return p.m_netwareName; }, nullptr},
      {"InputTrayName", nullptr, [](const DVQInputTrayRow& r) -> const char* { return r.name; }},
      {"InputTrayModelName", nullptr, [](const DVQInputTrayRow& r) -> const char* { return r.modelName; }},
      {"InputTrayDescription", nullptr, [](const DVQInputTrayRow& r) -> const char* { return r.description; }},
      {"InputTrayMediaType", nullptr, [](const DVQInputTrayRow& r) -> const char* { return r.mediaType; }},
  };
  for (const Key& k : kKeys) {
    if (strcmp(key, k.name) != 0) continue;
    if (k.option) {
      *value = k.option(o);
      return NPmcResult::eSuccess;
    }
    const DVQInputTrayRow* row = local_Tray(o.m_inputTrays, o.m_inputTrayCount, index);
    if (!row) return NDvqResult::eBadIndex;
    *value = k.tray(*row);
    return NPmcResult::eSuccess;
  }
  return NDvqResult::eUnknown;
}

// ---------------------------------------------------------------- base class

CDVQDevCommOption::CDVQDevCommOption()
    : m_protocol(IPmcNetworkAddress::eIP), m_address(), m_port(0), m_timeout(0), m_retries(0), m_spare(0) {
  m_community[0] = 0;
  m_communitySet = false;
  initialize_data();
}

CDVQDevCommOption::CDVQDevCommOption(const CDVQDevCommOption& other) = default;
CDVQDevCommOption& CDVQDevCommOption::operator=(const CDVQDevCommOption& other) = default;
CDVQDevCommOption::~CDVQDevCommOption() = default;

void CDVQDevCommOption::destroy() { delete this; }

void CDVQDevCommOption::SetCommunityStr(const char* community) {
  if (!community || strnlen(community, sizeof m_community) >= sizeof m_community) return;
  strcpy(m_community, community);
  m_communitySet = true;
}

NPmcResult::ECode CDVQDevCommOption::Init(IPmcNetworkAddress::EProtocol protocol, const char* address, ULONG timeout,
                                          ULONG retries, ULONG spare) {
  // A cut address would be another printer: a longer one is refused whole.
  if (!address || strnlen(address, sizeof m_address) >= sizeof m_address) return NDvqResult::eBadArgument;
  strcpy(m_address, address);
  m_protocol = protocol;
  if (protocol != IPmcNetworkAddress::eIP && protocol != IPmcNetworkAddress::eIPX) return NDvqResult::eBadArgument;
  m_port = protocol == IPmcNetworkAddress::eIP ? kDvqPortIp : kDvqPortIpx;
  m_timeout = timeout;
  m_retries = retries;
  m_spare = spare;
  return NPmcResult::eSuccess;
}

NPmcResult::ECode CDVQDevCommOption::get_option(const char* key, const char** value, int index) const {
  if (!key || !value) return NDvqResult::eBadArgument;
  return DvqAccess::Text(*this, key, value, index);
}

NPmcResult::ECode CDVQDevCommOption::get_option(const char* key, ULONG* value, int) const {
  if (!key || !value) return NDvqResult::eBadArgument;
  return NDvqResult::eUnknown;
}

NPmcResult::ECode CDVQDevCommOption::get_option(const char* key, LONG* value, int index) const {
  if (!key || !value) return NDvqResult::eBadArgument;
  return DvqAccess::Integer(*this, key, value, index);
}

NPmcResult::ECode CDVQDevCommOption::get_option(const char* key, bool* value, int) const {
  if (!key || !value) return NDvqResult::eBadArgument;
  return DvqAccess::Boolean(*this, key, value);
}

bool CDVQDevCommOption::has_device_index(int index) const {
  for (int i = 0; i < m_hrDeviceCount; ++i) {
    if (m_hrDevices[i].deviceIndex == index) return true;
  }
  return false;
}

void CDVQDevCommOption::initialize_data() {
  m_romVersion[0] = 0;
  m_sysName[0] = 0;
  m_netwareName[0] = 0;
  m_duplexModule = m_manualSheetInserter = m_offsetStacking = false;
  m_device105Running = m_device108Running = m_ramDisk = false;
  m_memorySize = 0;
  m_versionMajor = m_versionMinor = m_versionPatch = 0;
  m_hrDeviceCount = 0;
  memset(m_hrDevices, 0, sizeof m_hrDevices);
  m_inputTrayCount = 0;
  memset(m_inputTrays, 0, sizeof m_inputTrays);
  m_outputTrayCount = 0;
  memset(m_outputTrays, 0, sizeof m_outputTrays);
}

// ---------------------------------------------------------------- derived class

CDVQPemmicOrimOption::CDVQPemmicOrimOption() : m_sysObjectId() {}
CDVQPemmicOrimOption::CDVQPemmicOrimOption(const CDVQPemmicOrimOption& other) = default;
CDVQPemmicOrimOption& CDVQPemmicOrimOption::operator=(const CDVQPemmicOrimOption& other) = default;
CDVQPemmicOrimOption::~CDVQPemmicOrimOption() = default;

NPmcResult::ECode CDVQPemmicOrimOption::Init(IPmcNetworkAddress::EProtocol protocol, const char* address,
                                             ULONG timeout, ULONG retries, ULONG spare) {
  const NPmcResult::ECode code = CDVQDevCommOption::Init(protocol, address, timeout, retries, spare);
  return code != NPmcResult::eSuccess ? code : is_supported_device();
}

bool CDVQPemmicOrimOption::is_supported_OID(const char* prefix) {
  return !prefix || strncmp(m_sysObjectId, prefix, strlen(prefix)) == 0;
}

NPmcResult::ECode CDVQPemmicOrimOption::get_option(const char* key, const char** value, int index) const {
  if (!key || !value) return NDvqResult::eBadArgument;
  return CDVQDevCommOption::get_option(key, value, index);
}

NPmcResult::ECode CDVQPemmicOrimOption::get_option(const char* key, LONG* value, int index) const {
  if (!key || !value) return NDvqResult::eBadArgument;
  return CDVQDevCommOption::get_option(key, value, index);
}

NPmcResult::ECode CDVQPemmicOrimOption::get_option(const char* key, bool* value, int index) const {
  if (!key || !value) return NDvqResult::eBadArgument;
  return CDVQDevCommOption::get_option(key, value, index);
}

NPmcResult::ECode CDVQPemmicOrimOption::is_supported_device() const { return DvqAccess::ModelCheck(*this); }

// The model check: the printer's sysObjectID, kept, must be of the model.
NPmcResult::ECode DvqAccess::ModelCheck(const CDVQPemmicOrimOption& o) {
  DvqQuery query;
  const DvqObject object{kSysObjectIdOid, TRUE};
  NPmcResult::ECode code = Open(o, &query, &object, 1);
  if (code != NPmcResult::eSuccess) return code;
  char value[256] = {};
  code = query.data->get_data(value, sizeof value);
  if (code != NPmcResult::eSuccess) return code;
  dvq_CopyText(o.m_sysObjectId, sizeof o.m_sysObjectId, value);
  return dvq_MatchesPrefix(value, kModelPrefix) ? NPmcResult::eSuccess : NDvqResult::eBadArgument;
}
