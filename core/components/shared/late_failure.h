#pragma once
// A failure found after the work it belongs to had returned (a library write
// whose sync to disk failed once the library was let go), kept on the thread
// that did the work until the bridge job that ran it answers it instead of
// success. The first one noted is kept.

#include <optional>

#include "core/components/shared/error.h"

namespace zevo::core {

void note_late_failure(BoxedError e);
std::optional<BoxedError> take_late_failure();

}  // namespace zevo::core
