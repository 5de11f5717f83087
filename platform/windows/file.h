// platform/windows/file.h: an open file of the Windows host, a handle owned
// by the File the program reads and writes through.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/file.h"
#include "platform/windows/directory_facts.h"

namespace tarnvek {

/// Which file a handle is open on: its volume and its number there.
struct FileNumber {
  DWORD volume = 0;
  DWORD high = 0;
  DWORD low = 0;
  bool operator==(const FileNumber&) const = default;
};

/// The file that `information` tells of.
FileNumber numberOf(const BY_HANDLE_FILE_INFORMATION& information);

class WindowsFile : public File {
 public:
  /// Owns `handle`; `name` names the file in failures, `directory`: the
  /// facts of the directory it was opened in.
  WindowsFile(HANDLE handle, std::string name,
              std::shared_ptr<DirectoryFacts> directory)
      : handle_(handle),
        name_(std::move(name)),
        directory_(std::move(directory)) {}
  /// The file this open is on, kept for when the handle is closed.
  void keepNumber(FileNumber number) { number_ = number; }
  const FileNumber& number() const { return number_; }
  /// The handle; INVALID_HANDLE_VALUE once closed.
  HANDLE handle() const { return handle_; }
  ~WindowsFile() override;
  WindowsFile(const WindowsFile&) = delete;
  WindowsFile& operator=(const WindowsFile&) = delete;

  std::size_t read(char* buffer, std::size_t size) override;
  std::size_t readAt(std::uint64_t offset, char* buffer,
                     std::size_t size) override;
  void seek(std::uint64_t offset) override;
  void write(const char* data, std::size_t size) override;
  FileIdentity identity() override;
  void makeDurable() override;
  void close() override;
  const std::string& name() const override { return name_; }

 private:
  /// The handle; raises 52 once it is closed.
  HANDLE openHandle(const char* doing) const;
  /// ReadFile and WriteFile take a 32-bit count.
  static DWORD chunk(std::size_t size);
  /// A failed write leaves nothing of itself: the file ends where it began.
  static void cutBack(HANDLE handle, LARGE_INTEGER start);

  HANDLE handle_;
  std::string name_;
  FileNumber number_;
  std::shared_ptr<DirectoryFacts> directory_;
};

}  // namespace tarnvek
