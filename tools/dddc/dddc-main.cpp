// dddc: compiles a model source into a settings database, or dumps one.
//   dddc -o OUT.DDD SOURCE        compile (the linked file lands beside OUT)
//   dddc --dump DB.DDD [--codepage N] [-o OUT]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dddc.h"

namespace {

int local_Usage() {
  std::fprintf(stderr,
               "usage: dddc -o OUT.DDD SOURCE\n"
               "       dddc --dump DB.DDD [--codepage 1252|932] [-o OUT]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, source, dump;
  int codePage = 1252;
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
    int rc = dddc_Dump(dump, codePage, text);
    if (rc != 0) return rc;
    if (out.empty()) {
      fwrite(text.data(), 1, text.size(), stdout);
      return 0;
    }
    FILE* f = fopen(out.c_str(), "wb");
    if (!f) {
      std::fprintf(stderr, "%s: cannot write\n", out.c_str());
      return 1;
    }
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    return fclose(f) == 0 && ok ? 0 : 1;
  }
  if (source.empty() || out.empty()) return local_Usage();
  return dddc_Compile(source, out);
}
