// The datagram exchanges: one agent asked (a reply taken only from where
// the request went), or the limited broadcast (a reply per responder).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>

#include "pmc-local.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

// One byte more than the largest length a UDP header can state (65535), so recvfrom does not cut a
// datagram short and the decoder sees it whole.
constexpr size_t kDatagramSize = 65536;

// A UDP socket closed with its scope.
struct LocalSocket {
  // -1 means not open. The destructor closes whatever local_Open stored, even when setting the
  // broadcast option failed afterwards. Pass it by reference: a copy would close the same
  // descriptor twice.
  int fd = -1;
  ~LocalSocket() {
    if (fd >= 0) close(fd);
  }
};

// The socket is not bound, so the system picks the local port at the first send. SO_BROADCAST has
// to be set before sending to the limited broadcast address, or sendto fails with EACCES.
bool local_Open(LocalSocket* sock, bool broadcast) {
  sock->fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (sock->fd < 0) return false;
  const int on = 1;
  return !broadcast || setsockopt(sock->fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
}

// Errors of the network rather than of the socket: the host or network is
// not reached, or an earlier datagram was refused. The wait goes on and
// ends in a time-out, as when an answer is lost.
bool local_Unreached(int error) {
  return error == ECONNREFUSED || error == EHOSTUNREACH || error == ENETUNREACH || error == EHOSTDOWN ||
         error == EINTR || error == EAGAIN;
}

// Takes address and port in host order and converts them here. An unreached host counts as sent,
// so the caller still waits out its time and may try again; a short send or another error is a
// failure.
bool local_Send(const LocalSocket& sock, uint32_t address, WORD port, const std::vector<std::byte>& bytes) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(address);
  const ssize_t sent =
      sendto(sock.fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  return sent == static_cast<ssize_t>(bytes.size()) || (sent < 0 && local_Unreached(errno));
}

// Why a decoded datagram is not the answer to request ("" when it is).
std::string local_Mismatch(const BerMessage& request, const BerMessage& answer) {
  // An answer carrying an error status still matches; the callers judge errorStatus themselves.
  if (answer.pdu != kBerResponse) return "no response";
  if (answer.version != request.version) return "another version";
  if (answer.community != request.community) return "another community";
  if (answer.requestId != request.requestId) return "another request id";
  return "";
}

void local_Drop(uint32_t from, WORD port, const std::string& why) {
  pmc_Log("DROP " + pmc_AddressText(from) + ":" + std::to_string(port) + " " + why);
}

// Reads datagrams until the deadline (or until accept says to stop) and
// hands each matching Response to accept. False on a socket failure.
template <typename Accept>
bool local_Collect(const LocalSocket& sock, const BerMessage& request, Clock::time_point deadline, Accept accept) {
  std::vector<std::byte> buffer(kDatagramSize);
  // The count bounds a try even under a steady stream of stray datagrams. Interrupted polls and
  // dropped datagrams use it up too, and running out ends the try as a time-out does.
  for (size_t read = 0; read < kPmcMaxDatagramsPerTry; ++read) {
    // Worked out anew on each pass, so strays do not lengthen the wait: with 1000 ms and a stray
    // after 400, the next poll waits at most 600. Once the deadline has passed, poll gets 0 and
    // still picks up what is already queued.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd wait{sock.fd, POLLIN, 0};
    const int ready = poll(&wait, 1, left > 0 ? static_cast<int>(left) : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    // Time running out is not a failure. The caller learns whether an answer came from what accept
    // stored.
    if (ready == 0) return true;
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    const ssize_t got =
        recvfrom(sock.fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (got < 0) {
      // An error left by an earlier datagram surfaces here; it uses up one pass and the wait goes
      // on.
      if (local_Unreached(errno)) continue;
      return false;
    }
    const uint32_t source = ntohl(from.sin_addr.s_addr);
    const WORD sourcePort = ntohs(from.sin_port);
    PmcReply reply;
    reply.from = source;
    if (ber_Decode(std::span<const std::byte>(buffer.data(), static_cast<size_t>(got)), &reply.message) !=
        NPmcResult::eSuccess) {
      local_Drop(source, sourcePort, "undecodable");
      continue;
    }
    const std::string why = local_Mismatch(request, reply.message);
    if (!why.empty()) {
      local_Drop(source, sourcePort, why);
      continue;
    }
    if (!accept(sourcePort, std::move(reply))) return true;
  }
  return true;
}

std::string local_OidList(const std::vector<BerVarBind>& vars, bool withValues) {
  std::string text;
  for (const BerVarBind& bind : vars) {
    if (!text.empty()) text += withValues ? "; " : ",";
    text += ber_OidText(bind.oid);
    if (withValues) text += " " + ber_DescribeValue(bind.value);
  }
  return text.empty() ? "-" : text;
}

}  // namespace

// Ids count up from a random start between 1 and 0x40000000, chosen once per process. The atomic
// counter lets threads draw ids without a lock.
int64_t pmc_NewRequestId() {
  static std::atomic<uint32_t> next{[] {
    std::random_device seed;
    return static_cast<uint32_t>(seed() & 0x3FFFFFFF) + 1;
  }()};
  // The mask keeps the id within a positive signed 32-bit INTEGER when the counter passes
  // 0x7FFFFFFF; 0x80000000 masks to 0, which is replaced by 1.
  const uint32_t id = next.fetch_add(1) & 0x7FFFFFFF;
  return id == 0 ? 1 : id;
}

// Opens, appends and closes for each line, under a lock that keeps lines of this process's threads
// whole. A folder or file that cannot be made loses the line silently; no caller is told.
void pmc_Log(const std::string& line) {
  static std::mutex lock;
  const std::string folder = std::string(plat_GetMachineRoot()) + "/log";
  std::lock_guard<std::mutex> hold(lock);
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  FILE* file = fopen((folder + "/pmcnet.log").c_str(), "ab");
  if (!file) return;
  fwrite(line.data(), 1, line.size(), file);
  fputc('\n', file);
  fclose(file);
}

// Sends the same bytes up to retries + 1 times (retries 2 gives 3 sends) over one socket. As the
// request id and the local port stay the same, a late answer to the first send is still accepted
// during a later try.
NPmcResult::ECode pmc_Exchange(const PmcTarget& target, const BerMessage& request, PmcReply* reply) {
  std::vector<std::byte> bytes;
  if (!ber_Encode(request, &bytes)) return NPmcResult::eInvalidArgument;
  LocalSocket sock;
  if (!local_Open(&sock, false)) return NPmcResult::eSocketError;
  for (ULONG attempt = 0; attempt <= target.retries; ++attempt) {
    if (!local_Send(sock, target.address, target.port, bytes)) return NPmcResult::eSocketError;
    bool found = false;
    const bool ok = local_Collect(sock, request, Clock::now() + std::chrono::milliseconds(target.timeout),
                                  [&](WORD sourcePort, PmcReply&& answer) {
                                    // Returning true keeps local_Collect waiting, so a matching
                                    // message from elsewhere does not end the try.
                                    if (answer.from != target.address || sourcePort != target.port) {
                                      local_Drop(answer.from, sourcePort, "not the address and port asked");
                                      return true;
                                    }
                                    *reply = std::move(answer);
                                    // Needed because local_Collect returns true both when stopped
                                    // by an answer and when time runs out.
                                    found = true;
                                    return false;
                                  });
    if (!ok) return NPmcResult::eSocketError;
    if (found) return NPmcResult::eSuccess;
  }
  pmc_Log("TIMEOUT " + pmc_AddressText(target.address) + ":" + std::to_string(target.port) + " after " +
          std::to_string(target.retries + 1) + " sends of " + std::to_string(target.timeout) + " ms");
  return NPmcResult::eTimeout;
}

// Sends to the limited broadcast address whatever target.address holds. The number of responders
// is unknown, so accept never stops a try early: with retries 2 and 1000 ms a search usually takes
// 3 seconds. No answer at all is still eSuccess, with replies empty.
NPmcResult::ECode pmc_Broadcast(const PmcTarget& target, const BerMessage& request, std::vector<PmcReply>* replies) {
  std::vector<std::byte> bytes;
  if (!ber_Encode(request, &bytes)) return NPmcResult::eInvalidArgument;
  LocalSocket sock;
  if (!local_Open(&sock, true)) return NPmcResult::eSocketError;
  replies->clear();
  for (ULONG attempt = 0; attempt <= target.retries; ++attempt) {
    if (!local_Send(sock, kPmcLimitedBroadcast, target.port, bytes)) return NPmcResult::eSocketError;
    const bool ok = local_Collect(sock, request, Clock::now() + std::chrono::milliseconds(target.timeout),
                                  [&](WORD sourcePort, PmcReply&& answer) {
                                    if (sourcePort != target.port) {
                                      local_Drop(answer.from, sourcePort, "another source port");
                                      return true;
                                    }
                                    // A responder usually answers every send, so only its first
                                    // answer is kept, told apart by address. Answers beyond
                                    // kPmcMaxAnswers are passed over without a log line.
                                    const bool known = std::any_of(replies->begin(), replies->end(),
                                                                   [&](const PmcReply& r) { return r.from == answer.from; });
                                    if (!known && replies->size() < kPmcMaxAnswers) replies->push_back(std::move(answer));
                                    return true;
                                  });
    if (!ok) return NPmcResult::eSocketError;
  }
  return NPmcResult::eSuccess;
}

// Writes one line per exchange: kind, target, version, OIDs asked, then each answer with its error
// status and values, and the result code as a number. Failed exchanges show "answers=none" when
// replies is empty.
void pmc_LogExchange(const char* kind, const PmcTarget& target, const BerMessage& request,
                     const std::vector<PmcReply>& replies, NPmcResult::ECode code) {
  std::string line = std::string(kind) + " " + pmc_AddressText(target.address) + ":" + std::to_string(target.port) +
                     (request.version == kBerVersion2c ? " v2c" : " v1") + " oids=" + local_OidList(request.vars, false);
  if (replies.empty()) line += " answers=none";
  for (const PmcReply& reply : replies) {
    line += " answer=" + pmc_AddressText(reply.from) + "[status " + std::to_string(reply.message.errorStatus) + ": " +
            local_OidList(reply.message.vars, true) + "]";
  }
  pmc_Log(line + " code=" + std::to_string(code));
}
