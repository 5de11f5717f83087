// platform/windows/device_names.h: the names that Windows takes as devices
// in every folder, which no open by path may reach.
#pragma once

#include <string>

namespace tarnvek {

/// Whether Windows takes the entry name `name` as a device in whatever
/// folder it stands: CON, PRN, AUX, NUL, COM1 to COM9 or LPT1 to LPT9, in
/// any case, followed or not by blanks, an extension or a colon. Opening
/// such a name by its path opens the device, never a file there.
bool isWindowsDeviceName(const std::string& name);

/// Raises 75 for a device name, before any call that opens: Windows would
/// open the device itself.
void refuseDeviceName(const std::string& name, const char* doing,
                      const std::string& dosName);

}  // namespace tarnvek
