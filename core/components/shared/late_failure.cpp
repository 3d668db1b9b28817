/*
 * Keeps at most one failure per thread; taking it empties the slot, so the next note on that
 * thread is stored.
 */
#include "core/components/shared/late_failure.h"

#include <utility>

namespace zevo::core {

namespace {
thread_local std::optional<BoxedError> t_late_failure;
}  // namespace

void note_late_failure(BoxedError e) {
  if (!t_late_failure) t_late_failure = std::move(e);
}

std::optional<BoxedError> take_late_failure() {
  return std::exchange(t_late_failure, std::nullopt);
}

}  // namespace zevo::core
