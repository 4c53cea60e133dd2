#include "platform/interrupts.h"

#include <signal.h>

#include <atomic>
#include <csignal>

#include "platform/files.h"

namespace kin {

namespace {

constexpr int GuardedSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction Previous[sizeof GuardedSignals / sizeof GuardedSignals[0]];
bool Installed = false;
// Steps under way that a signal must not cut, and the signal that came meanwhile.
volatile std::sig_atomic_t Uninterrupted = 0;
volatile std::sig_atomic_t Deferred = 0;

extern "C" void OnStopSignal(int number) {
  if (Uninterrupted != 0) {
    Deferred = number;
    return;
  }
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
  for (std::size_t i = 0; i < sizeof GuardedSignals / sizeof GuardedSignals[0]; ++i) {
    ::sigaction(GuardedSignals[i], nullptr, &Previous[i]);
    if (Previous[i].sa_handler != SIG_IGN) {
      ::sigaction(GuardedSignals[i], &action, nullptr);
    }
  }
}

void BeginUninterrupted() {
  Uninterrupted = Uninterrupted + 1;
  // What the step does stays after this, where a signal handler sees it.
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void EndUninterrupted() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  Uninterrupted = Uninterrupted - 1;
  if (Uninterrupted == 0 && Deferred != 0) {
    const int number = Deferred;
    Deferred = 0;
    ::raise(number);
  }
}

}  // namespace kin
