// Fixture of the common library's spooler-helper tests: the spooler fixture
// plus a driver folder c:\driver\ holding the compiled models, the module
// paths pointing there, and a printer whose data file is the sample model.
#pragma once

#include <string>

#include "common/ddd.h"
#include "spooler-fixture.h"

class SplTest : public SpoolerTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens c:\driver\<name> into main_ and linked_; the reader status.
  int openModel(const std::string& name);
  // Compiles a model source into c:\driver\<name>; dddc's exit code.
  int compileModel(const std::string& source, const std::string& name, std::string* output);

  static constexpr const char16_t* kSamplePrinter = u"Orim Sample";
  HANDLE sample_ = nullptr;
  DddFile main_{};
  DddFile linked_{};
};
