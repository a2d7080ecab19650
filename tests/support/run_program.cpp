// SPDX-License-Identifier: GPL-3.0-or-later
// Running the real program, or any command, with its output captured.
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

// Starts a child process with a prepared environment and folder, collects its two output streams
// through pipes until both close, and turns the wait status into a RunResult. The three run
// functions differ in the script and environment they prepare and all end in Run. Temporary
// folders are noted in one list, which an exit handler goes through to remove them.
extern char** environ;

namespace {

// No run may hang a test: a program still going after this long is stopped.
constexpr int RunLimitSeconds = 200;

std::mutex TempDirsLock;
// Never destroyed, so that the exit handler that removes the folders still finds it.
std::vector<std::string>& TempDirs() {
  static auto* dirs = new std::vector<std::string>;
  return *dirs;
}

void RemoveTempDirs() {
  // With an error code, a folder that cannot be removed does not throw during exit, and the loop
  // goes on to the rest.
  std::error_code ignored;
  for (const std::string& dir : TempDirs()) std::filesystem::remove_all(dir, ignored);
}

// The child's environment: ours, the changes applied; an empty value removes the variable.
std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& changes,
                                          const std::vector<std::string>& removed) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // A changed variable is dropped here even when it gets a new value, since it is appended
    // below; otherwise its name would stand twice in the list.
    bool drop = changes.count(name) > 0;
    for (const std::string& r : removed) drop = drop || r == name;
    if (!drop) env.push_back(entry);
  }
  for (const auto& [name, value] : changes)
    if (!value.empty()) env.push_back(name + "=" + value);
  return env;
}

void ReadAvailable(int fd, std::string& into, bool& open) {
  char buffer[8192];
  // End of file or a real error ends the stream for the caller's loop, while EINTR and EAGAIN
  // leave it open for another try.
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) into.append(buffer, static_cast<size_t>(n));
  else if (n == 0 || (errno != EINTR && errno != EAGAIN)) open = false;
}

RunResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& workDir,
              const Interruption* interruption = nullptr) {
  RunResult result;
  if (argv.empty()) return result;
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return result;
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, 0);
    if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(127);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  if (pid < 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    return result;
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(RunLimitSeconds);
  bool outOpen = true, errOpen = true, killed = false;
  bool pending = interruption != nullptr;
  while (outOpen || errOpen) {
    if (pending && interruption->when()) {
      kill(pid, interruption->signalNumber);
      result.interrupted = true;
      pending = false;
    }
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    const int ready = poll(fds, 2, pending ? 2 : 1000);
    if (ready > 0) {
      if (outOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) ReadAvailable(outPipe[0], result.out, outOpen);
      if (errOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) ReadAvailable(errPipe[0], result.err, errOpen);
    }
    if (!killed && std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      killed = true;
    }
  }
  close(outPipe[0]);
  close(errPipe[0]);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.peakKb = usage.ru_maxrss;
  if (killed) result.err += "\n[killed after " + std::to_string(RunLimitSeconds) + " s]\n";
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) result.exitCode = 128 + WTERMSIG(status);
  result.endedBySignal = WIFSIGNALED(status);
  return result;
}

}  // namespace

std::string MakeTempDir() {
  std::lock_guard<std::mutex> lock(TempDirsLock);
  const char* base = std::getenv("TMPDIR");
  // Eight characters: a valid DOS name, so the folder's DOS path needs no ~N alias, which would
  // depend on whatever else lies in the temporary folder at that moment.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/qvXXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable buffer ending in a zero.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) return {};
  // A static initializer runs once, so the handler is registered by the first successful call and
  // not again.
  static const bool registered = std::atexit(RemoveTempDirs) == 0;
  (void)registered;
  TempDirs().push_back(buffer.data());
  return TempDirs().back();
}

RunResult RunCommand(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                     const std::string& workDir) {
  return Run(argv, ChildEnvironment(env, {}), workDir);
}

RunResult RunCommandInterrupted(const std::vector<std::string>& argv, const Interruption& interruption,
                                const std::map<std::string, std::string>& env, const std::string& workDir) {
  return Run(argv, ChildEnvironment(env, {}), workDir, &interruption);
}

RunResult RunQvelor(const std::string& script, const std::vector<std::string>& args,
                    const std::map<std::string, std::string>& env, std::string workDir,
                    const Interruption* interruption) {
  if (workDir.empty()) workDir = MakeTempDir();
  const std::string scriptPath = workDir + "/qvscript.txt";
  {
    std::ofstream out(scriptPath, std::ios::binary);
    out << script;
  }
  std::map<std::string, std::string> changes{{"QVELOR_SCRIPT", scriptPath}};
  for (const auto& [name, value] : env) changes[name] = value;
  // A run of the tests may put another build of the program in its place: the wasm build
  // under node (scripts/web-test.sh).
  const char* other = std::getenv("QV_TEST_QVELOR");
  std::vector<std::string> argv{other != nullptr && *other != '\0' ? other : QVELOR_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  // The program must never find a display: a test is headless or tests the missing display.
  return Run(argv, ChildEnvironment(changes, {"DISPLAY", "WAYLAND_DISPLAY"}), workDir, interruption);
}
