// Stand-in of the rendering back end. It renders nothing: each call appends
// one line to <root>/log/bandcodec.log ("<seq> <entry> <arguments> -> <result>",
// with "<seq> WARN <reason>" after it for a harmless misuse; arguments are
// "name=value": integers in decimal, floats "%.9g", colours "<kind>:<bytes>",
// byte blocks "<length>:<CRC-32 hex>", records "{<key fields> crc=<hex>}").
// The numbering goes on from the log's last line. The page calls write a
// readable trace of the page to the spooler job whose handle the
// printer-information record carries:
//   - job header and trailer data verbatim; the bytes of a job before its
//     first page are held and go out at that page start (or at the job end);
//   - "HBP BEGIN ..." at a page start, "HBP <entry> <arguments>" for every
//     call inside the page, "HBP END" and "HBP SHOW" at the page end.
// <root>/log/bandcodec.ctl, read at HB_Initialize, may make calls answer a
// given value ("<entry> <n|*> <result>") or silence log and trace ("quiet").
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hb_api.h"
#include "platform/platform.h"

namespace {

// Sizes of the records the back end is handed.
constexpr uint32_t kRasterSize = 296;
constexpr uint32_t kPrinterSize = 540;
constexpr uint32_t kSettingsSize = 236;
constexpr uint32_t kColourSize = 14380;
constexpr uint32_t kDebugSize = 268;
constexpr uint32_t kResourceSize = 264;
constexpr uint32_t kPageASize = 48;
constexpr uint32_t kPageBSize = 20;

#define HB_ENTRY_NAME(name) #name,
constexpr const char* kEntryNames[] = {HB_FOR_EACH_ENTRY(HB_ENTRY_NAME)};
#undef HB_ENTRY_NAME
static_assert(std::size(kEntryNames) == HB_ENTRY_COUNT);

// ------------------------------------------------------------- byte helpers

constexpr std::array<uint32_t, 256> kCrcTable = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}();

// The CRC-32 of zip and PNG (reflected 0x04C11DB7, all ones in and out).
uint32_t local_Crc(std::span<const std::byte> bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (std::byte b : bytes) c = kCrcTable[(c ^ static_cast<uint8_t>(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::span<const std::byte> local_Bytes(const void* data, size_t size) {
  return std::span<const std::byte>(static_cast<const std::byte*>(data), data ? size : 0);
}

// Little-endian fields; 0 outside the bytes.
uint16_t local_U16(std::span<const std::byte> b, size_t at) {
  if (at + 2 > b.size()) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

uint32_t local_U32(std::span<const std::byte> b, size_t at) {
  if (at + 4 > b.size()) return 0;
  return static_cast<uint32_t>(local_U16(b, at)) | static_cast<uint32_t>(local_U16(b, at + 2)) << 16;
}

std::string local_Hex8(uint32_t v) {
  char text[16];
  snprintf(text, sizeof text, "%08x", static_cast<unsigned>(v));
  return text;
}

// ------------------------------------------------------------------ session

struct HbInjection {
  std::string entry;
  uint32_t nth = 0;  // 0: every call
  int32_t result = 0;
};

struct HbEntryCount {
  std::string entry;
  uint32_t calls = 0;
};

struct HbSession {
  std::vector<std::byte> raster, printer, settings, colour, debug, resource;
  uint32_t spoolHandle = 0;  // bytes 4-7 of the latest printer-information record
  bool quiet = false;
  std::vector<HbInjection> injections;
  std::vector<HbEntryCount> counts;
  bool inJob = false;
  bool inPage = false;
  bool pageSeen = false;  // a page started in this job
  bool headerSeen = false;
  std::vector<std::byte> held;  // the job's bytes before its first page
};

std::mutex g_lock;
std::vector<std::unique_ptr<HbSession>> g_sessions;  // handle n is slot n - 1
unsigned long long g_seq = 0;                        // number of the last logged call

HbSession* local_Session(HB_HANDLE h) {
  uintptr_t n = reinterpret_cast<uintptr_t>(h);
  if (n == 0 || n > g_sessions.size()) return nullptr;
  return g_sessions[n - 1].get();
}

HB_HANDLE local_AddSession(std::unique_ptr<HbSession> session) {
  for (size_t i = 0; i < g_sessions.size(); ++i) {
    if (!g_sessions[i]) {
      g_sessions[i] = std::move(session);
      return reinterpret_cast<HB_HANDLE>(static_cast<uintptr_t>(i + 1));
    }
  }
  g_sessions.push_back(std::move(session));
  return reinterpret_cast<HB_HANDLE>(static_cast<uintptr_t>(g_sessions.size()));
}

void local_RemoveSession(HB_HANDLE h) {
  uintptr_t n = reinterpret_cast<uintptr_t>(h);
  if (n == 0 || n > g_sessions.size()) return;
  g_sessions[n - 1].reset();
  while (!g_sessions.empty() && !g_sessions.back()) g_sessions.pop_back();
}

// ------------------------------------------------------------ log and spool

std::string local_LogFolder() { return std::string(plat_GetMachineRoot()) + "/log"; }
std::string local_LogPath() { return local_LogFolder() + "/bandcodec.log"; }
std::string local_ControlPath() { return local_LogFolder() + "/bandcodec.ctl"; }

void local_AppendLog(const std::string& lines) {
  std::error_code ignored;
  std::filesystem::create_directories(local_LogFolder(), ignored);
  FILE* file = fopen(local_LogPath().c_str(), "ab");
  if (!file) return;
  fwrite(lines.data(), 1, lines.size(), file);
  fclose(file);
}

// The log may already hold lines of earlier sessions: numbering goes on
// from the number of its last line.
void local_SyncSequence() {
  g_seq = 0;
  FILE* file = fopen(local_LogPath().c_str(), "rb");
  if (!file) return;
  std::string tail;
  if (fseek(file, 0, SEEK_END) == 0) {
    long size = ftell(file);
    long from = size > 4096 ? size - 4096 : 0;
    if (size > 0 && fseek(file, from, SEEK_SET) == 0) {
      tail.resize(static_cast<size_t>(size - from));
      tail.resize(fread(tail.data(), 1, tail.size(), file));
    }
  }
  fclose(file);
  while (!tail.empty() && tail.back() == '\n') tail.pop_back();
  size_t start = tail.rfind('\n');
  std::string last = tail.substr(start == std::string::npos ? 0 : start + 1);
  g_seq = strtoull(last.c_str(), nullptr, 10);
}

std::string local_ReadControl() {
  FILE* file = fopen(local_ControlPath().c_str(), "rb");
  if (!file) return {};
  std::string text;
  char buffer[1024];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() < (1u << 20)) text.append(buffer, got);
  fclose(file);
  return text;
}

bool local_KnownEntry(std::string_view name) {
  for (const char* entry : kEntryNames)
    if (name == entry) return true;
  return false;
}

// Control lines: "quiet", or "<entry> <n|*> <result>"; the numbers of the
// lines that mean neither go to notes.
void local_ParseControl(const std::string& text, HbSession* session, std::vector<std::string>* notes) {
  size_t at = 0;
  unsigned lineNo = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    ++lineNo;
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && isspace(static_cast<unsigned char>(line[i]))) ++i;
      size_t j = i;
      while (j < line.size() && !isspace(static_cast<unsigned char>(line[j]))) ++j;
      if (j > i) words.push_back(line.substr(i, j - i));
      i = j;
    }
    if (words.empty()) continue;
    if (words.size() == 1 && words[0] == "quiet") {
      session->quiet = true;
      continue;
    }
    bool ok = words.size() == 3 && local_KnownEntry(words[0]);
    HbInjection injection;
    if (ok) {
      injection.entry = words[0];
      char* stop = nullptr;
      if (words[1] != "*") {
        errno = 0;
        unsigned long n = strtoul(words[1].c_str(), &stop, 10);
        ok = *stop == 0 && errno == 0 && n >= 1 && n <= 0xFFFFFFFFul && words[1][0] != '-';
        injection.nth = static_cast<uint32_t>(n);
      }
      errno = 0;
      long value = strtol(words[2].c_str(), &stop, 10);
      ok = ok && *stop == 0 && errno == 0 && value >= INT32_MIN && value <= INT32_MAX;
      injection.result = static_cast<int32_t>(value);
    }
    if (ok)
      session->injections.push_back(injection);
    else
      notes->push_back("control line " + std::to_string(lineNo) + " ignored");
  }
}

// Counts this call of the entry; the injected answer when one applies.
bool local_Injected(HbSession& s, const char* entry, int32_t* result) {
  uint32_t n = 0;
  for (HbEntryCount& count : s.counts) {
    if (count.entry == entry) {
      n = ++count.calls;
      break;
    }
  }
  if (n == 0) {
    s.counts.push_back(HbEntryCount{entry, 1});
    n = 1;
  }
  for (const HbInjection& injection : s.injections) {
    if (injection.entry == entry && (injection.nth == 0 || injection.nth == n)) {
      *result = injection.result;
      return true;
    }
  }
  return false;
}

// Writes bytes to the session's current spooler job; false when the spooler
// took fewer than all of them.
bool local_Spool(HbSession& s, std::span<const std::byte> bytes) {
  if (bytes.empty()) return true;
  if (bytes.size() > 0xFFFFFFFFu) return false;
  HANDLE printer = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(s.spoolHandle));
  DWORD written = 0;
  BOOL ok = WritePrinter(printer, const_cast<std::byte*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written);
  return ok && written == bytes.size();
}

// A trace line of the page; nothing in quiet sessions.
bool local_SpoolText(HbSession& s, const std::string& text) {
  if (s.quiet) return true;
  return local_Spool(s, local_Bytes(text.data(), text.size()));
}

// --------------------------------------------------------- argument texts

// The decoded arguments of a call; ok turns false for arguments the call
// cannot use (a null buffer with a length, a bad record or colour kind).
// In a quiet session the arguments are only checked: no text is made.
struct HbText {
  std::string text;
  bool ok = true;
  bool quiet = false;

  void add(const char* name, const std::string& value) {
    if (quiet) return;
    text += ' ';
    text += name;
    text += '=';
    text += value;
  }
  void u(const char* name, unsigned long long v) {
    if (!quiet) add(name, std::to_string(v));
  }
  void i(const char* name, long long v) {
    if (!quiet) add(name, std::to_string(v));
  }
  void f(const char* name, float v) {
    if (!quiet) add(name, local_Float(v));
  }
  void floats(const char* name, const float* v, size_t n) {
    if (!v && n) {
      add(name, "null");
      ok = false;
      return;
    }
    if (quiet) return;
    std::string all;
    for (size_t k = 0; k < n; ++k) {
      if (k) all += ',';
      all += local_Float(v[k]);
    }
    add(name, all);
  }
  void block(const char* name, const void* data, size_t n) {
    if (!data && n) {
      add(name, "null");
      ok = false;
      return;
    }
    if (quiet) return;
    add(name, std::to_string(n) + ":" + local_Hex8(local_Crc(local_Bytes(data, n))));
  }
  void point(const char* name, const HbPoint* p) {
    if (!p) {
      add(name, "null");
      ok = false;
      return;
    }
    if (quiet) return;
    add(name, std::to_string(p->x) + "," + std::to_string(p->y));
  }
  // kind 3: one gray byte; kind 4: red, green, blue.
  void colour(const char* name, uint8_t kind, const uint8_t* c) {
    size_t n = kind == 3 ? 1 : kind == 4 ? 3 : 0;
    if (!n || !c) {
      add(name, std::to_string(kind) + (c ? ":?" : ":null"));
      ok = false;
      return;
    }
    if (quiet) return;
    std::string bytes;
    for (size_t k = 0; k < n; ++k) bytes += (k ? "," : "") + std::to_string(c[k]);
    add(name, std::to_string(kind) + ":" + bytes);
  }
  // A record checked by its size word: key fields and CRC, or "bad".
  std::span<const std::byte> sized(const char* name, const void* data, uint32_t size) {
    if (!data) {
      add(name, "null");
      ok = false;
      return {};
    }
    uint32_t word = local_U32(local_Bytes(data, 4), 0);
    if (word != size) {
      add(name, "{size=" + std::to_string(word) + " bad}");
      ok = false;
      return {};
    }
    return local_Bytes(data, size);
  }

  static std::string local_Float(float v) {
    char buffer[32];
    snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
    return buffer;
  }
};

std::string local_Fields(std::span<const std::byte> rec, std::string fields) {
  if (!fields.empty()) fields += ' ';
  return "{" + fields + "crc=" + local_Hex8(local_Crc(rec)) + "}";
}

std::string local_Field(const char* name, unsigned long long v) { return std::string(name) + "=" + std::to_string(v); }

void local_RasterText(HbText& t, const void* data) {
  std::span<const std::byte> r = t.sized("raster", data, kRasterSize);
  if (r.empty() || t.quiet) return;
  auto pair = [&](size_t at) { return std::to_string(local_U16(r, at)) + "x" + std::to_string(local_U16(r, at + 2)); };
  t.add("raster", local_Fields(r, "res=" + pair(16) + " set=" + pair(20) + " raster=" + pair(24) + " max=" + pair(28) +
                                      " " + local_Field("class", local_U16(r, 292))));
}

void local_PrinterText(HbText& t, const char* name, const void* data) {
  std::span<const std::byte> r = t.sized(name, data, kPrinterSize);
  if (!r.empty() && !t.quiet) t.add(name, local_Fields(r, local_Field("handle", local_U32(r, 4))));
}

void local_SettingsText(HbText& t, const void* data) {
  std::span<const std::byte> r = t.sized("settings", data, kSettingsSize);
  if (r.empty() || t.quiet) return;
  t.add("settings", local_Fields(r, local_Field("w24", local_U32(r, 96)) + " " + local_Field("w40", local_U32(r, 160)) +
                                        " " + local_Field("w57", local_U32(r, 228))));
}

// The colour record has no size word: its length is fixed.
void local_ColourText(HbText& t, const void* data) {
  if (!data) {
    t.add("colour", "null");
    t.ok = false;
    return;
  }
  if (t.quiet) return;
  std::span<const std::byte> r = local_Bytes(data, kColourSize);
  std::string sel = std::to_string(local_U32(r, 56)) + "," + std::to_string(local_U32(r, 60)) + "," +
                    std::to_string(local_U32(r, 64));
  t.add("colour", local_Fields(r, local_Field("type", local_U16(r, 54)) + " sel=" + sel));
}

void local_PlainText(HbText& t, const char* name, const void* data, uint32_t size) {
  std::span<const std::byte> r = t.sized(name, data, size);
  if (!r.empty() && !t.quiet) t.add(name, local_Fields(r, {}));
}

// A counted buffer: u32 total = length + 8, u32 length, the bytes.
std::span<const std::byte> local_CountedText(HbText& t, const void* data) {
  if (!data) {
    t.add("data", "null");
    t.ok = false;
    return {};
  }
  std::span<const std::byte> head = local_Bytes(data, 8);
  uint64_t total = local_U32(head, 0), length = local_U32(head, 4);
  if (total != length + 8) {
    t.add("data", "{total=" + std::to_string(total) + " length=" + std::to_string(length) + " bad}");
    t.ok = false;
    return {};
  }
  std::span<const std::byte> bytes = local_Bytes(static_cast<const std::byte*>(data) + 8, length);
  t.block("data", bytes.data(), bytes.size());
  return bytes;
}

// ---------------------------------------------------------------- calling

struct HbCall {
  HbText args;
  std::vector<std::string> warnings;
  void warn(const std::string& why) { warnings.push_back(why); }
};

void local_Log(const HbSession* s, const char* entry, const HbCall& call, int32_t result, bool injected) {
  if (s && s->quiet) return;
  ++g_seq;
  std::string seq = std::to_string(g_seq);
  std::string lines =
      seq + " " + entry + call.args.text + " -> " + std::to_string(result) + (injected ? " injected" : "") + "\n";
  for (const std::string& why : call.warnings) lines += seq + " WARN " + why + "\n";
  local_AppendLog(lines);
}

// One call on a session: the arguments are decoded, an injected answer
// replaces the call's work, bad arguments answer -1, else effect runs.
template <class Describe, class Effect>
int32_t local_Run(HB_HANDLE h, const char* entry, Describe describe, Effect effect) {
  std::lock_guard<std::mutex> guard(g_lock);
  HbCall call;
  HbSession* s = local_Session(h);
  call.args.quiet = s && s->quiet;
  describe(call.args);
  if (!s) {
    call.warn("unknown handle " + std::to_string(reinterpret_cast<uintptr_t>(h)));
    local_Log(nullptr, entry, call, -1, false);
    return -1;
  }
  int32_t result = 0;
  if (local_Injected(*s, entry, &result)) {
    local_Log(s, entry, call, result, true);
    return result;
  }
  result = call.args.ok ? effect(*s, call) : -1;
  local_Log(s, entry, call, result, false);
  return result;
}

// A call that draws or sets page state: traced inside a page, a warning outside.
int32_t local_PageEffect(const char* entry, HbSession& s, HbCall& call) {
  if (!s.inPage) {
    call.warn("drawing outside a page");
    return 0;
  }
  if (s.quiet) return 0;
  return local_SpoolText(s, std::string("HBP ") + entry + call.args.text + "\n") ? 0 : -1;
}

template <class Describe>
int32_t local_Page(HB_HANDLE h, const char* entry, Describe describe) {
  return local_Run(h, entry, describe,
                   [entry](HbSession& s, HbCall& call) { return local_PageEffect(entry, s, call); });
}

int32_t local_LogOnly(HbSession&, HbCall&) { return 0; }

// Entries that no caller is meant to use.
int32_t local_Unused(HB_HANDLE h, const char* entry) {
  return local_Run(
      h, entry, [](HbText&) {},
      [](HbSession&, HbCall& call) {
        call.warn("entry not used");
        return 0;
      });
}

// Bytes of the job: held until the job's first page, else straight out.
bool local_JobBytes(HbSession& s, std::span<const std::byte> bytes) {
  if (s.inJob && !s.pageSeen) {
    s.held.insert(s.held.end(), bytes.begin(), bytes.end());
    return true;
  }
  return local_Spool(s, bytes);
}

bool local_FlushHeld(HbSession& s) {
  std::vector<std::byte> held;
  held.swap(s.held);
  return local_Spool(s, held);
}

std::vector<std::byte> local_Copy(const void* data, size_t size) {
  std::span<const std::byte> bytes = local_Bytes(data, size);
  return std::vector<std::byte>(bytes.begin(), bytes.end());
}

}  // namespace

// ------------------------------------------------------------------ session

// HB_Initialize: opens a session on copies of the six records.
// Records in order raster, printer, settings, colour, debug, resource. Returns the handle, 0 for a bad record.
DRV_EXPORT HB_HANDLE HB_Initialize(const void* raster, const void* printerInfo, const void* settings,
                                   const void* colour, const void* debug, const void* resource) {
  std::lock_guard<std::mutex> guard(g_lock);
  auto session = std::make_unique<HbSession>();
  std::vector<std::string> notes;
  local_ParseControl(local_ReadControl(), session.get(), &notes);
  if (!session->quiet) local_SyncSequence();
  HbCall call;
  call.args.quiet = session->quiet;
  local_RasterText(call.args, raster);
  local_PrinterText(call.args, "printer", printerInfo);
  local_SettingsText(call.args, settings);
  local_ColourText(call.args, colour);
  local_PlainText(call.args, "debug", debug, kDebugSize);
  local_PlainText(call.args, "resource", resource, kResourceSize);
  for (const std::string& note : notes) call.warn(note);
  int32_t injected = 0;
  bool isInjected = local_Injected(*session, "HB_Initialize", &injected);
  if (isInjected && injected != 0) call.warn("only 0 can be injected here");
  if (!call.args.ok || (isInjected && injected == 0)) {
    local_Log(session.get(), "HB_Initialize", call, 0, isInjected && injected == 0);
    return nullptr;
  }
  session->raster = local_Copy(raster, kRasterSize);
  session->printer = local_Copy(printerInfo, kPrinterSize);
  session->settings = local_Copy(settings, kSettingsSize);
  session->colour = local_Copy(colour, kColourSize);
  session->debug = local_Copy(debug, kDebugSize);
  session->resource = local_Copy(resource, kResourceSize);
  session->spoolHandle = local_U32(session->printer, 4);
  HbSession* kept = session.get();
  HB_HANDLE h = local_AddSession(std::move(session));
  local_Log(kept, "HB_Initialize", call, static_cast<int32_t>(reinterpret_cast<uintptr_t>(h)), false);
  return h;
}

// HB_Finalize: ends the session; bytes of a job never ended are dropped.
// h: the session. Returns 0, -1 for an unknown handle.
DRV_EXPORT int32_t HB_Finalize(HB_HANDLE h) {
  int32_t result = local_Run(
      h, "HB_Finalize", [](HbText&) {},
      [](HbSession& s, HbCall& call) {
        if (s.inJob) call.warn("job not ended");
        return 0;
      });
  std::lock_guard<std::mutex> guard(g_lock);
  local_RemoveSession(h);
  return result;
}

// ---------------------------------------------------------------------- job

// HB_StartJob: opens an output job.
// h: the session; mode: the job mode. Returns 0.
DRV_EXPORT int32_t HB_StartJob(HB_HANDLE h, uint8_t mode) {
  return local_Run(
      h, "HB_StartJob", [&](HbText& t) { t.u("mode", mode); },
      [](HbSession& s, HbCall& call) {
        if (s.inJob) call.warn("job already open");
        s.inJob = true;
        s.inPage = false;
        s.pageSeen = false;
        s.headerSeen = false;
        s.held.clear();
        return 0;
      });
}

#ifndef BANDCODEC_WITHOUT_SMOOTHING
// HB_SetRasterSmoothingMode: smoothing of the job's raster (logged only).
// h: the session; a, b: the two mode values. Returns 0.
DRV_EXPORT int32_t HB_SetRasterSmoothingMode(HB_HANDLE h, uint16_t a, uint16_t b) {
  return local_Run(
      h, "HB_SetRasterSmoothingMode",
      [&](HbText& t) {
        t.u("a", a);
        t.u("b", b);
      },
      local_LogOnly);
}
#endif

// HB_SendJobHeader: the job header's bytes, held until the first page.
// h: the session; counted: total, length, bytes. Returns 0, -1 for a bad buffer or spooler failure.
DRV_EXPORT int32_t HB_SendJobHeader(HB_HANDLE h, const void* counted) {
  std::span<const std::byte> bytes;
  return local_Run(
      h, "HB_SendJobHeader", [&](HbText& t) { bytes = local_CountedText(t, counted); },
      [&](HbSession& s, HbCall& call) {
        if (!s.inJob)
          call.warn("header outside a job");
        else if (s.pageSeen)
          call.warn("header after a page");
        if (s.headerSeen) call.warn("second header");
        s.headerSeen = true;
        return local_JobBytes(s, bytes) ? 0 : -1;
      });
}

// HB_SendJobTrailer: the job trailer's bytes.
// h: the session; counted: total, length, bytes. Returns 0, -1 for a bad buffer or spooler failure.
DRV_EXPORT int32_t HB_SendJobTrailer(HB_HANDLE h, const void* counted) {
  std::span<const std::byte> bytes;
  return local_Run(
      h, "HB_SendJobTrailer", [&](HbText& t) { bytes = local_CountedText(t, counted); },
      [&](HbSession& s, HbCall& call) {
        if (!s.headerSeen) call.warn("trailer without a header");
        if (s.inPage) call.warn("trailer inside a page");
        return local_JobBytes(s, bytes) ? 0 : -1;
      });
}

// HB_EndJob: closes the output job; bytes still held go out now.
// h: the session. Returns 0, -1 when the spooler fails.
DRV_EXPORT int32_t HB_EndJob(HB_HANDLE h) {
  return local_Run(
      h, "HB_EndJob", [](HbText&) {},
      [](HbSession& s, HbCall& call) {
        if (!s.inJob) call.warn("no job open");
        if (s.inPage) call.warn("page not ended");
        bool ok = local_FlushHeld(s);
        s.inJob = false;
        s.inPage = false;
        s.pageSeen = false;
        s.headerSeen = false;
        return ok ? 0 : -1;
      });
}

// --------------------------------------------------------------------- page

// HB_StartPage: begins a sheet side on the job of the printer record's handle.
// h: the session; the 20-byte, 540-byte and 48-byte records. Returns 0, -1 for a bad record or spooler failure.
DRV_EXPORT int32_t HB_StartPage(HB_HANDLE h, const void* recB20, const void* printerInfo540, const void* recA48) {
  std::span<const std::byte> b, p, a;
  return local_Run(
      h, "HB_StartPage",
      [&](HbText& t) {
        b = t.sized("B", recB20, kPageBSize);
        if (!b.empty() && !t.quiet)
          t.add("B", local_Fields(b, local_Field("colour", local_U16(b, 4)) + " " + local_Field("w", local_U16(b, 6)) +
                                         " " + local_Field("h", local_U16(b, 8))));
        local_PrinterText(t, "P", printerInfo540);
        p = t.ok ? local_Bytes(printerInfo540, kPrinterSize) : std::span<const std::byte>();
        a = t.sized("A", recA48, kPageASize);
        if (!a.empty() && !t.quiet)
          t.add("A",
                local_Fields(a, local_Field("paper", local_U16(a, 6)) + " " + local_Field("tray", local_U16(a, 26)) +
                                    " " + local_Field("media", local_U16(a, 28)) + " " +
                                    local_Field("duplex", local_U16(a, 34))));
      },
      [&](HbSession& s, HbCall& call) {
        if (!s.inJob) call.warn("page outside a job");
        if (s.inPage) call.warn("page not ended");
        s.printer.assign(p.begin(), p.end());
        s.spoolHandle = local_U32(p, 4);
        s.inPage = true;
        s.pageSeen = true;
        bool ok = local_FlushHeld(s);
        if (s.quiet) return ok ? 0 : -1;
        char line[160];
        snprintf(line, sizeof line, "HBP BEGIN paper=%u tray=%u media=%u duplex=%u colour=%u w=%u h=%u\n",
                 local_U16(a, 6), local_U16(a, 26), local_U16(a, 28), local_U16(a, 34), local_U16(b, 4),
                 local_U16(b, 6), local_U16(b, 8));
        ok = local_SpoolText(s, line) && ok;
        return ok ? 0 : -1;
      });
}

// HB_SetColorParameter: the colour record of the page.
// h: the session; colour: the 14,380-byte record. Returns 0, -1 for none.
DRV_EXPORT int32_t HB_SetColorParameter(HB_HANDLE h, const void* colour) {
  return local_Page(h, "HB_SetColorParameter", [&](HbText& t) { local_ColourText(t, colour); });
}

// HB_ShowPage: the side is complete.
// h: the session. Returns 0, -1 when the spooler fails.
DRV_EXPORT int32_t HB_ShowPage(HB_HANDLE h) {
  return local_Run(
      h, "HB_ShowPage", [](HbText&) {},
      [](HbSession& s, HbCall& call) {
        if (!s.inPage && !s.pageSeen) {
          call.warn("no page to show");
          return 0;
        }
        return local_SpoolText(s, "HBP SHOW\n") ? 0 : -1;
      });
}

// HB_EndPage: ends the sheet side.
// h: the session; zero: 0. Returns 0, -1 when the spooler fails.
DRV_EXPORT int32_t HB_EndPage(HB_HANDLE h, int32_t zero) {
  return local_Run(
      h, "HB_EndPage", [&](HbText& t) { t.i("zero", zero); },
      [zero](HbSession& s, HbCall& call) {
        if (zero != 0) call.warn("argument not 0");
        if (!s.inPage) {
          call.warn("no page open");
          return 0;
        }
        s.inPage = false;
        return local_SpoolText(s, "HBP END\n") ? 0 : -1;
      });
}

// HB_SetPatternResolution: resolution of patterns (logged only).
// h: the session; resolution: dpi. Returns 0.
DRV_EXPORT int32_t HB_SetPatternResolution(HB_HANDLE h, uint16_t resolution) {
  return local_Run(
      h, "HB_SetPatternResolution", [&](HbText& t) { t.u("resolution", resolution); }, local_LogOnly);
}

// HB_SetGraphicsMode: the two mode flags.
// h: the session; b, a: the flags. Returns 0.
DRV_EXPORT int32_t HB_SetGraphicsMode(HB_HANDLE h, uint8_t b, uint8_t a) {
  return local_Page(h, "HB_SetGraphicsMode", [&](HbText& t) {
    t.u("b", b);
    t.u("a", a);
  });
}

// ------------------------------------------- graphics state, clip, patterns

// HB_SetAxis: the transform.
// h: the session; m: six floats. Returns 0, -1 for none.
DRV_EXPORT int32_t HB_SetAxis(HB_HANDLE h, const float m[6]) {
  return local_Page(h, "HB_SetAxis", [&](HbText& t) { t.floats("m", m, 6); });
}

// HB_InitClip: clip back to the page.
// h: the session. Returns 0.
DRV_EXPORT int32_t HB_InitClip(HB_HANDLE h) {
  return local_Page(h, "HB_InitClip", [](HbText&) {});
}

// HB_SetRectangleClip: clips to a rectangle.
// h: the session; kind; lt, rb: the corners. Returns 0, -1 for a missing corner.
DRV_EXPORT int32_t HB_SetRectangleClip(HB_HANDLE h, int32_t kind, const HbPoint* lt, const HbPoint* rb) {
  return local_Page(h, "HB_SetRectangleClip", [&](HbText& t) {
    t.i("kind", kind);
    t.point("lt", lt);
    t.point("rb", rb);
  });
}

// HB_ClipPath: clips to the current path.
// h: the session; kind: the clip kind. Returns 0.
DRV_EXPORT int32_t HB_ClipPath(HB_HANDLE h, int32_t kind) {
  return local_Page(h, "HB_ClipPath", [&](HbText& t) { t.i("kind", kind); });
}

// HB_SetLineWidth: the line width.
// h: the session; width. Returns 0.
DRV_EXPORT int32_t HB_SetLineWidth(HB_HANDLE h, float width) {
  return local_Page(h, "HB_SetLineWidth", [&](HbText& t) { t.f("width", width); });
}

// HB_SetMiterLimit: the miter limit.
// h: the session; limit. Returns 0.
DRV_EXPORT int32_t HB_SetMiterLimit(HB_HANDLE h, float limit) {
  return local_Page(h, "HB_SetMiterLimit", [&](HbText& t) { t.f("limit", limit); });
}

// HB_SetLineCap: the line cap.
// h: the session; cap. Returns 0.
DRV_EXPORT int32_t HB_SetLineCap(HB_HANDLE h, uint8_t cap) {
  return local_Page(h, "HB_SetLineCap", [&](HbText& t) { t.u("cap", cap); });
}

// HB_SetLineJoin: the line join.
// h: the session; join. Returns 0.
DRV_EXPORT int32_t HB_SetLineJoin(HB_HANDLE h, uint8_t join) {
  return local_Page(h, "HB_SetLineJoin", [&](HbText& t) { t.u("join", join); });
}

// HB_AdjustStroke: stroke adjustment on or off.
// h: the session; adjust. Returns 0.
DRV_EXPORT int32_t HB_AdjustStroke(HB_HANDLE h, uint8_t adjust) {
  return local_Page(h, "HB_AdjustStroke", [&](HbText& t) { t.u("adjust", adjust); });
}

// HB_SetFillMode: the fill rule.
// h: the session; mode. Returns 0.
DRV_EXPORT int32_t HB_SetFillMode(HB_HANDLE h, uint8_t mode) {
  return local_Page(h, "HB_SetFillMode", [&](HbText& t) { t.u("mode", mode); });
}

// HB_SetDrawMode: the draw mode.
// h: the session; mode. Returns 0.
DRV_EXPORT int32_t HB_SetDrawMode(HB_HANDLE h, uint8_t mode) {
  return local_Page(h, "HB_SetDrawMode", [&](HbText& t) { t.u("mode", mode); });
}

// HB_SetLineType: the dash pattern.
// h: the session; type, offset, n dash lengths (null for n 0). Returns 0, -1 for missing dashes.
DRV_EXPORT int32_t HB_SetLineType(HB_HANDLE h, uint8_t type, float offset, uint8_t n, const float* dashes) {
  return local_Page(h, "HB_SetLineType", [&](HbText& t) {
    t.u("type", type);
    t.f("offset", offset);
    t.u("n", n);
    t.floats("dashes", dashes, n);
  });
}

// HB_SetRopMode: the raster operation.
// h: the session; selector, rop. Returns 0.
DRV_EXPORT int32_t HB_SetRopMode(HB_HANDLE h, uint8_t selector, uint32_t rop) {
  return local_Page(h, "HB_SetRopMode", [&](HbText& t) {
    t.u("selector", selector);
    t.u("rop", rop);
  });
}

// HB_SetSolidColor: a solid colour for a target.
// h: the session; target, kind (3 or 4), colour bytes. Returns 0, -1 for another kind.
DRV_EXPORT int32_t HB_SetSolidColor(HB_HANDLE h, uint8_t target, uint8_t kind, const uint8_t* colour) {
  return local_Page(h, "HB_SetSolidColor", [&](HbText& t) {
    t.u("target", target);
    t.colour("colour", kind, colour);
  });
}

// HB_SetHatchPattern: a hatch for a target.
// h: the session; origin, target, kinds, hatch nibbles, colours, background mode. Returns 0, -1 for bad colours.
DRV_EXPORT int32_t HB_SetHatchPattern(HB_HANDLE h, const HbPoint* origin, uint8_t target, uint8_t fgKind,
                                      uint8_t bgKind, uint8_t hatchHigh, const uint8_t* fg, const uint8_t* bg,
                                      uint8_t bgMode, uint8_t hatchLow) {
  return local_Page(h, "HB_SetHatchPattern", [&](HbText& t) {
    t.point("origin", origin);
    t.u("target", target);
    t.u("high", hatchHigh);
    t.colour("fg", fgKind, fg);
    t.colour("bg", bgKind, bg);
    t.u("bgmode", bgMode);
    t.u("low", hatchLow);
  });
}

// HB_SetMaskPattern: a one-bit pattern for a target.
// h: the session; origin, target, kinds, colours, mode, width, height, rows. Returns 0, -1 for bad colours or rows.
DRV_EXPORT int32_t HB_SetMaskPattern(HB_HANDLE h, const HbPoint* origin, uint8_t target, uint8_t fgKind, uint8_t bgKind,
                                     uint8_t one, const uint8_t* fg, const uint8_t* bg, uint8_t bgMode, uint16_t width,
                                     uint16_t height, const void* rows) {
  return local_Page(h, "HB_SetMaskPattern", [&](HbText& t) {
    t.point("origin", origin);
    t.u("target", target);
    t.u("one", one);
    t.colour("fg", fgKind, fg);
    t.colour("bg", bgKind, bg);
    t.u("bgmode", bgMode);
    t.u("width", width);
    t.u("height", height);
    t.block("rows", rows, static_cast<size_t>((width + 7) / 8) * height);
  });
}

// HB_SetRasterPattern: a pixel pattern for a target.
// h: the session; origin, target, kind, bits, width, height, one, count pixel bytes. Returns 0, -1 for missing pixels.
DRV_EXPORT int32_t HB_SetRasterPattern(HB_HANDLE h, const HbPoint* origin, uint8_t target, uint8_t kind, uint8_t bits,
                                       uint16_t width, uint16_t height, uint8_t one, uint16_t count,
                                       const void* pixels) {
  return local_Page(h, "HB_SetRasterPattern", [&](HbText& t) {
    t.point("origin", origin);
    t.u("target", target);
    t.u("kind", kind);
    t.u("bits", bits);
    t.u("width", width);
    t.u("height", height);
    t.u("one", one);
    t.block("pixels", pixels, count);
  });
}

// -------------------------------------------------------------------- paths

// HB_InitPath: starts a new path.
// h: the session. Returns 0.
DRV_EXPORT int32_t HB_InitPath(HB_HANDLE h) {
  return local_Page(h, "HB_InitPath", [](HbText&) {});
}

// HB_ClosePath: closes the current figure.
// h: the session. Returns 0.
DRV_EXPORT int32_t HB_ClosePath(HB_HANDLE h) {
  return local_Page(h, "HB_ClosePath", [](HbText&) {});
}

// HB_DrawPath: paints the path.
// h: the session. Returns 0.
DRV_EXPORT int32_t HB_DrawPath(HB_HANDLE h) {
  return local_Page(h, "HB_DrawPath", [](HbText&) {});
}

// HB_MovePoint: moves the current point.
// h: the session; x, y. Returns 0.
DRV_EXPORT int32_t HB_MovePoint(HB_HANDLE h, float x, float y) {
  return local_Page(h, "HB_MovePoint", [&](HbText& t) {
    t.f("x", x);
    t.f("y", y);
  });
}

// HB_AddLinePath: adds lines to the path.
// h: the session; n points as 2 n floats. Returns 0, -1 for missing points.
DRV_EXPORT int32_t HB_AddLinePath(HB_HANDLE h, uint16_t n, const float* xy) {
  return local_Page(h, "HB_AddLinePath", [&](HbText& t) {
    t.u("n", n);
    t.floats("xy", xy, 2u * n);
  });
}

// HB_AddBezierPath: adds Bezier segments to the path.
// h: the session; n segments as 6 n floats. Returns 0, -1 for missing values.
DRV_EXPORT int32_t HB_AddBezierPath(HB_HANDLE h, uint16_t n, const float* v) {
  return local_Page(h, "HB_AddBezierPath", [&](HbText& t) {
    t.u("n", n);
    t.floats("v", v, 6u * n);
  });
}

// HB_AddRectanglePath: adds a rectangle to the path.
// h: the session; a, b. Returns 0.
DRV_EXPORT int32_t HB_AddRectanglePath(HB_HANDLE h, float a, float b) {
  return local_Page(h, "HB_AddRectanglePath", [&](HbText& t) {
    t.f("a", a);
    t.f("b", b);
  });
}

// HB_AddEllipseArcPath: adds an elliptic arc to the path.
// h: the session; v: six floats. Returns 0, -1 for none.
DRV_EXPORT int32_t HB_AddEllipseArcPath(HB_HANDLE h, const float v[6]) {
  return local_Page(h, "HB_AddEllipseArcPath", [&](HbText& t) { t.floats("v", v, 6); });
}

// HB_AddEllipseChordPath: adds an elliptic chord to the path.
// h: the session; v: six floats. Returns 0, -1 for none.
DRV_EXPORT int32_t HB_AddEllipseChordPath(HB_HANDLE h, const float v[6]) {
  return local_Page(h, "HB_AddEllipseChordPath", [&](HbText& t) { t.floats("v", v, 6); });
}

// HB_AddEllipsePiePath: adds an elliptic pie to the path.
// h: the session; v: six floats. Returns 0, -1 for none.
DRV_EXPORT int32_t HB_AddEllipsePiePath(HB_HANDLE h, const float v[6]) {
  return local_Page(h, "HB_AddEllipsePiePath", [&](HbText& t) { t.floats("v", v, 6); });
}

// HB_AddRoundRectanglePath: adds a rounded rectangle to the path.
// h: the session; v: six floats. Returns 0, -1 for none.
DRV_EXPORT int32_t HB_AddRoundRectanglePath(HB_HANDLE h, const float v[6]) {
  return local_Page(h, "HB_AddRoundRectanglePath", [&](HbText& t) { t.floats("v", v, 6); });
}

// ------------------------------------------------------------------- shapes

// HB_DrawLine: a polyline.
// h: the session; n, then 2 n + 2 floats. Returns 0, -1 for missing values.
DRV_EXPORT int32_t HB_DrawLine(HB_HANDLE h, uint16_t n, const float* v) {
  return local_Page(h, "HB_DrawLine", [&](HbText& t) {
    t.u("n", n);
    t.floats("v", v, 2u * n + 2u);
  });
}

// HB_DrawRectangle: a rectangle.
// h: the session; two corners; one: 1. Returns 0.
DRV_EXPORT int32_t HB_DrawRectangle(HB_HANDLE h, float x1, float y1, float x2, float y2, int32_t one) {
  return local_Page(h, "HB_DrawRectangle", [&](HbText& t) {
    t.f("x1", x1);
    t.f("y1", y1);
    t.f("x2", x2);
    t.f("y2", y2);
    t.i("one", one);
  });
}

// HB_DrawCircleArc: a circular arc.
// h: the session; v: five floats. Returns 0, -1 for none.
DRV_EXPORT int32_t HB_DrawCircleArc(HB_HANDLE h, const float v[5]) {
  return local_Page(h, "HB_DrawCircleArc", [&](HbText& t) { t.floats("v", v, 5); });
}

// HB_DrawCirclePie: a circular pie.
// h: the session; v: five floats. Returns 0, -1 for none.
DRV_EXPORT int32_t HB_DrawCirclePie(HB_HANDLE h, const float v[5]) {
  return local_Page(h, "HB_DrawCirclePie", [&](HbText& t) { t.floats("v", v, 5); });
}

// HB_DrawEllipseArc: an elliptic arc.
// h: the session; v: six floats. Returns 0, -1 for none.
DRV_EXPORT int32_t HB_DrawEllipseArc(HB_HANDLE h, const float v[6]) {
  return local_Page(h, "HB_DrawEllipseArc", [&](HbText& t) { t.floats("v", v, 6); });
}

// HB_DrawEllipseChord: an elliptic chord.
// h: the session; v: six floats. Returns 0, -1 for none.
DRV_EXPORT int32_t HB_DrawEllipseChord(HB_HANDLE h, const float v[6]) {
  return local_Page(h, "HB_DrawEllipseChord", [&](HbText& t) { t.floats("v", v, 6); });
}

// HB_DrawEllipsePie: an elliptic pie.
// h: the session; v: six floats. Returns 0, -1 for none.
DRV_EXPORT int32_t HB_DrawEllipsePie(HB_HANDLE h, const float v[6]) {
  return local_Page(h, "HB_DrawEllipsePie", [&](HbText& t) { t.floats("v", v, 6); });
}

// HB_DrawRoundRectangle: a rounded rectangle.
// h: the session; v: six floats. Returns 0, -1 for none.
DRV_EXPORT int32_t HB_DrawRoundRectangle(HB_HANDLE h, const float v[6]) {
  return local_Page(h, "HB_DrawRoundRectangle", [&](HbText& t) { t.floats("v", v, 6); });
}

// HB_DrawBezier: a Bezier curve from a start point.
// h: the session; n segments, start x, y, 6 n floats. Returns 0, -1 for missing values.
DRV_EXPORT int32_t HB_DrawBezier(HB_HANDLE h, uint16_t n, float x, float y, const float* v) {
  return local_Page(h, "HB_DrawBezier", [&](HbText& t) {
    t.u("n", n);
    t.f("x", x);
    t.f("y", y);
    t.floats("v", v, 6u * n);
  });
}

// ---------------------------------------------------------- images and text

// HB_DrawImageMask: a one-bit image.
// h: the session; position, transform, size, polarity, n row bytes. Returns 0, -1 for missing data.
DRV_EXPORT int32_t HB_DrawImageMask(HB_HANDLE h, float x, float y, const float m[6], uint16_t width, uint16_t height,
                                    uint8_t polarity, uint32_t n, const void* rows) {
  return local_Page(h, "HB_DrawImageMask", [&](HbText& t) {
    t.f("x", x);
    t.f("y", y);
    t.floats("m", m, 6);
    t.u("width", width);
    t.u("height", height);
    t.u("polarity", polarity);
    t.block("rows", rows, n);
  });
}

// HB_DrawImage: an image with an optional mask and palette.
// h: the session; the image's operands in order. Returns 0, -1 for missing data.
DRV_EXPORT int32_t HB_DrawImage(HB_HANDLE h, float x, float y, const float m[6], uint16_t width, uint16_t height,
                                uint8_t hasMask, uint8_t reserved, uint32_t maskBytes, uint8_t hasSource,
                                uint8_t pixelFormat, uint8_t paletteEntryBits, uint16_t paletteEntries,
                                uint16_t paletteBytes, const void* palette, uint8_t a, uint8_t bitsPerComponent,
                                uint8_t c, uint32_t imageBytes, const void* maskRows, const void* imageRows,
                                int32_t zero) {
  return local_Page(h, "HB_DrawImage", [&](HbText& t) {
    t.f("x", x);
    t.f("y", y);
    t.floats("m", m, 6);
    t.u("width", width);
    t.u("height", height);
    t.u("mask", hasMask);
    t.u("reserved", reserved);
    t.u("source", hasSource);
    t.u("format", pixelFormat);
    t.u("entrybits", paletteEntryBits);
    t.u("entries", paletteEntries);
    t.block("palette", palette, paletteBytes);
    t.u("a", a);
    t.u("bits", bitsPerComponent);
    t.u("c", c);
    t.block("maskrows", maskRows, maskBytes);
    t.block("imagerows", imageRows, imageBytes);
    t.i("zero", zero);
  });
}

// HB_DrawDataFont: glyphs from a font-data block.
// h: the session; x, y, value, block (its total size at bytes 4-7). Returns 0, -1 for a bad block.
DRV_EXPORT int32_t HB_DrawDataFont(HB_HANDLE h, float x, float y, uint32_t value, const void* block) {
  return local_Page(h, "HB_DrawDataFont", [&](HbText& t) {
    t.f("x", x);
    t.f("y", y);
    t.u("value", value);
    if (!block) {
      t.add("block", "null");
      t.ok = false;
      return;
    }
    uint32_t total = local_U32(local_Bytes(block, 8), 4);
    if (total < 8) {
      t.add("block", "{total=" + std::to_string(total) + " bad}");
      t.ok = false;
      return;
    }
    t.block("block", block, total);
  });
}

// HB_DrawScanline: bound but never called; logs a warning.
// h: the session. Returns 0, -1 for an unknown handle.
DRV_EXPORT int32_t HB_DrawScanline(HB_HANDLE h) { return local_Unused(h, "HB_DrawScanline"); }

// HB_DrawFont: bound but never called; logs a warning.
// h: the session. Returns 0, -1 for an unknown handle.
DRV_EXPORT int32_t HB_DrawFont(HB_HANDLE h) { return local_Unused(h, "HB_DrawFont"); }

// HB_GetMemSize: bound but never called; logs a warning.
// h: the session. Returns 0, -1 for an unknown handle.
DRV_EXPORT int32_t HB_GetMemSize(HB_HANDLE h) { return local_Unused(h, "HB_GetMemSize"); }

// HB_SetLogFont: bound but never called; logs a warning.
// h: the session. Returns 0, -1 for an unknown handle.
DRV_EXPORT int32_t HB_SetLogFont(HB_HANDLE h) { return local_Unused(h, "HB_SetLogFont"); }

// HB_DrawCodeFont: bound but never called; logs a warning.
// h: the session. Returns 0, -1 for an unknown handle.
DRV_EXPORT int32_t HB_DrawCodeFont(HB_HANDLE h) { return local_Unused(h, "HB_DrawCodeFont"); }

// HB_ErrorFinalize: bound but never called; logs a warning.
// h: the session. Returns 0, -1 for an unknown handle.
DRV_EXPORT int32_t HB_ErrorFinalize(HB_HANDLE h) { return local_Unused(h, "HB_ErrorFinalize"); }
