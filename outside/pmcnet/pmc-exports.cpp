// pmcnet's exports: the object makers, the datagram socket and the log.
#include <sys/socket.h>
#include <unistd.h>

#include "pmc-local.h"
#include "platform/loader.h"
#include "platform/platform.h"

namespace {

class LocalSocket final : public IPmcDataGramSocket {
 public:
  explicit LocalSocket(int fd) : fd_(fd) {}
  void release() override { delete this; }
  ~LocalSocket() override { close(fd_); }

 private:
  int fd_;
};

template <typename T>
T* local_Made(T* object, NPmcResult::ECode* code) {
  if (code) *code = object ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory;
  return object;
}

}  // namespace

// pmc_create_get_data: a new query object. code (may be null): eSuccess or
// eOutOfMemory. Returns the object or null.
DRV_EXPORT IPmcGetData* pmc_create_get_data(NPmcResult::ECode* code) { return local_Made(pmc_NewGetData(), code); }

// pmc_create_find_device_snmp: a new search. code as above.
DRV_EXPORT IPmcFindDeviceSnmp* pmc_create_find_device_snmp(NPmcResult::ECode* code) {
  return local_Made(pmc_NewFinder(), code);
}

// pmc_create_result_table: an empty result table for a walk; exported by
// ordinal 8. code as above.
DRV_EXPORT IPmcResultTable* pmc_create_result_table(NPmcResult::ECode* code) {
  return local_Made(pmc_NewResultTable(), code);
}

// pmc_create_data_gram_socket: a UDP socket of the protocol into *socket;
// nothing is sent. IPX (and any other protocol): eTransportUnavailable;
// socket null: eInvalidArgument; no socket: eSocketError.
DRV_EXPORT NPmcResult::ECode pmc_create_data_gram_socket(NPmcNetAddress::EProtocol protocol,
                                                         IPmcDataGramSocket** socketOut) {
  if (!socketOut) return NPmcResult::eInvalidArgument;
  *socketOut = nullptr;
  if (protocol != NPmcNetAddress::eIP) return NPmcResult::eTransportUnavailable;
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return NPmcResult::eSocketError;
  auto* made = new (std::nothrow) LocalSocket(fd);
  if (!made) {
    close(fd);
    return NPmcResult::eOutOfMemory;
  }
  *socketOut = made;
  return NPmcResult::eSuccess;
}

// pmc_log_write: one line "<tag> <level> <text> <code>" in the log. Null
// texts are written as "-".
DRV_EXPORT void pmc_log_write(const char* tag, NPmcLogging::ELogLevel level, const char* text,
                              NPmcResult::ECode code) {
  pmc_Log(std::string(tag ? tag : "-") + " " + std::to_string(level) + " " + (text ? text : "-") + " " +
          std::to_string(code));
}

DRV_EXPORT const DrvOrdinalExport drv_ordinal_exports[] = {
    {PMC_ORDINAL_CREATE_RESULT_TABLE, "pmc_create_result_table"}, {0, nullptr}};
