// Set-up shared by query objects and searches.
#include <cstring>

#include "pmc-local.h"

// Carries a session from set-up to send: the community and init calls fill it in, then requests
// are built from it and the guard judges its target. Init rereads the settings but leaves the
// community alone, so the two may be called in either order. Neither the request builder nor the
// guard tests ready, so init must have succeeded first.
NPmcResult::ECode pmc_SessionCommunity(PmcSession* session, const char* community) {
  if (!community || strnlen(community, kBerMaxText + 1) > kBerMaxText) return NPmcResult::eInvalidArgument;
  session->community = community;
  session->communitySet = true;
  return NPmcResult::eSuccess;
}

NPmcResult::ECode pmc_SessionInit(PmcSession* session, const char* address, IPmcNetworkAddress::EProtocol protocol,
                                  WORD port, ULONG timeout, ULONG retries) {
  // Cleared before any check, so a failed second init leaves the session not ready even though the
  // earlier target is still stored.
  session->ready = false;
  if (!address) return NPmcResult::eInvalidArgument;
  if (protocol == IPmcNetworkAddress::eIPX) return NPmcResult::eTransportUnavailable;
  if (protocol != IPmcNetworkAddress::eIP) return NPmcResult::eInvalidArgument;
  uint32_t parsed = 0;
  if (!pmc_ParseAddress(address, &parsed)) return NPmcResult::eBadAddress;
  session->settings = pmc_ReadSettings();
  session->target.address = parsed;
  session->target.port = port;
  // Out-of-range bounds are clamped, not refused: a timeout of 90000 becomes 60000.
  session->target.timeout = timeout < kPmcMaxTimeout ? timeout : kPmcMaxTimeout;
  session->target.retries = retries < kPmcMaxRetries ? retries : kPmcMaxRetries;
  session->ready = true;
  return NPmcResult::eSuccess;
}

BerMessage pmc_SessionRequest(const PmcSession& session, uint8_t pdu) {
  BerMessage request;
  request.version = session.settings.version;
  // The flag decides, not the text, so a community set to an empty string is sent empty.
  request.community = session.communitySet ? session.community : session.settings.defaultCommunity;
  request.pdu = pdu;
  request.requestId = pmc_NewRequestId();
  return request;
}

NPmcResult::ECode pmc_SessionGuard(const PmcSession& session, bool broadcast, const char* kind) {
  const std::string why = pmc_GuardRefusal(session.settings, session.target.address, broadcast);
  if (why.empty()) return NPmcResult::eSuccess;
  pmc_Log(std::string("REFUSED ") + kind + " " + pmc_AddressText(session.target.address) + ":" +
          std::to_string(session.target.port) + " " + why + " code=" +
          std::to_string(NPmcResult::eDestinationRefused));
  return NPmcResult::eDestinationRefused;
}
