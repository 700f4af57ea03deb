#include "backend/end_signal.h"

#include <csignal>
#include <cstdio>

namespace plat {
namespace {

volatile std::sig_atomic_t g_end_signal = 0;

void OnEndSignal(int signal) { g_end_signal = signal; }

}  // namespace

void CatchEndSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnEndSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

int EndSignal() { return g_end_signal; }

void RaiseEndSignal() {
  int signal = g_end_signal;
  if (!signal) return;
  std::fflush(nullptr);
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(signal, &sa, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal);
}

}  // namespace plat
