// platform/windows/host.cpp: the Windows host: standard handles,
// error mode and stop keys, the drives, the start directory and the
// command line.
#include "platform/windows/host.h"

#include <windows.h>
// shellapi.h needs the types of windows.h before it.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cwctype>
#include <memory>
#include <utility>
#include <vector>

#include "platform/host_platform.h"
#include "platform/windows/newer_calls.h"
#include "platform/windows/stop.h"
#include "platform/windows/text.h"

namespace tarnvek {

namespace {

// The full path of an existing directory, links resolved and names in
// their stored case as far as the system tells; nothing when it is no
// existing directory.
std::optional<std::wstring> realDirectoryPath(const std::wstring& path) {
  DWORD length = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) {
    return std::nullopt;
  }
  std::wstring full(length, L'\0');
  length = ::GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  full.resize(length);
  HANDLE handle = ::CreateFileW(
      full.c_str(), FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  bool directory =
      ::GetFileInformationByHandle(handle, &information) &&
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  std::optional<std::wstring> real = finalPathOf(handle, full);
  ::CloseHandle(handle);
  if (!directory) {
    return std::nullopt;
  }
  // A trailing separator is the DOS file system's to trim; a root keeps it.
  return real ? *real : full;
}

}  // namespace

std::optional<std::string> windowsRealDirectory(const std::string& path) {
  std::optional<std::wstring> real = realDirectoryPath(cp437ToWide(path));
  return real ? hostPathOf(*real) : std::nullopt;
}

DriveMap windowsDriveMap(Environment& environment) {
  DriveMap drives;
  DWORD present = ::GetLogicalDrives();
  for (int drive = 0; drive < 26; ++drive) {
    char letter = static_cast<char>('A' + drive);
    std::optional<std::string> value =
        environment.get(std::string("TARNVEK_DRIVE_") + letter);
    if (value && !value->empty()) {
      // A value that names no directory stays as it was set: the drive
      // does not exist, and its failure says what the variable names.
      drives[drive] = windowsRealDirectory(*value).value_or(*value);
    } else if ((present & (DWORD{1} << drive)) != 0) {
      drives[drive] = std::string(1, letter) + ":/";
    }
  }
  return drives;
}

WindowsStart windowsCurrentDirectory() {
  DWORD length = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring current(length, L'\0');
  length = ::GetCurrentDirectoryW(length, current.data());
  current.resize(length);
  std::optional<std::wstring> real = realDirectoryPath(current);
  if (!real) {
    return {"C:/", ""};
  }
  if (std::optional<std::string> host = hostPathOf(*real)) {
    return {*host, ""};
  }
  std::wstring shown = withoutLongPathPrefix(*real);
  std::string root = "C:/";
  if (shown.size() >= 2 && shown[1] == L':') {
    root[0] = static_cast<char>(std::towupper(shown[0]));
  }
  return {root, wideToCp437Lossy(shown)};
}

DriveMap windowsDriveDirectories() {
  DriveMap directories;
  for (int drive = 0; drive < 26; ++drive) {
    // cmd keeps them as hidden variables: "=D:" is "D:\NET" after "cd D:\NET".
    std::wstring name = L"=?:";
    name[1] = static_cast<wchar_t>(L'A' + drive);
    wchar_t value[MAX_PATH + 1] = {};
    DWORD length = ::GetEnvironmentVariableW(name.c_str(), value, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) {
      continue;
    }
    std::optional<std::wstring> real =
        realDirectoryPath(std::wstring(value, length));
    if (real) {
      directories[drive] = hostPathOf(*real);
    }
  }
  return directories;
}

std::string windowsCommandLine() {
  int count = 0;
  std::unique_ptr<LPWSTR, HLOCAL (*)(HLOCAL)> arguments(
      ::CommandLineToArgvW(::GetCommandLineW(), &count),
      [](HLOCAL memory) { return ::LocalFree(memory); });
  std::wstring line;
  for (int index = 1; arguments != nullptr && index < count; ++index) {
    if (index > 1) {
      line += L' ';
    }
    line += arguments.get()[index];
  }
  return wideToCp437Lossy(line);
}

void fillMissingStandardHandles() {
  const DWORD handles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE,
                           STD_ERROR_HANDLE};
  for (int fd = 0; fd < 3; ++fd) {
    HANDLE handle = ::GetStdHandle(handles[fd]);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
      continue;
    }
    HANDLE null = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (null == INVALID_HANDLE_VALUE) {
      ::ExitProcess(1);
    }
    ::SetStdHandle(handles[fd], null);
    // The C runtime started without the handle too: its descriptor is free,
    // and the lowest free one is what its next open would get.
    int crt = ::_wopen(L"NUL", _O_RDWR | _O_BINARY);
    if (crt >= 0 && crt != fd) {
      ::_dup2(crt, fd);
      ::_close(crt);
    }
  }
}

WindowsHost::ProcessSetup::ProcessSetup() {
  fillMissingStandardHandles();
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  catchControlKeys();
}

WindowsHost::WindowsHost() : commandLine_(windowsCommandLine()) {}

HostStart WindowsHost::start() {
  WindowsStart current = windowsCurrentDirectory();
  return {windowsDriveMap(environment_), current.directory,
          windowsDriveDirectories(), current.unnamable};
}

int WindowsHost::stopSignal() {
  return caughtControlKey();
}

// Windows keeps the command line in UTF-16; the C library's argv would have
// lost what the ANSI code page cannot hold.
std::unique_ptr<Host> makeHost(int, const char* const*) {
  return std::make_unique<WindowsHost>();
}

}  // namespace tarnvek
