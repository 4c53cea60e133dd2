#include "platform/interrupts.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "platform/files.h"
#include "platform/folder_locks.h"

namespace kin {

namespace {

// The signals whose default action ends the program, but for SIGKILL, which no handler sees,
// SIGXFSZ, which is ignored, and the real-time signals, which are numbered at run time.
constexpr int EndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// The actions that stood before, kept only where one was a handler (a test harness's, a
// sanitizer's); any other was the default. A signal whose handler finds no room here is left
// to it.
constexpr int MaxPreviousHandlers = 8;
struct PreviousHandler {
  int number = 0;
  struct sigaction action {};
};
PreviousHandler PreviousHandlers[MaxPreviousHandlers];
int PreviousCount = 0;
bool Guarded[NSIG] = {};
bool Installed = false;
// Steps under way that a signal must not cut, and the signal that came meanwhile.
volatile std::sig_atomic_t Uninterrupted = 0;
volatile std::sig_atomic_t Deferred = 0;

// The signals a bad address or instruction of the program raises itself; a handler that
// returns from one runs the instruction again.
bool IsFault(int number) {
  return number == SIGSEGV || number == SIGBUS || number == SIGILL || number == SIGFPE;
}

void RestorePrevious(int number) {
  if (number <= 0 || number >= NSIG || !Guarded[number]) {
    return;
  }
  Guarded[number] = false;
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigemptyset(&fallback.sa_mask);
  const struct sigaction* previous = &fallback;
  for (int i = 0; i < PreviousCount; ++i) {
    if (PreviousHandlers[i].number == number) {
      previous = &PreviousHandlers[i].action;
    }
  }
  ::sigaction(number, previous, nullptr);
}

void RemoveUnfinishedFiles() {
  RemoveUnfinishedOutputs();
  RemoveFolderLockFiles();
}

extern "C" void OnEndingSignal(int number, siginfo_t* info, void*) {
  const bool madeHere = IsFault(number) && info != nullptr && info->si_code > 0;
  // A signal sent while a step must not be cut ends the run when the step is done; a fault
  // of the program's own cannot wait.
  if (Uninterrupted != 0 && !madeHere) {
    Deferred = number;
    return;
  }
  const int savedError = errno;
  RemoveUnfinishedFiles();
  RestorePrevious(number);
  // A fault the kernel tells of (not one sent by kill) comes again where it was made, once
  // the handler returns.
  if (!madeHere) {
    // Delivered again as soon as this handler returns, now with the action from before.
    ::raise(number);
  }
  errno = savedError;
}

void Guard(int number, const struct sigaction& action) {
  if (number <= 0 || number >= NSIG || Guarded[number]) {
    return;
  }
  struct sigaction previous {};
  ::sigaction(number, nullptr, &previous);
  const bool handled = (previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL;
  if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN) {
    return;
  }
  if (handled) {
    if (PreviousCount == MaxPreviousHandlers) {
      return;
    }
    PreviousHandlers[PreviousCount++] = {number, previous};
  }
  Guarded[number] = ::sigaction(number, &action, nullptr) == 0;
}

}  // namespace

void GuardAgainstInterrupts() {
  if (Installed) {
    return;
  }
  Installed = true;
  ::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action {};
  action.sa_sigaction = OnEndingSignal;
  // On the alternate stack where a sanitizer set one, so a stack overflow still reaches it;
  // the other ending signals wait while the files are removed.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  ::sigemptyset(&action.sa_mask);
  for (int number : EndingSignals) {
    ::sigaddset(&action.sa_mask, number);
  }
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
    ::sigaddset(&action.sa_mask, number);
  }
  for (int number : EndingSignals) {
    Guard(number, action);
  }
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
    Guard(number, action);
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

void EndForLostConsole() {
  sigset_t ending;
  ::sigfillset(&ending);
  ::sigprocmask(SIG_BLOCK, &ending, nullptr);
  RemoveUnfinishedFiles();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigemptyset(&fallback.sa_mask);
  ::sigaction(SIGPIPE, &fallback, nullptr);
  Guarded[SIGPIPE] = false;
  ::raise(SIGPIPE);
  sigset_t pipe;
  ::sigemptyset(&pipe);
  ::sigaddset(&pipe, SIGPIPE);
  ::sigprocmask(SIG_UNBLOCK, &pipe, nullptr);
  // Not reached: SIGPIPE ended the program as it was let through.
  ::_exit(128 + SIGPIPE);
}

}  // namespace kin
