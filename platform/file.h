// platform/file.h: an open file, as the program sees it. Opened through a
// FileSystem with an access and a sharing mode; raises a Failure for every
// host error, already translated to a failure number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarnvek {

/// What a file is, for telling whether a file found again is the same one.
struct FileIdentity {
  std::uint64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

class File {
 public:
  virtual ~File() = default;  // closes quietly; call close() to hear of it

  /// Reads up to `size` bytes at the current position; 0 at the end.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
  /// Reads up to `size` bytes at `offset` (0-based) without moving.
  virtual std::size_t readAt(std::uint64_t offset, char* buffer,
                             std::size_t size) = 0;
  /// Moves the current position to `offset`.
  virtual void seek(std::uint64_t offset) = 0;
  /// Writes all of `data` at the end or raises. A write that only partly
  /// succeeds (disk full) is cut back, so it leaves nothing of itself.
  virtual void write(const char* data, std::size_t size) = 0;
  virtual FileIdentity identity() = 0;
  /// Makes what was written durable (on POSIX, fsync), for the files whose
  /// loss a power cut must not bring about; raises the host's failure.
  /// Where the host keeps no such promise, nothing happens.
  virtual void makeDurable() {}
  /// Closes the file; raises when the host reports a failure.
  virtual void close() = 0;
  /// The name under which the file was opened, for messages.
  virtual const std::string& name() const = 0;
};

}  // namespace tarnvek
