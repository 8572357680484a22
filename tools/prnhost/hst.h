// The script player of the print host: a checked reader of document scripts
// and a player that makes the graphics engine's calls of each line on a
// graphics driver, in the engine's own order and nothing else; or, through
// a printer device context, an application's calls (CreateDCW, StartDocW,
// StartPage, EndPage, EndDoc or AbortDoc, ResetDCW, DeleteDC, ExtEscape),
// with the drawing lines on the context's surface.
//
// A script is read whole before anything runs: every line must name a verb
// of the table (hst-verbs.cpp) with its arguments in range, and every call
// must come where the engine would make it (no drawing outside a page, no
// second DrvEnablePDEV, nothing after DrvDisablePDEV but a new enable). Each
// fault is reported as "file:line: what is wrong".
#pragma once

#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi-builders.h"
#include "platform/platform.h"

// Where the engine is with the driver; a verb lists the states it may come
// in (HST_IN_*) and the one it leaves (or keeps). A printer device context
// has its surface from the start: through one, HST_IN_CONTEXT never comes.
enum : unsigned {
  HST_IN_IDLE = 1u << 0,      // no device context (before enable, after disable)
  HST_IN_CONTEXT = 1u << 1,   // a device context without a surface
  HST_IN_SURFACE = 1u << 2,   // a surface, no document
  HST_IN_DOCUMENT = 1u << 3,  // a document, between pages
  HST_IN_PAGE = 1u << 4,      // on a page
  HST_IN_ANY = 0x1Fu,
};

// The kinds of a verb's arguments.
enum HostArgKind {
  HST_ARG_INT,     // a decimal number (0x hex where hex is allowed) in [min, max]
  HST_ARG_HEX,     // as HST_ARG_INT, hex allowed
  HST_ARG_REAL,    // a decimal fraction in [min, max]
  HST_ARG_COLOUR,  // #RRGGBB or a colour name
  HST_ARG_WORD,    // one word, or a text in double quotes, of at most max characters
  HST_ARG_REST,    // the rest of the line, 1 to max characters
};

struct HostArg {
  const char* name;
  HostArgKind kind;
  long long min;
  long long max;
};

// One value of a line, by the position of its argument.
struct HostValue {
  long long number = 0;
  double real = 0;
  ULONG colour = 0;
  std::string text;
};

// One item of a verb that takes a list (devmode, setting, escape).
struct HostItem {
  int kind = 0;                // the verb's own item kinds
  long long key = 0;           // a field or setting number
  long long value = 0;         // its value, or a count
  std::vector<BYTE> bytes;     // literal bytes
  std::string text;            // a text value
};

struct HostLine;
struct HostPlayer;

// The result of one line's play.
enum HostStep {
  HST_GO = 0,       // go on with the next line
  HST_STOPPED = 1,  // the engine gives up on the context: stop, clean up
  HST_FAULT = 2,    // a script fault found only while playing: stop, clean up
};

typedef HostStep (*HostVerbFn)(HostPlayer* player, const HostLine& line);
// Reads the items after the fixed arguments; false with *why for a bad one.
typedef bool (*HostItemsFn)(std::span<const std::string> words, std::vector<HostItem>* items, std::string* why);

// How a lifecycle line plays through a printer device context, where that
// differs from the engine's calls.
struct HostDcPlay {
  unsigned from;  // HST_IN_* where an application makes the call
  unsigned to;    // the state after it; 0: unchanged
  HostVerbFn run;
  const char* help;
};

struct HostVerb {
  const char* name;               // "enable", "fill rect" (a verb and its shape)
  std::span<const HostArg> args;  // fixed arguments
  HostItemsFn items;              // the item list after them, or null
  const char* itemHelp;           // how the items read (help text), or null
  unsigned from;                  // HST_IN_* where the engine makes the call
  unsigned to;                    // the state after it; 0: unchanged
  HostVerbFn run;
  const char* help;               // what the line does
  const HostDcPlay* dc = nullptr; // through a device context; null: as above
};

// The states, the next state and the handler of a verb for a player that
// plays the engine (direct) or an application on a device context.
inline unsigned hst_From(const HostVerb& verb, bool direct) { return !direct && verb.dc ? verb.dc->from : verb.from; }
inline unsigned hst_To(const HostVerb& verb, bool direct) { return !direct && verb.dc ? verb.dc->to : verb.to; }
inline HostVerbFn hst_Run(const HostVerb& verb, bool direct) { return !direct && verb.dc ? verb.dc->run : verb.run; }

struct HostLine {
  int number = 0;           // in the script file
  std::string text;         // without its comment
  const HostVerb* verb = nullptr;
  std::vector<std::string> words;  // the words as written after the verb name
  std::vector<HostValue> values;   // one per fixed argument
  std::vector<HostItem> items;
};

struct HostScript {
  std::string name;  // the file name in messages
  std::vector<HostLine> lines;
};

// hst_Verbs: the table of every verb.
std::span<const HostVerb> hst_Verbs();

// hst_LoadError: words for the loader's error of a library that does not load.
std::string hst_LoadError(DWORD error);

// hst_StateName: words for one HST_IN_* state ("on a page").
const char* hst_StateName(unsigned state);

// hst_ReadScript: reads and checks the script text for a player that plays
// the engine (direct) or an application on a device context; name is used
// in messages. Returns true with *script filled, or false with each fault
// in *faults ("name:line: what is wrong").
bool hst_ReadScript(const std::string& text, const std::string& name, bool direct, HostScript* script,
                    std::vector<std::string>* faults);

// hst_ParseNumber: a whole number in [min, max], decimal or (hex true) 0x
// hex, with nothing else in text. False for anything else, never overflows.
bool hst_ParseNumber(const std::string& text, long long min, long long max, bool hex, long long* value);

// hst_OrderFault: words for a verb that comes in a state where the engine
// (or, not direct, an application) never makes its call.
std::string hst_OrderFault(const HostVerb& verb, unsigned state, bool direct);

// hst_WriteHelp: the script language, one verb a line, to out.
void hst_WriteHelp(FILE* out);

// ---------------------------------------------------------------------------
// The player.

// The driver a player plays to: a module whose DrvEnableDriver the player
// calls (module), or the entry itself (enableDriver) for a driver linked
// into the program.
struct HostDriver {
  HMODULE module = nullptr;
  BOOL (*enableDriver)(ULONG, ULONG, DRVENABLEDATA*) = nullptr;
  VOID (*disableDriver)(VOID) = nullptr;
  BOOL (*queryInfo)(DWORD, PVOID, DWORD, LPDWORD) = nullptr;
};

enum HostClip { HST_CLIP_OWN, HST_CLIP_RECT, HST_CLIP_REGION };

struct HostPlayer {
  HostDriver driver;    // direct: the driver played; else the module whose strings name the field map
  bool fieldMapHeld = false;  // through a device context: the field map kept once the module is let go
  std::string fieldMapFault;  // the field map the driver names that did not load, and why ("": none)
  bool direct = true;   // false: through a printer device context
  FILE* out = nullptr;  // each call's result; null: quiet
  const HostScript* script = nullptr;
  std::map<ULONG, PFN> fn;
  std::u16string printerName;
  HANDLE printer = nullptr;
  HDC dc = nullptr;  // the printer device context, when not direct
  HDEV device = nullptr;
  DHPDEV pdev = nullptr;
  HSURF surface = nullptr;
  SURFOBJ* target = nullptr;
  unsigned state = HST_IN_IDLE;
  std::vector<BYTE> devmode;      // the job's 1,568-byte devmode
  std::vector<BYTE> settings;     // the job's full settings behind it (5,456 bytes)
  std::vector<BYTE> printerData;  // the printer's 5,312-byte data buffer
  int step = 0;
  int line = 0;         // the script line playing; 0 while closing what it left
  int failedCalls = 0;  // calls of the job that failed without stopping it
  int pagesSent = 0;    // sendpage lines whose call succeeded
  std::vector<BYTE> lastOutput;  // the latest output an escape was given
  DWORD jobId = 0;               // the open spooler job of the document
  std::u16string documentName;   // the name the document started with
  std::vector<DWORD> jobs;       // every job the player started
  HostClip clip = HST_CLIP_OWN;  // the clip of the next drawing calls
  RECTL clipRect{};
  POINTFIX clipRegion[3]{};
};

// hst_StartPlayer: enables the driver (direct only) and opens the printer;
// false with a message on stderr when either fails (the player is then
// stopped again).
bool hst_StartPlayer(HostPlayer* player, const char16_t* printerName);

// hst_Play: plays the script (read for the player's kind). Returns 0 when
// every line ran, 1 when the engine gave up on the context (a failed
// enable, surface, document, page or reset) or a call of the job failed
// without stopping it (a drawing call, the document's end, DeleteDC; an
// escape's answer is not a failure), 2 for a fault found while
// playing (a setting the field map refuses). Whatever is left open is
// closed in the engine's order (through a device context: DeleteDC).
int hst_Play(HostPlayer* player, const HostScript& script);

// hst_StopPlayer: closes the printer, disables the driver (direct); the
// player can start again.
void hst_StopPlayer(HostPlayer* player);

// hst_ModelDefaults: the model's default settings (the devmode with the
// full settings behind it, 5,456 bytes) built by the common library from
// the settings database dataFile for printerName; withConfiguration, with
// the defaults of the configuration file beside the driver module too (as
// the driver's own sessions build them); with printer, also the printer's
// 5,312-byte data buffer (printerData may then be null to skip it). The
// field map must be loaded. False with a message on stderr that names the
// file and what its reader said.
bool hst_ModelDefaults(const WCHAR* dataFile, const char16_t* printerName, HANDLE printer, std::vector<BYTE>* settings,
                       std::vector<BYTE>* printerData, bool withConfiguration);

// hst_Result: prints one call's result with what it means.
void hst_Result(HostPlayer* player, const std::string& what, const std::string& result);
std::string hst_BoolResult(BOOL value);
// hst_CallResult: hst_Result of a call that answers TRUE or FALSE; a FALSE
// is a failure of the job (hst_CallFailed).
void hst_CallResult(HostPlayer* player, const std::string& what, BOOL ok);
// hst_CallFailed: counts a failed call of the job, which goes on, and says
// so on stderr with the script line ("name:line: what failed").
void hst_CallFailed(HostPlayer* player, const std::string& what);

// hst_Fn: the driver's entry of the index, or null.
template <typename F>
F hst_Fn(HostPlayer* player, ULONG index) {
  auto it = player->fn.find(index);
  return it == player->fn.end() ? nullptr : reinterpret_cast<F>(reinterpret_cast<void*>(it->second));
}

// hst_Fault: reports a fault of the line found while playing.
HostStep hst_Fault(HostPlayer* player, const HostLine& line, const std::string& what);

// The verbs' own handlers, by file.
HostStep hst_PlayDevmode(HostPlayer* player, const HostLine& line);
HostStep hst_PlaySetting(HostPlayer* player, const HostLine& line);
HostStep hst_PlayEnable(HostPlayer* player, const HostLine& line);
HostStep hst_PlaySurface(HostPlayer* player, const HostLine& line);
HostStep hst_PlayStartDoc(HostPlayer* player, const HostLine& line);
HostStep hst_PlayStartPage(HostPlayer* player, const HostLine& line);
HostStep hst_PlaySendPage(HostPlayer* player, const HostLine& line);
HostStep hst_PlayEndDoc(HostPlayer* player, const HostLine& line);
HostStep hst_PlayEndDocAbort(HostPlayer* player, const HostLine& line);
HostStep hst_PlayDisableSurface(HostPlayer* player, const HostLine& line);
HostStep hst_PlayDisable(HostPlayer* player, const HostLine& line);
HostStep hst_PlayReset(HostPlayer* player, const HostLine& line);
HostStep hst_PlayClipNone(HostPlayer* player, const HostLine& line);
HostStep hst_PlayClipRect(HostPlayer* player, const HostLine& line);
HostStep hst_PlayClipRegion(HostPlayer* player, const HostLine& line);

// The lifecycle through a printer device context (hst-dc.cpp).
HostStep hst_PlayDcEnable(HostPlayer* player, const HostLine& line);
HostStep hst_PlayDcSurface(HostPlayer* player, const HostLine& line);
HostStep hst_PlayDcStartDoc(HostPlayer* player, const HostLine& line);
HostStep hst_PlayDcStartPage(HostPlayer* player, const HostLine& line);
HostStep hst_PlayDcEndPage(HostPlayer* player, const HostLine& line);
HostStep hst_PlayDcEndDoc(HostPlayer* player, const HostLine& line);
HostStep hst_PlayDcAbortDoc(HostPlayer* player, const HostLine& line);
HostStep hst_PlayDcReset(HostPlayer* player, const HostLine& line);
HostStep hst_PlayDcDelete(HostPlayer* player, const HostLine& line);
// hst_CloseDc: deletes a context the script left (the system abandons an
// open document).
void hst_CloseDc(HostPlayer* player);

HostStep hst_PlayFillRect(HostPlayer* player, const HostLine& line);
HostStep hst_PlayFillPattern(HostPlayer* player, const HostLine& line);
HostStep hst_PlayFillTriangle(HostPlayer* player, const HostLine& line);
HostStep hst_PlayFillEllipse(HostPlayer* player, const HostLine& line);
HostStep hst_PlayStrokeBezier(HostPlayer* player, const HostLine& line);
HostStep hst_PlayStrokeDashed(HostPlayer* player, const HostLine& line);
HostStep hst_PlayStretch24(HostPlayer* player, const HostLine& line);
HostStep hst_PlayCopy8(HostPlayer* player, const HostLine& line);
HostStep hst_PlayMask1(HostPlayer* player, const HostLine& line);
HostStep hst_PlayText(HostPlayer* player, const HostLine& line);

HostStep hst_PlayEscape(HostPlayer* player, const HostLine& line);
HostStep hst_PlayEscape4209(HostPlayer* player, const HostLine& line);
HostStep hst_PlayEscape4210(HostPlayer* player, const HostLine& line);

// The item readers of hst-verbs.cpp's table.
bool hst_ReadDevmodeItems(std::span<const std::string> words, std::vector<HostItem>* items, std::string* why);
bool hst_ReadSettingItems(std::span<const std::string> words, std::vector<HostItem>* items, std::string* why);
bool hst_ReadEscapeItems(std::span<const std::string> words, std::vector<HostItem>* items, std::string* why);
bool hst_ReadTextOptions(std::span<const std::string> words, std::vector<HostItem>* items, std::string* why);
