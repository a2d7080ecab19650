// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/session/session_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

// Forks a child that becomes the program under a prepared environment, with its output sent to
// files, while the parent polls it until it ends or the time limit passes. Between polls the
// parent reads the child's /proc entries: the files found open for writing outside the root add up
// over the samples, while the list of open targets is replaced each time. The exit status and
// standard error are collected once the child has been reaped.
extern char** environ;

namespace {

constexpr auto SampleEvery = std::chrono::milliseconds(20);

// readlink adds no terminating zero, so the string is built from the returned length. A link that
// cannot be read gives an empty string.
std::string LinkTarget(const std::string& link) {
  char buffer[4096];
  const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// The access mode of an open descriptor, from the octal "flags:" line of its fdinfo.
bool OpenForWriting(pid_t pid, const std::string& fd) {
  std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + fd);
  for (std::string line; std::getline(info, line);) {
    if (line.rfind("flags:", 0) == 0) {
      const long flags = std::strtol(line.c_str() + 6, nullptr, 8);
      // The access mode is a field to be masked and compared, not a single bit: O_RDONLY is 0, so
      // it cannot be tested with & alone.
      return (flags & O_ACCMODE) != O_RDONLY;
    }
  }
  return false;
}

// The character after the prefix must be a slash, so /tmp/a holds /tmp/a/x but not /tmp/ab. The
// folder must come without a trailing slash.
bool Inside(const std::string& path, const std::string& folder) {
  return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

// One look at the running program; -1 when it has already gone.
int SampleDescriptors(pid_t pid, const std::string& root, std::set<std::string>& outside,
                      std::vector<std::string>& targets) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return -1;
  int count = 0;
  targets.clear();
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    ++count;
    const std::string target = LinkTarget(dir + "/" + name);
    targets.push_back(target);
    // Pipes and sockets have targets such as socket:[123] without a leading slash; they are
    // counted but are not files to report.
    if (target.empty() || target[0] != '/' || Inside(target, root) || Inside(target, "/dev")) continue;
    if (OpenForWriting(pid, name)) outside.insert(target);
  }
  closedir(d);
  return count;
}

std::vector<std::string> SessionEnvironment(const SessionDrive& drive, const std::string& scriptFile) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // These are dropped so that the caller's display and settings do not reach the program, and so
    // that the names added below occur once.
    if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "TMPDIR" || name == "HOME" ||
        name.rfind("QVELOR_", 0) == 0)
      continue;
    env.push_back(entry);
  }
  env.push_back("QVELOR_SCRIPT=" + scriptFile);
  env.push_back("QVELOR_DRIVE_C=" + drive.driveC);
  env.push_back("QVELOR_DRIVE_D=" + drive.driveD);
  env.push_back("QVELOR_XMS_KB=16384");
  env.push_back("TMPDIR=" + drive.root + "/tmp");
  env.push_back("HOME=" + drive.root + "/home");
  return env;
}

std::string ReadWhole(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

SessionRun RunSession(const SessionDrive& drive, const std::string& scriptFile, bool large, int limitSeconds) {
  SessionRun run;
  const std::string errFile = drive.root + "/stderr.txt", outFile = drive.root + "/stdout.txt";
  std::vector<std::string> env = SessionEnvironment(drive, scriptFile);
  std::vector<char*> envp;
  // envp points into the strings of env, which must stay unchanged until execve. Both are built
  // before the fork, leaving the child little more than system calls.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = drive.program;
  std::string size = "800x600";
  char* argv[] = {program.data(), large ? size.data() : nullptr, nullptr};

  const pid_t pid = fork();
  if (pid < 0) {
    run.err = "fork failed";
    return run;
  }
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit skips the exit handlers and stream buffers copied from the parent; 126 marks a failed
    // setup, 127 a failed execve.
    if (in < 0 || out < 0 || err < 0 || chdir(drive.driveC.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Runs after the dup2 calls, so the originals and inherited descriptors go and do not inflate
    // the counts.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    execve(program.c_str(), argv, envp.data());
    _exit(127);
  }

  std::set<std::string> outside;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      run.timedOut = true;
      kill(pid, SIGKILL);
      // Reaps the killed child and fills status, which gives exit code 128 + 9 = 137.
      waitpid(pid, &status, 0);
      break;
    }
    // Until the exec the child still holds what it inherited from this process.
    if (LinkTarget("/proc/" + std::to_string(pid) + "/exe") != drive.program) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    std::vector<std::string> targets;
    const int count = SampleDescriptors(pid, drive.root, outside, targets);
    if (count > 0) {
      run.descriptorCounts.push_back(count);
      run.lastDescriptors = targets;
    }
    std::this_thread::sleep_for(SampleEvery);
  }
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.err = ReadWhole(errFile);
  run.writtenOutside.assign(outside.begin(), outside.end());
  return run;
}
