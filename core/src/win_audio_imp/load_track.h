#pragma once
// Track loading helpers: the duration estimate and the download of a remote
// track into a deck file.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/components/shared/error.h"

namespace zevo::core::audio {

// The load's answer for a pipe, a device node or a folder.
inline constexpr const char* kNotARegularFile = "не обычный файл: его нельзя воспроизвести";

// From the ADTS/MP3 frame scans or the MP4 container; nothing unless > 0.
// Once `cancel` is set the scans stop and nothing is answered.
std::optional<double> estimate_duration(const std::string& path,
                                        const std::atomic<bool>* cancel = nullptr);
// What a Load carries: the scans, then the tag reader, then the container; 0
// for none, and 0 at once when `cancel` is set.
double duration_estimate(const std::string& path, const std::atomic<bool>* cancel = nullptr);

// Downloads `url` into "deck_<deck>_<generation>.<ext>" in `dir`; the part
// file is removed on every failure. Each wait for the head and for each
// piece is limited to `piece_wait` (25 s in the engine).
Result<std::string> fetch_stream_to_deck_file(const std::string& url, int deck, uint64_t generation,
                                              const std::filesystem::path& dir,
                                              const std::function<bool()>& superseded,
                                              const std::atomic<bool>* cancel,
                                              std::chrono::milliseconds piece_wait);

}  // namespace zevo::core::audio
