// prnhost sheet: a printer's property sheet opened headless by one of the
// hosts and driven by a step file, with what it changed and stored.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "prnhost-sheet.h"
#include "prnhost.h"
#include "sht.h"

namespace {

std::string local_Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

std::u16string local_Wide(const std::string& text) {
  std::u16string out;
  for (unsigned char c : text) out.push_back(static_cast<char16_t>(c));
  return out;
}

int local_Fault(const std::string& why) {
  std::fprintf(stderr, "prnhost: %s\n", why.c_str());
  return 2;
}

// A step file's fault or failure at a step, "line N: what" from the sheet
// driver, as "FILE:N: what"; one of no step (a printer not installed) and
// those of the host's own steps stay as they are.
std::string local_AtFile(const std::string& script, const std::string& why) {
  size_t digits = 5;
  while (digits < why.size() && why[digits] >= '0' && why[digits] <= '9') ++digits;
  if (script.empty() || why.rfind("line ", 0) != 0 || digits == 5 || why.compare(digits, 2, ": ") != 0) return why;
  return script + ":" + why.substr(5, digits - 5) + why.substr(digits);
}

const char* local_HostName(ShtHostKind host) {
  switch (host) {
    case SHT_HOST_APP: return "the application's print dialog";
    case SHT_HOST_PREFS: return "Printing Preferences";
    case SHT_HOST_DEVICE: return "Printer Properties";
    default: return "a sheet";
  }
}

void local_PrintChanges(const ShtResult& result) {
  if (result.devmodeOut.empty()) {
    std::printf("changed DDMIDs: none (no devmode came back)\n");
    return;
  }
  const std::vector<WORD> changed = sht_ChangedIds(result.devmodeIn, result.devmodeOut);
  std::printf("changed DDMIDs:");
  if (changed.empty()) std::printf(" none");
  for (WORD id : changed) std::printf(" %u", id);
  std::printf("\n");
  for (WORD id : changed) {
    std::printf("  %u = %s (was %s)\n", id, sht_ValueText(sht_DevmodeValue(result.devmodeOut, id)).c_str(),
                sht_ValueText(sht_DevmodeValue(result.devmodeIn, id)).c_str());
  }
}

// The message boxes of the run with their answers, a line each.
void local_PrintMessages() {
  for (DWORD i = 0; i < plat_ModalCount(); ++i) {
    PlatModalRecord record{};
    if (!plat_ModalGet(i, &record) || record.kind != PLAT_MODAL_MESSAGEBOX) continue;
    std::string text = local_Narrow(record.text != nullptr ? record.text : u"");
    for (char& c : text)
      if (c == '\n' || c == '\t' || c == '\r') c = ' ';
    std::printf("message box \"%s\": %s (answer %d)\n", local_Narrow(record.caption != nullptr ? record.caption : u"").c_str(),
                text.c_str(), static_cast<int>(record.answer));
  }
}

void local_PrintLines(const char* title, const std::vector<std::string>& lines) {
  std::printf("%s:%s\n", title, lines.empty() ? " none" : "");
  for (const std::string& line : lines) std::printf("  %s\n", line.c_str());
}

// A stored value's line, "<name> <type> <bytes> <hex>", with the hex cut
// after its first kShownBytes bytes: the devmodes and data blocks run to
// kilobytes.
constexpr size_t kShownBytes = 32;

std::string local_Shortened(const std::string& line) {
  const size_t space = line.rfind(' ');
  if (space == std::string::npos || line.size() - space - 1 <= kShownBytes * 2) return line;
  const size_t bytes = (line.size() - space - 1) / 2;
  return line.substr(0, space + 1 + kShownBytes * 2) + "... (" + std::to_string(bytes) + " bytes; --full shows all)";
}

void local_PrintValues(const char* title, std::vector<std::string> lines, bool full) {
  if (!full)
    for (std::string& line : lines) line = local_Shortened(line);
  local_PrintLines(title, lines);
}

}  // namespace

int prn_Sheet(const std::string& root, const PrnSheetOptions& options) {
  ShtRequest request;
  if (options.host == "app") {
    request.host = SHT_HOST_APP;
  } else if (options.host == "prefs") {
    request.host = SHT_HOST_PREFS;
  } else if (options.host == "device") {
    request.host = SHT_HOST_DEVICE;
  } else {
    return local_Fault(options.host.empty() ? "--host app|prefs|device is required"
                                            : "unknown host \"" + options.host + "\" (app, prefs or device)");
  }
  std::string script = "ok\n";
  if (!options.script.empty() && !prn_ReadScript(options.script, &script)) return 2;
  std::string why;
  if (!sht_ParseScript(script, &request.steps, &why)) {
    std::fprintf(stderr, "%s\n", local_AtFile(options.script, why).c_str());
    return 2;
  }
  // Without a script the messages the sheet shows as it opens are answered
  // as a person closes them; a script names each with an opening expect.
  request.answerOpeningMessages = options.script.empty();
  if (!options.png.empty()) {
    // The pictures come first, of the pages as the sheet opened: after the
    // opening expects, which answer what the sheet shows before its pages.
    ShtStep png;
    png.verb = "png";
    png.args = {std::filesystem::absolute(options.png).lexically_normal().string()};
    png.quoted = {true};
    auto at = request.steps.begin();
    while (at != request.steps.end() && at->verb == "expect") ++at;
    request.steps.insert(at, png);
  }
  if (!std::filesystem::is_directory(std::filesystem::path(root) / "c" / "drv") ||
      !plat_SetMachineRoot(root.c_str())) {
    return local_Fault("the machine root " + root + " was not made by prnhost install");
  }
  if (!options.png.empty()) {
    // A picture folder that cannot be made is said before the sheet opens.
    std::error_code ec;
    const std::filesystem::path pictures = std::filesystem::absolute(options.png).lexically_normal();
    std::filesystem::create_directories(pictures, ec);
    if (!std::filesystem::is_directory(pictures)) {
      std::fprintf(stderr, "prnhost: cannot make the picture folder %s%s%s\n", pictures.string().c_str(),
                   ec ? ": " : "", ec ? ec.message().c_str() : "");
      return 1;
    }
  }
  request.printer = local_Wide(options.printer);
  ShtResult result;
  const bool asScripted = sht_Run(request, &result);
  std::printf("host: %s\n", local_HostName(request.host));
  if (result.opened) {
    std::printf("sheet \"%s\" owned by \"%s\": %s (answer %d)\n", local_Narrow(result.caption).c_str(),
                local_Narrow(result.ownerTitle).c_str(), result.ok ? "OK" : "not OK", static_cast<int>(result.answer));
  } else {
    std::printf("no sheet was shown (answer %d)\n", static_cast<int>(result.answer));
  }
  local_PrintMessages();
  local_PrintChanges(result);
  if (!result.reads.empty()) local_PrintLines("reads", result.reads);
  if (!result.pictures.empty()) local_PrintLines("pictures", result.pictures);
  std::printf("stored values:\n");
  local_PrintValues("printer data", sht_PrinterData(request.printer), options.full);
  local_PrintValues("per-user registry", sht_UserValues(), options.full);
  if (!asScripted) {
    std::vector<std::string> failures;
    for (const std::string& failure : result.failures) failures.push_back(local_AtFile(options.script, failure));
    local_PrintLines("failures", failures);
    std::printf("the sheet did not close as the script said\n");
    return 1;
  }
  std::printf("the sheet closed as the script said\n");
  return 0;
}

void prn_SheetHelp(FILE* out) {
  std::fputs(
      "usage: prnhost sheet --root DIR [--printer NAME] --host app|prefs|device [--script FILE] [--png DIR]\n"
      "                     [--full]\n"
      "\n"
      "Opens the property sheet of the printer NAME (\"Orim Office\" by default) of an installed DIR\n"
      "headless: in an application's print dialog (app), the printers folder's Printing Preferences\n"
      "(prefs) or Printer Properties (device). The steps of FILE run inside it; without FILE the\n"
      "message boxes the sheet shows as it opens are answered OK and the sheet closes with OK.\n"
      "--png DIR writes one picture per page into DIR after the script's opening expects (the\n"
      "modals the sheet shows as it opens), before its other steps: every page of the sample's\n"
      "sheet in one command is\n"
      "    prnhost sheet --root DIR --host app --png PICTURES\n"
      "Prints the message boxes shown, the changed DDMIDs of the devmode that came back and the\n"
      "stored values (printer data, the user's registry), values longer than 32 bytes cut with\n"
      "their size unless --full. Exit codes: 0 the sheet closed as the script said, 1 it did not,\n"
      "2 a wrong command line or script.\n\n",
      out);
  sht_WriteStepHelp(out);
}
