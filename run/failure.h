// run/failure.h: Failure, the program's one exception type, and the named
// failure numbers. An operation that fails raises a Failure; the handler in
// force (run/failure_handling.h) decides what follows.
#pragma once

#include <exception>
#include <string>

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

class Failure : public std::exception {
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
  const char* what() const noexcept override { return "failure"; }

 private:
  int number_;
  std::string doing_;
  std::string name_;
  std::string place_;
};

// Out of line, so that call sites stay small.
[[noreturn]] void raiseFailure(int number, std::string doing = {},
                               std::string name = {});

/// The console line for a failure, its place after a semicolon:
/// "tarnvek: failure 76 (Path not found): directory C:\NOFD not found;
/// FrontDoor's directory, from FD=C:\NOFD".
std::string failureLine(const Failure& failure);

}  // namespace tarnvek
