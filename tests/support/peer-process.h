// A second process for tests across processes: a program of the build
// started with posix_spawn on the test's machine root, with pipes to its
// standard input and output. Every wait is bounded, and a peer still
// running when its record goes is killed, so no test can hang on one.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

struct PeerProcess {
  pid_t pid = 0;
  int input = -1;   // the peer's standard input (write end)
  int output = -1;  // its standard output (read end)
  std::string pending;  // read but not yet taken as lines
};

// test_PeerStart: starts program (a file name in the test program's folder)
// with args; false when it cannot be started. The environment is the test's
// (its DRV_MACHINE_ROOT included) with extra "NAME=value" entries.
bool test_PeerStart(PeerProcess* peer, const std::string& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& extraEnvironment = {});
// test_PeerReadLine: the next line of the peer's output (without its line
// feed) within timeoutMs; false at the time-out or the output's end.
bool test_PeerReadLine(PeerProcess* peer, std::string* line, int timeoutMs = 10000);
// test_PeerWriteLine: a line (line feed added) to the peer's input.
bool test_PeerWriteLine(PeerProcess* peer, const std::string& line);
// test_PeerCloseInput: ends the peer's input (a peer waiting on it goes on).
void test_PeerCloseInput(PeerProcess* peer);
// test_PeerWait: the peer's exit code once it has ended within timeoutMs;
// -1 when it was killed by a signal, -2 at the time-out (it is killed then).
int test_PeerWait(PeerProcess* peer, int timeoutMs = 10000);
// test_PeerKill: ends the peer at once (SIGKILL) and reaps it.
void test_PeerKill(PeerProcess* peer);
// test_PeerRun: starts, closes the input, collects the output lines and
// answers the exit code (-3 when it could not start).
int test_PeerRun(const std::string& program, const std::vector<std::string>& args, std::vector<std::string>* lines,
                 int timeoutMs = 10000);

// test_ReapChild: the exit code of a forked child within timeoutMs; -1 when
// it did not exit normally, -2 at the time-out (it is killed then).
int test_ReapChild(pid_t child, int timeoutMs);
// test_InOtherProcess: runs work in a forked child (on the same machine
// root) and answers its exit code, or -1 when it could not run or end.
template <typename Work>
int test_InOtherProcess(Work work) {
  const pid_t pid = fork();
  if (pid == 0) _exit(work());
  if (pid < 0) return -1;
  return test_ReapChild(pid, 60000);
}

// Kills and reaps the peer when the scope ends (a test that failed early).
class PeerGuard {
 public:
  explicit PeerGuard(PeerProcess* peer) : peer_(peer) {}
  ~PeerGuard();
  PeerGuard(const PeerGuard&) = delete;
  PeerGuard& operator=(const PeerGuard&) = delete;

 private:
  PeerProcess* peer_;
};
