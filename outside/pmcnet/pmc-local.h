// What the files of pmcnet share: its settings and network guard, its log,
// and the datagram exchanges.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pmc-ber.h"
#include "pmcnet.h"

// Bounds of every exchange, whatever a caller asks: a try waits at most a
// minute and is repeated at most ten times, and a try reads at most 1024
// datagrams, so no loop of requests runs without end.
constexpr ULONG kPmcMaxTimeout = 60000;
constexpr ULONG kPmcMaxRetries = 10;
constexpr size_t kPmcMaxDatagramsPerTry = 1024;
constexpr size_t kPmcMaxAnswers = 256;
constexpr size_t kPmcMaxRows = 10000;
constexpr size_t kPmcMaxObjects = 32;
constexpr uint32_t kPmcLimitedBroadcast = 0xFFFFFFFFu;

// One allowed network: address and mask in host order.
struct PmcNetwork {
  uint32_t address;
  uint32_t mask;
};

// pmcnet.ini beside the library: [SNMP] Version, DefaultCommunity;
// [Network] AllowedNetworks, RequireTestNamespace.
struct PmcSettings {
  int64_t version = kBerVersion1;
  std::string defaultCommunity = "public";
  std::vector<PmcNetwork> allowed;
  bool requireTestNamespace = true;
};

// pmc_ReadSettings: the settings as the file says now (a missing file or
// key gives the defaults).
PmcSettings pmc_ReadSettings();

// pmc_ParseNetworks: "a.b.c.d/n" entries separated by commas or blanks into
// networks; bad entries are skipped.
std::vector<PmcNetwork> pmc_ParseNetworks(std::string_view text);

// pmc_ParseAddress: a dotted IPv4 address into host order; false otherwise.
bool pmc_ParseAddress(const char* text, uint32_t* address);

// pmc_AddressText: host-order address as dotted text.
std::string pmc_AddressText(uint32_t address);

// pmc_GuardRefusal: why a datagram to address may not be sent (empty when
// it may): outside the test network namespace, in the network namespace of
// process 1 (or that one unreadable), or not a unicast address of an
// allowed network (broadcast: not the limited broadcast).
std::string pmc_GuardRefusal(const PmcSettings& settings, uint32_t address, bool broadcast);

// pmc_Log: appends one line to <root>/log/pmcnet.log.
void pmc_Log(const std::string& line);

// pmc_NewRequestId: a fresh request id (1 to 2^31-1).
int64_t pmc_NewRequestId();

// Where and how long: the agent (or the broadcast), its port, the wait of
// one try and the retries, already bounded.
struct PmcTarget {
  uint32_t address = 0;
  WORD port = 0;
  ULONG timeout = 0;
  ULONG retries = 0;
};

// One answer of an exchange and who sent it.
struct PmcReply {
  uint32_t from = 0;
  BerMessage message;
};

// pmc_Exchange: sends request to the target and waits for the Response
// from that address and port with the request's version, community and id;
// re-sent after each time-out, up to the retries. Other datagrams are
// dropped and logged. Returns eSuccess with *reply, eTimeout, eSocketError.
NPmcResult::ECode pmc_Exchange(const PmcTarget& target, const BerMessage& request, PmcReply* reply);

// pmc_Broadcast: sends request to 255.255.255.255 at the target's port,
// re-sent on each retry, and collects every matching Response from source
// port target.port until the time-out after the last send: one per
// responder, at most 256, in arrival order. Returns eSuccess (also with no
// answers) or eSocketError.
NPmcResult::ECode pmc_Broadcast(const PmcTarget& target, const BerMessage& request, std::vector<PmcReply>* replies);

// pmc_LogExchange: the line of one exchange: kind, address, port, version,
// OIDs asked, the answers (or none) and the code; never the community.
void pmc_LogExchange(const char* kind, const PmcTarget& target, const BerMessage& request,
                     const std::vector<PmcReply>& replies, NPmcResult::ECode code);

// The value objects handed to callers, over one decoded value.
IPmcValue* pmc_NewValue(const BerValue& value);

// What a query object and a search share: settings read at init, the
// community, the agent and the bounds of its exchanges.
struct PmcSession {
  PmcSettings settings;
  std::string community;
  bool communitySet = false;
  PmcTarget target;
  bool ready = false;
};

// pmc_SessionCommunity: keeps the community (null or over 255: eInvalidArgument).
NPmcResult::ECode pmc_SessionCommunity(PmcSession* session, const char* community);

// pmc_SessionInit: reads the settings and keeps the agent: a dotted IPv4
// address (else eBadAddress), IP only (IPX: eTransportUnavailable), with
// the time-out and retries bounded.
NPmcResult::ECode pmc_SessionInit(PmcSession* session, const char* address, IPmcNetworkAddress::EProtocol protocol,
                                  WORD port, ULONG timeout, ULONG retries);

// pmc_SessionRequest: a request of the kind with the session's version,
// community (or the default one) and a fresh request id.
BerMessage pmc_SessionRequest(const PmcSession& session, uint8_t pdu);

// pmc_SessionGuard: eSuccess when the guard lets the request go to the
// session's agent (broadcast: to the limited broadcast); otherwise logs
// the refusal with the kind and answers eDestinationRefused.
NPmcResult::ECode pmc_SessionGuard(const PmcSession& session, bool broadcast, const char* kind);

// The result tables made by pmc_create_result_table, and the rows a walk
// adds to one (a column the row lacks is an empty slot).
typedef std::vector<std::vector<BerValue>> PmcRows;
IPmcResultTable* pmc_NewResultTable();
// pmc_TableRows: the rows of a table made by pmc_NewResultTable; null for
// any other object.
PmcRows* pmc_TableRows(IPmcResultTable* table);

IPmcGetData* pmc_NewGetData();
IPmcFindDeviceSnmp* pmc_NewFinder();
