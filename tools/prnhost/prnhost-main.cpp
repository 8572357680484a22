// prnhost: the print host. It plays the system around the driver: it
// installs the driver into a machine root and prints a document script
// through the graphics module's entry points. prnhost --help tells how.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "hst.h"
#include "prnhost.h"

namespace {

struct Options {
  std::string root;
  std::string driver = "gfxcore.dll";
  std::string script;
  bool trace = false;
  bool monitor = false;
};

constexpr const char* kUsage =
    "usage: prnhost install --root DIR [--trace] [--monitor]\n"
    "       prnhost print --root DIR [--driver FILE] SCRIPT\n"
    "       prnhost fieldmap --root DIR\n"
    "       prnhost --help\n";

void local_Help() {
  std::fputs(kUsage, stdout);
  std::fputs(
      "\n"
      "install   prepares the machine root DIR: the driver folder c:\\drv with the deliverables, the\n"
      "          stand-ins and the sample model, the driver (driver file, data file, configuration\n"
      "          file) and the printer \"Orim Office\" on a file port in the spooler, and the Winlogon\n"
      "          default user. DIR must be new, empty, or a machine root prnhost install made (it holds\n"
      "          the file .prnhost-machine); such a root is emptied first. --trace writes the trace\n"
      "          switch; --monitor registers the document-monitor stand-in.\n"
      "print     loads gfxcore.dll (or FILE, another graphics driver in c:\\drv) by file name and plays\n"
      "          SCRIPT, printing each call's result. The job's bytes land in DIR/out/job-ID.prn with\n"
      "          the back end's call log beside them (job-ID.log).\n"
      "fieldmap  loads the field map of an installed DIR and writes and reads back settings of every\n"
      "          area and type.\n"
      "\n"
      "Exit codes: 0 done; 1 a step failed (a library that does not load, a device context the\n"
      "driver refused: the rest of the script is not played); 2 a wrong command line, a script\n"
      "fault, or a folder install must not touch.\n\n",
      stdout);
  hst_WriteHelp(stdout);
}

int local_UsageError(const std::string& why) {
  std::fprintf(stderr, "prnhost: %s\n%s", why.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      local_Help();
      return 0;
    }
  }
  if (argc < 2) return local_UsageError("no command");
  const std::string command = argv[1];
  Options options;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--root" || arg == "--driver") && i + 1 < argc) {
      (arg == "--root" ? options.root : options.driver) = argv[++i];
    } else if (arg == "--trace") {
      options.trace = true;
    } else if (arg == "--monitor") {
      options.monitor = true;
    } else if (!arg.empty() && arg[0] != '-' && options.script.empty()) {
      options.script = arg;
    } else {
      return local_UsageError("cannot use \"" + arg + "\"");
    }
  }
  if (options.root.empty()) return local_UsageError("--root DIR is required");
  const std::string root = std::filesystem::absolute(options.root).lexically_normal().string();
  if (command == "install" && options.script.empty()) return prn_Install(root, options.trace, options.monitor);
  if (command == "print" && !options.script.empty()) return prn_Print(root, options.script, options.driver);
  if (command == "fieldmap" && options.script.empty()) return prn_FieldMapDemo(root);
  return local_UsageError("unknown command or arguments");
}
