/*
 * Starts a second program with pipes on its standard input and output, exchanges text lines with
 * it and collects its exit code. The record carries the process id, the two pipe ends and output
 * read but not yet taken; a pid of 0 means there is nothing to reap, and a descriptor of -1 is
 * closed. The usual order is start, exchange lines, close the input, wait. Waiting and killing
 * both leave the pid at 0, so a guard that ends later does nothing.
 */
#include "peer-process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "machine-fixture.h"

extern char** environ;

namespace {

long long local_NowMs() {
  struct timespec now;
  // The monotonic clock keeps deadlines steady when the system time is changed.
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void local_Close(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

}  // namespace

bool test_PeerStart(PeerProcess* peer, const std::string& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& extraEnvironment) {
  *peer = PeerProcess{};
  // A name without a slash is looked up beside the test program; one with a slash is used as it
  // stands.
  std::string path = program.find('/') == std::string::npos ? test_ProgramFolder() + "/" + program : program;
  std::vector<std::string> argStrings;
  argStrings.push_back(path);
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argStrings, which must stay unchanged until the spawn; envp depends
  // on envStrings in the same way.
  for (std::string& arg : argStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (char** e = environ; e && *e; ++e) {
    bool replaced = false;
    for (const std::string& extra : extraEnvironment) {
      const size_t eq = extra.find('=');
      // Comparing through the '=' makes "A=1" replace an inherited "A=0" but leave "AB=0" alone.
      if (eq != std::string::npos && strncmp(*e, extra.c_str(), eq + 1) == 0) replaced = true;
    }
    if (!replaced) envStrings.emplace_back(*e);
  }
  envStrings.insert(envStrings.end(), extraEnvironment.begin(), extraEnvironment.end());
  std::vector<char*> envp;
  for (std::string& entry : envStrings) envp.push_back(entry.data());
  envp.push_back(nullptr);
  int in[2], out[2];
  // Close-on-exec keeps the original pipe ends out of the peer; the copies made by dup2 on 0 and 1
  // lose that flag. A peer holding the write end of its own input would never see that input end.
  if (pipe2(in, O_CLOEXEC) != 0) return false;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The peer's ends are closed here as well: while this process held out[1], reading the peer's
  // output would never reach its end.
  close(in[0]);
  close(out[1]);
  if (spawned != 0) {
    close(in[1]);
    close(out[0]);
    return false;
  }
  // A peer that ends early must not kill the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  peer->pid = pid;
  peer->input = in[1];
  peer->output = out[0];
  return true;
}

bool test_PeerReadLine(PeerProcess* peer, std::string* line, int timeoutMs) {
  const long long deadline = local_NowMs() + timeoutMs;
  for (;;) {
    // Earlier reads may have brought several lines. With "a\nb\nc" pending, two calls give a and b
    // without reading, and c waits for its line feed or the output's end.
    const size_t end = peer->pending.find('\n');
    if (end != std::string::npos) {
      *line = peer->pending.substr(0, end);
      peer->pending.erase(0, end + 1);
      return true;
    }
    if (peer->output < 0) return false;
    const long long left = deadline - local_NowMs();
    if (left <= 0) return false;
    pollfd fd{peer->output, POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(left));
    // After a signal the loop works out the time left again, so interruptions do not extend the
    // deadline.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[1024];
    const ssize_t n = read(peer->output, buffer, sizeof buffer);
    if (n <= 0) {
      local_Close(&peer->output);
      // A last line without a line feed is still handed out; the next call finds the output closed
      // and answers false.
      if (!peer->pending.empty()) {
        *line = peer->pending;
        peer->pending.clear();
        return true;
      }
      return false;
    }
    peer->pending.append(buffer, static_cast<size_t>(n));
  }
}

bool test_PeerWriteLine(PeerProcess* peer, const std::string& line) {
  if (peer->input < 0) return false;
  const std::string text = line + "\n";
  // A write that takes only part of the line counts as a failure.
  return write(peer->input, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void test_PeerCloseInput(PeerProcess* peer) { local_Close(&peer->input); }

int test_PeerWait(PeerProcess* peer, int timeoutMs) {
  if (peer->pid <= 0) return -2;
  const long long deadline = local_NowMs() + timeoutMs;
  int status = 0;
  for (;;) {
    // WNOHANG returns 0 while the peer runs, so the deadline can be checked between short sleeps.
    const pid_t done = waitpid(peer->pid, &status, WNOHANG);
    if (done == peer->pid) break;
    // There is no such child to wait for, so the pid is dropped and nothing is killed.
    if (done < 0 && errno != EINTR) {
      peer->pid = 0;
      return -1;
    }
    if (local_NowMs() >= deadline) {
      test_PeerKill(peer);
      return -2;
    }
    usleep(2000);
  }
  // Once reaped, the number may be given to another process, which a later kill must not hit.
  peer->pid = 0;
  local_Close(&peer->input);
  local_Close(&peer->output);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int test_ReapChild(pid_t child, int timeoutMs) {
  // A record with only the pid set is enough: its pipe ends are -1, so closing them does nothing.
  PeerProcess peer;
  peer.pid = child;
  return test_PeerWait(&peer, timeoutMs);
}

void test_PeerKill(PeerProcess* peer) {
  if (peer->pid > 0) {
    kill(peer->pid, SIGKILL);
    // SIGKILL cannot be caught or ignored, which is why this wait needs no time limit.
    waitpid(peer->pid, nullptr, 0);
  }
  peer->pid = 0;
  local_Close(&peer->input);
  local_Close(&peer->output);
}

int test_PeerRun(const std::string& program, const std::vector<std::string>& args, std::vector<std::string>* lines,
                 int timeoutMs) {
  PeerProcess peer;
  if (!test_PeerStart(&peer, program, args)) return -3;
  test_PeerCloseInput(&peer);
  std::string line;
  // timeoutMs counts anew for each line and once more for the wait, so the whole run may take
  // longer than that. A silent peer ends the loop after one period and is killed after a second.
  while (test_PeerReadLine(&peer, &line, timeoutMs)) {
    if (lines) lines->push_back(line);
  }
  return test_PeerWait(&peer, timeoutMs);
}

PeerGuard::~PeerGuard() {
  if (peer_->pid > 0) test_PeerKill(peer_);
}
