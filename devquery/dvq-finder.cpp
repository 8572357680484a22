// Discovery: one search for the sysObjectID of the printers that answer,
// the model table and filters that decide which are kept, and the list of
// the kept ones, newest first.
#include <cstring>

#include "dvq-local.h"

namespace {

constexpr char kSysObjectId[] = "1.3.6.1.2.1.1.2";
constexpr char kBroadcast[] = "255.255.255.255";
constexpr size_t kTextBuffer = 256;

void local_FreeRecords(DVQFoundDeviceList* list) {
  if (!list) return;
  for (DVQFoundDevice* record = list->first; record;) {
    DVQFoundDevice* next = record->next;
    dvq_Free(record);
    record = next;
  }
  list->first = nullptr;
}

void local_FreeList(DVQFoundDeviceList* list) {
  local_FreeRecords(list);
  dvq_Free(list);
}

const DVQModelRow* local_Model(const DVQModelRow* table, const char* value) {
  for (const DVQModelRow* row = table; row->modelName[0]; ++row) {
    if (dvq_MatchesPrefix(value, row->prefix)) return row;
  }
  return nullptr;
}

// With filters set, a value must begin with one of them.
bool local_PassesFilters(const DVQFinder* finder, const char* value) {
  if (!finder->filters[0][0]) return true;
  for (const auto& filter : finder->filters) {
    if (filter[0] && strncmp(value, filter, strlen(filter)) == 0) return true;
  }
  return false;
}

// The first variable's value of an answer as text into value (cleared
// first); false when it cannot be read.
bool local_AnswerValue(IPmcAnswer* answer, char* value) {
  memset(value, 0, kTextBuffer);
  IPmcValue* object = answer->get_value(nullptr);
  if (!object) return false;
  IPmcText* text = object->get_text(nullptr);
  if (text) {
    dvq_CopyText(value, kTextBuffer, text->text());
    text->release();
  }
  object->release();
  return text != nullptr;
}

// One answer: kept as a new record in front of the list when its value is
// of a model in the table, passes the filters and fits the record.
void local_Consider(DVQFinder* finder, IPmcAnswer* answer) {
  char address[kTextBuffer] = {};
  char value[kTextBuffer];
  if (answer->get_address(address, sizeof address) != NPmcResult::eSuccess) return;
  if (!local_AnswerValue(answer, value)) return;
  const DVQModelRow* model = local_Model(finder->modelTable, value);
  if (!model || !local_PassesFilters(finder, value)) return;
  // A cut value or address would name another printer: such an answer is dropped.
  if (strlen(value) >= sizeof DVQFoundDevice::sysObjectId || strlen(address) >= sizeof DVQFoundDevice::address) return;
  auto* record = static_cast<DVQFoundDevice*>(dvq_Alloc(sizeof(DVQFoundDevice)));
  if (!record) return;
  strcpy(record->sysObjectId, value);
  dvq_CopyText(record->modelName, sizeof record->modelName, model->modelName);
  strcpy(record->address, address);
  record->next = finder->found->first;
  finder->found->first = record;
  ++finder->found->count;
}

NPmcResult::ECode local_FinderInit(DVQFinder* finder, const char* address, DWORD protocol, DWORD timeout,
                                   DWORD retries) {
  if (finder->pmcFinder) finder->pmcFinder->release();
  finder->pmcFinder = nullptr;
  local_FreeList(finder->found);
  finder->found = nullptr;
  NPmcResult::ECode code = NPmcResult::eSuccess;
  finder->pmcFinder = g_dvqPmc.createFindDeviceSnmp(&code);
  if (!finder->pmcFinder || code != NPmcResult::eSuccess) {
    if (code == NPmcResult::eSuccess) code = NPmcResult::eOutOfMemory;
    if (finder->pmcFinder) finder->pmcFinder->release();
    finder->pmcFinder = nullptr;
    dvq_Log("pmc_create_find_device_snmp()", code);
    return code;
  }
  if (finder->community[0]) finder->pmcFinder->set_community(finder->community);
  code = finder->pmcFinder->init(address, static_cast<IPmcNetworkAddress::EProtocol>(protocol),
                                 protocol == DVQ_PROTOCOL_IP ? kDvqPortIp : kDvqPortIpx, timeout, retries, 0);
  if (code != NPmcResult::eSuccess) {
    dvq_Log("m_pFindDeviceSnmp->init()", code);
    return code;
  }
  finder->found = static_cast<DVQFoundDeviceList*>(dvq_Alloc(sizeof(DVQFoundDeviceList)));
  return finder->found ? NPmcResult::eSuccess : NDvqResult::eNoMemory;
}

NPmcResult::ECode local_FinderSearch(DVQFinder* finder, const DVQModelRow* table, int* count) {
  *count = 0;
  finder->modelTable = table;
  NPmcResult::ECode code = finder->pmcFinder->add_oid_string(kSysObjectId);
  if (code != NPmcResult::eSuccess) {
    dvq_Log("m_pFindDeviceSnmp->add_oid_string()", code);
    return code;
  }
  IPmcAnswerList* answers = nullptr;
  code = finder->pmcFinder->send_broad_cast(&answers);
  if (code != NPmcResult::eSuccess || !answers) {
    if (answers) answers->release();
    if (code == NPmcResult::eSuccess) code = NPmcResult::eOutOfMemory;
    dvq_Log("m_pFindDeviceSnmp->send_broad_cast()", code);
    return code;
  }
  PmcPosition position = answers->begin(&code);
  if (code != NPmcResult::eSuccess) {
    answers->release();
    return code;
  }
  while (position != 0) {
    IPmcAnswer* answer = answers->next(position);
    if (!answer) break;
    local_Consider(finder, answer);
    answers->advance(&position);
  }
  answers->end(position);
  answers->release();
  *count = finder->found->count;
  return NPmcResult::eSuccess;
}

}  // namespace

const DVQModelRow kDvqModelTable[] = {
    {"1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3.1", "Inkvale 7410Q"},
    {"1.3.6.1.4.1.58818.1.40.297.93.1.27.37.3", "Inkvale 7410Q"},
    {"", ""},
};

DVQFinder* dvq_FinderCreate() { return static_cast<DVQFinder*>(dvq_Alloc(sizeof(DVQFinder))); }

void dvq_FinderDestroy(DVQFinder* finder) {
  if (!finder) return;
  local_FreeRecords(finder->found);
  if (finder->pmcFinder) finder->pmcFinder->release();
  dvq_Free(finder->found);
  dvq_Free(finder);
}

// DVQFindDeviceSNMP: searches the printers of the model (a null address:
// the broadcast 255.255.255.255 over IP). count gets the printers kept.
// Returns 0; -2 for a null handle or count, an address not of the
// protocol's form or over 63 characters; -5 for a protocol other than 1 or
// 2; or the SNMP core's code (count then 0 when the search itself failed).
DRV_EXPORT int DVQFindDeviceSNMP(DVQHandle* h, const char* address, DWORD protocol, DWORD timeout, DWORD retries,
                                 int* count) {
  if (!h || !count) return DVQ_BAD_ARGUMENT;
  if (!address) {
    address = kBroadcast;
    protocol = DVQ_PROTOCOL_IP;
  }
  if (protocol != DVQ_PROTOCOL_IP && protocol != DVQ_PROTOCOL_IPX) return DVQ_UNKNOWN;
  if (strnlen(address, 64) > 63) return DVQ_BAD_ARGUMENT;
  const int kind = dvq_ParseAddress(address);
  if (kind < 0 || static_cast<DWORD>(kind) != protocol) return DVQ_BAD_ARGUMENT;
  DVQFinder* finder = h->finder;
  if (h->findCommunity[0]) memcpy(finder->community, h->findCommunity, sizeof finder->community);
  NPmcResult::ECode code = local_FinderInit(finder, address, protocol, timeout, retries);
  if (code != NPmcResult::eSuccess) return code;
  return local_FinderSearch(finder, kDvqModelTable, count);
}

// DVQFindAddFilter: adds a sysObjectID prefix to the first free of the 50
// filter slots (all taken: ignored). Returns 0; -2 for a null argument or
// a prefix over 63 characters.
DRV_EXPORT int DVQFindAddFilter(DVQHandle* h, const char* prefix) {
  if (!h || !prefix) return DVQ_BAD_ARGUMENT;
  if (strnlen(prefix, 64) > 63) return DVQ_BAD_ARGUMENT;
  for (auto& slot : h->finder->filters) {
    if (slot[0]) continue;
    strcpy(slot, prefix);
    break;
  }
  return DVQ_OK;
}

// DVQFindClearFilter: frees every filter slot (null h: nothing).
DRV_EXPORT void DVQFindClearFilter(DVQHandle* h) {
  if (!h) return;
  memset(h->finder->filters, 0, sizeof h->finder->filters);
}

// DVQFindResetPosition: the next DVQGetDeviceNext starts with the newest
// printer again (null h or no search: nothing).
DRV_EXPORT void DVQFindResetPosition(DVQHandle* h) {
  if (!h || !h->finder->found) return;
  h->finder->found->position = 0;
}

// DVQGetDeviceNext: the printer at the read position into address (32
// bytes), model (64) and sysObjectId (64); flag gets 0. Returns 1, or 0
// when no printer is left, no search was made or a pointer is null.
DRV_EXPORT SHORT DVQGetDeviceNext(DVQHandle* h, char* address, char* model, BYTE* flag, char* sysObjectId) {
  if (!h || !address || !model || !flag || !sysObjectId) return 0;
  DVQFoundDeviceList* list = h->finder->found;
  if (!list || list->count <= 0 || list->position >= list->count) return 0;
  const DVQFoundDevice* record = list->first;
  for (int i = 0; i < list->position && record; ++i) record = record->next;
  if (!record) return 0;
  strcpy(address, record->address);
  strcpy(model, record->modelName);
  strcpy(sysObjectId, record->sysObjectId);
  *flag = 0;
  ++list->position;
  return 1;
}
