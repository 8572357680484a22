// The print host run as a program under a fixed clock, for the tests that
// print a script on a machine root of their own and compare the job file
// and the back end's call log with checked-in golden files.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "machine-fixture.h"

// test_RunHost: runs the print host of the test program's folder with the
// arguments, its output into the file output. The host's exit code, -1 when
// it did not exit.
inline int test_RunHost(const std::string& arguments, const std::string& output = "/dev/null") {
  const std::string command = "DRV_FIXED_TIME='2024-01-02 03:04:05' DRV_FIXED_TICKS=1000 " + test_ProgramFolder() +
                              "/prnhost " + arguments + " > " + output + " 2>&1";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// test_HostJobFiles: the job files the host left in <machine>/out with the
// extension (".prn", ".log"). Empty when there are none.
inline std::vector<std::filesystem::path> test_HostJobFiles(const std::string& machine, const std::string& extension) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(machine + "/out", ec)) {
    if (entry.path().extension() == extension) files.push_back(entry.path());
  }
  return files;
}

// test_PrintScript: installs a fresh machine at machine and prints the
// script on it; *job and *log get the one job's bytes and call log.
inline void test_PrintScript(const std::string& machine, const std::string& script, std::string* job,
                             std::string* log) {
  ASSERT_EQ(test_RunHost("install --root " + machine), 0);
  ASSERT_EQ(test_RunHost("print --root " + machine + " " + script, machine + "/out.txt"), 0)
      << test_ReadHostFile(machine + "/out.txt");
  const auto jobs = test_HostJobFiles(machine, ".prn");
  const auto logs = test_HostJobFiles(machine, ".log");
  ASSERT_EQ(jobs.size(), 1u) << test_ReadHostFile(machine + "/out.txt");
  ASSERT_EQ(logs.size(), 1u);
  *job = test_ReadHostFile(jobs[0].string());
  *log = test_ReadHostFile(logs[0].string());
}
