// tests/linux_process.cpp: fork and exec of a child with pipes for its
// output, read with poll so that neither pipe can fill up and stall the
// child; the sharing protocol's locks of another program.
#include "tests/linux_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/linux/sharing_locks.h"
#include "tests/process.h"

namespace tarnvek {
namespace {

// Runs a program as a child and collects its output and how it ended, and takes sharing locks as
// another program would. startProcess forks and hands back the read ends of two pipes in a
// RunningProcess; readUntil may take part of that output first, and finishProcess then drains the
// rest, closes both pipes and reaps the child. Failures of startProcess and finishProcess in the
// parent throw, while a failure in the child before the exec ends it with status 127.
void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Only async-signal-safe calls from here to the exec.
[[noreturn]] void childFailed(const char* what) {
  const char* reason = std::strerror(errno);
  (void)!::write(2, what, std::strlen(what));
  (void)!::write(2, ": ", 2);
  (void)!::write(2, reason, std::strlen(reason));
  (void)!::write(2, "\n", 1);
  ::_exit(127);
}

// The pointers lead into the strings of `texts`, which must outlive them and stay unchanged until
// the exec; the closing null is how execve finds the end of the list.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) {
    pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

bool takeSharingLocks(int fd, const std::vector<int>& bytes) {
  for (int byte : bytes) {
    // The zeroing matters: the kernel refuses an open file description lock whose l_pid is not 0.
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kSharingLockBase + byte;
    lock.l_len = 1;
    // F_OFD_SETLK does not wait, so a conflict is reported at once. Locks taken earlier in the
    // loop stay with the open until its last descriptor closes.
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
      return false;
    }
  }
  return true;
}

bool hostIsLinux() {
  return true;
}

bool sendTerminate(long pid) {
  return ::kill(static_cast<pid_t>(pid), SIGTERM) == 0;
}

// The file is opened read-write, as the program opens a file it writes, so
// that every lock can be taken.
struct ForeignOpen::Held {
  int fd = -1;
  ~Held() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
};

// held_ is set only when the open and every lock succeeded; otherwise `held` closes the descriptor
// on return, which drops the locks already taken. A reader with Deny::kReadWrite takes kReadsByte,
// kDeniesReadByte and kDeniesWriteByte.
ForeignOpen::ForeignOpen(const std::string& path, bool reads, bool writes,
                         Deny deny) {
  auto held = std::make_unique<Held>();
  held->fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  std::vector<int> bytes;
  if (reads) {
    bytes.push_back(kReadsByte);
  }
  if (writes) {
    bytes.push_back(kWritesByte);
  }
  if (deny == Deny::kReadWrite) {
    bytes.push_back(kDeniesReadByte);
  }
  if (deny != Deny::kNone) {
    bytes.push_back(kDeniesWriteByte);
  }
  if (held->fd >= 0 && takeSharingLocks(held->fd, bytes)) {
    held_ = std::move(held);
  }
}

// Defined here because destroying a Held needs its complete type.
ForeignOpen::~ForeignOpen() = default;

RunningProcess startProcess(const ProcessOptions& options) {
  // Everything the child needs is built before the fork.
  std::vector<std::string> argv{options.program};
  argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
  std::vector<std::string> envp = options.environment;
  std::vector<char*> argvPointers = pointersTo(argv);
  std::vector<char*> envpPointers = pointersTo(envp);

  int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  int outPipe[2];
  int errPipe[2];
  // Close-on-exec keeps the pipe ends themselves out of the new program. The copies dup2 makes on
  // 0, 1 and 2 do not inherit the flag and survive the exec.
  if (input < 0 || ::pipe2(outPipe, O_CLOEXEC) != 0 ||
      ::pipe2(errPipe, O_CLOEXEC) != 0) {
    fail("setting up the child's files");
  }

  pid_t pid = ::fork();
  if (pid < 0) {
    fail("fork");
  }
  if (pid == 0) {
    if (::dup2(input, 0) < 0 || ::dup2(outPipe[1], 1) < 0 ||
        ::dup2(errPipe[1], 2) < 0) {
      ::_exit(127);
    }
    // The order counts: groups and group id go first, since after setuid the child may lack the
    // privilege to change them.
    if (options.user &&
        (::setgroups(0, nullptr) != 0 || ::setgid(options.user->second) != 0 ||
         ::setuid(options.user->first) != 0)) {
      childFailed("setuid");
    }
    if (!options.workingDirectory.empty() &&
        ::chdir(options.workingDirectory.c_str()) != 0) {
      childFailed("chdir");
    }
    if (options.fileSizeLimit) {
      rlim_t bytes = static_cast<rlim_t>(*options.fileSizeLimit);
      // Soft and hard limit are set alike, so an unprivileged program cannot raise its own limit
      // again.
      rlimit limit{bytes, bytes};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        childFailed("setrlimit");
      }
    }
    if (options.addressSpaceLimit) {
      rlim_t bytes = static_cast<rlim_t>(*options.addressSpaceLimit);
      rlimit limit{bytes, bytes};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) {
        childFailed("setrlimit");
      }
    }
    if (options.descriptorLimit) {
      rlim_t count = static_cast<rlim_t>(*options.descriptorLimit);
      rlimit limit{count, count};
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        childFailed("setrlimit");
      }
    }
    ::execve(argvPointers[0], argvPointers.data(), envpPointers.data());
    // Reached only when execve failed, as it does not return on success.
    childFailed("execve");
  }

  ::close(input);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // With the parent's copies of the write ends closed, the pipes can end once the child's side is
  // gone; the caller now owns both read ends.
  return RunningProcess{pid, outPipe[0], errPipe[0], options.timeoutSeconds};
}

ProcessResult finishProcess(RunningProcess& process) {
  ProcessResult result;
  pollfd fds[2] = {{process.output, POLLIN, 0}, {process.error, POLLIN, 0}};
  std::string* sinks[2] = {&result.standardOutput, &result.standardError};
  int open = 2;
  // The time runs from this call, not from startProcess, so what a test does in between does not
  // count.
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::seconds(process.timeoutSeconds);
  while (open > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      // What was read so far is kept. The child is still reaped below, and a death by this kill
      // shows as signal 9 with `exited` left unset.
      result.timedOut = true;
      ::kill(process.pid, SIGKILL);
      break;
    }
    int ready = ::poll(fds, 2, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) {
      fail("poll");
    }
    // After an interrupted poll `ready` is -1 and revents means nothing, so the loop body is
    // passed over and poll is called again with the time left.
    for (int index = 0; index < 2 && ready > 0; ++index) {
      if (fds[index].fd < 0 || fds[index].revents == 0) {
        continue;
      }
      char buffer[4096];
      // poll reported this pipe, so the read does not block; a hang-up is reported too and reads
      // as 0, the end of the pipe.
      ssize_t count = ::read(fds[index].fd, buffer, sizeof buffer);
      if (count > 0) {
        sinks[index]->append(buffer, static_cast<std::size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        ::close(fds[index].fd);
        fds[index].fd = -1;  // poll passes over negative descriptors
        --open;
      }
    }
  }
  for (pollfd& fd : fds) {
    if (fd.fd >= 0) {
      ::close(fd.fd);
    }
  }
  int status = 0;
  while (::waitpid(process.pid, &status, 0) < 0) {
    if (errno != EINTR) {
      fail("waitpid");
    }
  }
  // Once reaped, the number may be given to another process, so it must not be signalled any more.
  process.pid = -1;
  if (WIFEXITED(status)) {
    result.exited = true;
    result.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

ProcessResult runProcess(const ProcessOptions& options) {
  if (options.newConsole) {
    throw std::runtime_error("a console window of its own is Windows'");
  }
  RunningProcess process = startProcess(options);
  return finishProcess(process);
}

// Occurrences already in `read` count, so a caller that waits for the first and then the second
// passes the same string with `times` 1, then 2. On false, `read` still holds what came.
bool readUntil(int fd, const std::string& text, int times, std::string& read) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Counting over the whole string finds a text split between two reads. The search goes on one
  // character after each hit, so overlapping hits count: "aa" comes twice in "aaa".
  auto count = [&] {
    int found = 0;
    for (std::size_t at = read.find(text); at != std::string::npos;
         at = read.find(text, at + 1)) {
      ++found;
    }
    return found;
  };
  while (count() < times) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    pollfd ready{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) {
      return false;
    }
    char buffer[4096];
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) {
      return false;
    }
    read.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

// Walks /proc and compares each process's parent with `parent`; entries without a readable stat
// line, such as a process that has just ended, are passed over. Should several match, the last one
// listed is returned.
pid_t childOf(pid_t parent) {
  DIR* proc = ::opendir("/proc");
  pid_t child = -1;
  while (const dirent* entry = proc ? ::readdir(proc) : nullptr) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string text;
    if (!std::getline(stat, text) || text.rfind(')') == std::string::npos) {
      continue;
    }
    // pid (comm) state ppid ...: the name may hold anything but ends at
    // the last ')'.
    std::istringstream fields(text.substr(text.rfind(')') + 1));
    std::string state;
    pid_t ppid = 0;
    // From "812 (a) b) S 700 ..." the text after the last ')' gives state "S" and ppid 700, so 812
    // is the child of 700.
    if (fields >> state >> ppid && ppid == parent) {
      child = static_cast<pid_t>(std::stol(entry->d_name));
    }
  }
  if (proc != nullptr) {
    ::closedir(proc);
  }
  return child;
}

}  // namespace tarnvek
