// dddc: compiles a model source into a settings database, or dumps one.
//   dddc -o OUT.DDD SOURCE        compile (the linked file lands beside OUT)
//   dddc --dump DB.DDD [--codepage N] [-o OUT]
#include <cstdio>
#include <cstring>
#include <string>

#include "dddc.h"

namespace {

// Turns the command line into one compile or one dump and hands the result back as the exit code.
// All arguments are parsed before any work starts, so a usage mistake ends with code 2 and no file
// touched. A dump collects its text in memory first, then sends it to the standard output or
// replaces the output file through dddc_WriteFiles. A compile leaves both its work and its exit
// code to dddc_Compile.
constexpr const char* kUsage =
    "usage: dddc -o OUT.DDD SOURCE\n"
    "       dddc --dump DB.DDD [--codepage 1252|932] [-o OUT]\n"
    "       dddc --help\n";

int local_Usage(const std::string& why) {
  std::fprintf(stderr, "dddc: %s\n%s", why.c_str(), kUsage);
  return 2;
}

int local_Help() {
  std::fputs(kUsage, stdout);
  std::fputs("\n"
             "Compiles a model source (models/*/NAME.dddsrc) into the settings database OUT.DDD; a linked\n"
             "file the source names lands beside it. --dump writes a database back as source (to OUT or\n"
             "the standard output), its texts read in the code page given (default 1252); a damaged\n"
             "database, or one whose linked file is missing, still dumps what could be read (exit 1).\n"
             "Outputs are replaced whole: a failed run leaves the old files. The source language is\n"
             "described at the top of tools/dddc/dddc.h; a dump of a compiled model shows it at work.\n"
             "Exit codes: 0 done, 1 a fault in the source or the database (\"file:line: what\"), 2 usage.\n",
             stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, source, dump, codePageText;
  // Help is looked for in a pass of its own, so it wins wherever it stands, even beside arguments
  // that would be usage errors.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return local_Help();
  if (argc < 2) return local_Usage("nothing to do");
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-o" || a == "--dump" || a == "--codepage") {
      std::string& value = a == "-o" ? out : a == "--dump" ? dump : codePageText;
      // An empty string means "not given yet", which is why the next check refuses an empty value:
      // once stored, it could not be told from a missing option.
      if (!value.empty()) return local_Usage("\"" + a + "\" is given twice");
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return local_Usage("\"" + a + "\" needs a value");
      value = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      return local_Usage("unknown option \"" + a + "\"");
    } else if (!dump.empty()) {
      return local_Usage("--dump takes one DB.DDD, not \"" + a + "\" too (the dump's file is given with -o OUT)");
    } else if (!source.empty()) {
      return local_Usage("one SOURCE, not \"" + a + "\" too");
    } else {
      source = a;
    }
  }
  int codePage = 1252;
  if (!codePageText.empty()) {
    if (dump.empty()) return local_Usage("--codepage goes with --dump");
    if (codePageText != "1252" && codePageText != "932")
      return local_Usage("--codepage takes 1252 or 932, not \"" + codePageText + "\"");
    // The text is exactly "1252" or "932" by now, so std::stoi cannot throw.
    codePage = std::stoi(codePageText);
  }
  if (!dump.empty()) {
    std::string text;
    // A damaged database (rc 1) still dumps what could be read.
    const int rc = dddc_Dump(dump, codePage, text);
    // Leaving before the write keeps an existing output file when nothing at all could be read.
    if (rc != 0 && text.empty()) return rc;
    if (out.empty()) {
      fwrite(text.data(), 1, text.size(), stdout);
      return rc;
    }
    // The file list holds only a pointer to these bytes, so they must live until dddc_WriteFiles
    // returns.
    const Bytes bytes(text.begin(), text.end());
    std::string failed, why;
    if (!dddc_WriteFiles({{out, &bytes}}, failed, why)) {
      std::fprintf(stderr, "%s: cannot write: %s\n", failed.c_str(), why.c_str());
      return 1;
    }
    // Still 1 for a damaged database, even though the partial dump was written.
    return rc;
  }
  if (source.empty()) return local_Usage("no SOURCE to compile");
  if (out.empty()) return local_Usage("-o OUT.DDD is required to compile");
  return dddc_Compile(source, out);
}
