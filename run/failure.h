// run/failure.h: Failure, the exception of an operation that fails, the
// named failure numbers, and RunException, the root of every exception the
// run raises on purpose. An operation that fails raises a Failure; the
// handler in force (run/failure_handling.h) decides what follows.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace tarnvek {

namespace failures {
constexpr int kIllegalFunctionCall = 5;
constexpr int kOutOfMemory = 7;
constexpr int kBadFileNameOrNumber = 52;
constexpr int kFileNotFound = 53;
constexpr int kDeviceIoError = 57;
constexpr int kDiskFull = 61;
constexpr int kInputPastEndOfFile = 62;
constexpr int kBadFileName = 64;
constexpr int kTooManyFiles = 67;
constexpr int kDeviceUnavailable = 68;
constexpr int kPermissionDenied = 70;
constexpr int kDiskNotReady = 71;
constexpr int kPathFileAccessError = 75;
constexpr int kPathNotFound = 76;
}  // namespace failures

/// The text of a failure number ("File not found"); "Unprintable error" for
/// a number the table does not hold.
const char* failureText(int number);

/// The root of what the run raises on purpose: a Failure, which the
/// handler in force takes, and the two ends that carry a run out of its
/// steps to runProgram, RunEnd (run/run_ends.h) and SignalEnd
/// (run/signal_end.h). runProgram ends the run on any other exception as on
/// an internal error.
class RunException : public std::exception {};

/// Holds the number of a failed operation and what it was doing, for the
/// handler in force and the failure's console line.
class Failure : public RunException {
 public:
  /// `doing` says what the operation was doing ("opening for reading"),
  /// `name` the file or text involved; both only feed the console line.
  explicit Failure(int number, std::string doing = {}, std::string name = {})
      : number_(number), doing_(std::move(doing)), name_(std::move(name)) {}
  int number() const { return number_; }
  const std::string& doing() const { return doing_; }
  const std::string& name() const { return name_; }
  /// What the user set or gave that the failing operation came from, in
  /// their terms ("FrontDoor's directory, from FD=Q:\FD"); empty if none.
  const std::string& place() const { return place_; }
  /// Sets the place unless a nearer step has set one already.
  void setPlace(std::string place) {
    if (place_.empty()) {
      place_ = std::move(place);
    }
  }
  /// The line of the list at hand that the failing operation worked for,
  /// when the operation knows it better than the run does (a record
  /// written from a buffer long after its line was read); 0 if not.
  std::int64_t listLine() const { return listLine_; }
  void setListLine(std::int64_t line) { listLine_ = line; }
  const char* what() const noexcept override { return "failure"; }

 private:
  int number_;
  std::string doing_;
  std::string name_;
  std::string place_;
  std::int64_t listLine_ = 0;
};

// Out of line, so that call sites stay small.
[[noreturn]] void raiseFailure(int number, std::string doing = {},
                               std::string name = {});

/// A text taken from a file (a line of it, a name found in a directory, a
/// path read from a file) as a console line shows it: at most 60
/// characters, cut with "...".
std::string shownText(std::string_view text);

/// `line` with every control byte (0 to 31 and 127) written as \xNN: no
/// text taken from a file may move the cursor or retitle the terminal.
std::string withControlsEscaped(std::string_view line);

/// The console line for a failure, its place after a semicolon:
/// "tarnvek: failure 76 (Path not found): directory C:\NOFD not found;
/// FrontDoor's directory, from FD=C:\NOFD". A refused share mode (70) says
/// that another program holds the file. Control bytes are escaped.
std::string failureLine(const Failure& failure);

}  // namespace tarnvek
