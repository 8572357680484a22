// Fuzz target of the graphics module's drawing calls, played as the engine
// makes them through the print host's player. Each input is decoded into a
// script of one page: a devmode line (orientation, copies, and a user form
// of any size), the lifecycle up to the page, then up to 64 lines chosen
// from the player's verb table among those the engine makes on a page
// (paths, fills, strokes, block transfers, bitmaps, text, brushes, clips,
// escapes), each argument taken from the input and brought into its range,
// and the lifecycle back. The script passes the player's checked reader (a
// refusal is a fault of this decoder) and is played on a context of the
// sample model; the spooler jobs are removed after each input.
//
// With DRV_FUZZ_WRITE_SEEDS=FOLDER it writes its seeds (one input per verb,
// and one with every verb) and exits.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/fmap.h"
#include "common/module.h"
#include "fuzz-machine.h"
#include "hst.h"
#include "platform/platform.h"

extern "C" BOOL APIENTRY DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data);
extern "C" VOID APIENTRY DrvDisableDriver(VOID);
extern "C" BOOL APIENTRY DrvQueryDriverInfo(DWORD query, PVOID buffer, DWORD size, PDWORD needed);

namespace {

constexpr const char16_t* kPrinter = u"Orim Office";
constexpr size_t kMaxLines = 64;
constexpr const char* kColours[] = {"black", "white", "red", "green", "blue", "cyan", "magenta", "yellow", "gray"};

std::string g_root;
HostPlayer g_player;
std::vector<BYTE> g_devmode;
std::vector<BYTE> g_settings;
std::vector<BYTE> g_printerData;
std::vector<const HostVerb*> g_pageVerbs;

// The input read front to back; past its end every byte is 0.
struct Cursor {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t byte() { return at < size ? data[at++] : 0; }
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
    return v;
  }
  bool done() const { return at >= size; }
};

std::string local_Number(Cursor& in, long long min, long long max) {
  const uint64_t span = static_cast<uint64_t>(max - min) + 1;
  return std::to_string(min + static_cast<long long>(in.u32() % span));
}

std::string local_Colour(Cursor& in) {
  const uint8_t pick = in.byte();
  if (pick < std::size(kColours)) return kColours[pick];
  char text[8];
  snprintf(text, sizeof text, "#%02X%02X%02X", in.byte(), in.byte(), in.byte());
  return text;
}

std::string local_Word(Cursor& in, size_t limit) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const size_t length = 1 + in.byte() % std::min<size_t>(limit, 24);
  std::string word;
  for (size_t i = 0; i < length; ++i) word.push_back(kChars[in.byte() % (sizeof kChars - 1)]);
  return word;
}

std::string local_EscapeItems(Cursor& in) {
  std::string items;
  const int count = in.byte() % 4;
  for (int i = 0; i < count; ++i) {
    switch (in.byte() % 4) {
      case 0: {
        const int n = 1 + in.byte() % 24;
        char hex[3];
        items += " ";
        for (int k = 0; k < n; ++k) {
          snprintf(hex, sizeof hex, "%02X", in.byte());
          items += hex;
        }
        break;
      }
      case 1: items += " zeros=" + std::to_string((in.byte() | in.byte() << 8) % 6000); break;
      case 2: items += " out=" + std::to_string((in.byte() | in.byte() << 8) % 6000); break;
      default: items += " last"; break;
    }
  }
  return items;
}

// One line of the verb with arguments from the input.
std::string local_Line(const HostVerb& verb, Cursor& in) {
  std::string line = verb.name;
  for (const HostArg& arg : verb.args) {
    line += " ";
    switch (arg.kind) {
      case HST_ARG_INT:
      case HST_ARG_HEX: line += local_Number(in, arg.min, arg.max); break;
      case HST_ARG_REAL: line += std::to_string(in.byte() % 200) + "." + std::to_string(in.byte() % 10); break;
      case HST_ARG_COLOUR: line += local_Colour(in); break;
      case HST_ARG_WORD: line += local_Word(in, static_cast<size_t>(arg.max)); break;
      case HST_ARG_REST: line += "Fuzz"; break;
    }
  }
  if (verb.run == hst_PlayEscape) line += local_EscapeItems(in);
  if (verb.run == hst_PlayText) {
    const uint8_t options = in.byte();
    if (options & 1) line += " " + local_Colour(in);
    if (options & 2) line += " plain";
  }
  return line;
}

std::string local_Script(Cursor& in) {
  std::string script;
  const uint8_t page = in.byte();
  script += "devmode orientation=" + std::to_string(1 + (page & 1)) + " copies=" + std::to_string(1 + (page >> 1) % 3);
  if (page & 0x80) {
    // A user form of any size the devmode can name.
    const int16_t width = static_cast<int16_t>(in.byte() | in.byte() << 8);
    const int16_t length = static_cast<int16_t>(in.byte() | in.byte() << 8);
    script += " paper=256 width=" + std::to_string(width) + " length=" + std::to_string(length);
  }
  script += "\nenable\nsurface\nstartdoc Fuzz\nstartpage\n";
  for (size_t n = 0; n < kMaxLines && !in.done(); ++n)
    script += local_Line(*g_pageVerbs[in.byte() % g_pageVerbs.size()], in) + "\n";
  return script + "sendpage\nenddoc\ndisablesurface\ndisable\n";
}

// Plays one script on a fresh job; the spooler's files of its jobs go again.
void local_Play(const std::string& text) {
  HostScript script;
  std::vector<std::string> faults;
  if (!hst_ReadScript(text, "fuzz", true, &script, &faults)) {
    for (const std::string& fault : faults) fprintf(stderr, "%s\n", fault.c_str());
    abort();
  }
  g_player.devmode = g_devmode;
  g_player.settings = g_settings;
  g_player.printerData = g_printerData;
  g_player.lastOutput.clear();
  g_player.clip = HST_CLIP_OWN;
  g_player.jobs.clear();
  hst_Play(&g_player, script);
  if (g_player.state != HST_IN_IDLE) abort();
  for (DWORD id : g_player.jobs) {
    for (BOOL record : {FALSE, TRUE}) {
      char path[1024] = {};
      if (plat_SpoolerGetJobFile(id, record, path, sizeof path)) unlink(path);
    }
  }
}

void local_Stop() {
  hst_StopPlayer(&g_player);
  std::error_code ignored;
  if (!g_root.empty()) std::filesystem::remove_all(g_root, ignored);
}

void local_WriteSeeds(const std::string& folder) {
  std::vector<uint8_t> all = {0x81, 0x34, 0x08, 0x74, 0x0B};  // landscape, a user form of 210 x 297 mm
  for (size_t v = 0; v < g_pageVerbs.size(); ++v) {
    // The verb, then arguments of small, middling values.
    std::vector<uint8_t> one = {0x00, static_cast<uint8_t>(v)};
    for (int i = 0; i < 48; ++i) one.push_back(static_cast<uint8_t>(i * 37 + v));
    all.insert(all.end(), one.begin() + 1, one.end());
    fuzz_WriteFile(folder + "/verb-" + std::to_string(v) + ".bin", one.data(), one.size());
  }
  fuzz_WriteFile(folder + "/every-verb.bin", all.data(), all.size());
  // A script of the decoder's frame passes the reader and plays.
  local_Play("devmode orientation=1\nenable\nsurface\nstartdoc Fuzz\nstartpage\nsendpage\nenddoc\n"
             "disablesurface\ndisable\n");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_root = fuzz_MakeMachineRoot("drawing-fuzz");
  CreateDirectoryW(u"c:\\drv", nullptr);
  for (const char16_t* name : {u"bandcodec.dll", u"ORIMC5.DDD", u"ORIMC5L.DDD"}) {
    const std::u16string to = std::u16string(u"c:\\drv\\") + name;
    if (!fuzz_CopyFromProgram(name, to.c_str(), {u"..\\", u"..\\models\\", u"", u"models\\"})) abort();
  }
  fuzz_QuietBandCodec();
  if (!plat_SpoolerAddPrinter(kPrinter, u"Orim C5 Driver", u"FILE:", u"c:\\drv\\gfxcore.dll", u"c:\\drv\\ORIMC5.DDD"))
    abort();
  // The program is the driver: its own strings name the field map beside it.
  // One reference is held for the whole run: the instrumented field map must
  // stay mapped while the fuzzer counts its coverage.
  mod_InitPaths(GetModuleHandleW(nullptr), nullptr);
  if (!fmap_Load(GetModuleHandleW(nullptr))) abort();
  g_player.driver.enableDriver = DrvEnableDriver;
  g_player.driver.disableDriver = DrvDisableDriver;
  g_player.driver.queryInfo = DrvQueryDriverInfo;
  if (!hst_StartPlayer(&g_player, kPrinter)) abort();
  g_devmode = g_player.devmode;
  g_settings = g_player.settings;
  g_printerData = g_player.printerData;
  for (const HostVerb& verb : hst_Verbs())
    if ((verb.from & HST_IN_PAGE) && verb.to == 0 && verb.run != hst_PlayDevmode) g_pageVerbs.push_back(&verb);
  atexit(local_Stop);
  fuzz_WriteSeedsIfAsked(local_WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Cursor in{data, size};
  local_Play(local_Script(in));
  return 0;
}
