// Helpers of the engine tests: the engine log as lines.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "machine-fixture.h"
#include "platform/gdi-builders.h"

inline std::vector<std::string> test_Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

class EngineTest : public MachineTest {
 protected:
  // Asking for the log's path writes out the lines the engine has gathered.
  std::vector<std::string> EngineLog() const {
    plat_EngLogPath();
    return test_Lines(test_ReadHostFile(rootPath("log/engine.log")));
  }
  std::string LastEngineLine() const {
    auto lines = EngineLog();
    return lines.empty() ? std::string() : lines.back();
  }
};
