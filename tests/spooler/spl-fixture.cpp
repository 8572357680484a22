/*
 * Gives each test a driver folder holding the built models, freshly reset module, locale and trace
 * state, and an open printer whose data file is the sample model. A test that needs its own model
 * compiles it into that folder first and then opens it by name. One pair of file objects serves
 * all opens, so opening a model closes the one before it.
 */
#include "spl-fixture.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "common/module.h"
#include "common/trace.h"
#include "common/units.h"

namespace fs = std::filesystem;

void SplTest::SetUp() {
  SpoolerTest::SetUp();
  std::error_code ec;
  fs::create_directories(rootPath("c/driver"), ec);
  for (const auto& entry : fs::directory_iterator(test_ProgramFolder() + "/models")) {
    if (entry.is_regular_file()) {
      fs::copy_file(entry.path(), rootPath("c/driver/" + entry.path().filename().string()), ec);
    }
  }
  mod_Shutdown();
  mod_ResetForTests();
  // A handle the loader does not know: the module path comes from the fallback.
  mod_InitPaths(reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7770)), u"c:\\driver\\prnui.dll");
  cmn_ResetLocaleDefaults();
  trc_ResetForTests();
  addPrinter(kSamplePrinter, u"ORIMC5.DDD");
  sample_ = open(kSamplePrinter);
  ASSERT_NE(sample_, nullptr);
}

void SplTest::TearDown() {
  ddd_CloseFiles(&main_, &linked_);
  trc_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
  cmn_ResetLocaleDefaults();
  SpoolerTest::TearDown();
}

int SplTest::openModel(const std::string& name) {
  ddd_CloseFiles(&main_, &linked_);
  std::u16string path = u"c:\\driver\\" + test_W(name.c_str());
  return ddd_OpenFile(path.c_str(), &main_, &linked_);
}

int SplTest::compileModel(const std::string& source, const std::string& name, std::string* output) {
  std::string src = rootPath("model-source.dddsrc");
  if (!test_WriteHostFile(src, source)) return -1;
  std::string command = test_ProgramFolder() + "/dddc -o " + rootPath("c/driver/" + name) + " " + src + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  size_t n;
  output->clear();
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
  int rc = pclose(pipe);
  // A compiler ended by a signal has no exit code, so it gives -1, as a failed write or popen
  // does.
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}
