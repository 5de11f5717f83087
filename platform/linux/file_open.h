// platform/linux/file_open.h: what the removes and renames of a held
// directory take of its opens (file_open.cpp): the failure of an open the
// host refused, and the open that holds a file while it is taken away.
#pragma once

#include <memory>
#include <string>

#include "platform/linux/file.h"

namespace tarnvek {

/// Raises the failure of the host error `error`, met while `doing` the
/// entry `name` of the directory `directory` (`writes`: an open that
/// writes), naming it `dosName`. A socket is refused as a directory is
/// (75), and a link that a write met is said to be one.
[[noreturn]] void raiseOpenError(int error, int directory,
                                 const std::string& name, bool writes,
                                 const char* doing, const std::string& dosName);

/// The descriptor `opened`, a reading open of the file a delete or a
/// replace takes away, held as it holds the file: denying all to others,
/// so that an open under the protocol refuses the delete (70) and none can
/// slip in between. Raises 75 for anything but a regular file, and the
/// refusal of its sharing locks.
std::unique_ptr<LinuxFile> holdAll(int opened, const char* doing,
                                   const std::string& dosName);

}  // namespace tarnvek
