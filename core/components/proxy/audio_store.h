#pragma once
// Where the core keeps audio on disk: the offline folder (downloads) and the
// audio cache (the folder "cache" beside it), and the process-wide playback
// settings that govern the cache.
//
// A track's file name is its key (source ":" id) as lower-case hex, two
// digits per UTF-8 byte, plus ".audio". Names are always made here from the
// key, never taken from a request or a caller's path.
//
// Threads: every function may be called from any thread. The offline folder
// is a set-once cell; the switch and the limit are atomics.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/components/shared/error.h"

namespace zevo::core {

// The offline folder, set by the first successful set_offline_dir.
std::optional<std::filesystem::path> offline_dir();
// Fills the cell unless it is filled; answers whether this call filled it.
bool set_offline_dir_once(std::filesystem::path dir);

// The cache switch (on at start): the proxy writes its cache only while on.
bool audio_cache_enabled();
void set_audio_cache_enabled(bool on);
// The cache limit in bytes (2048 MiB at start; 0 = no limit).
uint64_t audio_cache_limit_bytes();
void set_audio_cache_limit_bytes(uint64_t bytes);
// limit_mb * 1048576, saturating at the largest 64-bit value.
uint64_t mib_to_bytes_saturating(uint64_t limit_mb);

// "796f75747562653a6162" + ".audio" for youtube, ab.
std::string track_file_name(std::string_view source, std::string_view id);

// offline folder / track file name; absent while the folder is unset.
std::optional<std::filesystem::path> download_file_path(std::string_view source, std::string_view id);
// download_file_path when that path (links followed) is a file larger than 0.
std::optional<std::filesystem::path> download_file_path_for(std::string_view source, std::string_view id);
// The folder "cache" in the offline folder's parent; absent while the
// offline folder is unset or has no parent.
std::optional<std::filesystem::path> audio_cache_dir();
// audio_cache_dir / track file name (the file need not exist).
std::optional<std::filesystem::path> cache_path(std::string_view source, std::string_view id);
// cache_path when it names a regular file larger than 0.
std::optional<std::filesystem::path> cache_file_path(std::string_view source, std::string_view id);

struct CachedFile {
  std::filesystem::path path;
  uint64_t size = 0;
  int64_t modified_sec = 0;   // modification time, seconds since the epoch
  int64_t modified_nsec = 0;  // and nanoseconds
};
// The ".audio" entries of the cache folder (links not followed); empty when
// the folder is unset or cannot be listed.
std::vector<CachedFile> audio_cache_files();

// Deletes the oldest cache files (modification time) while their total is
// above the limit; a failed deletion keeps counting. Nothing with limit 0.
void enforce_cache_limit();

// True when `name` ends in ".audio" after at least one other character.
bool has_audio_extension(std::string_view name);

}  // namespace zevo::core
