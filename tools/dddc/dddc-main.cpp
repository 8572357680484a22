// dddc: compiles a model source into a settings database, or dumps one.
//   dddc -o OUT.DDD SOURCE        compile (the linked file lands beside OUT)
//   dddc --dump DB.DDD [--codepage N] [-o OUT]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dddc.h"

namespace {

constexpr const char* kUsage =
    "usage: dddc -o OUT.DDD SOURCE\n"
    "       dddc --dump DB.DDD [--codepage 1252|932] [-o OUT]\n"
    "       dddc --help\n";

int local_Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

int local_Help() {
  std::fputs(kUsage, stdout);
  std::fputs("\n"
             "Compiles a model source (models/*/NAME.dddsrc) into the settings database OUT.DDD; a linked\n"
             "file the source names lands beside it. --dump writes a database back as source (to OUT or\n"
             "the standard output), its texts read in the code page given (default 1252).\n"
             "Exit codes: 0 done, 1 a fault in the source or the database (\"file:line: what\"), 2 usage.\n",
             stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, source, dump;
  int codePage = 1252;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return local_Help();
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-o" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--dump" && i + 1 < argc) {
      dump = argv[++i];
    } else if (a == "--codepage" && i + 1 < argc) {
      codePage = atoi(argv[++i]);
    } else if (!a.empty() && a[0] != '-' && source.empty()) {
      source = a;
    } else {
      return local_Usage();
    }
  }
  if (!dump.empty()) {
    std::string text;
    // A damaged database (rc 1) still dumps what could be read.
    const int rc = dddc_Dump(dump, codePage, text);
    if (rc != 0 && text.empty()) return rc;
    if (out.empty()) {
      fwrite(text.data(), 1, text.size(), stdout);
      return rc;
    }
    FILE* f = fopen(out.c_str(), "wb");
    if (!f) {
      std::fprintf(stderr, "%s: cannot write\n", out.c_str());
      return 1;
    }
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    return fclose(f) == 0 && ok ? rc : 1;
  }
  if (source.empty() || out.empty()) return local_Usage();
  return dddc_Compile(source, out);
}
