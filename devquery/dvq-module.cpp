// The module entry, which binds the SNMP core, and the helpers every part
// of devquery uses.
#include <cstring>

#include "dvq-local.h"
#include "platform/platform.h"

DvqPmcEntries g_dvqPmc;

namespace {

HMODULE g_pmcnet = nullptr;

template <typename T>
T local_Entry(LPCSTR name) {
  return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(g_pmcnet, name)));
}

// The SNMP core is linked to devquery: it is loaded from devquery's own
// folder when devquery attaches, and a missing library or entry fails the
// attach, so the load of devquery fails.
BOOL local_Bind() {
  g_pmcnet = LoadLibraryW(u"pmcnet.dll");
  if (!g_pmcnet) return FALSE;
  g_dvqPmc.createGetData = local_Entry<PMC_CREATE_GET_DATA>("pmc_create_get_data");
  g_dvqPmc.createFindDeviceSnmp = local_Entry<PMC_CREATE_FIND_DEVICE_SNMP>("pmc_create_find_device_snmp");
  g_dvqPmc.createDataGramSocket = local_Entry<PMC_CREATE_DATA_GRAM_SOCKET>("pmc_create_data_gram_socket");
  g_dvqPmc.logWrite = local_Entry<PMC_LOG_WRITE>("pmc_log_write");
  g_dvqPmc.createResultTable = local_Entry<PMC_CREATE_RESULT_TABLE>(MAKEINTRESOURCEA(PMC_ORDINAL_CREATE_RESULT_TABLE));
  return g_dvqPmc.createGetData && g_dvqPmc.createFindDeviceSnmp && g_dvqPmc.createDataGramSocket &&
         g_dvqPmc.logWrite && g_dvqPmc.createResultTable;
}

void local_Unbind() {
  g_dvqPmc = DvqPmcEntries{};
  if (g_pmcnet) FreeLibrary(g_pmcnet);
  g_pmcnet = nullptr;
}

}  // namespace

// DllMain: binds the SNMP core at attach (FALSE when it or one of its entry
// points is missing) and frees it at detach.
DRV_EXPORT BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) return local_Bind();
  if (reason == DLL_PROCESS_DETACH) local_Unbind();
  return TRUE;
}

void* dvq_Alloc(size_t bytes) { return reinterpret_cast<void*>(GlobalAlloc(GPTR, bytes)); }

void dvq_Free(void* record) {
  if (record) GlobalFree(reinterpret_cast<HGLOBAL>(record));
}

void dvq_Log(const char* text, NPmcResult::ECode code) {
  if (g_dvqPmc.logWrite) g_dvqPmc.logWrite("DVQ", NPmcLogging::eError, text, code);
}

bool dvq_MatchesPrefix(const char* value, const char* prefix) {
  const size_t length = strlen(prefix);
  return strncmp(value, prefix, length) == 0 && (value[length] == 0 || value[length] == '.');
}

void dvq_CopyText(char* field, size_t size, const char* text) {
  if (size == 0) return;
  size_t length = text ? strnlen(text, size - 1) : 0;
  // A cut inside a character goes back to the character's first byte.
  if (text && text[length] != 0) {
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  if (length) memcpy(field, text, length);
  field[length] = 0;
}
