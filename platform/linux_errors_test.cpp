// platform/linux_errors_test.cpp: the errno to failure number table.
#include "platform/linux_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tarnvek {
namespace {

TEST(FailureNumberForErrno, MapsEachHostError) {
  struct Case {
    int error;
    int failure;
  };
  const Case cases[] = {
      {ENOENT, 53},
      {ENOTDIR, 76},
      {EACCES, 75},
      {EPERM, 75},
      {EISDIR, 75},
      {EROFS, 75},
      {ENOSPC, 61},
      {EDQUOT, 61},
      {EFBIG, 61},
      {EMFILE, 67},
      {ENFILE, 67},
      {EIO, 57},
      {ENAMETOOLONG, 64},
      {ENOMEM, 7},
      {ENXIO, 71},
      {ENODEV, 71},
      {EAGAIN, 70},
      {EWOULDBLOCK, 70},
      {EBUSY, 70},
      {ETXTBSY, 70},
      {EINVAL, 57},  // not in the table: a device I/O error
      {0, 57},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.failure, failureNumberForErrno(c.error)) << "errno " << c.error;
  }
  // A link met where none is followed (O_NOFOLLOW), or links without end.
  EXPECT_EQ(75, failureNumberForErrno(ELOOP));
}

}  // namespace
}  // namespace tarnvek
