// The offline folder, the downloads index and the audio cache, and the
// playback settings the stream proxy reads.
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <system_error>
#include <thread>

#include "core/components/proxy/audio_store.h"
#include "core/components/proxy/stream_resolution_cache.h"
#include "core/components/shared/private_dir.h"
#include "core/src/api/bodies.h"
#include "core/src/api/library/lists.h"

namespace zevo::core::api {

namespace fs = std::filesystem;

namespace {
constexpr double kMiB = 1048576.0;

// The entries of `dir` (not its sub-folders) whose name ends in ".audio",
// sizes read without following links.
FileTotals audio_totals(const fs::path& dir) {
  FileTotals out;
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  if (ec) return out;
  uint64_t bytes = 0;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    if (!has_audio_extension(it->path().filename().native())) continue;
    struct stat st{};
    if (::lstat(it->path().c_str(), &st) == 0) bytes += static_cast<uint64_t>(st.st_size);
    ++out.files;
  }
  out.size_mb = static_cast<double>(bytes) / kMiB;
  return out;
}
}  // namespace

Result<void> set_offline_dir(Text dir) {
  if (auto ec = create_private_dirs(fs::path(dir))) return fail(error_from_io(ec));
  set_offline_dir_once(fs::path(dir));
  return {};
}

Result<Text> downloads_index() {
  return lists::downloads_index(
      [](const Track& t) { return download_file_path_for(t.source, t.id).has_value(); });
}

Result<bool> is_downloaded(Text source, Text id) { return download_file_path_for(source, id).has_value(); }

Result<void> remove_download_file(Text source, Text id) {
  if (auto p = download_file_path(source, id)) {
    std::error_code ec;
    fs::remove(*p, ec);
  }
  return {};
}

// Removes only what the app keeps there (track files, part files, the
// index file), never the folder or anything else a user put in it.
Result<void> clear_downloads() {
  auto dir = offline_dir();
  if (!dir) return {};
  std::error_code ec;
  fs::directory_iterator it(*dir, ec), end;
  if (!ec) {
    std::vector<fs::path> doomed;
    for (; it != end; it.increment(ec)) {
      if (ec) break;
      const std::string name = it->path().filename().native();
      if (has_audio_extension(name) || (name.size() > 5 && name.ends_with(".part")) || name == "_index.json")
        doomed.push_back(it->path());
    }
    for (const auto& p : doomed) {
      std::error_code e2;
      fs::remove(p, e2);  // a link goes as a link
    }
  }
  (void)create_private_dirs(*dir);
  return {};
}

Result<FileTotals> downloads_stats() {
  auto dir = offline_dir();
  if (!dir) return FileTotals{};
  return audio_totals(*dir);
}

Result<FileTotals> audio_cache_stats() {
  FileTotals out;
  uint64_t bytes = 0;
  for (const auto& f : audio_cache_files()) {
    ++out.files;
    bytes += f.size;
  }
  out.size_mb = static_cast<double>(bytes) / kMiB;
  return out;
}

Result<void> clear_audio_cache() {
  for (const auto& f : audio_cache_files()) {
    std::error_code ec;
    fs::remove(f.path, ec);
  }
  return {};
}

Result<void> set_cache_enabled(bool enabled) {
  set_audio_cache_enabled(enabled);
  return {};
}

Result<void> set_cache_limit_mb(uint64_t limit_mb) {
  set_audio_cache_limit_bytes(mib_to_bytes_saturating(limit_mb));
  try {
    std::thread([] { enforce_cache_limit(); }).detach();
  } catch (const std::system_error& e) {
    throw std::runtime_error(std::string("failed to spawn thread: ") + e.what());
  }
  return {};
}

Result<void> set_stream_kbps(uint32_t kbps) {
  preferred_stream_kbps().store(kbps, std::memory_order_relaxed);
  stream_resolution_cache().erase_prefix("youtube:");
  return {};
}

}  // namespace zevo::core::api
