// What devquery's files share: the handle, the discovery object, the bound
// SNMP core, and small helpers.
#pragma once

#include <cstddef>

#include "dvq-option.h"
#include "dvq_api.h"
#include "pmcnet.h"

// The SNMP core's entry points, bound when the library attaches.
struct DvqPmcEntries {
  PMC_CREATE_GET_DATA createGetData;
  PMC_CREATE_FIND_DEVICE_SNMP createFindDeviceSnmp;
  PMC_CREATE_DATA_GRAM_SOCKET createDataGramSocket;
  PMC_LOG_WRITE logWrite;
  PMC_CREATE_RESULT_TABLE createResultTable;  // ordinal 8
};
extern DvqPmcEntries g_dvqPmc;

constexpr WORD kDvqPortIp = 161;
constexpr WORD kDvqPortIpx = 36879;
constexpr int kDvqFilterSlots = 50;

// One row of the model table: a sysObjectID prefix and its model name.
struct DVQModelRow {
  const char* prefix;
  const char* modelName;  // empty: the table's end
};
extern const DVQModelRow kDvqModelTable[];

struct DVQFoundDevice {
  char sysObjectId[64];
  char modelName[64];
  char address[32];
  DVQFoundDevice* next;
};

struct DVQFoundDeviceList {
  int count;
  int position;
  DVQFoundDevice* first;  // newest first
};

struct DVQFinder {
  IPmcFindDeviceSnmp* pmcFinder;
  DVQFoundDeviceList* found;
  char filters[kDvqFilterSlots][64];  // free while the first byte is 0
  const DVQModelRow* modelTable;
  char community[256];
};

struct DVQHandle {
  CDVQPemmicOrimOption* option;
  DVQFinder* finder;
  char findCommunity[256];
  char optionCommunity[256];
  void* deviceInfo;  // never made: the device-information functions answer -8
};

// dvq_Alloc / dvq_Free: zero-filled records and their release (null: nothing).
void* dvq_Alloc(size_t bytes);
void dvq_Free(void* record);

// dvq_Log: a failure in the SNMP core's log ("DVQ", level 1).
void dvq_Log(const char* text, NPmcResult::ECode code);

// dvq_ParseAddress: 1 for an IP address, 2 for an IPX address, -2 otherwise.
int dvq_ParseAddress(const char* address);

// dvq_MatchesPrefix: whether value begins with prefix and goes on with its
// end or a '.'.
bool dvq_MatchesPrefix(const char* value, const char* prefix);

// dvq_CopyText: text into a field of size bytes, cut at a UTF-8 character
// boundary, always terminated (null text: empty).
void dvq_CopyText(char* field, size_t size, const char* text);

// dvq_FinderCreate / dvq_FinderDestroy: the discovery object of a handle.
DVQFinder* dvq_FinderCreate();
void dvq_FinderDestroy(DVQFinder* finder);

// One query of the readers: the query object and, for a walk, its result
// table, both released when the query ends, on every path.
struct DvqQuery {
  IPmcGetData* data = nullptr;
  IPmcResultTable* table = nullptr;
  DvqQuery() = default;
  DvqQuery(const DvqQuery&) = delete;
  DvqQuery& operator=(const DvqQuery&) = delete;
  ~DvqQuery() {
    if (table) table->release();
    if (data) data->release();
  }
};

// One object a reader asks: its OID and the scalar flag (1: the instance .0).
struct DvqObject {
  const char* oid;
  BOOL scalar;
};

// The readers' and getters' way into the option classes.
struct DvqAccess {
  // Open: the common frame: a query object (failure logged with
  // "pmc_create_get_data()"), the community when set, init ("pGetData->init()")
  // and each object in order ("pGetData->add_oid_string()").
  static NPmcResult::ECode Open(const CDVQDevCommOption& option, DvqQuery* query, const DvqObject* objects,
                                size_t count);
  static NPmcResult::ECode Boolean(const CDVQDevCommOption& option, const char* key, bool* value);
  static NPmcResult::ECode Integer(const CDVQDevCommOption& option, const char* key, LONG* value, int index);
  static NPmcResult::ECode Text(const CDVQDevCommOption& option, const char* key, const char** value, int index);
  static NPmcResult::ECode ModelCheck(const CDVQPemmicOrimOption& option);
};
