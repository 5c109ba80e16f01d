// SPDX-License-Identifier: MIT
#include "files/guarded_copy.h"

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>

namespace files {

namespace {

int guard_scopes = 0;                // MappedReads alive
struct sigaction earlier_action {};  // SIGBUS's action before the outermost scope
sigjmp_buf copy_exit;
// The bytes being copied, while a copy runs; null otherwise.
const char* volatile copy_from = nullptr;
volatile size_t copy_count = 0;

// A fault inside the bytes being copied jumps out of the copy. Any other SIGBUS is not ours: it
// gets its earlier action back and meets it, as the fault recurs when the handler returns (or, sent
// by another process, is sent again).
void on_bus_error(int signal_number, siginfo_t* info, void*) {
  const char* at = static_cast<const char*>(info->si_addr);
  const char* from = copy_from;
  if (from != nullptr && info->si_code > 0 && at >= from && at < from + copy_count) {
    copy_from = nullptr;
    siglongjmp(copy_exit, 1);
  }
  sigaction(SIGBUS, &earlier_action, nullptr);
  if (info->si_code <= 0) raise(signal_number);
}

}  // namespace

MappedReads::MappedReads() {
  if (guard_scopes++ > 0) return;
  struct sigaction action {};
  action.sa_sigaction = on_bus_error;
  // SA_NODEFER: the jump out of the handler leaves SIGBUS unblocked (the jump keeps the signal
  // mask as it is, so no system call is made per copy).
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &earlier_action);
}

MappedReads::~MappedReads() {
  if (--guard_scopes > 0) return;
  sigaction(SIGBUS, &earlier_action, nullptr);
}

bool guarded_copy(const char* from, size_t count, char* to) {
  if (count == 0) return true;
  if (sigsetjmp(copy_exit, 0) != 0) return false;
  copy_count = count;
  copy_from = from;
  // The copy stays between the two marks, where the handler knows it.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(to, from, count);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  copy_from = nullptr;
  return true;
}

}  // namespace files
