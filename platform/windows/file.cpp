// platform/windows/file.cpp: reads, writes and flushes of an open file
// through its handle.
#include "platform/windows/file.h"

#include <algorithm>

#include "platform/windows/errors.h"
#include "platform/windows/file_times.h"
#include "platform/windows/nt_queries.h"
#include "run/failure.h"

namespace tarnvek {

// Carries out reads, appends, seeks and flushes on one owned handle, raising a failure under the
// file's name when a Windows call fails. Operations other than closing get the handle through one
// check that refuses a closed file, and transfers are capped to fit a 32-bit count. Reading and
// seeking share the handle's position, while a write first moves it to the end of the file, so a
// sequential read after a write needs a seek.
FileNumber numberOf(const BY_HANDLE_FILE_INFORMATION& information) {
  return {information.dwVolumeSerialNumber, information.nFileIndexHigh,
          information.nFileIndexLow};
}

WindowsFile::~WindowsFile() {
  if (handle_ != INVALID_HANDLE_VALUE) {
    ::CloseHandle(handle_);
  }
}

std::size_t WindowsFile::read(char* buffer, std::size_t size) {
  DWORD got = 0;
  if (!::ReadFile(openHandle("reading"), buffer, chunk(size), &got, nullptr)) {
    raiseLastError("reading", name_);
  }
  return got;
}

// A synchronous handle moves its position with every read, so the
// position is put back afterwards.
std::size_t WindowsFile::readAt(std::uint64_t offset, char* buffer,
                                std::size_t size) {
  HANDLE handle = openHandle("reading");
  LARGE_INTEGER zero{};
  LARGE_INTEGER position{};
  if (!::SetFilePointerEx(handle, zero, &position, FILE_CURRENT)) {
    raiseLastError("reading", name_);
  }
  OVERLAPPED at{};
  // The offset goes in as two 32-bit halves: 0x100000005 gives Offset 5 and OffsetHigh 1.
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  bool read = ::ReadFile(handle, buffer, chunk(size), &got, &at);
  // Kept before the position is restored, since that call can replace the last error.
  DWORD error = ::GetLastError();
  ::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
  // With an offset given, a read at or past the end fails with ERROR_HANDLE_EOF; that is returned
  // as 0 bytes, not raised.
  if (!read && error != ERROR_HANDLE_EOF) {
    raiseFailure(failureNumberForWindowsError(error), "reading", name_);
  }
  return read ? got : 0;
}

void WindowsFile::seek(std::uint64_t offset) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(offset);
  if (!::SetFilePointerEx(openHandle("seeking"), to, nullptr, FILE_BEGIN)) {
    raiseLastError("seeking", name_);
  }
}

void WindowsFile::write(const char* data, std::size_t size) {
  HANDLE handle = openHandle("writing");
  LARGE_INTEGER zero{};
  LARGE_INTEGER start{};
  // `start` receives the old end of the file, where the first byte goes and where a failed write
  // cuts back to.
  if (!::SetFilePointerEx(handle, zero, &start, FILE_END)) {
    raiseLastError("writing", name_);
  }
  std::size_t written = 0;
  while (written < size) {
    DWORD count = 0;
    if (!::WriteFile(handle, data + written, chunk(size - written), &count,
                     nullptr) ||
        count == 0) {
      // A write that takes nothing and reports nothing is a full disk.
      DWORD error = ::GetLastError();
      int failure = count == 0 && error == ERROR_SUCCESS
                        ? failures::kDiskFull
                        : failureNumberForWindowsError(error);
      // The failure number is settled by now, because these calls can change the last error.
      // Earlier chunks go too: if the third chunk of a 3 GiB write fails, the first two are cut
      // off with it.
      cutBack(handle, start);
      raiseFailure(failure, "writing", name_);
    }
    written += count;
  }
}

// The device is the volume of the directory the name is in, known once
// for that directory.
FileIdentity WindowsFile::identity() {
  HANDLE handle = openHandle("examining");
  LARGE_INTEGER size{};
  FILETIME written{};
  LARGE_INTEGER index{};
  if (!::GetFileSizeEx(handle, &size) ||
      !::GetFileTime(handle, nullptr, nullptr, &written)) {
    raiseLastError("examining", name_);
  }
  FileIdentity identity;
  if (!queried("NtQueryInformationFile", handle, &index, sizeof index,
               kFileInternalInformation)) {
    // The fallback supplies the index in two halves, which are joined through LARGE_INTEGER.
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle, &information)) {
      raiseLastError("examining", name_);
    }
    index.HighPart = static_cast<LONG>(information.nFileIndexHigh);
    index.LowPart = information.nFileIndexLow;
  }
  identity.size = static_cast<std::uint64_t>(size.QuadPart);
  identity.modifiedNanoseconds = nanosecondsOf(written);
  identity.device = directory_ ? directory_->volume() : 0;
  identity.inode = static_cast<std::uint64_t>(index.QuadPart);
  return identity;
}

// FlushFileBuffers is Windows' fsync; as there, a failure is an I/O
// error whatever the cause.
void WindowsFile::makeDurable() {
  if (!::FlushFileBuffers(openHandle("syncing"))) {
    raiseFailure(failures::kDeviceIoError, "syncing", name_);
  }
}

void WindowsFile::close() {
  if (handle_ == INVALID_HANDLE_VALUE) {
    return;
  }
  HANDLE handle = handle_;
  // Cleared before the close is tried, so a failure raised below does not leave the destructor to
  // close the handle again.
  handle_ = INVALID_HANDLE_VALUE;
  if (!::CloseHandle(handle)) {
    raiseLastError("closing", name_);
  }
}

HANDLE WindowsFile::openHandle(const char* doing) const {
  if (handle_ == INVALID_HANDLE_VALUE) {
    raiseFailure(failures::kBadFileNameOrNumber, doing, name_);
  }
  return handle_;
}

DWORD WindowsFile::chunk(std::size_t size) {
  // The limit is applied before the cast: in a 64-bit program 4 GiB cast straight to 32 bits would
  // become 0, but here it gives 1 GiB.
  return static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
}

void WindowsFile::cutBack(HANDLE handle, LARGE_INTEGER start) {
  // SetEndOfFile cuts at the current position, so the file is left alone when the seek fails.
  // Neither call's failure is reported; the caller raises the write's own.
  if (::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN)) {
    ::SetEndOfFile(handle);
  }
}

}  // namespace tarnvek
