// A scripted pmcnet for the tests: the interface of the SNMP core without a
// network. It answers from the control file <root>/log/pmcnet-fake.ctl and
// logs every call with every argument to <root>/log/pmcnet-fake.log, one
// line "<call> <arguments> -> <result>" (object calls start with id=N, the
// number its object got when made).
//
// Control lines (blank-separated; texts in double quotes with \" \\ \xHH;
// a value is a decimal integer, a quoted text, or - for "not there"):
//   get OID VALUE              what a get_data of the object OID (as added) reads
//   row OID VALUE ...          one row of the walk whose first column is OID,
//                              the columns' values in the order added
//   found ADDRESS VALUE        one answer of a search, in the order given
//   transport PROTOCOL 0|1     whether a datagram socket of the protocol
//                              (1 IP, 3 IPX) can be made; default IP only
//   fail CALL N|* CODE         the Nth call of CALL (or every one) answers CODE
//   block CALL N|*             the Nth call of CALL waits until the file
//                              <root>/log/pmcnet-fake.go exists (at most 60 s)
// Calls are counted in the log: a test that empties (or removes) the log
// starts the count, and the objects' numbers, again. A second build
// (bin/fakes/partial/) lacks the ordinal export.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/loader.h"
#include "platform/platform.h"
#include "pmcnet.h"

namespace {

// ---------------------------------------------------------------- control file

struct FakeValue {
  // Absent is the default, so a plain FakeValue() also stands for an OID without a get line and
  // for a column its row line does not give.
  enum Kind { kAbsent, kInteger, kText } kind = kAbsent;
  LONG integer = 0;
  std::string text;
};

// One fail or block line. A block rule keeps code 0, since it delays the call without changing its
// answer.
struct FakeRule {
  std::string call;
  unsigned nth = 0;  // 0: every call
  bool block = false;
  int code = 0;
};

// The control file as read, replaced as a whole when its text changes. Rows are grouped by first
// column and keep the order of the file; the search answers are a list, so that order and repeated
// addresses survive.
struct FakeControl {
  std::map<std::string, FakeValue> gets;
  std::map<std::string, std::vector<std::vector<FakeValue>>> rows;
  std::vector<std::pair<std::string, FakeValue>> found;
  std::map<int, bool> transports{{NPmcNetAddress::eIP, true}, {NPmcNetAddress::eIPX, false}};
  std::vector<FakeRule> rules;
};

// Guards the state below and the log. local_Begin gives it up once while a call is blocked, so a
// caller must hold it exactly once: a second hold would keep other threads out until the wait
// ends.
std::recursive_mutex g_lock;
std::string g_root;
// Keyed by call name, so all objects of a class share one count.
std::map<std::string, unsigned> g_counts;
// Taken by objects of every class, so a number names one object until the count starts again.
unsigned g_nextId = 1;
FakeControl g_control;
// A missing control file reads as an empty text. This start value differs from that, so the first
// refresh parses in either case.
std::string g_controlText = "\x01";  // no text read yet
// The log's size after the fake's last line or refresh; a smaller size on disk means that someone
// emptied it.
long long g_logSize = 0;

// Asks for the root at each use, so a test may move to another one while the fake stays loaded.
std::string local_Folder() { return std::string(plat_GetMachineRoot()) + "/log"; }

// Splits a line into words; quoted texts keep their blanks and escapes.
std::vector<std::string> local_Words(const std::string& line, std::vector<bool>* quoted) {
  // One flag goes into quoted for each word, at the same index, because the text alone cannot tell
  // the number 12 from the quoted text "12".
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    std::string word;
    if (line[i] == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        // A backslash takes the next character as it is, which is how a quote or a backslash gets
        // into a text.
        if (line[i] == '\\' && i + 1 < line.size()) {
          ++i;
          // For \x41 i stands on the x: the digits 41 give the letter A, i moves to the last digit
          // and the loop's own step leaves it. \x00 puts a real NUL into the text.
          if (line[i] == 'x' && i + 2 < line.size()) {
            word += static_cast<char>(strtoul(line.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
            continue;
          }
        }
        word += line[i];
      }
      // Steps over the closing quote. A text without one ends with the line.
      ++i;
      quoted->push_back(true);
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
      quoted->push_back(false);
    }
    words.push_back(word);
  }
  return words;
}

// Quoting decides before the content does: a quoted - is a text of one character, a bare one means
// absent. A bare word that is no number reads as 0.
FakeValue local_Value(const std::string& word, bool quoted) {
  FakeValue value;
  if (quoted) {
    value.kind = FakeValue::kText;
    value.text = word;
  } else if (word != "-") {
    value.kind = FakeValue::kInteger;
    value.integer = static_cast<LONG>(strtol(word.c_str(), nullptr, 10));
  }
  return value;
}

void local_ParseControl(const std::string& text) {
  // Starts from the defaults, so a line taken out of the file loses its effect. The call counts
  // live elsewhere and go on.
  g_control = FakeControl();
  size_t at = 0;
  while (at < text.size()) {
    size_t stop = text.find('\n', at);
    // The last line may lack its line end.
    if (stop == std::string::npos) stop = text.size();
    const std::string line = text.substr(at, stop - at);
    at = stop + 1;
    std::vector<bool> quoted;
    const std::vector<std::string> w = local_Words(line, &quoted);
    // Blank lines and comments are skipped. A line with an unknown first word or the wrong number
    // of words falls through the tests below and is ignored without a message.
    if (w.empty() || w[0][0] == '#') continue;
    if (w[0] == "get" && w.size() == 3) {
      // A second get line for the same OID replaces the first, while row lines add up.
      g_control.gets[w[1]] = local_Value(w[2], quoted[2]);
    } else if (w[0] == "row" && w.size() >= 2) {
      std::vector<FakeValue> values;
      for (size_t i = 2; i < w.size(); ++i) values.push_back(local_Value(w[i], quoted[i]));
      g_control.rows[w[1]].push_back(values);
    } else if (w[0] == "found" && w.size() == 3) {
      g_control.found.emplace_back(w[1], local_Value(w[2], quoted[2]));
    } else if (w[0] == "transport" && w.size() == 3) {
      g_control.transports[atoi(w[1].c_str())] = w[2] == "1";
    } else if ((w[0] == "fail" && w.size() == 4) || (w[0] == "block" && w.size() == 3)) {
      FakeRule rule;
      rule.call = w[1];
      // A * becomes 0, which local_Begin matches with every call.
      rule.nth = w[2] == "*" ? 0 : static_cast<unsigned>(strtoul(w[2].c_str(), nullptr, 10));
      rule.block = w[0] == "block";
      rule.code = rule.block ? 0 : atoi(w[3].c_str());
      g_control.rules.push_back(rule);
    }
  }
}

// A file that cannot be opened gives an empty text, which parses to the defaults. Reading stops
// once the text has reached 4 MiB.
std::string local_ReadFile(const std::string& path) {
  std::string text;
  if (FILE* file = fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() < (1u << 22)) text.append(buffer, got);
    fclose(file);
  }
  return text;
}

// Brings the counters and the control file up to date: another machine
// root, or a log shorter than the fake left it, starts the count again.
void local_Refresh() {
  const std::string root = plat_GetMachineRoot();
  struct stat info {};
  // A removed log counts as size 0, the same as an emptied one.
  const long long logSize = stat((local_Folder() + "/pmcnet-fake.log").c_str(), &info) == 0 ? info.st_size : 0;
  // If the fake left the log at 300 bytes and a test empties it, 0 is less than 300 and the next
  // call is number 1 again. A log that grew keeps the count.
  if (root != g_root || logSize < g_logSize) {
    g_root = root;
    g_counts.clear();
    g_nextId = 1;
  }
  g_logSize = logSize;
  const std::string text = local_ReadFile(local_Folder() + "/pmcnet-fake.ctl");
  // An unchanged file is not parsed again. The whole text is compared, so an edit within one clock
  // tick or of the same length is noticed.
  if (text == g_controlText) return;
  g_controlText = text;
  local_ParseControl(text);
}

// Opens and closes the file for each line, so a test can read, empty or remove it between two
// calls.
void local_Log(const std::string& line) {
  std::error_code ignored;
  std::filesystem::create_directories(local_Folder(), ignored);
  if (FILE* file = fopen((local_Folder() + "/pmcnet-fake.log").c_str(), "ab")) {
    fwrite(line.data(), 1, line.size(), file);
    fputc('\n', file);
    // After an append the position is the end of the file, and this becomes the mark local_Refresh
    // compares with.
    g_logSize = ftell(file);
    fclose(file);
  }
}

// Runs without g_lock. The log line comes first, so a test can wait for it and know that the call
// is held. The release file is not removed here: while it exists, later blocked calls pass at
// once.
void local_WaitForRelease(const std::string& call) {
  local_Log(call + " blocked");
  const std::string go = local_Folder() + "/pmcnet-fake.go";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(go) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// One call begins: counted, blocked when a rule says so; answers the code
// a rule gives, or 0.
int local_Begin(const std::string& call) {
  // Comes before the count, so a call that finds the log emptied is itself number 1.
  local_Refresh();
  const unsigned nth = ++g_counts[call];
  int code = 0;
  bool block = false;
  // All rules are looked at: a call can be both blocked and failed, and of several matching fail
  // rules the last one gives the code.
  for (const FakeRule& rule : g_control.rules) {
    if (rule.call != call || (rule.nth != 0 && rule.nth != nth)) continue;
    if (rule.block) {
      block = true;
    } else {
      code = rule.code;
    }
  }
  // The wait starts only after the loop. While the lock is free another thread may parse a new
  // control file, which would destroy the rules being walked; code is already a copy. Scripted
  // values that a caller looks up afterwards come from the control file in force by then.
  if (block) {
    // Other threads may call in meanwhile, as they would into the real library.
    g_lock.unlock();
    local_WaitForRelease(call);
    g_lock.lock();
  }
  return code;
}

// Null and an empty text stay distinct in the log, and a line break inside a text becomes \x0A, so
// one call stays one line.
std::string local_Quote(const char* text) {
  if (!text) return "null";
  std::string out = "\"";
  for (const char* p = text; *p; ++p) {
    // Unsigned, so that the byte 0xE9 prints as \xE9; a negative char would widen to eight digits
    // and be cut off by the buffer.
    const auto b = static_cast<unsigned char>(*p);
    if (b < 0x20 || b >= 0x7F || *p == '"' || *p == '\\') {
      char hex[5];
      snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else {
      out += *p;
    }
  }
  return out + "\"";
}

// The leading blank lets callers append it straight to the call name.
std::string local_Id(unsigned id) { return " id=" + std::to_string(id); }

NPmcResult::ECode local_Code(int code) { return static_cast<NPmcResult::ECode>(code); }

// An object's release: counted and logged before the object goes.
void local_Released(const char* call, unsigned id) {
  // The lock is held only in here and is free again when the caller deletes its object. A scripted
  // code has no effect on a release, but a block rule does hold it.
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  local_Begin(call);
  local_Log(call + local_Id(id));
}

// A call that answers only a code: counted, scripted, logged with its arguments.
NPmcResult::ECode local_Simple(const char* call, unsigned id, const std::string& arguments) {
  // Takes the lock itself, so it must not be called with the lock held.
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  const int code = local_Begin(call);
  local_Log(std::string(call) + local_Id(id) + arguments + " -> " + std::to_string(code));
  return local_Code(code);
}

// ---------------------------------------------------------------- objects

class FakeText final : public IPmcText {
 public:
  FakeText(unsigned id, std::string text) : id_(id), text_(std::move(text)) {}
  const char* text() const override {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    local_Begin("text.text");
    local_Log("text.text" + local_Id(id_) + " -> " + local_Quote(text_.c_str()));
    // The pointer leads into this object and is valid until release.
    return text_.c_str();
  }
  void release() override {
    local_Released("text.release", id_);
    // Has to be the last statement, as the object no longer exists after it. Objects with such a
    // release must come from new.
    delete this;
  }

 private:
  unsigned id_;
  std::string text_;
};

class FakeValueObject final : public IPmcValue {
 public:
  // Keeps its own copy, so a control file changed later does not alter a value already handed out.
  FakeValueObject(unsigned id, FakeValue value) : id_(id), value_(std::move(value)) {}

  NPmcResult::ECode get_integer(LONG* value) const override {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    int code = local_Begin("value.get_integer");
    // A scripted code wins over the checks of the argument and the value. On any failure the
    // caller's variable is left as it was.
    if (code == 0) {
      if (!value) {
        code = NPmcResult::eInvalidArgument;
      } else if (value_.kind == FakeValue::kAbsent) {
        code = NPmcResult::eNoSuchObject;
      } else if (value_.kind == FakeValue::kText) {
        // A text is not converted, even if it consists of digits.
        code = NPmcResult::eTypeMismatch;
      } else {
        *value = value_.integer;
      }
    }
    local_Log("value.get_integer" + local_Id(id_) + " -> " + std::to_string(code) +
              (code == 0 ? " " + std::to_string(value_.integer) : ""));
    return local_Code(code);
  }

  IPmcText* get_text(NPmcResult::ECode* code) const override {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    int result = local_Begin("value.get_text");
    FakeText* text = nullptr;
    if (result == 0 && value_.kind == FakeValue::kAbsent) result = NPmcResult::eNoSuchObject;
    if (result == 0) {
      // The conversion works in this direction: the integer 12 is handed out as the text "12".
      const std::string shown = value_.kind == FakeValue::kText ? value_.text : std::to_string(value_.integer);
      // The text ends at its first NUL and has at most 255 characters, the same cut get_data makes
      // for a text.
      text = new (std::nothrow) FakeText(g_nextId++, shown.substr(0, shown.find('\0')).substr(0, 255));
      if (!text) result = NPmcResult::eOutOfMemory;
    }
    if (code) *code = local_Code(result);
    // The lock has been held since the number was taken, so the last one given out is this
    // object's.
    local_Log("value.get_text" + local_Id(id_) + " -> " + std::to_string(result) +
              (text ? " id=" + std::to_string(g_nextId - 1) : ""));
    return text;
  }

  void release() override {
    local_Released("value.release", id_);
    delete this;
  }

 private:
  unsigned id_;
  FakeValue value_;
};

// A value object for a caller, or null with the code of a failed call.
IPmcValue* local_NewValue(const char* call, unsigned owner, const FakeValue& value, NPmcResult::ECode* code) {
  // The caller must hold g_lock, since the count and the object number are changed here without
  // taking it.
  int result = local_Begin(call);
  IPmcValue* made = nullptr;
  if (result == 0) {
    made = new (std::nothrow) FakeValueObject(g_nextId++, value);
    if (!made) result = NPmcResult::eOutOfMemory;
  }
  if (code) *code = local_Code(result);
  local_Log(std::string(call) + local_Id(owner) + " -> " + std::to_string(result) +
            (made ? " id=" + std::to_string(g_nextId - 1) : ""));
  return made;
}

// One row line of the control file, read column by column. With two OIDs added and one value in
// the line, the second call gives a value object that answers eNoSuchObject, and the third gives
// null. Values beyond the added OIDs are not handed out.
class FakeRow final : public IPmcRow {
 public:
  FakeRow(unsigned id, std::vector<FakeValue> values) : id_(id), values_(std::move(values)) {}
  IPmcValue* next_value(NPmcResult::ECode* code) override {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (next_ >= columns) {
      // Counted like the others, but the end of the row decides the answer, not a scripted code.
      local_Begin("row.next_value");
      if (code) *code = NPmcResult::eNoSuchObject;
      local_Log("row.next_value" + local_Id(id_) + " -> " + std::to_string(NPmcResult::eNoSuchObject));
      return nullptr;
    }
    // The column is used up before the call's rules are looked at, so after a scripted failure the
    // next call goes on with the following column.
    const size_t column = next_++;
    const FakeValue value = column < values_.size() ? values_[column] : FakeValue();
    return local_NewValue("row.next_value", id_, value, code);
  }

  // Set by get_data to the number of OIDs added; at 0 the row has no columns to give.
  size_t columns = 0;

 private:
  unsigned id_;
  std::vector<FakeValue> values_;
  size_t next_ = 0;
};

// Positions of the fake's lists are numbers from 1; 0 is the end.
template <typename Item>
struct FakeList {
  // The pointers that next hands out lead into this vector. They are valid until it grows or its
  // owner is released, and the items are not released on their own.
  std::vector<Item> items;

  PmcPosition first() const { return items.empty() ? 0 : 1; }

  // The logged list calls of the object owner: the item at a position,
  // the move to the next one, and the end of a walk.
  Item* next(const char* call, unsigned owner, PmcPosition position, const char* what) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    const int code = local_Begin(call);
    // Position 1 is items[0]. The end mark 0, a position past the last item and a scripted failure
    // all give null. The position itself does not move here; that is the job of advance.
    Item* item = code == 0 && position != 0 && position <= items.size() ? &items[position - 1] : nullptr;
    local_Log(call + local_Id(owner) + " position=" + std::to_string(position) + " -> " + (item ? what : "null"));
    return item;
  }
  void advance(const char* call, unsigned owner, PmcPosition* position) const {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    local_Begin(call);
    // With three items the positions run 1, 2, 3, 0, and 0 stays 0. A scripted code does not stop
    // the move.
    if (position && *position != 0) *position = *position >= items.size() ? 0 : *position + 1;
    local_Log(call + local_Id(owner) + " -> " + (position ? std::to_string(*position) : "null"));
  }
  // Nothing was reserved for the walk, so its end is just counted and logged.
  void end(const char* call, unsigned owner, PmcPosition position) const {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    local_Begin(call);
    local_Log(call + local_Id(owner) + " position=" + std::to_string(position));
  }
};

// The caller makes the table empty and passes it to FakeGetData::get_data, which fills rows; the
// walk then goes begin, next_row, advance, end. Releasing the table destroys its rows too.
class FakeTable final : public IPmcResultTable {
 public:
  explicit FakeTable(unsigned id) : id_(id) {}
  PmcPosition begin() override { return local_Walk("table.begin", rows.first()); }
  IPmcRow* next_row(PmcPosition position) override { return rows.next("table.next_row", id_, position, "row"); }
  void advance(PmcPosition* position) override { rows.advance("table.advance", id_, position); }
  void end(PmcPosition position) override { rows.end("table.end", id_, position); }
  void release() override {
    local_Released("table.release", id_);
    delete this;
  }

  unsigned id() const { return id_; }
  FakeList<FakeRow> rows;

 private:
  PmcPosition local_Walk(const char* call, PmcPosition first) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    // The result is dropped: a table walk has no way to report a code, so begin gives the first
    // position even when a rule fails it.
    local_Begin(call);
    local_Log(std::string(call) + local_Id(id_) + " -> " + std::to_string(first));
    return first;
  }

  unsigned id_;
};

// The object a result comes back with: its code, and a log line that says both.
template <typename T>
T* local_Made(const char* call, T* object, int code, NPmcResult::ECode* out) {
  // Expects g_lock to be held, since the number in the log line is the last one given out.
  if (out) *out = local_Code(code);
  local_Log(std::string(call) + " -> " + std::to_string(code) +
            (object ? " id=" + std::to_string(g_nextId - 1) : ""));
  return object;
}

// The settings are only written to the log, in one form for both init calls; no answer depends on
// them.
std::string local_Setup(const char* address, int protocol, WORD port, ULONG timeout, ULONG retries, ULONG spare) {
  return " address=" + local_Quote(address) + " protocol=" + std::to_string(protocol) +
         " port=" + std::to_string(port) + " timeout=" + std::to_string(timeout) +
         " retries=" + std::to_string(retries) + " spare=" + std::to_string(spare);
}

// Call init first, then add the OIDs, then get_data. The four forms of get_data share one call
// name, so a rule for the second getdata.get_data counts them together. The order of the OIDs
// matters: single reads use the first, the pair the first two, and a walk takes its column count
// from their number.
class FakeGetData final : public IPmcGetData {
 public:
  explicit FakeGetData(unsigned id) : id_(id) {}

  NPmcResult::ECode set_community(const char* community) override {
    return local_Simple("getdata.set_community", id_, " community=" + local_Quote(community));
  }
  NPmcResult::ECode init(const char* address, IPmcNetworkAddress::EProtocol protocol, WORD port, ULONG timeout,
                         ULONG retries, ULONG spare) override {
    // Happens even when a rule fails the call, so OIDs added before init are gone in either case.
    objects_.clear();
    return local_Simple("getdata.init", id_, local_Setup(address, protocol, port, timeout, retries, spare));
  }
  NPmcResult::ECode add_oid_string(const char* oid, BOOL scalar) override {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    int code = local_Begin("getdata.add_oid_string");
    if (code == 0 && !oid) code = NPmcResult::eInvalidArgument;
    // An OID refused by a rule is not added, so a later walk has one column less. scalar is only
    // logged.
    if (code == 0) objects_.emplace_back(oid);
    local_Log("getdata.add_oid_string" + local_Id(id_) + " oid=" + local_Quote(oid) +
              " scalar=" + std::to_string(scalar) + " -> " + std::to_string(code));
    return local_Code(code);
  }

  NPmcResult::ECode get_data(IPmcResultTable* table, const char* firstColumn) override {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    int code = local_Begin("getdata.get_data");
    // Gives null for a table of another class as well as for a null one; both are answered with
    // eInvalidArgument.
    auto* fake = dynamic_cast<FakeTable*>(table);
    if (code == 0 && (!fake || !firstColumn)) code = NPmcResult::eInvalidArgument;
    if (code == 0) {
      // OIDs are compared as plain text, so a leading dot makes a different one. A first column
      // without row lines is no error: the call succeeds and adds no rows.
      const auto found = g_control.rows.find(firstColumn);
      if (found != g_control.rows.end()) {
        for (const auto& values : found->second) {
          // Rows are added behind those of an earlier call on the same table, and the count in the
          // log is the total.
          fake->rows.items.emplace_back(g_nextId++, values);
          fake->rows.items.back().columns = objects_.size();
        }
      }
    }
    local_Log("getdata.get_data" + local_Id(id_) + " table=" + (fake ? std::to_string(fake->id()) : "other") +
              " first=" + local_Quote(firstColumn) + " -> " + std::to_string(code) +
              (fake && code == 0 ? " rows=" + std::to_string(fake->rows.items.size()) : ""));
    return local_Code(code);
  }

  NPmcResult::ECode get_data(char* text, ULONG size) override {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    FakeValue value;
    int code = local_Read("text", &value);
    if (code == 0 && (!text || size == 0)) code = NPmcResult::eInvalidArgument;
    if (code == 0) {
      std::string shown = value.kind == FakeValue::kText ? value.text : std::to_string(value.integer);
      shown = shown.substr(0, shown.find('\0')).substr(0, 255);
      // A text that is too long is cut without an error: with size 4, "12345" is returned as "123"
      // and the NUL. The check for size 0 above keeps size - 1 from wrapping.
      const size_t kept = shown.size() < size - 1 ? shown.size() : size - 1;
      shown.copy(text, kept);
      text[kept] = 0;
    }
    local_Log("getdata.get_data" + local_Id(id_) + " text size=" + std::to_string(size) + " -> " +
              std::to_string(code) + (code == 0 ? " " + local_Quote(text) : ""));
    return local_Code(code);
  }

  NPmcResult::ECode get_data(LONG* number) override {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    FakeValue value;
    int code = local_Read("integer", &value);
    // An absent value was already answered in local_Read, so only the integer and text cases are
    // left here.
    if (code == 0 && value.kind == FakeValue::kText) code = NPmcResult::eTypeMismatch;
    if (code == 0 && !number) code = NPmcResult::eInvalidArgument;
    if (code == 0) *number = value.integer;
    local_Log("getdata.get_data" + local_Id(id_) + " integer -> " + std::to_string(code) +
              (code == 0 ? " " + std::to_string(value.integer) : ""));
    return local_Code(code);
  }

  NPmcResult::ECode get_data(PmcValuePair* values) override {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    int code = local_Begin("getdata.get_data");
    FakeValue first, second;
    if (code == 0 && (!values || objects_.size() < 2)) code = NPmcResult::eInvalidArgument;
    if (code == 0) {
      first = local_Get(objects_[0]);
      second = local_Get(objects_[1]);
      // A missing object is reported before a wrong type: one absent and one text value give
      // eNoSuchObject.
      if (first.kind == FakeValue::kAbsent || second.kind == FakeValue::kAbsent) code = NPmcResult::eNoSuchObject;
      else if (first.kind != FakeValue::kInteger || second.kind != FakeValue::kInteger) code = NPmcResult::eTypeMismatch;
    }
    if (code == 0) *values = {first.integer, second.integer};
    local_Log("getdata.get_data" + local_Id(id_) + " pair -> " + std::to_string(code));
    return local_Code(code);
  }

  void release() override {
    local_Released("getdata.release", id_);
    delete this;
  }

 private:
  static FakeValue local_Get(const std::string& oid) {
    // An OID without a get line reads the same as one given as -.
    const auto found = g_control.gets.find(oid);
    return found == g_control.gets.end() ? FakeValue() : found->second;
  }

  // The first object's scripted value, after the call's own rules.
  int local_Read(const char*, FakeValue* value) {
    // The caller holds g_lock. On a failure the value keeps its default, absent with integer 0.
    int code = local_Begin("getdata.get_data");
    if (code == 0 && objects_.empty()) code = NPmcResult::eInvalidArgument;
    if (code == 0) {
      *value = local_Get(objects_[0]);
      if (value->kind == FakeValue::kAbsent) code = NPmcResult::eNoSuchObject;
    }
    return code;
  }

  unsigned id_;
  std::vector<std::string> objects_;
};

class FakeAnswer final : public IPmcAnswer {
 public:
  FakeAnswer(unsigned id, std::string address, FakeValue value)
      : id_(id), address_(std::move(address)), value_(std::move(value)) {}

  NPmcResult::ECode get_address(char* address, ULONG size) const override {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    int code = local_Begin("answer.get_address");
    // Unlike the text form of get_data this does not cut: an address of 9 characters needs a size
    // of at least 10, and less is refused.
    if (code == 0 && (!address || size <= address_.size())) code = NPmcResult::eInvalidArgument;
    if (code == 0) {
      address_.copy(address, address_.size());
      address[address_.size()] = 0;
    }
    local_Log("answer.get_address" + local_Id(id_) + " size=" + std::to_string(size) + " -> " + std::to_string(code) +
              (code == 0 ? " " + local_Quote(address) : ""));
    return local_Code(code);
  }
  IPmcValue* get_value(NPmcResult::ECode* code) const override {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    return local_NewValue("answer.get_value", id_, value_, code);
  }

 private:
  unsigned id_;
  std::string address_;
  FakeValue value_;
};

// The answers of one search. They are members of the list, so a pointer from next is dead once the
// list is released; the value objects made by get_value are separate and need their own release.
class FakeAnswerList final : public IPmcAnswerList {
 public:
  explicit FakeAnswerList(unsigned id) : id_(id) {}
  PmcPosition begin(NPmcResult::ECode* code) override {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    const int result = local_Begin("answers.begin");
    if (code) *code = local_Code(result);
    // Here a scripted failure does count: the caller gets the code and the end position, and so
    // walks nothing.
    const PmcPosition first = result == 0 ? answers.first() : 0;
    local_Log("answers.begin" + local_Id(id_) + " -> " + std::to_string(result) + " position=" + std::to_string(first));
    return first;
  }
  IPmcAnswer* next(PmcPosition position) override { return answers.next("answers.next", id_, position, "answer"); }
  void advance(PmcPosition* position) override { answers.advance("answers.advance", id_, position); }
  void end(PmcPosition position) override { answers.end("answers.end", id_, position); }
  void release() override {
    local_Released("answers.release", id_);
    delete this;
  }

  FakeList<FakeAnswer> answers;

 private:
  unsigned id_;
};

// Community, address and OIDs are only logged. The answers are the found lines of the control
// file, whatever was searched for.
class FakeFinder final : public IPmcFindDeviceSnmp {
 public:
  explicit FakeFinder(unsigned id) : id_(id) {}

  void release() override {
    local_Released("find.release", id_);
    delete this;
  }
  NPmcResult::ECode set_community(const char* community) override {
    return local_Simple("find.set_community", id_, " community=" + local_Quote(community));
  }
  NPmcResult::ECode init(const char* address, IPmcNetworkAddress::EProtocol protocol, WORD port, ULONG timeout,
                         ULONG retries, ULONG spare) override {
    return local_Simple("find.init", id_, local_Setup(address, protocol, port, timeout, retries, spare));
  }
  NPmcResult::ECode add_oid_string(const char* oid) override {
    return local_Simple("find.add_oid_string", id_, " oid=" + local_Quote(oid));
  }
  NPmcResult::ECode send_broad_cast(IPmcAnswerList** answers) override {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    int code = local_Begin("find.send_broad_cast");
    if (code == 0 && !answers) code = NPmcResult::eInvalidArgument;
    FakeAnswerList* list = nullptr;
    unsigned listId = 0;
    if (code == 0) {
      // Kept apart because the answers take numbers as well: a list with number 7 and three
      // answers uses 7 to 10, and the last number given out would then be the wrong one to log.
      listId = g_nextId++;
      list = new (std::nothrow) FakeAnswerList(listId);
      if (!list) code = NPmcResult::eOutOfMemory;
    }
    if (list) {
      // Addresses and values are copied, so the list does not change with the control file.
      // Without found lines the call succeeds with an empty list.
      for (const auto& [address, value] : g_control.found) list->answers.items.emplace_back(g_nextId++, address, value);
    }
    // Written on failure too, as null, so the caller is not left with an old pointer.
    if (answers) *answers = list;
    local_Log("find.send_broad_cast" + local_Id(id_) + " -> " + std::to_string(code) +
              (list ? " id=" + std::to_string(listId) + " answers=" + std::to_string(list->answers.items.size()) : ""));
    return local_Code(code);
  }

 private:
  unsigned id_;
};

// Carries no data; it exists to be made and released, which shows whether a protocol is available.
class FakeSocket final : public IPmcDataGramSocket {
 public:
  explicit FakeSocket(unsigned id) : id_(id) {}
  void release() override {
    local_Released("socket.release", id_);
    delete this;
  }

 private:
  unsigned id_;
};

// Makes an object of a create export unless a rule fails the call.
template <typename T>
T* local_Create(const char* call, NPmcResult::ECode* code) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  int result = local_Begin(call);
  T* object = nullptr;
  if (result == 0) {
    // The nothrow form turns a lack of memory into a code, so no exception crosses the library's
    // border. T must have a constructor that takes the object number.
    object = new (std::nothrow) T(g_nextId++);
    if (!object) result = NPmcResult::eOutOfMemory;
  }
  return local_Made(call, object, result, code);
}

}  // namespace

// The text passed on is both the name in the log and the CALL that fail and block rules match, so
// it has to stay the same as the export's name.
DRV_EXPORT IPmcGetData* pmc_create_get_data(NPmcResult::ECode* code) {
  return local_Create<FakeGetData>("pmc_create_get_data", code);
}

DRV_EXPORT IPmcFindDeviceSnmp* pmc_create_find_device_snmp(NPmcResult::ECode* code) {
  return local_Create<FakeFinder>("pmc_create_find_device_snmp", code);
}

DRV_EXPORT IPmcResultTable* pmc_create_result_table(NPmcResult::ECode* code) {
  return local_Create<FakeTable>("pmc_create_result_table", code);
}

DRV_EXPORT NPmcResult::ECode pmc_create_data_gram_socket(NPmcNetAddress::EProtocol protocol,
                                                         IPmcDataGramSocket** socket) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  int code = local_Begin("pmc_create_data_gram_socket");
  FakeSocket* made = nullptr;
  if (code == 0 && !socket) code = NPmcResult::eInvalidArgument;
  if (code == 0) {
    const auto known = g_control.transports.find(protocol);
    // A protocol that is neither in the defaults nor in a transport line counts as unavailable,
    // like one set to 0.
    if (known == g_control.transports.end() || !known->second) code = NPmcResult::eTransportUnavailable;
  }
  if (code == 0) {
    made = new (std::nothrow) FakeSocket(g_nextId++);
    if (!made) code = NPmcResult::eOutOfMemory;
  }
  // A caller that gets an error finds null here, not what the variable held before.
  if (socket) *socket = made;
  local_Log("pmc_create_data_gram_socket protocol=" + std::to_string(protocol) + " -> " + std::to_string(code) +
            (made ? " id=" + std::to_string(g_nextId - 1) : ""));
  return local_Code(code);
}

DRV_EXPORT void pmc_log_write(const char* tag, NPmcLogging::ELogLevel level, const char* text,
                              NPmcResult::ECode code) {
  std::lock_guard<std::recursive_mutex> hold(g_lock);
  // The call has no result, so a fail rule changes nothing here, but it is counted and can be
  // blocked.
  local_Begin("pmc_log_write");
  local_Log("pmc_log_write tag=" + local_Quote(tag) + " level=" + std::to_string(level) + " text=" + local_Quote(text) +
            " code=" + std::to_string(code));
}

// pmcfake_IsFake: the mark by which a test knows it bound the fake.
DRV_EXPORT BOOL pmcfake_IsFake(void) { return TRUE; }

#ifndef PMCFAKE_WITHOUT_ORDINAL
// Makes the result-table function reachable by its ordinal as well as by its name; the entry with
// 0 and null ends the list. A build with PMCFAKE_WITHOUT_ORDINAL drops only this table, so the
// function is still exported by name.
DRV_EXPORT const DrvOrdinalExport drv_ordinal_exports[] = {
    {PMC_ORDINAL_CREATE_RESULT_TABLE, "pmc_create_result_table"}, {0, nullptr}};
#endif
