// platform/windows/device_names.cpp: CON, PRN, AUX, NUL, COMn and LPTn as
// Windows reads them from a name.
#include "platform/windows/device_names.h"

#include "platform/dos_names.h"
#include "run/failure.h"

namespace tarnvek {

bool isWindowsDeviceName(const std::string& name) {
  // Windows reads the name up to its first dot or colon, blanks at its end
  // dropped.
  std::string base = dosUpper(name.substr(0, name.find_first_of(".:")));
  base.erase(base.find_last_not_of(' ') + 1);
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") {
    return true;
  }
  return base.size() == 4 &&
         (base.starts_with("COM") || base.starts_with("LPT")) &&
         base[3] >= '1' && base[3] <= '9';
}

void refuseDeviceName(const std::string& name, const char* doing,
                      const std::string& dosName) {
  if (isWindowsDeviceName(name)) {
    raiseFailure(failures::kPathFileAccessError, doing,
                 dosName + ": a device on Windows, not a file");
  }
}

}  // namespace tarnvek
