// Query objects: scalar and instance GETs, and table walks into result
// tables.
#include <new>

#include "pmc-local.h"

namespace {

// ---------------------------------------------------------------- result tables

class LocalRow final : public IPmcRow {
 public:
  // A reading cursor over one row's values, which stay owned by the table.
  explicit LocalRow(const std::vector<BerValue>* values) : values_(values) {}

  // Each call hands out the next column. The end of the row is null with eNoSuchObject, whereas a
  // cell the agent did not supply is a value object of its own, tagged kBerNoSuchObject.
  IPmcValue* next_value(NPmcResult::ECode* code) override {
    NPmcResult::ECode result = NPmcResult::eSuccess;
    IPmcValue* value = nullptr;
    if (next_ >= values_->size()) {
      result = NPmcResult::eNoSuchObject;
    } else {
      value = pmc_NewValue((*values_)[next_++]);
      if (!value) result = NPmcResult::eOutOfMemory;
    }
    if (code) *code = result;
    return value;
  }

 private:
  const std::vector<BerValue>* values_;
  size_t next_ = 0;
};

// Positions are row numbers from 1; 0 is past the end.
class LocalResultTable final : public IPmcResultTable {
 public:
  // Sets every row's cursor back to its first column. Call it again after a walk has added rows,
  // since the cursors point into rows.
  PmcPosition begin() override {
    cursors_.clear();
    for (const auto& values : rows) cursors_.emplace_back(&values);
    return rows.empty() ? 0 : 1;
  }
  // Gives the same cursor for the same position until the next begin or end, so a second call goes
  // on reading where the first stopped.
  IPmcRow* next_row(PmcPosition position) override {
    if (position == 0 || position > cursors_.size()) return nullptr;
    return &cursors_[position - 1];
  }
  void advance(PmcPosition* position) override {
    if (!position || *position == 0) return;
    *position = *position >= rows.size() ? 0 : *position + 1;
  }
  void end(PmcPosition) override { cursors_.clear(); }
  void release() override { delete this; }

  // The walk appends here through pmc_TableRows; earlier rows are kept, so a table used for two
  // walks holds both.
  PmcRows rows;

 private:
  std::vector<LocalRow> cursors_;
};

// ---------------------------------------------------------------- query objects

BerVarBind local_Asked(const BerOid& oid) {
  BerVarBind bind;
  bind.oid = oid;
  bind.value.tag = kBerNull;
  return bind;
}

// init comes first and empties the object list, then add_oid_string fills it, then a get_data call
// asks. The text, number and pair forms share local_Get, a single GET of all objects; the table
// form takes the same objects as columns and walks them with GETNEXT.
class LocalGetData final : public IPmcGetData {
 public:
  NPmcResult::ECode set_community(const char* community) override {
    return pmc_SessionCommunity(&session_, community);
  }

  NPmcResult::ECode init(const char* address, IPmcNetworkAddress::EProtocol protocol, WORD port, ULONG timeout,
                         ULONG retries, ULONG /*spare*/) override {
    objects_.clear();
    return pmc_SessionInit(&session_, address, protocol, port, timeout, retries);
  }

  NPmcResult::ECode add_oid_string(const char* oid, BOOL scalar) override {
    BerOid parsed;
    if (!session_.ready || !oid || !ber_ParseOid(oid, &parsed) || objects_.size() >= kPmcMaxObjects) {
      return NPmcResult::eInvalidArgument;
    }
    if (scalar) {
      // A scalar is read at instance 0, so 1.3.6.1.2.1.1.5 is asked as 1.3.6.1.2.1.1.5.0. An OID
      // already 128 ids long has no room for that id.
      if (parsed.size() >= kBerMaxOidIds) return NPmcResult::eInvalidArgument;
      parsed.push_back(0);
    }
    objects_.push_back(std::move(parsed));
    return NPmcResult::eSuccess;
  }

  NPmcResult::ECode get_data(IPmcResultTable* table, const char* firstColumn) override;

  NPmcResult::ECode get_data(char* text, ULONG size) override {
    if (!text || size == 0) return NPmcResult::eInvalidArgument;
    // Emptied first, so a failed query leaves an empty text rather than the buffer's old content.
    text[0] = 0;
    std::vector<BerVarBind> vars;
    NPmcResult::ECode code = local_Get(1, &vars);
    std::string value;
    if (code == NPmcResult::eSuccess) code = ber_ValueText(vars[0].value, &value);
    if (code != NPmcResult::eSuccess) return code;
    // size counts the closing NUL and is at least 1 here. "hello" into 4 bytes gives "hel", still
    // with eSuccess.
    const size_t kept = value.size() < size - 1 ? value.size() : size - 1;
    value.copy(text, kept);
    text[kept] = 0;
    return NPmcResult::eSuccess;
  }

  NPmcResult::ECode get_data(LONG* value) override {
    if (!value) return NPmcResult::eInvalidArgument;
    std::vector<BerVarBind> vars;
    NPmcResult::ECode code = local_Get(1, &vars);
    return code == NPmcResult::eSuccess ? ber_ValueInteger(vars[0].value, value) : code;
  }

  NPmcResult::ECode get_data(PmcValuePair* values) override {
    if (!values) return NPmcResult::eInvalidArgument;
    std::vector<BerVarBind> vars;
    NPmcResult::ECode code = local_Get(2, &vars);
    // Both numbers are read into locals first, so a bad second value leaves the caller's pair
    // untouched.
    LONG first = 0, second = 0;
    if (code == NPmcResult::eSuccess) code = ber_ValueInteger(vars[0].value, &first);
    if (code == NPmcResult::eSuccess) code = ber_ValueInteger(vars[1].value, &second);
    if (code != NPmcResult::eSuccess) return code;
    values->first = first;
    values->second = second;
    return NPmcResult::eSuccess;
  }

  void release() override { delete this; }

 private:
  // One GET of every added object; at least `needed` of them. The answer's
  // objects must be those asked, in order.
  NPmcResult::ECode local_Get(size_t needed, std::vector<BerVarBind>* vars) {
    if (!session_.ready || objects_.size() < needed) return NPmcResult::eInvalidArgument;
    if (const auto refused = pmc_SessionGuard(session_, false, "GET")) return refused;
    BerMessage request = pmc_SessionRequest(session_, kBerGetRequest);
    for (const BerOid& oid : objects_) request.vars.push_back(local_Asked(oid));
    PmcReply reply;
    NPmcResult::ECode code = pmc_Exchange(session_.target, request, &reply);
    std::vector<PmcReply> shown;
    if (code == NPmcResult::eSuccess) {
      code = local_Check(request, reply.message);
      // Copied even when local_Check refused the answer, so the log shows what the agent sent. The
      // variables are moved out to the caller only after logging.
      shown.push_back(reply);
    }
    pmc_LogExchange("GET", session_.target, request, shown, code);
    if (code == NPmcResult::eSuccess) *vars = std::move(reply.message.vars);
    return code;
  }

  // A v1 agent reports a missing object as noSuchName for the whole message. A v2c exception sits
  // in the single value, passes here, and becomes eNoSuchObject in ber_ValueText or
  // ber_ValueInteger.
  static NPmcResult::ECode local_Check(const BerMessage& request, const BerMessage& answer) {
    if (answer.errorStatus == kBerNoSuchName) return NPmcResult::eNoSuchObject;
    if (answer.errorStatus != kBerNoError) return NPmcResult::eAgentError;
    if (answer.vars.size() != request.vars.size()) return NPmcResult::eAgentError;
    for (size_t i = 0; i < answer.vars.size(); ++i) {
      if (ber_CompareOid(answer.vars[i].oid, request.vars[i].oid) != 0) return NPmcResult::eAgentError;
    }
    return NPmcResult::eSuccess;
  }

  PmcSession session_;
  std::vector<BerOid> objects_;
};

// The walk: one GETNEXT per row over every column, each asked at the first
// column's previous index, until the first column leaves its subtree, the
// agent has nothing further, an answer does not move on, or 10,000 rows.
NPmcResult::ECode LocalGetData::get_data(IPmcResultTable* table, const char* firstColumn) {
  // Null for a null table or one that is not a LocalResultTable, which is refused below before
  // anything is sent.
  PmcRows* rows = pmc_TableRows(table);
  BerOid root;
  if (!rows || !firstColumn || !ber_ParseOid(firstColumn, &root) || !session_.ready || objects_.empty()) {
    return NPmcResult::eInvalidArgument;
  }
  if (const auto refused = pmc_SessionGuard(session_, false, "GETNEXT")) return refused;
  // Empty for the first request, which therefore asks the bare columns. After a row with index 7,
  // each column is asked as column.7.
  BerOid index;
  for (size_t row = 0; row < kPmcMaxRows; ++row) {
    BerMessage request = pmc_SessionRequest(session_, kBerGetNextRequest);
    for (const BerOid& column : objects_) {
      BerOid asked = column;
      asked.insert(asked.end(), index.begin(), index.end());
      // The index comes from the agent, so its length is not known beforehand: a column of 10 ids
      // leaves room for 118 index ids.
      if (asked.size() > kBerMaxOidIds) return NPmcResult::eAgentError;
      request.vars.push_back(local_Asked(asked));
    }
    PmcReply reply;
    NPmcResult::ECode code = pmc_Exchange(session_.target, request, &reply);
    std::vector<PmcReply> shown;
    if (code == NPmcResult::eSuccess) shown.push_back(reply);
    const BerMessage& answer = reply.message;
    // noSuchName is let through because a v1 agent uses it to say that nothing follows; further
    // down it ends the walk with eSuccess and the rows so far.
    if (code == NPmcResult::eSuccess && answer.errorStatus != kBerNoError && answer.errorStatus != kBerNoSuchName) {
      code = NPmcResult::eAgentError;
    }
    if (code == NPmcResult::eSuccess && answer.errorStatus == kBerNoError &&
        answer.vars.size() != request.vars.size()) {
      code = NPmcResult::eAgentError;
    }
    pmc_LogExchange("GETNEXT", session_.target, request, shown, code);
    if (code != NPmcResult::eSuccess) return code;
    if (answer.errorStatus == kBerNoSuchName) break;
    // Present for certain: the counts were found equal and objects_ is not empty.
    const BerVarBind& first = answer.vars[0];
    // The comparison demands an OID after the one asked. Without it, an agent repeating an answer
    // would fill the table with the same row up to the row limit.
    if (ber_IsException(first.value) || !ber_OidUnder(first.oid, root) ||
        ber_CompareOid(first.oid, request.vars[0].oid) <= 0) {
      break;
    }
    // What follows the root is the row's index: root 1.3.6.1.2.1.2.2.1.2 and answer
    // 1.3.6.1.2.1.2.2.1.2.7 give 7. It is never empty, as the OID lies strictly under root.
    index.assign(first.oid.begin() + static_cast<std::ptrdiff_t>(root.size()), first.oid.end());
    std::vector<BerValue> values;
    for (size_t i = 0; i < objects_.size(); ++i) {
      BerOid expected = objects_[i];
      expected.insert(expected.end(), index.begin(), index.end());
      BerValue value;
      // A cell stays noSuchObject unless the agent answered for exactly this column and index. In
      // a table with gaps, GETNEXT may skip from row 7 to row 9 in one column; the placeholder
      // keeps the later values in their own columns.
      value.tag = kBerNoSuchObject;
      if (ber_CompareOid(answer.vars[i].oid, expected) == 0 && !ber_IsException(answer.vars[i].value)) {
        value = answer.vars[i].value;
      }
      values.push_back(std::move(value));
    }
    rows->push_back(std::move(values));
  }
  return NPmcResult::eSuccess;
}

}  // namespace

IPmcResultTable* pmc_NewResultTable() { return new (std::nothrow) LocalResultTable(); }

// The cast yields null for a table of another class, so the walk writes only into tables made
// here. The pointer belongs to the table and ends with its release.
PmcRows* pmc_TableRows(IPmcResultTable* table) {
  auto* own = dynamic_cast<LocalResultTable*>(table);
  return own ? &own->rows : nullptr;
}

IPmcGetData* pmc_NewGetData() { return new (std::nothrow) LocalGetData(); }
