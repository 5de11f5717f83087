// platform/windows/directory_facts.cpp: a directory's attributes handle, its
// volume and index, and whether its file system keeps its write times.
#include "platform/windows/directory_facts.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "platform/windows/nt_queries.h"
#include "platform/windows/text.h"

namespace tarnvek {

namespace {

// Whether the file system of `handle` sets a directory's write time at
// every entry added, removed or renamed in it. NTFS and ReFS do; FAT keeps
// no times at all for a root directory.
bool setsDirectoryWriteTimes(HANDLE handle) {
  struct {
    ULONG attributes;
    LONG longestName;
    ULONG nameBytes;
    WCHAR name[32];
  } system{};
  if (!queried("NtQueryVolumeInformationFile", handle, &system, sizeof system,
               kFileFsAttributeInformation)) {
    return false;
  }
  std::wstring_view name(system.name,
                         std::min<std::size_t>(system.nameBytes / sizeof(WCHAR),
                                               std::size(system.name)));
  return name == L"NTFS" || name == L"ReFS";
}

}  // namespace

DirectoryFacts::~DirectoryFacts() {
  if (handle_ != INVALID_HANDLE_VALUE) {
    ::CloseHandle(handle_);
  }
}

void DirectoryFacts::lookAt() {
  if (looked_) {
    return;
  }
  looked_ = true;
  handle_ = ::CreateFileW(
      windowsPath(path_).c_str(), FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION information{};
  if (handle_ == INVALID_HANDLE_VALUE ||
      !::GetFileInformationByHandle(handle_, &information)) {
    return;
  }
  volume_ = information.dwVolumeSerialNumber;
  index_ = (std::uint64_t{information.nFileIndexHigh} << 32) |
           information.nFileIndexLow;
  setsWriteTimes_ = setsDirectoryWriteTimes(handle_);
}

}  // namespace tarnvek
