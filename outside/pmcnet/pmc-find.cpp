// Searches: one GETNEXT of an OID, to one agent or to the limited
// broadcast, and the list of the answers kept.
#include <new>

#include "pmc-local.h"

namespace {

// One kept answer: the responder's address in host order and its own copy of the value, so it
// outlives the reply it came from.
struct LocalFound {
  uint32_t from;
  BerValue value;
};

// A view of one LocalFound that it does not own; it is valid only while the list exists and until
// the list's next begin or end.
class LocalAnswer final : public IPmcAnswer {
 public:
  explicit LocalAnswer(const LocalFound* found) : found_(found) {}

  NPmcResult::ECode get_address(char* address, ULONG size) const override {
    const std::string text = pmc_AddressText(found_->from);
    // size must leave room for the closing NUL: a text of 12 characters needs 13 bytes. On refusal
    // nothing is written.
    if (!address || size <= text.size()) return NPmcResult::eInvalidArgument;
    text.copy(address, text.size());
    address[text.size()] = 0;
    return NPmcResult::eSuccess;
  }

  IPmcValue* get_value(NPmcResult::ECode* code) const override {
    IPmcValue* value = pmc_NewValue(found_->value);
    if (code) *code = value ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory;
    return value;
  }

 private:
  const LocalFound* found_;
};

// Positions are answer numbers from 1; 0 is past the end.
class LocalAnswerList final : public IPmcAnswerList {
 public:
  // Builds the views afresh, so pointers handed out by next before this call are no longer valid.
  PmcPosition begin(NPmcResult::ECode* code) override {
    if (code) *code = NPmcResult::eSuccess;
    answers_.clear();
    for (const LocalFound& found : found) answers_.emplace_back(&found);
    return found.empty() ? 0 : 1;
  }
  IPmcAnswer* next(PmcPosition position) override {
    // Checked against the views, not found, so next gives null before begin and after end. It does
    // not move the position; advance does.
    if (position == 0 || position > answers_.size()) return nullptr;
    return &answers_[position - 1];
  }
  // With three answers the position goes 1, 2, 3, then 0, and stays at 0.
  void advance(PmcPosition* position) override {
    if (!position || *position == 0) return;
    *position = *position >= found.size() ? 0 : *position + 1;
  }
  void end(PmcPosition) override { answers_.clear(); }
  void release() override { delete this; }

  // Filled by send_broad_cast before the list is handed out. Growing it after begin could move the
  // elements the views point to.
  std::vector<LocalFound> found;

 private:
  std::vector<LocalAnswer> answers_;
};

// Calls go in order: init, add_oid_string, send_broad_cast. It holds a single OID, so a second
// add_oid_string replaces the first, and a new init clears it.
class LocalFinder final : public IPmcFindDeviceSnmp {
 public:
  void release() override { delete this; }

  NPmcResult::ECode set_community(const char* community) override {
    return pmc_SessionCommunity(&session_, community);
  }

  NPmcResult::ECode init(const char* address, IPmcNetworkAddress::EProtocol protocol, WORD port, ULONG timeout,
                         ULONG retries, ULONG /*spare*/) override {
    oid_.clear();
    return pmc_SessionInit(&session_, address, protocol, port, timeout, retries);
  }

  NPmcResult::ECode add_oid_string(const char* oid) override {
    BerOid parsed;
    // A text that does not parse leaves the earlier OID in place.
    if (!session_.ready || !oid || !ber_ParseOid(oid, &parsed)) return NPmcResult::eInvalidArgument;
    oid_ = std::move(parsed);
    return NPmcResult::eSuccess;
  }

  NPmcResult::ECode send_broad_cast(IPmcAnswerList** answers) override {
    if (!answers) return NPmcResult::eInvalidArgument;
    *answers = nullptr;
    if (!session_.ready || oid_.empty()) return NPmcResult::eInvalidArgument;
    // The target address alone decides between a broadcast and a query of one agent.
    const bool broadcast = session_.target.address == kPmcLimitedBroadcast;
    const char* kind = broadcast ? "BROADCAST" : "FIND";
    if (const auto refused = pmc_SessionGuard(session_, broadcast, kind)) return refused;
    // Made before anything is sent, so a lack of memory here costs no network traffic. From here
    // on, a failed exchange must release it.
    auto* list = new (std::nothrow) LocalAnswerList();
    if (!list) return NPmcResult::eOutOfMemory;
    BerMessage request = pmc_SessionRequest(session_, kBerGetNextRequest);
    BerVarBind asked;
    asked.oid = oid_;
    request.vars.push_back(asked);
    std::vector<PmcReply> replies;
    NPmcResult::ECode code;
    if (broadcast) {
      code = pmc_Broadcast(session_.target, request, &replies);
    } else {
      PmcReply reply;
      code = pmc_Exchange(session_.target, request, &reply);
      if (code == NPmcResult::eSuccess) replies.push_back(std::move(reply));
      // One agent that does not answer is a search without answers.
      if (code == NPmcResult::eTimeout) code = NPmcResult::eSuccess;
    }
    pmc_LogExchange(kind, session_.target, request, replies, code);
    if (code != NPmcResult::eSuccess) {
      list->release();
      return code;
    }
    for (PmcReply& reply : replies) {
      const BerMessage& answer = reply.message;
      // The OID must lie strictly under the one asked. This also drops a v2c endOfMibView, which
      // comes back with the OID asked itself. When every reply is dropped the caller still gets
      // eSuccess and an empty list.
      if (answer.errorStatus != kBerNoError || answer.vars.empty() || !ber_OidUnder(answer.vars[0].oid, oid_)) {
        pmc_Log("DROP " + pmc_AddressText(reply.from) + " no answer under " + ber_OidText(oid_));
        continue;
      }
      list->found.push_back({reply.from, answer.vars[0].value});
    }
    *answers = list;
    return NPmcResult::eSuccess;
  }

 private:
  PmcSession session_;
  BerOid oid_;
};

}  // namespace

// Null when memory is short; the exported maker turns that into eOutOfMemory.
IPmcFindDeviceSnmp* pmc_NewFinder() { return new (std::nothrow) LocalFinder(); }
