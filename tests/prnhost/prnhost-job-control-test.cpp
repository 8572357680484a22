// The spooler's job changed from another process while the print host
// prints it: paused (the job goes on to its end, whole, and stays paused
// in the queue) or deleted (the host says the job failed and keeps no job
// file). Two print hosts printing at once on one printer each get a whole
// job of their own.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "host-print.h"
#include "machine-fixture.h"
#include "platform/platform.h"

namespace {

using PrnhostJobControlTest = MachineTest;

constexpr int kPages = 150;

std::string local_Script() {
  std::string script = "enable\nstartdoc Long document\n";
  for (int page = 1; page <= kPages; ++page) {
    script += "startpage\nfill rect 100 100 " + std::to_string(200 + page) + " 500 red\n";
    for (int line = 1; line <= 8; ++line) script += "text 200 " + std::to_string(600 + 60 * line) + " Line\n";
    script += "sendpage\n";
  }
  return script + "enddoc\ndisable\n";
}

// Starts the host printing script on machine in a child process; its pid.
pid_t local_StartPrint(const std::string& machine, const std::string& script, const std::string& out) {
  const pid_t child = fork();
  if (child == 0) {
    const std::string command = "DRV_FIXED_TIME='2024-01-02 03:04:05' DRV_FIXED_TICKS=1000 " + test_ProgramFolder() +
                                "/prnhost print --root " + machine + " " + script + " > " + out + " 2>&1";
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

int local_Wait(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Waits (at most 60 s) until the spooler lists job 1 with a page sent.
bool local_WaitForJob(HANDLE printer) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    DWORD needed = 0, returned = 0;
    EnumJobsW(printer, 0, 10, 1, nullptr, 0, &needed, &returned);
    if (needed > 0) {
      std::vector<BYTE> buffer(needed);
      if (EnumJobsW(printer, 0, 10, 1, buffer.data(), needed, &needed, &returned) && returned > 0) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST_F(PrnhostJobControlTest, AJobPausedOrDeletedFromAnotherProcess) {
  const struct {
    const char* name;
    DWORD command;
  } kCases[] = {{"paused", JOB_CONTROL_PAUSE}, {"deleted", JOB_CONTROL_DELETE}};
  int n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string machine = rootPath("m" + std::to_string(n++));
    ASSERT_EQ(test_InstallDriver(machine), 0);
    const std::string script = machine + "/long.txt";
    ASSERT_TRUE(test_WriteHostFile(script, local_Script()));
    const pid_t child = local_StartPrint(machine, script, machine + "/print.txt");
    ASSERT_GT(child, 0);
    ASSERT_TRUE(plat_SetMachineRoot(machine.c_str()));
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Orim Office"), &printer, &access));
    const bool listed = local_WaitForJob(printer);
    const bool changed = listed && SetJobW(printer, 1, 0, nullptr, c.command);
    const int exit = local_Wait(child);
    const std::string out = test_ReadHostFile(machine + "/print.txt");
    ASSERT_TRUE(listed) << out;
    ASSERT_TRUE(changed) << out;
    if (c.command == JOB_CONTROL_PAUSE) {
      EXPECT_EQ(exit, 0) << out;
      const auto jobs = test_HostJobFiles(machine, ".prn");
      ASSERT_EQ(jobs.size(), 1u) << out;
      const std::string job = test_ReadHostFile(jobs[0].string());
      EXPECT_EQ(test_Count(job, "HBP BEGIN "), static_cast<size_t>(kPages) + 1);
      EXPECT_EQ(test_Count(job, "HBP END\n"), static_cast<size_t>(kPages) + 1);
      EXPECT_EQ(job.substr(job.size() - 9), "@PJL EOJ\n");
      DWORD needed = 0, returned = 0;
      EnumJobsW(printer, 0, 10, 1, nullptr, 0, &needed, &returned);
      std::vector<BYTE> buffer(needed + sizeof(JOB_INFO_1W));
      ASSERT_TRUE(EnumJobsW(printer, 0, 10, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &returned));
      ASSERT_EQ(returned, 1u);
      JOB_INFO_1W info{};
      memcpy(&info, buffer.data(), sizeof info);
      EXPECT_NE(info.Status & JOB_STATUS_PAUSED, 0u);
    } else {
      EXPECT_EQ(exit, 1) << out;
      EXPECT_NE(out.find("failed"), std::string::npos) << out;
      EXPECT_NE(out.find("job 1: no job file (the spooler deleted the job)"), std::string::npos) << out;
    }
    ClosePrinter(printer);
    ASSERT_TRUE(plat_SetMachineRoot(root().c_str()));
  }
}

TEST_F(PrnhostJobControlTest, TwoHostsPrintingAtOnceOnOnePrinter) {
  const std::string machine = rootPath("m");
  ASSERT_EQ(test_InstallDriver(machine), 0);
  const std::string script = machine + "/long.txt";
  ASSERT_TRUE(test_WriteHostFile(script, local_Script()));
  const pid_t first = local_StartPrint(machine, script, machine + "/first.txt");
  const pid_t second = local_StartPrint(machine, script, machine + "/second.txt");
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_EQ(local_Wait(first), 0) << test_ReadHostFile(machine + "/first.txt");
  EXPECT_EQ(local_Wait(second), 0) << test_ReadHostFile(machine + "/second.txt");
  // Each host names both jobs (it lists the jobs from its own first id on);
  // the two jobs are whole and the same.
  std::string jobs[2];
  for (int id = 1; id <= 2; ++id) {
    jobs[id - 1] = test_ReadHostFile(machine + "/out/job-" + std::to_string(id) + ".prn");
    EXPECT_EQ(test_Count(jobs[id - 1], "HBP BEGIN "), static_cast<size_t>(kPages) + 1) << id;
    EXPECT_EQ(test_Count(jobs[id - 1], "HBP END\n"), static_cast<size_t>(kPages) + 1) << id;
  }
  EXPECT_TRUE(jobs[0] == jobs[1]);
}

}  // namespace
