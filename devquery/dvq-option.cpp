// The option classes: connection, model check, copies and the option keys.
#include <cstring>

#include "dvq-local.h"

namespace {

// Compared by dvq_MatchesPrefix on whole arcs: a sysObjectID ending in 37.3 or 37.3.1 passes, one
// ending in 37.31 does not.
constexpr char kModelPrefix[] = "1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3";
constexpr char kSysObjectIdOid[] = "1.3.6.1.2.1.1.2";

// One option key: read from the printer's values (option) or, for a
// per-tray key, from the tray row at the index (tray).
template <typename T>
struct DvqKey {
  const char* name;
  T (*option)(const CDVQDevCommOption&);
  T (*tray)(const DVQInputTrayRow&);
};

// The first key of the table with the name, read; -5 for none, -11 for a
// per-tray key whose index is outside the trays read.
template <typename T, size_t N>
NPmcResult::ECode local_Read(const DvqKey<T> (&keys)[N], const CDVQDevCommOption& o, const DVQInputTrayRow* rows,
                             int count, const char* key, int index, T* value) {
  // Names are compared case-sensitively. *value is written only on success, so a caller's variable
  // keeps its content after -5 or -11.
  for (const DvqKey<T>& k : keys) {
    if (strcmp(key, k.name) != 0) continue;
    // A printer-wide key ignores the index: NumberOfInputTray answers the same for index 0 and 99.
    if (k.option) {
      *value = k.option(o);
      return NPmcResult::eSuccess;
    }
    // count is the number of rows stored, not the array's size: with 3 trays read, 0 to 2 are
    // valid and 3 answers -11. Before a refresh the count is 0, so every index is refused.
    if (index < 0 || index >= count) return NDvqResult::eBadIndex;
    *value = k.tray(rows[index]);
    return NPmcResult::eSuccess;
  }
  return NDvqResult::eUnknown;
}

}  // namespace

// ---------------------------------------------------------------- keys

NPmcResult::ECode DvqAccess::Boolean(const CDVQDevCommOption& o, const char* key, bool* value) {
  using P = const CDVQDevCommOption&;
  // The tables sit inside DvqAccess's functions because their lambdas read protected members,
  // which the friend declaration opens to DvqAccess but not to local_Read. For the same reason the
  // tray rows and their count are passed as arguments.
  static constexpr DvqKey<bool> kKeys[] = {
      {"RamDisk", [](P p) { return p.m_ramDisk; }, nullptr},
      {"DuplexModule", [](P p) { return p.m_duplexModule; }, nullptr},
      {"InTrayMSI", [](P p) { return p.m_manualSheetInserter; }, nullptr},
  };
  return local_Read(kKeys, o, o.m_inputTrays, o.m_inputTrayCount, key, 0, value);
}

NPmcResult::ECode DvqAccess::Integer(const CDVQDevCommOption& o, const char* key, LONG* value, int index) {
  using P = const CDVQDevCommOption&;
  using R = const DVQInputTrayRow&;
  // Memory is kept in kilobytes and the megabyte key divides by 1024 with truncation: 262144 gives
  // 256, 262143 gives 255. The index argument counts trays from 0, while InputTrayIndex answers
  // the 1-based place, so index 0 gives 1.
  static constexpr DvqKey<LONG> kKeys[] = {
      {"MemorySizeInKByte", [](P p) -> LONG { return p.m_memorySize; }, nullptr},
      {"MemorySizeInMByte", [](P p) -> LONG { return p.m_memorySize / 1024; }, nullptr},
      {"NumberOfInputTray", [](P p) -> LONG { return p.m_inputTrayCount; }, nullptr},
      {"InputTrayIndex", nullptr, [](R r) -> LONG { return r.trayIndex; }},
      {"InputTrayType", nullptr, [](R r) -> LONG { return r.inputType; }},
      {"InputTrayMaxCapacityInSheets", nullptr, [](R r) -> LONG { return r.maxCapacity; }},
      {"InputTrayCurrentLevelInPercent", nullptr, [](R r) -> LONG { return r.currentPercent; }},
      {"InputTrayMediaSize", nullptr, [](R r) -> LONG { return r.mediaSize; }},
      {"InputTrayMediaDirection", nullptr, [](R r) -> LONG { return r.mediaDirection; }},
      {"InputTrayMediaDimFeedDirChosen", nullptr, [](R r) -> LONG { return r.dimFeed; }},
      {"InputTrayMediaDimXFeedDirChosen", nullptr, [](R r) -> LONG { return r.dimCrossFeed; }},
  };
  return local_Read(kKeys, o, o.m_inputTrays, o.m_inputTrayCount, key, index, value);
}

NPmcResult::ECode DvqAccess::Text(const CDVQDevCommOption& o, const char* key, const char** value, int index) {
  using P = const CDVQDevCommOption&;
  using R = const DVQInputTrayRow&;
  // The answers point into the option object itself, without a copy: a later refresh overwrites
  // the text and deleting the object ends it, so a caller that needs it longer must copy it.
  static constexpr DvqKey<const char*> kKeys[] = {
      {"PrinterRomVersion", [](P p) -> const char* { return p.m_romVersion; }, nullptr},
      {"SysName", [](P p) -> const char* { return p.m_sysName; }, nullptr},
      {"NetWareSAPUnitName", [](P p) -> const char* { return p.m_netwareName; }, nullptr},
      {"InputTrayName", nullptr, [](R r) -> const char* { return r.name; }},
      {"InputTrayModelName", nullptr, [](R r) -> const char* { return r.modelName; }},
      {"InputTrayDescription", nullptr, [](R r) -> const char* { return r.description; }},
      {"InputTrayMediaType", nullptr, [](R r) -> const char* { return r.mediaType; }},
  };
  return local_Read(kKeys, o, o.m_inputTrays, o.m_inputTrayCount, key, index, value);
}

// ---------------------------------------------------------------- base class

CDVQDevCommOption::CDVQDevCommOption()
    : m_protocol(IPmcNetworkAddress::eIP), m_address(), m_port(0), m_timeout(0), m_retries(0), m_spare(0) {
  m_community[0] = 0;
  m_communitySet = false;
  initialize_data();
}

// Memberwise copying suffices: every member is a plain value or an inline array, with no owned
// pointer. A copy takes along the connection and the community too, so it can be refreshed without
// a new Init.
CDVQDevCommOption::CDVQDevCommOption(const CDVQDevCommOption& other) = default;
CDVQDevCommOption& CDVQDevCommOption::operator=(const CDVQDevCommOption& other) = default;
CDVQDevCommOption::~CDVQDevCommOption() = default;

// Requires an object made with new, not one on the stack or inside another. The virtual destructor
// makes the delete run the derived class's destructor too, and the pointer is dead afterwards.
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
  // Depends on the check above: with other protocols refused, not IP means IPX, so the port is 161
  // or 36879.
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

// Clears what the readers fill and leaves the protocol, address, port, time-out, retries and
// community alone, so refresh_options can start here and still reach the printer. The zeroed
// counts matter because the table readers append, and the cleared flags because the readers only
// ever set them to true.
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
  // The base Init goes first because the model check sends a query with the address, port and
  // time-out it stores. A community the printer requires must therefore be set before Init, not
  // after it.
  const NPmcResult::ECode code = CDVQDevCommOption::Init(protocol, address, timeout, retries, spare);
  return code != NPmcResult::eSuccess ? code : is_supported_device();
}

bool CDVQPemmicOrimOption::is_supported_OID(const char* prefix) {
  // A plain character comparison, with no regard to arc ends: the prefix 1.3.6 also accepts
  // 1.3.61. Until a model check has stored an identifier, only a null or empty prefix answers
  // true.
  return !prefix || strncmp(m_sysObjectId, prefix, strlen(prefix)) == 0;
}

NPmcResult::ECode CDVQPemmicOrimOption::get_option(const char* key, const char** value, int index) const {
  if (!key || !value) return NDvqResult::eBadArgument;
  // The qualified name calls the base version directly; an unqualified call would dispatch back to
  // this override and recurse without end.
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
  // Stored before the comparison, so is_supported_OID can be asked about a refused model too. The
  // member is mutable because this check runs on a const object; a failed read returns earlier and
  // leaves the former identifier.
  dvq_CopyText(o.m_sysObjectId, sizeof o.m_sysObjectId, value);
  return dvq_MatchesPrefix(value, kModelPrefix) ? NPmcResult::eSuccess : NDvqResult::eBadArgument;
}
