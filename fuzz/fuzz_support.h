// fuzz/fuzz_support.h: what the fuzz targets share: cutting an input into
// parts, a file that hands its bytes out in small pieces (so buffer edges
// are met on small inputs), and the check that turns a broken rule into a
// crash libFuzzer reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/file.h"
#include "run/failure.h"

namespace tarnvek::fuzz {

/// The parts of an input, cut at every line "%%" ("\n%%\n"); at most `most`
/// parts, the last one taking the rest.
std::vector<std::string> splitParts(const std::uint8_t* data, std::size_t size,
                                    std::size_t most);

/// `text` cut at every `separator`.
std::vector<std::string> splitAt(const std::string& text, char separator);

/// A read-only file over `bytes` whose reads give at most `piece` bytes.
class PieceFile : public File {
 public:
  PieceFile(std::string bytes, std::size_t piece, std::string name = "FUZZ")
      : bytes_(std::move(bytes)), piece_(piece), name_(std::move(name)) {}

  std::size_t read(char* buffer, std::size_t size) override;
  std::size_t readAt(std::uint64_t offset, char* buffer,
                     std::size_t size) override;
  void seek(std::uint64_t offset) override { position_ = offset; }
  void write(const char*, std::size_t) override;
  FileIdentity identity() override;
  void close() override {}
  const std::string& name() const override { return name_; }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::string name_;
  std::uint64_t position_ = 0;
};

/// Reports `what` at `file`:`line` and aborts.
[[noreturn]] void fault(const char* file, int line, const std::string& what);

/// A failure the operation may raise: its number is one of `allowed`.
void expectFailure(const char* file, int line, const Failure& failure,
                   std::initializer_list<int> allowed);

}  // namespace tarnvek::fuzz

#define FUZZ_CHECK(condition)                                            \
  do {                                                                   \
    if (!(condition)) {                                                  \
      ::tarnvek::fuzz::fault(__FILE__, __LINE__, "broken: " #condition); \
    }                                                                    \
  } while (false)

#define FUZZ_EXPECT_FAILURE(failure, ...) \
  ::tarnvek::fuzz::expectFailure(__FILE__, __LINE__, failure, {__VA_ARGS__})
