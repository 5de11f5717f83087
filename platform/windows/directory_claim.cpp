// platform/windows/directory_claim.cpp: a directory claimed for one run at
// a time by an open of the directory itself.
#include <windows.h>

#include <memory>

#include "platform/windows/directory.h"
#include "platform/windows/errors.h"
#include "platform/windows/text.h"

namespace tarnvek {

namespace {

// One run at a time per directory: an open of the directory itself that
// asks to add files and shares every access but that one. A second claim
// is a sharing violation (70), while listing the directory and opening,
// creating and deleting the files in it stay open to every program.
class WindowsDirectoryClaim : public DirectoryClaim {
 public:
  // Claims `hostDirectory`; 70 while another claim holds it, else the
  // mapped failure. `dosName` names it in failures.
  WindowsDirectoryClaim(const std::string& hostDirectory,
                        const std::string& dosName)
      : handle_(::CreateFileW(windowsPath(hostDirectory).c_str(), FILE_ADD_FILE,
                              FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                              nullptr)) {
    if (handle_ == INVALID_HANDLE_VALUE) {
      raiseLastError("claiming the directory", dosName);
    }
  }
  ~WindowsDirectoryClaim() override { ::CloseHandle(handle_); }
  WindowsDirectoryClaim(const WindowsDirectoryClaim&) = delete;
  WindowsDirectoryClaim& operator=(const WindowsDirectoryClaim&) = delete;

 private:
  HANDLE handle_;
};

}  // namespace

std::unique_ptr<DirectoryClaim> WindowsDirectory::claim(
    const std::string& dosName) {
  return std::make_unique<WindowsDirectoryClaim>(path_, dosName);
}

}  // namespace tarnvek
