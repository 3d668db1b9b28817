/*
 * Keeps one running stream per key, so callers that ask for the same key share it while it is
 * alive and not lost. The map holds only weak pointers: the callers own the streams, and an
 * expired or lost entry is replaced by the next successful open.
 */
#include "core/src/win_audio_imp/output_hub.h"

namespace zevo::core::audio {

namespace {
// The default output's key cannot clash with a device name (names have no NUL).
const std::string kDefaultKey("\0default", 8);
}  // namespace

Result<std::shared_ptr<OutputStream>> OutputHub::share(const std::string& key,
                                                       Result<std::unique_ptr<PcmDevice>> device) {
  // A failed open leaves the map untouched, so the next call tries the device again.
  if (!device) return fail(std::move(device.error()));
  auto stream = OutputStream::start(std::move(*device), pacing_);
  streams_[key] = stream;
  return stream;
}

Result<std::shared_ptr<OutputStream>> OutputHub::open_default() {
  if (auto it = streams_.find(kDefaultKey); it != streams_.end())
    if (auto s = it->second.lock(); s && !s->lost()) return s;
  return share(kDefaultKey, backend_->open_default());
}

Result<std::shared_ptr<OutputStream>> OutputHub::open_named(const std::string& name) {
  if (auto it = streams_.find(name); it != streams_.end())
    if (auto s = it->second.lock(); s && !s->lost()) return s;
  return share(name, backend_->open_device(name));
}

}  // namespace zevo::core::audio
