// The SNMP v1/v2c message codec: BER encoding and a strict decoder of
// GetRequest, GetNextRequest, Response and SetRequest messages, with the
// OID helpers and the value readers. Shared by pmcnet, the test agent and
// the fuzz target; it knows nothing of sockets.
//
// The decoder takes no input on trust: it refuses indefinite and over-long
// lengths, lengths past the datagram, integers over 64 bits, OID
// sub-identifiers over 32 bits or more than 128 of them, constructed
// values where a value belongs, and any byte outside the message's shape,
// and it never reads outside the bytes it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pmcnet.h"

// Tags of the message's parts and of the value types.
enum BerTag : uint8_t {
  kBerInteger = 0x02,
  kBerOctetString = 0x04,
  kBerNull = 0x05,
  kBerOid = 0x06,
  kBerSequence = 0x30,
  kBerIpAddress = 0x40,
  kBerCounter32 = 0x41,
  kBerGauge32 = 0x42,
  kBerTimeTicks = 0x43,
  kBerOpaque = 0x44,
  kBerCounter64 = 0x46,
  kBerNoSuchObject = 0x80,
  kBerNoSuchInstance = 0x81,
  kBerEndOfMibView = 0x82,
  kBerGetRequest = 0xA0,
  kBerGetNextRequest = 0xA1,
  kBerResponse = 0xA2,
  kBerSetRequest = 0xA3,
};

// Message versions on the wire.
constexpr int64_t kBerVersion1 = 0;
constexpr int64_t kBerVersion2c = 1;

// Error statuses of a response.
constexpr int64_t kBerNoError = 0;
constexpr int64_t kBerNoSuchName = 2;
constexpr int64_t kBerReadOnly = 4;

constexpr size_t kBerMaxOidIds = 128;
constexpr size_t kBerMaxVarBinds = 128;
constexpr size_t kBerMaxText = 255;

typedef std::vector<uint32_t> BerOid;

// One value: tag, and by tag the signed number (INTEGER), the unsigned
// number (Counter32, Gauge32, TimeTicks, Counter64), the bytes (OCTET
// STRING, IpAddress, other primitive types) or the OID.
struct BerValue {
  uint8_t tag = kBerNull;
  int64_t number = 0;
  uint64_t unsignedNumber = 0;
  std::string bytes;
  BerOid oid;
};

struct BerVarBind {
  BerOid oid;
  BerValue value;
};

struct BerMessage {
  int64_t version = kBerVersion1;
  std::string community;
  uint8_t pdu = kBerGetRequest;
  int64_t requestId = 0;
  int64_t errorStatus = kBerNoError;
  int64_t errorIndex = 0;
  std::vector<BerVarBind> vars;
};

// ber_Encode: the message's bytes into out (replaced). Returns false for a
// value the encoding cannot carry (a bad OID, an unknown tag).
bool ber_Encode(const BerMessage& message, std::vector<std::byte>* out);

// ber_Decode: reads one whole message from bytes into out. Returns
// eSuccess, or eDecodeError (out then undefined) for anything malformed.
NPmcResult::ECode ber_Decode(std::span<const std::byte> bytes, BerMessage* out);

// ber_ParseOid: dotted text ("1.3.6", a leading dot allowed) into out.
// False for an empty text, a bad number, an id over 32 bits, more than 128
// ids, fewer than two, or a first two that BER cannot carry.
bool ber_ParseOid(std::string_view text, BerOid* out);

// ber_OidText: the OID dotted, without a leading dot.
std::string ber_OidText(const BerOid& oid);

// ber_CompareOid: <0, 0, >0 as a is before, equal to or after b in the
// agents' lexicographic order.
int ber_CompareOid(const BerOid& a, const BerOid& b);

// ber_OidUnder: whether oid lies strictly under root (root plus at least one id).
bool ber_OidUnder(const BerOid& oid, const BerOid& root);

// ber_IsException: whether the value is a v2c exception (noSuchObject,
// noSuchInstance, endOfMibView).
bool ber_IsException(const BerValue& value);

// ber_ValueText: the value as text (octet strings up to their first NUL,
// cut at 255 bytes; OIDs dotted; numbers decimal; IpAddress dotted).
// Exceptions: eNoSuchObject; NULL and other types: eTypeMismatch.
NPmcResult::ECode ber_ValueText(const BerValue& value, std::string* text);

// ber_ValueInteger: INTEGER, Counter32, Gauge32 or TimeTicks as a 32-bit
// integer (an INTEGER outside 32 bits, and other types: eTypeMismatch;
// exceptions: eNoSuchObject).
NPmcResult::ECode ber_ValueInteger(const BerValue& value, LONG* number);

// ber_DescribeValue: a short readable form ("integer 5", "string \"x\"") for logs.
std::string ber_DescribeValue(const BerValue& value);
