// Stand-in of the outside JobLens document-monitor library. Every call
// appends one line to <root>/log/joblens.log ("<seq> <entry> <arguments> ->
// <result>"), the job records it receives decoded field by field. It answers
// handles 1, 2, ..., client identifiers "C1", ... and job identifiers "J1",
// ...; the counters and the open handles live in <root>/log/joblens.state,
// so they go on when the library is unloaded and loaded again. The control
// file <root>/log/joblens.ctl names entries (one a line) that answer 0.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "platform/platform.h"
#include "qjm_api.h"

namespace {

// The whole state is loaded from the state file at the start of a logged call, changed, and
// written back at its end, so no copy stays in memory between calls. These defaults apply when
// there is no state file yet: the first handle is then 1 and the first log line has number 1.
struct JoblensState {
  // Number of the last line logged; local_Log raises it before writing.
  uint64_t seq = 0;
  uint32_t nextHandle = 1;
  uint32_t nextClient = 1;
  uint32_t nextJob = 1;
  // Handles given out and not yet released. Being a set, it is saved in ascending order and holds
  // no duplicates.
  std::set<uint32_t> open;
};

std::string local_Folder() { return std::string(plat_GetMachineRoot()) + "/log"; }

// A file that can't be opened reads as empty text, which leaves callers with their defaults.
// Reading stops once 65,536 bytes are held.
std::string local_ReadFile(const std::string& path) {
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return {};
  std::string text;
  char buffer[1024];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() < (1u << 16)) text.append(buffer, got);
  fclose(file);
  return text;
}

// The mode decides between replacing ("wb", the state) and appending ("ab", the log). The folder
// is created on demand. If the file can't be opened the text is dropped silently, so a failed
// write never changes an entry's answer.
void local_WriteFile(const std::string& path, const std::string& text, const char* how) {
  std::error_code ignored;
  std::filesystem::create_directories(local_Folder(), ignored);
  FILE* file = fopen(path.c_str(), how);
  if (!file) return;
  fwrite(text.data(), 1, text.size(), file);
  fclose(file);
}

// Reads tagged words rather than lines: "next 3 2 5" sets the next handle to 3, the next client to
// 2 and the next job to 5. Unknown words are skipped. The tags must match those local_SaveState
// writes.
JoblensState local_LoadState() {
  JoblensState state;
  std::istringstream in(local_ReadFile(local_Folder() + "/joblens.state"));
  std::string word;
  while (in >> word) {
    if (word == "seq") in >> state.seq;
    else if (word == "next") in >> state.nextHandle >> state.nextClient >> state.nextJob;
    else if (word == "open") {
      uint32_t handle;
      // Insert only after a successful read, so a tag cut off before its number adds no handle.
      if (in >> handle) state.open.insert(handle);
    }
  }
  return state;
}

// Rewrites the file in full, which is how a released handle disappears from it. After one
// successful initialisation from an empty state it holds "seq 1", "next 2 1 1" and "open 1".
void local_SaveState(const JoblensState& state) {
  std::ostringstream out;
  out << "seq " << state.seq << "\nnext " << state.nextHandle << ' ' << state.nextClient << ' ' << state.nextJob
      << '\n';
  for (uint32_t handle : state.open) out << "open " << handle << '\n';
  local_WriteFile(local_Folder() + "/joblens.state", out.str(), "wb");
}

// Whether the control file makes the entry fail.
bool local_Fails(const char* entry) {
  // The control file is read again on each call, so an edit takes effect at the next call without
  // reloading the library. A missing file makes nothing fail.
  std::istringstream in(local_ReadFile(local_Folder() + "/joblens.ctl"));
  std::string line;
  // Trailing carriage returns and spaces are cut, since a file with CR LF line ends would
  // otherwise never match. The rest must equal the entry name exactly, including case.
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line == entry) return true;
  }
  return false;
}

// Changes the caller's state, so the caller must save it afterwards; otherwise the next call would
// reuse the same number.
void local_Log(JoblensState& state, const std::string& text) {
  ++state.seq;
  local_WriteFile(local_Folder() + "/joblens.log", std::to_string(state.seq) + " " + text + "\n", "ab");
}

// One call: the answer (0 when the control file says so) and its log line.
int32_t local_Call(const char* entry, const std::string& arguments, int32_t answer) {
  // Only the sequence number changes here. Whether the handle is open is not checked, unlike in
  // local_Identifier.
  JoblensState state = local_LoadState();
  if (local_Fails(entry)) answer = 0;
  local_Log(state, std::string(entry) + " " + arguments + " -> " + std::to_string(answer));
  local_SaveState(state);
  return answer;
}

// Builds the value byte by byte, so neither host byte order nor alignment matters: 58 02 00 00
// gives 88 + 2 × 256 = 600. The casts come before the shifts because a byte promoted to int could
// overflow when shifted by 24.
uint32_t local_U32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

// A text field of the record, never read past its width.
std::string local_Text(const uint8_t* at, size_t width) {
  // A field filled to its last byte needs no terminator; it is then taken whole.
  size_t n = 0;
  while (n < width && at[n]) ++n;
  return "\"" + std::string(reinterpret_cast<const char*>(at), n) + "\"";
}

// The 600-byte header and its 812-byte destinations. The pointer field
// holds the offset of the first destination from the header's start.
[[maybe_unused]] std::string local_DecodeRecord(const uint8_t* r) {
  std::ostringstream out;
  uint32_t count = local_U32(r + 4);
  out << "size=" << local_U32(r) << " count=" << count << " kind=" << local_U32(r + 8) << " word4=" << local_U32(r + 12)
      << " port=" << local_Text(r + 16, 260) << " printer=" << local_Text(r + 276, 256)
      << " user=" << local_Text(r + 532, 64) << " first=" << local_U32(r + 596);
  // The count is logged as received, but at most 16 destinations are decoded: a count of 20 prints
  // count=20 and 16 blocks.
  if (count > 16) count = 16;
  // Destinations are read from directly behind the header; the field at 596 is only printed.
  const uint8_t* d = r + QJM_RECORD_HEADER_BYTES;
  for (uint32_t i = 0; i < count; ++i, d += QJM_RECORD_DESTINATION_BYTES) {
    // Offsets are relative to this destination. Bytes 668 to 731 are not logged, and the job name
    // at 732 runs 80 bytes to the end of the 812.
    out << " | size=" << local_U32(d) << " mode=" << local_U32(d + 4) << " time=" << local_U32(d + 8)
        << " port=" << local_Text(d + 12, 260) << " jobid=" << local_Text(d + 272, 64)
        << " document=" << local_Text(d + 336, 260) << " faxname=" << local_Text(d + 596, 32)
        << " faxnumber=" << local_Text(d + 628, 32) << " finishing=" << local_U32(d + 660)
        << " delay=" << local_U32(d + 664) << " jobname=" << local_Text(d + 732, 80);
  }
  return out.str();
}

// The converted layout: a 532-byte header and its 660-byte entries.
std::string local_DecodeData(const uint8_t* r) {
  std::ostringstream out;
  // This layout has no leading size, so the fields up to the printer name sit 4 bytes lower than
  // in the record. It has no user field either, which puts "first" at 272 + 256 = 528.
  uint32_t count = local_U32(r);
  out << "count=" << count << " kind=" << local_U32(r + 4) << " word3=" << local_U32(r + 8)
      << " port=" << local_Text(r + 12, 260) << " printer=" << local_Text(r + 272, 256)
      << " first=" << local_U32(r + 528);
  if (count > 16) count = 16;
  const uint8_t* d = r + QJM_DATA_HEADER_BYTES;
  for (uint32_t i = 0; i < count; ++i, d += QJM_DATA_ENTRY_BYTES) {
    // Same offsets as the first 660 bytes of a record destination, with the second word printed as
    // "delayed" instead of "mode".
    out << " | size=" << local_U32(d) << " delayed=" << local_U32(d + 4) << " time=" << local_U32(d + 8)
        << " port=" << local_Text(d + 12, 260) << " jobid=" << local_Text(d + 272, 64)
        << " document=" << local_Text(d + 336, 260) << " faxname=" << local_Text(d + 596, 32)
        << " faxnumber=" << local_Text(d + 628, 32);
  }
  return out.str();
}

std::string local_Handle(QJM_HANDLE handle) { return "handle=" + std::to_string(handle); }

// The identifier answers: a letter and the next number of its counter.
int32_t local_Identifier(const char* entry, QJM_HANDLE handle, char* buffer, char letter) {
  JoblensState state = local_LoadState();
  // A null buffer is treated like a scripted failure: the answer is 0, the logged id is empty and
  // no number is used up.
  bool fails = local_Fails(entry) || !buffer;
  std::string id;
  if (!fails) {
    // Must be a reference, so that the increment below reaches the state that is saved. With
    // nextClient at 3, the caller gets "C3" and 4 is stored.
    uint32_t& counter = letter == 'C' ? state.nextClient : state.nextJob;
    id = std::string(1, letter) + std::to_string(counter++);
    // The caller's buffer must have room for QJM_ID_BYTES, the limit for the text and its
    // terminator.
    snprintf(buffer, QJM_ID_BYTES, "%s", id.c_str());
  }
  // An unknown handle only adds a warning to the log; the identifier is still issued.
  std::string warn = state.open.count(handle) ? "" : " WARN not open";
  local_Log(state, std::string(entry) + " " + local_Handle(handle) + " id=\"" + id + "\"" + warn + " -> " +
                       (fails ? "0" : "1"));
  local_SaveState(state);
  return fails ? 0 : 1;
}

}  // namespace

extern "C" {

DRV_EXPORT QJM_HANDLE QjmInitializeJobLens(int32_t value) {
  JoblensState state = local_LoadState();
  QJM_HANDLE handle = 0;
  // A scripted failure returns 0 and takes no number, so the next success gets the handle this
  // call would have had.
  if (!local_Fails("QjmInitializeJobLens")) {
    handle = state.nextHandle++;
    state.open.insert(handle);
  }
  local_Log(state, "QjmInitializeJobLens value=" + std::to_string(value) + " -> " + std::to_string(handle));
  local_SaveState(state);
  return handle;
}

DRV_EXPORT int32_t QjmUnInitializeJobLens(QJM_HANDLE handle) {
  JoblensState state = local_LoadState();
  // The handle is released before the control file is consulted, so it is gone even when the
  // answer is 0. Releasing one that isn't open is logged with a warning and still answers 1.
  bool held = state.open.erase(handle) != 0;
  int32_t answer = local_Fails("QjmUnInitializeJobLens") ? 0 : 1;
  local_Log(state, "QjmUnInitializeJobLens " + local_Handle(handle) + (held ? "" : " WARN not open") + " -> " +
                       std::to_string(answer));
  local_SaveState(state);
  return answer;
}

DRV_EXPORT int32_t QjmCreateClientId(QJM_HANDLE handle, char* buffer) {
  return local_Identifier("QjmCreateClientId", handle, buffer, 'C');
}

DRV_EXPORT int32_t QjmCreateJobId(QJM_HANDLE handle, char* buffer) {
  return local_Identifier("QjmCreateJobId", handle, buffer, 'J');
}

DRV_EXPORT int32_t QjmExecJobLens(QJM_HANDLE handle) { return local_Call("QjmExecJobLens", local_Handle(handle), 1); }

#if !defined(JOBLENS_WITHOUT_DATA_EX)
// The only user of local_DecodeRecord, which is why that function is marked maybe_unused for
// builds that leave this entry out.
DRV_EXPORT int32_t QjmSetQjmDataEx(QJM_HANDLE handle, const void* record) {
  std::string text = record ? local_DecodeRecord(static_cast<const uint8_t*>(record)) : "record=null";
  return local_Call("QjmSetQjmDataEx", local_Handle(handle) + " " + text, record ? 1 : 0);
}
#endif

DRV_EXPORT int32_t QjmSetQjmData(QJM_HANDLE handle, const void* data) {
  // Null data is logged as such and answers 0 without any control file entry.
  std::string text = data ? local_DecodeData(static_cast<const uint8_t*>(data)) : "data=null";
  return local_Call("QjmSetQjmData", local_Handle(handle) + " " + text, data ? 1 : 0);
}

DRV_EXPORT int32_t QjmSetGroupStyle(QJM_HANDLE handle, int32_t style) {
  return local_Call("QjmSetGroupStyle", local_Handle(handle) + " style=" + std::to_string(style), 1);
}

DRV_EXPORT int32_t QjmSetJobId(QJM_HANDLE handle, const char* jobId) {
  // A null identifier is logged like an empty one.
  return local_Call("QjmSetJobId", local_Handle(handle) + " id=\"" + (jobId ? jobId : "") + "\"", 1);
}

DRV_EXPORT int32_t QjmSetDestinationCount(QJM_HANDLE handle, uint32_t count) {
  return local_Call("QjmSetDestinationCount", local_Handle(handle) + " count=" + std::to_string(count), 1);
}

#if !defined(JOBLENS_WITHOUT_PORT_NAME)
DRV_EXPORT int32_t QjmSetPortName(QJM_HANDLE handle, const char* portName) {
  return local_Call("QjmSetPortName", local_Handle(handle) + " port=\"" + (portName ? portName : "") + "\"", 1);
}
#endif

DRV_EXPORT int32_t QjmSetFriendlyName(QJM_HANDLE handle, const char* friendlyName) {
  return local_Call("QjmSetFriendlyName",
                    local_Handle(handle) + " name=\"" + (friendlyName ? friendlyName : "") + "\"", 1);
}

DRV_EXPORT int32_t QjmSetParamStyle(QJM_HANDLE handle, int32_t style) {
  return local_Call("QjmSetParamStyle", local_Handle(handle) + " style=" + std::to_string(style), 1);
}

DRV_EXPORT int32_t QjmExecJobLensPreferences(QJM_HANDLE handle) {
  return local_Call("QjmExecJobLensPreferences", local_Handle(handle), 1);
}

DRV_EXPORT int32_t QjmSetJobDestinations(QJM_HANDLE handle, const void* destinations) {
  // The destinations are neither decoded nor logged; only whether the pointer is null decides the
  // answer.
  return local_Call("QjmSetJobDestinations", local_Handle(handle), destinations ? 1 : 0);
}

DRV_EXPORT int32_t QjmExecJobLensWithStatus(QJM_HANDLE handle, int32_t* status) {
  // The status is cleared before the control file is looked at, so it is 0 even when the call
  // answers 0. A null pointer is accepted.
  if (status) *status = 0;
  return local_Call("QjmExecJobLensWithStatus", local_Handle(handle), 1);
}

DRV_EXPORT int32_t QjmExecJobLensPreferencesWithStatus(QJM_HANDLE handle, int32_t* status) {
  if (status) *status = 0;
  return local_Call("QjmExecJobLensPreferencesWithStatus", local_Handle(handle), 1);
}

}  // extern "C"
