// ppagent: a small SNMP agent for the network tests, serving a fixture file
// of "OID TYPE VALUE" lines (TYPE: integer, string, objectid, ipaddress,
// counter, gauge, timeticks, counter64; VALUE the rest of the line, \xHH for
// any byte; '#' starts a comment line).
//
//   ppagent --pass FIXTURE [--log FILE]
//       snmpd's pass_persist protocol on standard input and output: PING,
//       get, getnext; set is refused.
//   ppagent --udp FIXTURE --address A.B.C.D [--community TEXT]
//           [--fault request-id|second-address|source-port|garbage|truncated|late|
//                    unicast-only]
//           [--delay MS] [--second A.B.C.D]
//           [--log FILE] [--lifetime SECONDS]
//       a v1/v2c agent on UDP port 161 of its network namespace, answering
//       requests sent to its address or broadcast (community default
//       "public"; another community is not answered). A faulty agent
//       ignores broadcasts and answers with another request id, from its
//       second address, or from source port 1161; "garbage" answers bytes
//       that are no message, "truncated" the first half of its answer,
//       "late" its answer after --delay MS (default 2500); "unicast-only"
//       only ignores broadcasts.
// The UDP agent ends after its lifetime (default 900 s), either mode after
// 100,000 requests; the pass_persist one also when snmpd closes its input.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "pmc-ber.h"

namespace {

// Loads a fixture into a map sorted by OID, then answers lookups from it in one of two loops until
// a limit is reached. Both loops share the exact and next-object search; the pipe mode prints the
// stored type and text, while the UDP mode builds a BER message from the stored value. Faults are
// applied to an otherwise correct answer, some before encoding and some to the encoded bytes or
// the sending. The map is filled before either loop starts and does not change afterwards, so
// pointers into it stay valid. This limit counts requests in both loops.
constexpr size_t kMaxRequests = 100000;

// Holds each object twice over: type and text are what the pipe mode prints, value is what the UDP
// mode encodes.
struct AgentObject {
  std::string type;
  std::string text;  // the value as written (escapes resolved)
  BerValue value;
};

// Sorted by OID in the agents' order.
struct OidLess {
  // The getnext search depends on this order, since the next key in the map is taken as the next
  // object of a walk.
  bool operator()(const BerOid& a, const BerOid& b) const { return ber_CompareOid(a, b) < 0; }
};
typedef std::map<BerOid, AgentObject, OidLess> AgentMib;

// Null means no logging, which is also what remains if the log file cannot be opened.
FILE* g_log = nullptr;

void local_Log(const std::string& line) {
  if (!g_log) return;
  fprintf(g_log, "%s\n", line.c_str());
  // Flushed line by line so that a reader sees entries while the agent runs, and a killed agent
  // loses none.
  fflush(g_log);
}

std::string local_Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Needs two more characters after the x: in "a\x41b" the escape at index 1 becomes "A" and the
    // scan goes on at "b". A cut-off escape such as "\x4" at the end of the text stays as written.
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      out += static_cast<char>(strtoul(text.substr(i + 2, 2).c_str(), nullptr, 16));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The tag decides which member of the value is filled: number, unsignedNumber, bytes or oid. An
// unknown type name, a malformed OID or a malformed address returns false, and the fixture is then
// rejected.
bool local_Value(const std::string& type, const std::string& text, BerValue* value) {
  if (type == "integer") {
    value->tag = kBerInteger;
    value->number = strtoll(text.c_str(), nullptr, 10);
  } else if (type == "string") {
    value->tag = kBerOctetString;
    value->bytes = text;
  } else if (type == "objectid") {
    value->tag = kBerOid;
    return ber_ParseOid(text, &value->oid);
  } else if (type == "ipaddress") {
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1) return false;
    value->tag = kBerIpAddress;
    value->bytes.assign(reinterpret_cast<const char*>(&address.s_addr), 4);
  } else if (type == "counter" || type == "gauge" || type == "timeticks" || type == "counter64") {
    value->tag = type == "counter" ? kBerCounter32 : type == "gauge" ? kBerGauge32 : type == "timeticks" ? kBerTimeTicks : kBerCounter64;
    value->unsignedNumber = strtoull(text.c_str(), nullptr, 10);
  } else {
    return false;
  }
  return true;
}

// Stops at the first bad line, so the agent never serves part of a fixture. If an OID occurs
// twice, the later line wins.
bool local_Load(const char* path, AgentMib* mib) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counts blank and comment lines too, so the number in an error message matches the file.
    ++number;
    if (line.empty() || line[0] == '#') continue;
    const size_t first = line.find(' ');
    // Only the first two spaces separate fields. In "1.3.6.1.2.1.1.5.0 string A 2" they are at 17
    // and 24, giving the type "string" and the text "A 2". An empty value still needs its second
    // space.
    const size_t second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
    AgentObject object;
    BerOid oid;
    if (second == std::string::npos || !ber_ParseOid(line.substr(0, first), &oid)) {
      fprintf(stderr, "ppagent: %s:%d: bad line\n", path, number);
      return false;
    }
    object.type = line.substr(first + 1, second - first - 1);
    object.text = local_Unescape(line.substr(second + 1));
    if (!local_Value(object.type, object.text, &object.value)) {
      fprintf(stderr, "ppagent: %s:%d: bad value\n", path, number);
      return false;
    }
    (*mib)[oid] = object;
  }
  return true;
}

const AgentMib::value_type* local_Find(const AgentMib& mib, const BerOid& oid, bool next) {
  // upper_bound finds the first key strictly greater, so the OID asked need not exist: with 1.5.0
  // and 1.6.0 stored, asking after 1.5 gives 1.5.0, and asking after 1.5.0 gives 1.6.0. Past the
  // last object the result is null.
  auto found = next ? mib.upper_bound(oid) : mib.find(oid);
  return found == mib.end() ? nullptr : &*found;
}

// ---------------------------------------------------------------- pass_persist

int local_Pass(const AgentMib& mib) {
  std::string command;
  for (size_t served = 0; served < kMaxRequests && std::getline(std::cin, command); ++served) {
    if (command == "PING") {
      // endl flushes, which matters because snmpd waits at the other end of the pipe for the
      // reply.
      std::cout << "PONG" << std::endl;
      continue;
    }
    std::string oidText;
    // Every command but PING is followed by an OID line. It is read before the command is judged,
    // so that the stream stays in step.
    if (!std::getline(std::cin, oidText)) break;
    if (command == "set") {
      std::string ignored;
      // A set carries a third line with type and value. Left unread, it would be taken for the
      // next command.
      std::getline(std::cin, ignored);
      std::cout << "not-writable" << std::endl;
      continue;
    }
    BerOid oid;
    const AgentMib::value_type* found = nullptr;
    // An unknown command or an unreadable OID leaves found null and is answered NONE, like a
    // missing object.
    if ((command == "get" || command == "getnext") && ber_ParseOid(oidText, &oid)) {
      found = local_Find(mib, oid, command == "getnext");
    }
    local_Log(command + " " + oidText + (found ? " -> " + ber_OidText(found->first) : " -> NONE"));
    if (!found) {
      std::cout << "NONE" << std::endl;
      continue;
    }
    // Three lines: OID, type, value. The OID is the one found, which for getnext differs from the
    // one asked.
    std::cout << "." << ber_OidText(found->first) << "\n" << found->second.type << "\n" << found->second.text << std::endl;
  }
  return 0;
}

// ---------------------------------------------------------------- UDP agent

struct UdpOptions {
  // Zero means not given; main does not start the UDP mode without it.
  in_addr address{};
  in_addr second{};
  std::string community = "public";
  // Empty means a healthy agent. Names are not checked: any text makes the agent ignore
  // broadcasts, and that is all "unicast-only" needs, as no branch tests for it.
  std::string fault;
  int lifetime = 900;
  int delayMs = 2500;  // how late a "late" agent answers
};

BerMessage local_Answer(const AgentMib& mib, const BerMessage& request) {
  // Starting from a copy keeps the version, community and request id, which the asker needs to
  // match the answer to its request.
  BerMessage answer = request;
  answer.pdu = kBerResponse;
  answer.errorStatus = kBerNoError;
  answer.errorIndex = 0;
  if (request.pdu == kBerSetRequest) {
    // Version 1 has no notWritable status, so it gets readOnly instead. Nothing is stored in
    // either case.
    answer.errorStatus = request.version == kBerVersion1 ? kBerReadOnly : 17;  // notWritable
    answer.errorIndex = 1;
    return answer;
  }
  for (size_t i = 0; i < answer.vars.size(); ++i) {
    BerVarBind& bind = answer.vars[i];
    const AgentMib::value_type* found = local_Find(mib, bind.oid, request.pdu == kBerGetNextRequest);
    if (found) {
      bind.oid = found->first;
      bind.value = found->second.value;
      continue;
    }
    if (request.version == kBerVersion1) {
      // v1 answers the whole request with the first missing object.
      answer = request;
      answer.pdu = kBerResponse;
      answer.errorStatus = kBerNoSuchName;
      // Error indexes count from 1: if the second of three objects is missing, i is 1 and the
      // index is 2. The fresh copy above undoes the first binding, which the loop had already
      // filled in.
      answer.errorIndex = static_cast<int64_t>(i + 1);
      return answer;
    }
    // In version 2c a missing object is marked in its own binding, the OID asked stays, and the
    // remaining objects are still answered.
    bind.value = BerValue();
    bind.value.tag = request.pdu == kBerGetNextRequest ? kBerEndOfMibView : kBerNoSuchObject;
  }
  return answer;
}

// Sends with a chosen source address. The main socket is bound to every address, so the kernel
// would otherwise pick the source itself, and an asker that checks the peer could drop the answer.
bool local_SendFrom(int fd, const std::vector<std::byte>& bytes, const sockaddr_in& to, in_addr source) {
  iovec part{const_cast<std::byte*>(bytes.data()), bytes.size()};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
  msghdr message{};
  message.msg_name = const_cast<sockaddr_in*>(&to);
  message.msg_namelen = sizeof to;
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  // Has to be set before CMSG_FIRSTHDR, which returns null when the control length has no room for
  // a header.
  message.msg_controllen = sizeof control;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = IPPROTO_IP;
  header->cmsg_type = IP_PKTINFO;
  header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
  in_pktinfo info{};
  info.ipi_spec_dst = source;
  memcpy(CMSG_DATA(header), &info, sizeof info);
  return sendmsg(fd, &message, 0) == static_cast<ssize_t>(bytes.size());
}

int local_Bound(in_addr address, uint16_t port) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  // IP_PKTINFO makes each received datagram carry its destination address, the means by which
  // local_Udp tells a broadcast from a unicast request.
  if (fd < 0 || setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0 ||
      setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
    return -1;
  }
  sockaddr_in self{};
  self.sin_family = AF_INET;
  self.sin_port = htons(port);
  self.sin_addr = address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int local_Udp(const AgentMib& mib, const UdpOptions& options) {
  // Bound to every address, so broadcasts arrive too.
  const int fd = local_Bound(in_addr{htonl(INADDR_ANY)}, 161);
  // Used just for sending, so that the answer leaves from port 1161; requests are still read from
  // port 161.
  const int otherPort = options.fault == "source-port" ? local_Bound(options.address, 1161) : -1;
  if (fd < 0 || (options.fault == "source-port" && otherPort < 0)) {
    perror("ppagent: socket");
    return 1;
  }
  // A steady clock keeps the lifetime right if the system time is changed.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(options.lifetime);
  // Larger than any UDP payload, so no request is cut short.
  std::vector<std::byte> buffer(65536);
  for (size_t served = 0; served < kMaxRequests;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd wait{fd, POLLIN, 0};
    // A timeout or an interrupted wait goes back to the top, where the time left is worked out
    // again. Neither counts as a request.
    if (poll(&wait, 1, static_cast<int>(left)) <= 0) continue;
    sockaddr_in from{};
    iovec part{buffer.data(), buffer.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = recvmsg(fd, &message, 0);
    if (got < 0) continue;
    // Counted before decoding, so ignored and undecodable datagrams use up the limit too.
    ++served;
    in_addr destination{};
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
      if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
        in_pktinfo info;
        memcpy(&info, CMSG_DATA(header), sizeof info);
        // ipi_addr is the destination in the packet's header, so for a broadcast it holds the
        // broadcast address and not the agent's own.
        destination = info.ipi_addr;
      }
    }
    // Anything not sent exactly to the agent's address counts as broadcast, including a datagram
    // that came without destination information.
    const bool broadcast = destination.s_addr != options.address.s_addr;
    char fromText[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &from.sin_addr, fromText, sizeof fromText);
    std::string line = std::string("request from ") + fromText + ":" + std::to_string(ntohs(from.sin_port)) +
                       (broadcast ? " broadcast" : " unicast");
    BerMessage request;
    if (ber_Decode(std::span<const std::byte>(buffer.data(), static_cast<size_t>(got)), &request) != NPmcResult::eSuccess) {
      local_Log(line + " undecodable");
      continue;
    }
    line += " v" + std::string(request.version == kBerVersion2c ? "2c" : "1") + " id=" + std::to_string(request.requestId);
    if (request.community != options.community) {
      local_Log(line + " other community: no answer");
      // Silence instead of an error answer, so the asker sees a timeout, just as if no agent were
      // there.
      continue;
    }
    if (broadcast && !options.fault.empty()) {
      local_Log(line + " ignored by a faulty agent");
      continue;
    }
    BerMessage answer = local_Answer(mib, request);
    in_addr source = options.address;
    int sendFd = fd;
    // These three faults leave the content of the answer correct and change one thing each by
    // which an asker recognises its peer: id, address or port.
    if (options.fault == "request-id") answer.requestId = request.requestId + 1;
    if (options.fault == "second-address") source = options.second;
    if (options.fault == "source-port") sendFd = otherPort;
    std::vector<std::byte> bytes;
    if (!ber_Encode(answer, &bytes)) {
      local_Log(line + " answer not sent");
      continue;
    }
    if (options.fault == "garbage") {
      // A sequence whose length runs far past the datagram, then noise.
      bytes.assign(bytes.size(), std::byte{0xA5});
      bytes[0] = std::byte{0x30};
      // 0x84 announces four length bytes. The loop below fills them with 0x7F, a claim of
      // 2,139,062,143 bytes.
      bytes[1] = std::byte{0x84};
      for (size_t k = 2; k < 6 && k < bytes.size(); ++k) bytes[k] = std::byte{0x7F};
    }
    if (options.fault == "truncated") bytes.resize(bytes.size() / 2);
    // poll without descriptors is a plain sleep. The loop stands still meanwhile, so further
    // requests wait in the socket and are answered late in turn.
    if (options.fault == "late") poll(nullptr, 0, options.delayMs);
    if (!local_SendFrom(sendFd, bytes, from, source)) {
      local_Log(line + " answer not sent");
      continue;
    }
    local_Log(line + " answered" + (options.fault.empty() ? "" : " with fault " + options.fault));
  }
  return 0;
}

// Returns 2 for a wrong command line, apart from the 1 for a fixture that does not load or a
// socket that cannot be set up.
int local_Usage() {
  fprintf(stderr,
          "usage: ppagent --pass FIXTURE [--log FILE]\n"
          "       ppagent --udp FIXTURE --address A [--community C] [--fault F] [--delay MS] [--second A] "
          "[--log FILE] [--lifetime S]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return local_Usage();
  const std::string mode = argv[1];
  UdpOptions options;
  const char* log = nullptr;
  // Options come in pairs after the mode and the fixture. A last option without a value is not
  // looked at.
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const char* value = argv[i + 1];
    if (option == "--log") {
      log = value;
    } else if (option == "--address") {
      if (inet_pton(AF_INET, value, &options.address) != 1) return local_Usage();
    } else if (option == "--second") {
      if (inet_pton(AF_INET, value, &options.second) != 1) return local_Usage();
    } else if (option == "--community") {
      options.community = value;
    } else if (option == "--fault") {
      options.fault = value;
    } else if (option == "--lifetime") {
      options.lifetime = atoi(value);
    } else if (option == "--delay") {
      options.delayMs = atoi(value);
    } else {
      return local_Usage();
    }
  }
  AgentMib mib;
  if (!local_Load(argv[2], &mib)) return 1;
  // Opened for appending, so the lines of earlier runs stay in the file.
  if (log) g_log = fopen(log, "a");
  if (mode == "--pass") return local_Pass(mib);
  if (mode == "--udp" && options.address.s_addr != 0) return local_Udp(mib, options);
  return local_Usage();
}
