#pragma once
// FFmpeg is opened on first use rather than with the core: its libraries and
// their codec dependencies cost some 18 MB resident and 35 ms at load, which
// start-up does not need. This file's source defines the FFmpeg functions the
// decoder layer calls; each loads the libraries of the build's major
// versions once (thread-safe) and forwards. When they cannot be loaded, the
// functions answer as FFmpeg does on failure (null, a negative error) and
// ffmpeg_load_error() says why.
#include <optional>
#include <string>

namespace zevo::core::audio {

// Loads FFmpeg if it is not loaded yet; the reason when it cannot be.
std::optional<std::string> ffmpeg_load_error();

}  // namespace zevo::core::audio
