// tests/windows_process.cpp: CreateProcessW of a child with pipes for its
// output, each drained by a thread of its own so that neither can fill up
// and stall the child; another program's open through CreateFileW.
#include <windows.h>

#include <stdexcept>
#include <thread>

#include "tests/process.h"

namespace tarnvek {
namespace {

// Converts in two passes: the first call, given no buffer, returns the length in wide characters,
// and the second fills a string of that size. The byte count is passed explicitly, so no
// terminating null is counted or stored.
std::wstring wide(const std::string& text) {
  // MultiByteToWideChar rejects a length of 0, so empty text never reaches it.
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

// Reports the calling thread's last error, so it has to run before another Windows call replaces
// that value.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": Windows error " +
                           std::to_string(::GetLastError()));
}

// One argument as the C runtime of the child splits it again: quoted when
// it holds a blank or a quote, backslashes doubled before a quote.
std::wstring quoted(const std::wstring& argument) {
  // An empty argument goes on to become a pair of quotes; left bare, it would vanish from the
  // command line.
  if (!argument.empty() &&
      argument.find_first_of(L" \t\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Held-back backslashes are written once the next character is known. Before a quote, n of
    // them become 2n + 1, the last escaping the quote: one backslash and a quote come out as three
    // and the quote. Before any other character they stay as they are.
    text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    text += c;
  }
  // Trailing backslashes meet the closing quote and are doubled, so that it still ends the
  // argument: a path with a blank that ends in one backslash ends in two, then the quote.
  text.append(backslashes * 2, L'\\');
  return text + L"\"";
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
  std::wstring block;
  bool hasSystemRoot = false;
  for (const std::string& variable : variables) {
    hasSystemRoot = hasSystemRoot || variable.starts_with("SystemRoot=");
    block += wide(variable) + L'\0';
  }
  wchar_t systemRoot[MAX_PATH] = {};
  // A SystemRoot given by the caller wins; otherwise this process's own value is added.
  if (!hasSystemRoot &&
      ::GetEnvironmentVariableW(L"SystemRoot", systemRoot, MAX_PATH) > 0) {
    block += std::wstring(L"SystemRoot=") + systemRoot + L'\0';
  }
  // Each entry ends in a null and one more ends the block: the single entry A=1 gives A=1, null,
  // null.
  return block + L'\0';
}

// Reads until the pipe breaks, which happens only when every write handle is closed, the parent's
// copies included.
void drain(HANDLE pipe, std::string* sink) {
  char buffer[4096];
  DWORD count = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &count, nullptr) &&
         count > 0) {
    sink->append(buffer, count);
  }
}

}  // namespace

bool hostIsLinux() {
  return false;
}

struct ForeignOpen::Held {
  HANDLE handle = INVALID_HANDLE_VALUE;
  ~Held() { ::CloseHandle(handle); }
};

ForeignOpen::ForeignOpen(const std::string& path, bool reads, bool writes,
                         Deny deny) {
  DWORD access = (reads ? GENERIC_READ : 0) | (writes ? GENERIC_WRITE : 0);
  // Windows states what others may still do, so the denial is inverted: kWrite leaves reading
  // shared, kNone shares both, and any other value shares nothing.
  DWORD share = deny == Deny::kNone    ? FILE_SHARE_READ | FILE_SHARE_WRITE
                : deny == Deny::kWrite ? FILE_SHARE_READ
                                       : 0;
  HANDLE handle = ::CreateFileW(wide(path).c_str(), access, share, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // After a failed open held_ stays null, so Held only ever closes a valid handle.
  if (handle != INVALID_HANDLE_VALUE) {
    held_ = std::make_unique<Held>();
    held_->handle = handle;
  }
}

ForeignOpen::~ForeignOpen() = default;

bool sendTerminate(long /*pid*/) {
  return false;
}

ProcessResult runProcess(const ProcessOptions& options) {
  if (options.fileSizeLimit) {
    throw std::runtime_error("Windows has no file-size limit for a process");
  }
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE input = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ,
                               &inherited, OPEN_EXISTING, 0, nullptr);
  HANDLE outRead = nullptr;
  HANDLE outWrite = nullptr;
  HANDLE errRead = nullptr;
  HANDLE errWrite = nullptr;
  // CreatePipe makes both ends inheritable here; the read ends are then taken back, so the child
  // inherits only the write ends.
  if (input == INVALID_HANDLE_VALUE ||
      !::CreatePipe(&outRead, &outWrite, &inherited, 0) ||
      !::CreatePipe(&errRead, &errWrite, &inherited, 0) ||
      !::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0) ||
      !::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0)) {
    fail("setting up the child's files");
  }

  std::wstring program = backslashed(wide(options.program));
  std::wstring commandLine = quoted(program);
  for (const std::string& argument : options.arguments) {
    commandLine += L" " + quoted(wide(argument));
  }
  std::wstring environment = environmentBlock(options.environment);
  std::wstring directory = backslashed(wide(options.workingDirectory));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, hence the mutable buffer. An empty directory
  // passes null, and the child starts in this process's own.
  BOOL started = ::CreateProcessW(
      program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
      CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(),
      directory.empty() ? nullptr : directory.c_str(), &startup, &process);
  // Saved before the CloseHandle calls, which may overwrite it.
  DWORD startError = ::GetLastError();
  ::CloseHandle(input);
  ::CloseHandle(outWrite);
  ::CloseHandle(errWrite);
  ProcessResult result;
  if (!started) {
    ::CloseHandle(outRead);
    ::CloseHandle(errRead);
    // A failed start is reported as a normal exit with status 127, the shell's status for a
    // command not found.
    result.exited = true;
    result.exitStatus = 127;
    result.standardError =
        "CreateProcessW: Windows error " + std::to_string(startError) + "\n";
    return result;
  }
  ::CloseHandle(process.hThread);
  // Both threads append into result, so they must be joined before it is read or returned.
  std::thread outReader(drain, outRead, &result.standardOutput);
  std::thread errReader(drain, errRead, &result.standardError);
  DWORD waited = ::WaitForSingleObject(
      process.hProcess, static_cast<DWORD>(options.timeoutSeconds) * 1000);
  // After the kill, the second wait lets the process really end before its exit code is read.
  if (waited != WAIT_OBJECT_0) {
    result.timedOut = true;
    ::TerminateProcess(process.hProcess, 1);
    ::WaitForSingleObject(process.hProcess, INFINITE);
  }
  outReader.join();
  errReader.join();
  ::CloseHandle(outRead);
  ::CloseHandle(errRead);
  DWORD exitCode = 0;
  ::GetExitCodeProcess(process.hProcess, &exitCode);
  ::CloseHandle(process.hProcess);
  result.exited = !result.timedOut;
  result.exitStatus = static_cast<int>(exitCode);
  return result;
}

}  // namespace tarnvek
