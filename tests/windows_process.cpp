// tests/windows_process.cpp: CreateProcessW of a child with pipes for its
// output, each drained by a thread of its own so that neither can fill up
// and stall the child; another program's open through CreateFileW.
#include <windows.h>

#include <stdexcept>
#include <thread>

#include "tests/process.h"
#include "tests/windows_command_line.h"

namespace tarnvek {
namespace {

// Converts UTF-8 to UTF-16 in two calls: the first only measures, the second fills a string of
// that size. The length is passed explicitly, so no terminating null is counted: the two bytes C3
// A9 give one wchar_t.
std::wstring wide(const std::string& text) {
  // MultiByteToWideChar fails on a length of zero, so empty text is answered before it is called.
  if (text.empty()) {
    return {};
  }
  int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(),
                                     static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                        result.data(), length);
  return result;
}

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": Windows error " +
                           std::to_string(::GetLastError()));
}

std::wstring backslashed(std::wstring path) {
  for (wchar_t& c : path) {
    if (c == L'/') {
      c = L'\\';
    }
  }
  return path;
}

// A child started without the system's own variables may fail to load its
// libraries.
std::wstring environmentBlock(const std::vector<std::string>& variables) {
  // Each variable ends in a null and one more null closes the block, so A=1 and B=2 become
  // "A=1\0B=2\0\0". CreateProcessW finds the end by that double null.
  std::wstring block;
  bool hasSystemRoot = false;
  for (const std::string& variable : variables) {
    hasSystemRoot = hasSystemRoot || variable.starts_with("SystemRoot=");
    block += wide(variable) + L'\0';
  }
  wchar_t systemRoot[MAX_PATH] = {};
  // The parent's SystemRoot is added only when the caller gave none, so a value from the caller
  // stands.
  if (!hasSystemRoot &&
      ::GetEnvironmentVariableW(L"SystemRoot", systemRoot, MAX_PATH) > 0) {
    block += std::wstring(L"SystemRoot=") + systemRoot + L'\0';
  }
  return block + L'\0';
}

// Runs on a thread of its own until the pipe ends. ReadFile fails once every write handle is
// closed and the buffered bytes are read, which is the normal way out; the bytes reach the sink
// unchanged, line ends included.
void drain(HANDLE pipe, std::string* sink) {
  char buffer[4096];
  DWORD count = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &count, nullptr) &&
         count > 0) {
    sink->append(buffer, count);
  }
}

// What CreateProcessW takes of `options` besides the handles.
struct Child {
  // Declared before commandLine because members are initialised in this order and commandLine
  // quotes the finished program path as its first word.
  std::wstring program;
  std::wstring commandLine;
  std::wstring environment;
  std::wstring directory;

  explicit Child(const ProcessOptions& options)
      : program(backslashed(wide(options.program))),
        commandLine(quotedArgument(program)),
        environment(environmentBlock(options.environment)),
        directory(backslashed(wide(options.workingDirectory))) {
    for (const std::string& argument : options.arguments) {
      commandLine += L" " + quotedArgument(wide(argument));
    }
  }

  BOOL start(BOOL inherit, DWORD flags, STARTUPINFOW& startup,
             PROCESS_INFORMATION& process) {
    // CreateProcessW may write into the command line, hence data() of a member string and not a
    // constant. A null directory lets the child start in the parent's current one.
    return ::CreateProcessW(
        program.c_str(), commandLine.data(), nullptr, nullptr, inherit,
        CREATE_UNICODE_ENVIRONMENT | flags, environment.data(),
        directory.empty() ? nullptr : directory.c_str(), &startup, &process);
  }
};

// Reports a failed start as an ordinary result with status 127, the shell's code for a command not
// found, so callers get a ProcessResult and no exception.
ProcessResult notStarted(DWORD error) {
  ProcessResult result;
  result.exited = true;
  result.exitStatus = 127;
  result.standardError =
      "CreateProcessW: Windows error " + std::to_string(error) + "\n";
  return result;
}

// Waits for the child's end, at most `timeoutSeconds` (then kills it).
void waitForEnd(HANDLE process, int timeoutSeconds, ProcessResult& result) {
  // The wait is in milliseconds: 90 seconds become 90000.
  DWORD waited =
      ::WaitForSingleObject(process, static_cast<DWORD>(timeoutSeconds) * 1000);
  if (waited != WAIT_OBJECT_0) {
    // TerminateProcess only begins the end, so a second wait follows; without it the exit code
    // read below could still be STILL_ACTIVE.
    result.timedOut = true;
    ::TerminateProcess(process, 1);
    ::WaitForSingleObject(process, INFINITE);
  }
  DWORD exitCode = 0;
  ::GetExitCodeProcess(process, &exitCode);
  // After a timeout exited is false, and exitStatus then holds the code of the killed process, not
  // a result of its own.
  result.exited = !result.timedOut;
  result.exitStatus = static_cast<int>(exitCode);
}

// A console window of the child's own: its standard handles are that
// console's, as for a program started from the desktop.
ProcessResult runInNewConsole(const ProcessOptions& options) {
  Child child(options);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!child.start(FALSE, CREATE_NEW_CONSOLE, startup, process)) {
    return notStarted(::GetLastError());
  }
  ::CloseHandle(process.hThread);
  // Nothing is piped here, so standardOutput and standardError stay empty; only the exit status or
  // the timeout comes back.
  ProcessResult result;
  waitForEnd(process.hProcess, options.timeoutSeconds, result);
  ::CloseHandle(process.hProcess);
  return result;
}

}  // namespace

bool hostIsLinux() {
  return false;
}

// Owns the open handle; it is created only after a successful open, so the destructor closes a
// real handle.
struct ForeignOpen::Held {
  HANDLE handle = INVALID_HANDLE_VALUE;
  ~Held() { ::CloseHandle(handle); }
};

ForeignOpen::ForeignOpen(const std::string& path, bool reads, bool writes,
                         Deny deny) {
  DWORD access = (reads ? GENERIC_READ : 0) | (writes ? GENERIC_WRITE : 0);
  // The share mode is what others may still do: Deny::kNone leaves reading and writing,
  // Deny::kWrite only reading, any other value nothing.
  DWORD share = deny == Deny::kNone    ? FILE_SHARE_READ | FILE_SHARE_WRITE
                : deny == Deny::kWrite ? FILE_SHARE_READ
                                       : 0;
  // OPEN_EXISTING never creates the file. When the open fails, held_ stays unset and nothing is
  // thrown.
  HANDLE handle = ::CreateFileW(wide(path).c_str(), access, share, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    held_ = std::make_unique<Held>();
    held_->handle = handle;
  }
}

// Defined here, where Held is a complete type, as destroying held_ requires.
ForeignOpen::~ForeignOpen() = default;

bool sendTerminate(long /*pid*/) {
  return false;
}

ProcessResult runProcess(const ProcessOptions& options) {
  if (options.fileSizeLimit) {
    throw std::runtime_error("Windows has no file-size limit for a process");
  }
  if (options.newConsole) {
    return runInNewConsole(options);
  }
  // Handles made with these attributes are inheritable, which the child needs to receive its ends
  // of the pipes.
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // The child reads from NUL, so a read of standard input meets the end of file at once instead of
  // waiting.
  HANDLE input = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ,
                               &inherited, OPEN_EXISTING, 0, nullptr);
  HANDLE outRead = nullptr;
  HANDLE outWrite = nullptr;
  HANDLE errRead = nullptr;
  HANDLE errWrite = nullptr;
  // CreatePipe makes both ends inheritable; the read ends are then taken back, since they belong
  // to the parent alone.
  if (input == INVALID_HANDLE_VALUE ||
      !::CreatePipe(&outRead, &outWrite, &inherited, 0) ||
      !::CreatePipe(&errRead, &errWrite, &inherited, 0) ||
      !::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0) ||
      !::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0)) {
    fail("setting up the child's files");
  }

  Child child(options);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  PROCESS_INFORMATION process{};
  BOOL started = child.start(TRUE, CREATE_NO_WINDOW, startup, process);
  // Saved before the CloseHandle calls, which may change the last error. The parent's write ends
  // must be closed before draining: while one is open, ReadFile would never report the end and the
  // joins below would hang.
  DWORD startError = ::GetLastError();
  ::CloseHandle(input);
  ::CloseHandle(outWrite);
  ::CloseHandle(errWrite);
  if (!started) {
    ::CloseHandle(outRead);
    ::CloseHandle(errRead);
    return notStarted(startError);
  }
  ::CloseHandle(process.hThread);
  ProcessResult result;
  // Both readers start before the wait, so a child that writes more than a pipe holds can go on
  // and end. Each fills its own string, so no lock is needed.
  std::thread outReader(drain, outRead, &result.standardOutput);
  std::thread errReader(drain, errRead, &result.standardError);
  waitForEnd(process.hProcess, options.timeoutSeconds, result);
  // The joins come after the child's end and before the handles close: output still in the pipes
  // is collected, and no thread uses a closed handle or a result already returned.
  outReader.join();
  errReader.join();
  ::CloseHandle(outRead);
  ::CloseHandle(errRead);
  ::CloseHandle(process.hProcess);
  return result;
}

}  // namespace tarnvek
