// platform/host_error_table.h: a host's error codes as failure numbers.
// Each host keeps its one table (platform/<host>/errors.cpp), read here
// the same way for every host.
#pragma once

#include <cstddef>

#include "run/failure.h"

namespace tarnvek {

/// A row of a host's table: an error code and the failure it is taken for.
template <typename Code>
struct HostErrorFailure {
  Code error;
  int failure;
};

/// The failure of the first row of `table` that holds `error`; 57 (device
/// I/O error) for an error no row holds.
template <typename Code, std::size_t kRows>
int failureNumberIn(const HostErrorFailure<Code> (&table)[kRows], Code error) {
  for (const HostErrorFailure<Code>& row : table) {
    if (row.error == error) {
      return row.failure;
    }
  }
  return failures::kDeviceIoError;
}

}  // namespace tarnvek
