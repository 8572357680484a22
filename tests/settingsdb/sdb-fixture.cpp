/*
 * Copies the built models into a driver folder under the machine's root, then makes the common
 * library resolve its module path to that folder. The base SetUp runs first because the copies
 * need the root, and the base TearDown runs last, after the databases are closed and the library
 * state is reset. A model opens by its short name, which is first turned into a system path.
 */
#include "sdb-fixture.h"

#include <cstdio>
#include <filesystem>

#include "common/module.h"
#include "common/trace.h"
#include "common/units.h"

namespace fs = std::filesystem;

std::string test_ModelsFolder() { return test_ProgramFolder() + "/models"; }

void SettingsDbTest::SetUp() {
  MachineTest::SetUp();
  std::error_code ec;
  fs::create_directories(rootPath("c/driver/broken"), ec);
  for (const auto& entry : fs::directory_iterator(test_ModelsFolder())) {
    // Only regular files are taken, so the broken subfolder is left to the loop below.
    if (entry.is_regular_file()) fs::copy_file(entry.path(), driverHost(entry.path().filename().string()), ec);
  }
  for (const auto& entry : fs::directory_iterator(test_ModelsFolder() + "/broken")) {
    fs::copy_file(entry.path(), driverHost("broken/" + entry.path().filename().string()), ec);
  }
  mod_Shutdown();
  mod_ResetForTests();
  // A handle the loader does not know: the module path comes from the fallback.
  mod_InitPaths(reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7770)), u"c:\\driver\\prnui.dll");
  cmn_ResetLocaleDefaults();
  trc_ResetForTests();
}

void SettingsDbTest::TearDown() {
  ddd_CloseFiles(&main_, &linked_);
  trc_ResetForTests();
  mod_Shutdown();
  mod_ResetForTests();
  cmn_ResetLocaleDefaults();
  MachineTest::TearDown();
}

std::u16string SettingsDbTest::driverFile(const std::string& name) const {
  std::u16string out = u"c:\\driver\\";
  // For example broken/NOLINK.DDD becomes c:\driver\broken\NOLINK.DDD. Going through unsigned char
  // keeps a byte above 0x7F from being sign-extended.
  for (char ch : name) out.push_back(ch == '/' ? u'\\' : static_cast<char16_t>(static_cast<unsigned char>(ch)));
  return out;
}

int SettingsDbTest::open(const std::string& name) {
  ddd_CloseFiles(&main_, &linked_);
  return ddd_OpenFile(driverFile(name).c_str(), &main_, &linked_);
}

int test_Run(const std::string& command, std::string* output) {
  std::string all = command + " 2>&1";
  FILE* pipe = popen(all.c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  int rc = pclose(pipe);
  if (output) *output = text;
  // A command ended by a signal gives -1, the same as a pipe that could not be opened.
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string test_U8(const WCHAR* text) {
  std::string out;
  if (!text) return "(null)";
  for (; *text; ++text) {
    char16_t c = *text;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // U+00E9 gives 0xC3 0xA9: its upper bits (3) go into the lead byte, its low six (0x29) into
      // the next.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}
