// tests/process.cpp: the host-neutral helpers: scratch directories and
// whole files, programs on PATH.
#include "tests/process.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace tarnvek {

// Gives tests a scratch directory, whole-file reads and writes, and a search of PATH. The
// constructor tries up to 100 random names and keeps the first directory it creates itself; the
// destructor removes that tree. The file helpers open in binary mode, so line ends such as CR LF
// pass unchanged on each host.
ScopedTempDir::ScopedTempDir() {
  std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate =
        base / ("tarnvek-e2e-" + std::to_string(random() % 1'000'000'000));
    // False means a directory of that name already exists, so another name is tried; other errors
    // throw.
    if (std::filesystem::create_directory(candidate)) {
      // The program compares the host's current directory against the
      // drive directories, and that never holds a link.
      path_ = std::filesystem::canonical(candidate).string();
      return;
    }
  }
  throw std::runtime_error("no scratch directory under " + base.string());
}

ScopedTempDir::~ScopedTempDir() {
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::optional<std::string> programOnPath(const std::string& name) {
  namespace fs = std::filesystem;
  const char* path = std::getenv("PATH");
  std::istringstream directories(path == nullptr ? "" : path);
  for (std::string directory; std::getline(directories, directory, ':');) {
    fs::path candidate = fs::path(directory) / name;
    std::error_code error;
    // The first match in PATH order wins; empty entries are passed over, and an unset PATH gives
    // no directories.
    if (!directory.empty() && fs::is_regular_file(candidate, error) &&
        (fs::status(candidate, error).permissions() & fs::perms::owner_exec) !=
            fs::perms::none) {
      return candidate.string();
    }
  }
  return std::nullopt;
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace tarnvek
