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

// test_Count: how many times what occurs in text (overlapping ones too).
inline size_t test_Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The SNMP core in an installed driver folder: the scripted one of
// bin/fakes (the default), or the real one, which sends only inside the
// network tests' namespaces.
enum class TestSnmpCore { kFake, kReal };

// test_InstallDriver: prnhost install of a fresh machine at machine (the
// extra arguments appended), then the scripted SNMP core in its driver
// folder c:\drv unless core asks for the real one. Returns prnhost's exit
// code, or 3 when the scripted core cannot be put there.
inline int test_InstallDriver(const std::string& machine, TestSnmpCore core = TestSnmpCore::kFake,
                              const std::string& arguments = "") {
  const int status = test_RunHost("install --root " + machine + (arguments.empty() ? "" : " " + arguments));
  if (status != 0 || core == TestSnmpCore::kReal) return status;
  std::error_code ec;
  std::filesystem::copy_file(test_ProgramFolder() + "/fakes/pmcnet.dll", machine + "/c/drv/pmcnet.dll",
                             std::filesystem::copy_options::overwrite_existing, ec);
  return ec ? 3 : 0;
}

// test_LockSecureJob: the installed sample's administrator settings at
// machine with the job kind locked to a secure job as well, for the tests
// of what such a lock does: no configuration can give a secure job its
// code, so the settings check turns it into a normal one as every sheet
// opens and says so. False when the file or its model's section is missing.
inline bool test_LockSecureJob(const std::string& machine) {
  const std::string path = machine + "/c/drv/ORIMC5.cfg";
  const std::string section = "[Orim_C5_500_PS_Color]\n";
  std::string body = test_ReadHostFile(path);
  const size_t at = body.find(section);
  if (at == std::string::npos) return false;
  body.insert(at + section.size(), "JobType.enforced=secure_print\n");
  return test_WriteHostFile(path, body);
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
  ASSERT_EQ(test_InstallDriver(machine), 0);
  ASSERT_EQ(test_RunHost("print --direct --root " + machine + " " + script, machine + "/out.txt"), 0)
      << test_ReadHostFile(machine + "/out.txt");
  const auto jobs = test_HostJobFiles(machine, ".prn");
  const auto logs = test_HostJobFiles(machine, ".log");
  ASSERT_EQ(jobs.size(), 1u) << test_ReadHostFile(machine + "/out.txt");
  ASSERT_EQ(logs.size(), 1u);
  *job = test_ReadHostFile(jobs[0].string());
  *log = test_ReadHostFile(logs[0].string());
}
