// snmpprobe: one GET of sysName.0 over the SNMP core pmcnet.dll beside the
// program, as the network harness waits for an agent to come up.
//   snmpprobe ADDRESS [COMMUNITY]
// Prints the name and exits 0, or prints the core's code and exits 1.
#include <cstdio>

#include "platform/platform.h"
#include "pmcnet.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: snmpprobe ADDRESS [COMMUNITY]\n");
    return 2;
  }
  HMODULE core = LoadLibraryW(u"pmcnet.dll");
  auto create = core ? reinterpret_cast<PMC_CREATE_GET_DATA>(
                           reinterpret_cast<void (*)()>(GetProcAddress(core, "pmc_create_get_data")))
                     : nullptr;
  if (!create) {
    fprintf(stderr, "snmpprobe: no pmcnet.dll beside the program\n");
    return 1;
  }
  NPmcResult::ECode code = NPmcResult::eSuccess;
  IPmcGetData* query = create(&code);
  char name[256] = {};
  if (query) {
    if (argc == 3) code = query->set_community(argv[2]);
    if (code == NPmcResult::eSuccess) code = query->init(argv[1], IPmcNetworkAddress::eIP, 161, 100, 0, 0);
    if (code == NPmcResult::eSuccess) code = query->add_oid_string("1.3.6.1.2.1.1.5", TRUE);
    if (code == NPmcResult::eSuccess) code = query->get_data(name, sizeof name);
    query->release();
  }
  FreeLibrary(core);
  if (code != NPmcResult::eSuccess) {
    printf("%s: code %d\n", argv[1], static_cast<int>(code));
    return 1;
  }
  printf("%s: %s\n", argv[1], name);
  return 0;
}
