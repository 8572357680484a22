// prnhost: the print host. It plays the system around the driver: it
// installs the driver into a machine root and prints a document script as
// an application does, through a printer device context, or through the
// graphics module's entry points alone; it opens a printer's property sheet
// headless. prnhost --help tells how.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "hst.h"
#include "prnhost-sheet.h"
#include "prnhost.h"
#include "sht.h"

namespace {

// What main gathers from the command line before it runs a command. An empty string means "not
// given", which the final checks in main rely on for root and script.
struct Options {
  std::string root;
  // A bare file name, not a path: prn_Print refuses a name with a slash, backslash or colon with
  // exit code 2.
  std::string driver = "gfxcore.dll";
  // Kept apart from driver because driver has a default: "--driver gfxcore.dll" without --direct
  // must be refused although it leaves the name unchanged.
  bool driverGiven = false;
  std::string script;
  bool direct = false;
  bool trace = false;
  bool monitor = false;
  std::string models;  // install: files that replace the sample model's
  PrnSheetOptions sheet;
};

// Shared by the help on stdout and by each usage error on stderr, so a changed option has to be
// edited here as well as in kCommandOptions and the reader in main.
constexpr const char* kUsage =
    "usage: prnhost install --root DIR [--trace] [--monitor] [--models FOLDER]\n"
    "       prnhost print --root DIR [--direct [--driver FILE]] SCRIPT\n"
    "       prnhost sheet --root DIR [--printer NAME] --host app|prefs|device [--script FILE] [--png DIR]\n"
    "                     [--full]\n"
    "       prnhost fieldmap --root DIR\n"
    "       prnhost --help\n";

void local_Help() {
  std::fputs(kUsage, stdout);
  std::fputs(
      "\n"
      "install   prepares the machine root DIR: the driver folder c:\\drv with the deliverables, the\n"
      "          stand-ins and the sample model, the driver (driver file, data file, configuration\n"
      "          file; a version-3 driver whose table file c:\\drv\\fieldmap.tbl names its field map)\n"
      "          and the printer \"Orim Office\" on a file port in the spooler with the model's\n"
      "          default devmode as its own, initialised by uicore's DrvPrinterEvent as the spooler\n"
      "          does, and the Winlogon default user. DIR must be new, empty, or a machine root\n"
      "          prnhost install made (it holds the file .prnhost-machine); such a root is emptied\n"
      "          first. --trace writes the trace switch; --monitor registers the document-monitor\n"
      "          stand-in; --models FOLDER installs the files of FOLDER (a variant of the sample\n"
      "          model) over the sample's before the printer and its default devmode are made.\n"
      "print     plays SCRIPT as an application prints, through a printer device context of the\n"
      "          installed printer: the system loads gfxcore and uicore, uicore hears each step as a\n"
      "          document event and sends its private escapes (events and escapes are logged to\n"
      "          DIR/log/docevents.log; programs the driver starts, the manual-duplex guide, are\n"
      "          recorded in DIR/log/process.log, not run, unless DRV_PROCESS_RECORD_ONLY is set).\n"
      "          --direct plays the graphics module alone: gfxcore.dll (or FILE, another graphics\n"
      "          driver in c:\\drv) is loaded by file name and each line is its entry point's call.\n"
      "          Each call's result is printed. The job's bytes land in\n"
      "          DIR/out/job-ID.prn with the back end's call log beside them (job-ID.log).\n"
      "          A message box the driver shows is answered with its first button (Enter), one\n"
      "          shown a third time in a row in one call with Cancel where it has one; each is\n"
      "          printed with its answer.\n"
      "sheet     opens the property sheet of the printer NAME (\"Orim Office\" by default) of an\n"
      "          installed DIR headless: in an application's print dialog (app), the printers\n"
      "          folder's Printing Preferences (prefs) or Printer Properties (device). The steps of\n"
      "          FILE (listed below; without FILE the messages the sheet shows as it opens are\n"
      "          answered OK and the sheet closes with OK) run inside it; --png DIR gets one picture\n"
      "          per page after the opening expects. Prints the changed DDMIDs of the devmode that\n"
      "          came back and the stored values (printer data, the user's registry; long values cut\n"
      "          with their size unless --full). Exit codes: 0 the sheet closed as the script said, 1\n"
      "          it did not, 2 a wrong command line or script. prnhost sheet --help tells more.\n"
      "fieldmap  loads the field map of an installed DIR and writes and reads back settings of every\n"
      "          area and type.\n"
      "\n"
      "Exit codes: 0 done; 1 a step failed (a library that does not load, a device context the\n"
      "driver refused: the rest of the script is not played; or a call of the job that failed,\n"
      "named on stderr, while the script went on: a drawing call, the document's end, DeleteDC;\n"
      "an escape's answer is not a failure; or a job's bytes that could not be kept in DIR/out); 2 a\n"
      "wrong command line, a script fault, or a folder install must not touch.\n\n",
      stdout);
  hst_WriteHelp(stdout);
  std::fputs("\n", stdout);
  // prn_SheetHelp ends with the same call, so both helps describe the steps in the same words.
  sht_WriteStepHelp(stdout);
}

// A name added here also needs a row in kCommandOptions, or every option listed there is refused
// for it, and a branch at the end of main.
constexpr const char* kCommands[] = {"install", "print", "sheet", "fieldmap"};

// The options each command takes (--root all of them).
struct CommandOptions {
  const char* command;
  // An initializer_list only refers to its array. The arrays live as long as this static table, so
  // the rows are safe to read at any time, but a list built from a temporary elsewhere would
  // dangle.
  std::initializer_list<const char*> options;
};
// The order within a row is the order in which local_OptionsOf names the options in messages.
const CommandOptions kCommandOptions[] = {
    {"install", {"--root", "--trace", "--monitor", "--models"}},
    {"print", {"--root", "--direct", "--driver"}},
    {"sheet", {"--root", "--printer", "--host", "--script", "--png", "--full"}},
    {"fieldmap", {"--root"}},
};

// Whether option is one of command's; an unknown option is left to the
// reader, which names it.
bool local_OptionOf(const std::string& command, const std::string& option) {
  // Two answers are gathered over the whole table, since --root stands in several rows. "--driver"
  // with install is known from print's row but not install's, giving false; "--bogus" is in no
  // row, giving true, and main's last branch then reports it.
  bool known = false, mine = false;
  for (const CommandOptions& c : kCommandOptions)
    for (const char* o : c.options)
      if (option == o) {
        known = true;
        mine = mine || command == c.command;
      }
  return !known || mine;
}

// The options command takes, for a message: "--root, --direct or --driver".
std::string local_OptionsOf(const std::string& command) {
  std::string list;
  for (const CommandOptions& c : kCommandOptions) {
    if (command != c.command) continue;
    size_t n = 0;
    for (const char* o : c.options) {
      ++n;
      // The first name gets no separator and the last gets " or ". The test for the first comes
      // first, so fieldmap's single option reads "--root" and not " or --root".
      list += (n == 1 ? "" : n == c.options.size() ? " or " : ", ") + std::string(o);
    }
  }
  return list;
}

// Returns the exit code for a wrong command line, so that main can report and leave in one return
// statement.
int local_UsageError(const std::string& why) {
  std::fprintf(stderr, "prnhost: %s\n%s", why.c_str(), kUsage);
  return 2;
}

}  // namespace

// Works in stages: help, the command's name, the options in any order, then the checks that need
// all of them, and last the call of the command, whose result becomes the exit code.
int main(int argc, char** argv) {
  // Help is looked for in all arguments before anything is checked, so it works beside an
  // otherwise wrong command line, and even where an option's value would stand.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      if (argc > 1 && std::strcmp(argv[1], "sheet") == 0) {
        prn_SheetHelp(stdout);
      } else {
        local_Help();
      }
      return 0;
    }
  }
  if (argc < 2) return local_UsageError("no command");
  const std::string command = argv[1];
  bool known = false;
  for (const char* name : kCommands) known = known || command == name;
  if (!known) {
    // "prnhost --root DIR print" lands here: the command must come first, so the message says that
    // it is missing instead of calling "--root" an unknown command.
    const bool option = !command.empty() && command[0] == '-';
    return local_UsageError(option ? "no command before \"" + command + "\""
                                   : "unknown command \"" + command + "\" (install, print, sheet or fieldmap)");
  }
  Options options;
  std::vector<std::string> given;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given twice, or one of another command, is a wrong command
    // line, not a choice among them.
    if (arg.size() > 1 && arg[0] == '-') {
      // Only options are compared. Values are skipped by the ++i of the branches below, so one
      // folder may be given to two options.
      if (std::find(given.begin(), given.end(), arg) != given.end())
        return local_UsageError("\"" + arg + "\" is given twice");
      given.push_back(arg);
      if (!local_OptionOf(command, arg))
        return local_UsageError("\"" + arg + "\" does not go with " + command);
    }
    // The next argument is taken as the value as it stands, even with a leading dash. When the
    // option is the last argument the test of i + 1 fails and it falls through to the "needs a
    // value" branch.
    if ((arg == "--root" || arg == "--driver") && i + 1 < argc) {
      (arg == "--root" ? options.root : options.driver) = argv[++i];
      if (arg == "--driver") options.driverGiven = true;
    } else if (arg == "--direct") {
      options.direct = true;
    } else if (arg == "--trace") {
      options.trace = true;
    } else if (arg == "--monitor") {
      options.monitor = true;
    } else if (command == "sheet" && arg == "--full") {
      options.sheet.full = true;
    } else if (command == "install" && arg == "--models" && i + 1 < argc) {
      options.models = argv[++i];
    } else if (command == "sheet" && (arg == "--printer" || arg == "--host" || arg == "--script" || arg == "--png") &&
               i + 1 < argc) {
      // The condition above admits four names, so whatever is not one of the first three is --png.
      std::string& value = arg == "--printer" ? options.sheet.printer
                           : arg == "--host"  ? options.sheet.host
                           : arg == "--script" ? options.sheet.script
                                               : options.sheet.png;
      value = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && options.script.empty()) {
      // The first bare word is kept for any command. Whether the command takes a script is decided
      // after the loop, when everything has been read.
      options.script = arg;
    } else if ((arg == "--root" || arg == "--driver" || arg == "--models" || arg == "--printer" || arg == "--host" ||
                arg == "--script" || arg == "--png") &&
               i + 1 >= argc) {
      return local_UsageError("\"" + arg + "\" needs a value");
    } else if (!arg.empty() && arg[0] != '-') {
      return local_UsageError(command + " takes one SCRIPT, not \"" + arg + "\" too");
    } else {
      // Reached by an unknown option, a lone "-" or an empty argument.
      return local_UsageError("cannot use \"" + arg + "\": it is no option of " + command + " (" + command + " takes " +
                              local_OptionsOf(command) + ")");
    }
  }
  if (options.root.empty()) return local_UsageError("--root DIR is required");
  // Made absolute so that the root no longer depends on the current folder: "a/../m" run in /w
  // becomes "/w/m". The normalising works on the text alone and does not follow links.
  const std::string root = std::filesystem::absolute(options.root).lexically_normal().string();
  // An install with a stray bare word is not run; it goes on to the last return, which names the
  // word.
  if (command == "install" && options.script.empty()) return prn_Install(root, options.trace, options.monitor, options.models);
  // Through a device context the system loads the printer's own driver.
  if (options.driverGiven && !options.direct) return local_UsageError("--driver goes with --direct");
  if (options.direct && command != "print") return local_UsageError("--direct goes with print");
  // Without --direct the driver passed here is the default name, because --driver alone was
  // refused above.
  if (command == "print" && !options.script.empty())
    return prn_Print(root, options.script, options.driver, options.direct);
  if (command == "fieldmap" && options.script.empty()) return prn_FieldMapDemo(root);
  // A missing or unknown --host is not caught here: prn_Sheet reports it and returns 2.
  if (command == "sheet" && options.script.empty() && !options.trace && !options.monitor)
    return prn_Sheet(root, options.sheet);
  if (command == "print") return local_UsageError("print needs a SCRIPT");
  // Only install, sheet and fieldmap with a bare word get this far. For sheet the likely slip is a
  // step file given without --script, hence the added hint.
  return local_UsageError(command + " takes no SCRIPT (\"" + options.script + "\")" +
                          (command == "sheet" ? ": its step file is given with --script FILE" : ""));
}
