#pragma once
// A thread whose caller waits for it to wake: a bridge worker that is handed
// a call, a writer waiting for the disk's sync. On a busy machine the fair
// scheduler lets a woken thread of the default slice (about 3 ms) wait for
// the running one's tick: a 0.15 ms fdatasync is then answered after 4 ms. A
// thread that asks for the shortest slice (0.1 ms; Linux 6.12 and later
// honour it, older kernels take the request and ignore it) preempts on
// wake-up instead; its share of the CPU stays what its nice value gives.
// Only threads of the normal policy are changed, and only their slice.

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace zevo::kit::bridge {

// While alive, the calling thread runs with the shortest slice; the slice
// it had comes back at the end. Made and ended on the same thread; where the
// scheduler refuses (a sandbox), nothing changes.
class PromptWake {
 public:
  static constexpr uint64_t kSliceNs = 100'000;

  PromptWake() {
    Attr a;
    if (!get(a) || a.policy != SCHED_OTHER || a.runtime == kSliceNs) return;
    previous_ = a.runtime;
    a.runtime = kSliceNs;
    active_ = set(a);
  }
  ~PromptWake() {
    Attr a;
    if (!active_ || !get(a) || a.policy != SCHED_OTHER) return;
    a.runtime = previous_;
    (void)set(a);
  }
  PromptWake(const PromptWake&) = delete;
  PromptWake& operator=(const PromptWake&) = delete;

  // Whether this scope changed the slice (not for another policy, an outer
  // scope, or a refusal).
  bool active() const { return active_; }

  // The calling thread's slice in ns (0 where it cannot be read).
  static uint64_t slice() {
    Attr a;
    return get(a) ? a.runtime : 0;
  }

 private:
  // The kernel's struct sched_attr, first version: glibc has neither it nor
  // wrappers, and <linux/sched/types.h> clashes with <sched.h>. For the
  // normal policy, runtime is the slice asked for.
  struct Attr {
    uint32_t size = sizeof(Attr);
    uint32_t policy = 0;
    uint64_t flags = 0;
    int32_t nice = 0;
    uint32_t priority = 0;
    uint64_t runtime = 0, deadline = 0, period = 0;
  };
  static bool get(Attr& a) { return ::syscall(SYS_sched_getattr, 0, &a, sizeof a, 0) == 0; }
  static bool set(Attr& a) {
    a.size = sizeof a;
    return ::syscall(SYS_sched_setattr, 0, &a, 0) == 0;
  }

  bool active_ = false;
  uint64_t previous_ = 0;
};

}  // namespace zevo::kit::bridge
