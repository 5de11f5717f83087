// platform/linux/signals.cpp: the stop signals' handler.
#include "platform/linux/signals.h"

#include <csignal>

namespace tarnvek {
namespace {

// Carries a stop signal from the handler to whoever polls for it; nothing resets it to 0, and a
// later signal overwrites the number.
volatile std::sig_atomic_t caughtSignal = 0;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void recordStopSignal(int signal) {
  caughtSignal = signal;
}

}  // namespace

void catchStopSignals() {
  for (int signal : kStopSignals) {
    struct sigaction previous {};
    // A null new action only queries, so an ignored signal is found before its disposition is
    // replaced.
    if (::sigaction(signal, nullptr, &previous) != 0 ||
        previous.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = recordStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a wait for a key must end
    ::sigaction(signal, &action, nullptr);
  }
}

int caughtStopSignal() {
  return caughtSignal;
}

// Points into a static array: valid for the whole run, not to be freed; `count` must not be null.
const int* stopSignals(int* count) {
  *count = static_cast<int>(sizeof kStopSignals / sizeof kStopSignals[0]);
  return kStopSignals;
}

}  // namespace tarnvek
