/*
 * Saves the earlier action of each guarded signal when the handler is installed, so that the
 * handler, once the unfinished outputs are gone, can put that action back and raise the signal
 * again.
 */
#include "platform/interrupts.h"

#include <signal.h>

#include "platform/files.h"

namespace kin {

namespace {

constexpr int GuardedSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Indexed like GuardedSignals.
struct sigaction Previous[sizeof GuardedSignals / sizeof GuardedSignals[0]];
bool Installed = false;

extern "C" void OnStopSignal(int number) {
  RemoveUnfinishedOutputs();
  for (std::size_t i = 0; i < sizeof GuardedSignals / sizeof GuardedSignals[0]; ++i) {
    if (GuardedSignals[i] == number) {
      ::sigaction(number, &Previous[i], nullptr);
    }
  }
  // Delivered again as soon as this handler returns, now with the action from before.
  ::raise(number);
}

}  // namespace

void GuardAgainstInterrupts() {
  if (Installed) {
    return;
  }
  Installed = true;
  ::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  ::sigemptyset(&action.sa_mask);
  // The old action is stored before the handler goes in, because OnStopSignal restores from
  // Previous.
  for (std::size_t i = 0; i < sizeof GuardedSignals / sizeof GuardedSignals[0]; ++i) {
    ::sigaction(GuardedSignals[i], nullptr, &Previous[i]);
    if (Previous[i].sa_handler != SIG_IGN) {
      ::sigaction(GuardedSignals[i], &action, nullptr);
    }
  }
}

}  // namespace kin
