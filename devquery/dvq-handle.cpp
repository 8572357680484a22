// The handle, its commands, the opening of one printer and the option
// getters of the flat interface.
#include <cstdio>
#include <cstring>
#include <new>

#include "dvq-local.h"
#include "platform/platform.h"

namespace {

constexpr char kCmdCommunityOption[] = "CmdSetCommunityGetOption";
constexpr char kCmdCommunityFind[] = "CmdSetCommunityFind";

void local_DestroyOption(DVQHandle* h) {
  if (h->option) h->option->destroy();
  h->option = nullptr;
}

}  // namespace

int dvq_ParseAddress(const char* address) {
  if (!address) return DVQ_BAD_ARGUMENT;
  int ip[4];
  if (sscanf(address, "%d.%d.%d.%d", &ip[0], &ip[1], &ip[2], &ip[3]) == 4) {
    for (int part : ip) {
      if (part < 0 || part > 255) return DVQ_BAD_ARGUMENT;
    }
    return DVQ_PROTOCOL_IP;
  }
  unsigned ipx[10];
  if (sscanf(address, "%2x%2x%2x%2x:%2x%2x%2x%2x%2x%2x", &ipx[0], &ipx[1], &ipx[2], &ipx[3], &ipx[4], &ipx[5],
             &ipx[6], &ipx[7], &ipx[8], &ipx[9]) == 10) {
    for (unsigned part : ipx) {
      if (part > 255) return DVQ_BAD_ARGUMENT;
    }
    return DVQ_PROTOCOL_IPX;
  }
  return DVQ_BAD_ARGUMENT;
}

// DVQInit: makes a handle with its discovery object.
// out: receives the handle (null: -2). Returns 0, 3 (no handle) or -3 (no discovery object).
DRV_EXPORT int DVQInit(DVQHandle** out) {
  if (!out) return DVQ_BAD_ARGUMENT;
  auto* h = static_cast<DVQHandle*>(dvq_Alloc(sizeof(DVQHandle)));
  if (!h) return DVQ_NO_HANDLE;
  h->finder = dvq_FinderCreate();
  if (!h->finder) {
    dvq_Free(h);
    return DVQ_NO_MEMORY;
  }
  *out = h;
  return DVQ_OK;
}

// DVQUnInit: destroys the option object, the discovery object and the handle (null: nothing).
DRV_EXPORT void DVQUnInit(DVQHandle* h) {
  if (!h) return;
  local_DestroyOption(h);
  dvq_FinderDestroy(h->finder);
  dvq_Free(h);
}

// DVQCommandString: "CmdSetCommunityGetOption" or "CmdSetCommunityFind"
// sets the community of reads or of searches (at most 255 characters).
// Returns 0; -2 for a null argument or a longer community; -5 for another command.
DRV_EXPORT int DVQCommandString(DVQHandle* h, const char* command, const char* value) {
  if (!h || !command || !value) return DVQ_BAD_ARGUMENT;
  char* target = nullptr;
  if (strcmp(command, kCmdCommunityOption) == 0) {
    target = h->optionCommunity;
  } else if (strcmp(command, kCmdCommunityFind) == 0) {
    target = h->findCommunity;
  } else {
    return DVQ_UNKNOWN;
  }
  // A cut community would be another secret: a longer one is refused whole.
  const size_t length = strnlen(value, sizeof h->optionCommunity);
  if (length >= sizeof h->optionCommunity) return DVQ_BAD_ARGUMENT;
  memcpy(target, value, length + 1);
  return DVQ_OK;
}

// DVQCommandInteger: no integer command exists. Returns -2 for a null
// handle or a zero value, else -5.
DRV_EXPORT int DVQCommandInteger(DVQHandle* h, const char* /*command*/, LONG value) {
  if (!h || value == 0) return DVQ_BAD_ARGUMENT;
  return DVQ_UNKNOWN;
}

// DVQInitDevice: opens one printer: its address must be of the protocol's
// form (1 IP, 2 IPX) and at most 63 characters (else -2, the opened
// printer kept). Replaces the option object, hands it the read community
// and answers its Init (the object stays when Init fails).
// Returns 0, -2, -3 or the SNMP core's code.
DRV_EXPORT int DVQInitDevice(DVQHandle* h, const char* address, DWORD protocol, DWORD timeout, DWORD retries) {
  if (!h || !address) return DVQ_BAD_ARGUMENT;
  // Checked before the opened printer is let go: a refused address leaves it.
  if (strnlen(address, 64) > 63) return DVQ_BAD_ARGUMENT;
  const int kind = dvq_ParseAddress(address);
  if (kind < 0 || static_cast<DWORD>(kind) != protocol) return DVQ_BAD_ARGUMENT;
  local_DestroyOption(h);
  h->option = new (std::nothrow) CDVQPemmicOrimOption();
  if (!h->option) return DVQ_NO_MEMORY;
  if (h->optionCommunity[0]) h->option->SetCommunityStr(h->optionCommunity);
  return h->option->Init(static_cast<IPmcNetworkAddress::EProtocol>(protocol), address, timeout, retries, 0);
}

// DVQIsSupportedOID: whether the opened printer's sysObjectID begins with
// prefix. Returns 1 or 0 (no option object: 0; null or empty prefix: 1); null h: -2.
DRV_EXPORT SHORT DVQIsSupportedOID(DVQHandle* h, const char* prefix) {
  if (!h) return DVQ_BAD_ARGUMENT;
  if (!h->option) return 0;
  if (!prefix || !prefix[0]) return 1;
  return h->option->is_supported_OID(prefix) ? 1 : 0;
}

// DVQRefreshOptions: reads every value of the opened printer. Returns the
// readers' result; -2 for a null handle, -8 with no printer opened.
DRV_EXPORT int DVQRefreshOptions(DVQHandle* h) {
  if (!h) return DVQ_BAD_ARGUMENT;
  if (!h->option) return DVQ_NOT_OPENED;
  return h->option->refresh_options();
}

// DVQGetOptionValueBoolean: a boolean key's value as 1 or 0 (the index is
// not used). Returns 0, -2, -8 or -5; value untouched on failure.
DRV_EXPORT int DVQGetOptionValueBoolean(DVQHandle* h, const char* key, WORD /*index*/, WORD* value) {
  if (!h || !key || !value) return DVQ_BAD_ARGUMENT;
  if (!h->option) return DVQ_NOT_OPENED;
  bool flag = false;
  const int code = h->option->get_option(key, &flag, 0);
  if (code == DVQ_OK) *value = flag ? 1 : 0;
  return code;
}

// DVQGetOptionValueInteger: an integer key's value (per-tray keys by index).
// Returns 0, -2, -8, -5 or -11; value untouched on failure.
DRV_EXPORT int DVQGetOptionValueInteger(DVQHandle* h, const char* key, WORD index, LONG* value) {
  if (!h || !key || !value) return DVQ_BAD_ARGUMENT;
  if (!h->option) return DVQ_NOT_OPENED;
  return h->option->get_option(key, value, static_cast<int>(index));
}

// DVQGetOptionValueUInteger: no unsigned key exists. Returns -2, -8 or -5.
DRV_EXPORT int DVQGetOptionValueUInteger(DVQHandle* h, const char* key, WORD index, ULONG* value) {
  if (!h || !key || !value) return DVQ_BAD_ARGUMENT;
  if (!h->option) return DVQ_NOT_OPENED;
  return h->option->get_option(key, value, static_cast<int>(index));
}

// DVQGetOptionValueString: a text key's value copied into value (256
// bytes). Returns 0, -2, -8, -5 or -11; value untouched on failure.
DRV_EXPORT int DVQGetOptionValueString(DVQHandle* h, const char* key, WORD index, char* value) {
  if (!h || !key || !value) return DVQ_BAD_ARGUMENT;
  if (!h->option) return DVQ_NOT_OPENED;
  const char* text = nullptr;
  const int code = h->option->get_option(key, &text, static_cast<int>(index));
  if (code == DVQ_OK) dvq_CopyText(value, DVQ_STRING_BUFFER, text);
  return code;
}

// DVQTransportAvailable: whether the SNMP core can make a datagram socket
// of the transport (1 IP, 2 IPX). Returns 1 or 0 (other transports: 0,
// without asking the core).
DRV_EXPORT SHORT DVQTransportAvailable(DWORD transport) {
  NPmcNetAddress::EProtocol protocol;
  if (transport == DVQ_PROTOCOL_IP) {
    protocol = NPmcNetAddress::eIP;
  } else if (transport == DVQ_PROTOCOL_IPX) {
    protocol = NPmcNetAddress::eIPX;
  } else {
    return 0;
  }
  IPmcDataGramSocket* socket = nullptr;
  if (g_dvqPmc.createDataGramSocket(protocol, &socket) != NPmcResult::eSuccess) return 0;
  if (socket) socket->release();
  return 1;
}
