// pmcnet: the SNMP and socket core that devquery links against, and the
// one way of the driver's libraries to the network.
//
// Objects are made by the pmc_create_* exports and released by their own
// release operation; an object handed out by another (an answer, a row)
// belongs to that one and is not released. Texts are 8-bit, NUL-ended.
//
// Results are NPmcResult::ECode values: 0 for success, positive codes from
// 100 up for failures. None of them equals a result of devquery's own
// (-1, -2, -3, -5, -8, -11, 3), so callers can tell a network failure from
// one of their own.
#pragma once

#include "platform/wintypes.h"

namespace NPmcResult {
enum ECode : int32_t {
  eSuccess = 0,
  eTimeout = 100,               // no matching answer within the time-out and retries
  eBadAddress = 101,            // an address text that is no dotted IPv4 address
  eDecodeError = 102,           // an answer that is no well-formed SNMP message
  eAgentError = 103,            // the agent answered an error status (other than noSuchName)
  eNoSuchObject = 104,          // the object is not there (noSuchName, noSuchObject, noSuchInstance, endOfMibView)
  eTypeMismatch = 105,          // the value is not of a type the read can give
  eTransportUnavailable = 106,  // a transport this build cannot use (IPX)
  eSocketError = 107,           // the socket could not be made, bound or used
  eOutOfMemory = 108,
  eDestinationRefused = 109,    // the network guard did not let the request go out
  eInvalidArgument = 110,       // a null pointer, an empty or bad OID, a call out of order
};
}  // namespace NPmcResult

// The protocols of an address a query object is set up with.
class IPmcNetworkAddress {
 public:
  enum EProtocol : int32_t { eIP = 1, eIPX = 2 };
};

// The protocols of a datagram socket.
namespace NPmcNetAddress {
enum EProtocol : int32_t { eIP = 1, eIPX = 3 };
}  // namespace NPmcNetAddress

namespace NPmcLogging {
enum ELogLevel : int32_t { eError = 1, eWarning = 2, eInformation = 3 };
}  // namespace NPmcLogging

// A place in a list of answers or rows; 0 once the list is walked through.
typedef uintptr_t PmcPosition;

// The text of a value, as its own object.
class IPmcText {
 public:
  // text: the value as text (never null), valid until release.
  virtual const char* text() const = 0;
  virtual void release() = 0;

 protected:
  virtual ~IPmcText() = default;
};

// One value read from an agent.
//   INTEGER, Counter32, Gauge32, TimeTicks read as integers; every type as
//   text: octet strings up to their first NUL (at most 255 bytes), object
//   identifiers dotted without a leading dot, numbers in decimal, IpAddress
//   dotted. A value the agent does not have reads as eNoSuchObject.
class IPmcValue {
 public:
  // get_integer: the value as a 32-bit integer (Counter32 and the others
  // keep their bits). value null: eInvalidArgument; other types:
  // eTypeMismatch, value untouched.
  virtual NPmcResult::ECode get_integer(LONG* value) const = 0;
  // get_text: the value's text object (the caller releases it), or null
  // with the code (code may be null).
  virtual IPmcText* get_text(NPmcResult::ECode* code) const = 0;
  virtual void release() = 0;

 protected:
  virtual ~IPmcValue() = default;
};

// One row of a table walk: the columns' values in the order the columns
// were added.
class IPmcRow {
 public:
  // next_value: the next column's value (the caller releases it); a column
  // the row lacks gives a value that reads as eNoSuchObject. Null with
  // eNoSuchObject after the last column (code may be null).
  virtual IPmcValue* next_value(NPmcResult::ECode* code) = 0;

 protected:
  virtual ~IPmcRow() = default;
};

// The rows of a table walk, in the order the agent gave them.
class IPmcResultTable {
 public:
  // begin: the position of the first row (0 when the table is empty).
  virtual PmcPosition begin() = 0;
  // next_row: the row at the position, or null (the table keeps the row).
  virtual IPmcRow* next_row(PmcPosition position) = 0;
  // advance: moves the position to the next row (0 after the last).
  virtual void advance(PmcPosition* position) = 0;
  // end: finishes a walk begun with begin.
  virtual void end(PmcPosition position) = 0;
  virtual void release() = 0;

 protected:
  virtual ~IPmcResultTable() = default;
};

// Two integer values, the answer of a query of two objects.
struct PmcValuePair {
  LONG first;
  LONG second;
};

// A query of one agent: set up, add objects, read.
class IPmcGetData {
 public:
  // set_community: the community of the requests (at most 255 characters;
  // null or longer: eInvalidArgument). Without one the setting
  // DefaultCommunity is sent.
  virtual NPmcResult::ECode set_community(const char* community) = 0;
  // init: the agent's address ("%d.%d.%d.%d" for IP), protocol, UDP port,
  // time-out of one try in milliseconds, retries after the first try, and
  // a spare value kept unused. Bad text: eBadAddress; IPX:
  // eTransportUnavailable. Clears the objects added before.
  virtual NPmcResult::ECode init(const char* address, IPmcNetworkAddress::EProtocol protocol, WORD port,
                                 ULONG timeout, ULONG retries, ULONG spare) = 0;
  // add_oid_string: adds an object (dotted, a leading dot allowed); scalar
  // 1 asks the instance OID.0, 0 the OID as given. At most 32 objects.
  virtual NPmcResult::ECode add_oid_string(const char* oid, BOOL scalar) = 0;
  // get_data (walk): walks the table of the added columns into table, rows
  // while the first column stays under firstColumn.
  virtual NPmcResult::ECode get_data(IPmcResultTable* table, const char* firstColumn) = 0;
  // get_data (text): the first object's value as text into text (size
  // bytes, always terminated when size > 0).
  virtual NPmcResult::ECode get_data(char* text, ULONG size) = 0;
  // get_data (integer): the first object's value as an integer.
  virtual NPmcResult::ECode get_data(LONG* value) = 0;
  // get_data (pair): the first two objects' values as integers.
  virtual NPmcResult::ECode get_data(PmcValuePair* values) = 0;
  virtual void release() = 0;

 protected:
  virtual ~IPmcGetData() = default;
};

// One agent's answer to a search.
class IPmcAnswer {
 public:
  // get_address: the responder's address as dotted text into address.
  virtual NPmcResult::ECode get_address(char* address, ULONG size) const = 0;
  // get_value: the first variable's value (the caller releases it), or null
  // with the code (code may be null).
  virtual IPmcValue* get_value(NPmcResult::ECode* code) const = 0;

 protected:
  virtual ~IPmcAnswer() = default;
};

// The answers of a search, one per responder, in arrival order.
class IPmcAnswerList {
 public:
  // begin: the position of the first answer (0 when there is none); code
  // (may be null) gets eSuccess.
  virtual PmcPosition begin(NPmcResult::ECode* code) = 0;
  // next: the answer at the position, or null (the list keeps it).
  virtual IPmcAnswer* next(PmcPosition position) = 0;
  virtual void advance(PmcPosition* position) = 0;
  virtual void end(PmcPosition position) = 0;
  virtual void release() = 0;

 protected:
  virtual ~IPmcAnswerList() = default;
};

// A search for agents: one GETNEXT of the added OID, sent to one address
// or broadcast to 255.255.255.255.
class IPmcFindDeviceSnmp {
 public:
  virtual void release() = 0;
  virtual NPmcResult::ECode set_community(const char* community) = 0;
  // init: as IPmcGetData::init; "255.255.255.255" makes the search a broadcast.
  virtual NPmcResult::ECode init(const char* address, IPmcNetworkAddress::EProtocol protocol, WORD port,
                                 ULONG timeout, ULONG retries, ULONG spare) = 0;
  // add_oid_string: the OID asked (one; a second replaces it).
  virtual NPmcResult::ECode add_oid_string(const char* oid) = 0;
  // send_broad_cast: sends the request and collects the answers whose OID
  // lies under the OID asked; *answers gets the list (the caller releases
  // it), also when it is empty.
  virtual NPmcResult::ECode send_broad_cast(IPmcAnswerList** answers) = 0;

 protected:
  virtual ~IPmcFindDeviceSnmp() = default;
};

// A datagram socket (made only to see whether a transport can be used).
class IPmcDataGramSocket {
 public:
  virtual void release() = 0;

 protected:
  virtual ~IPmcDataGramSocket() = default;
};

// The exports. Each create call stores its code in *code (code may be null)
// and answers the new object or null.
typedef IPmcGetData* (*PMC_CREATE_GET_DATA)(NPmcResult::ECode* code);
typedef IPmcFindDeviceSnmp* (*PMC_CREATE_FIND_DEVICE_SNMP)(NPmcResult::ECode* code);
// pmc_create_data_gram_socket: a UDP socket of the protocol into *socket;
// IPX: eTransportUnavailable. Nothing is sent.
typedef NPmcResult::ECode (*PMC_CREATE_DATA_GRAM_SOCKET)(NPmcNetAddress::EProtocol protocol,
                                                           IPmcDataGramSocket** socket);
// pmc_log_write: one line "<tag> <level> <text> <code>" in pmcnet's log.
typedef void (*PMC_LOG_WRITE)(const char* tag, NPmcLogging::ELogLevel level, const char* text, NPmcResult::ECode code);
// pmc_create_result_table: an empty result table; bound by ordinal.
typedef IPmcResultTable* (*PMC_CREATE_RESULT_TABLE)(NPmcResult::ECode* code);

#define PMC_ORDINAL_CREATE_RESULT_TABLE 8
