/*
 * Collects a track's bytes in a temp file and publishes them under the track's cache path. open
 * prepares folder and file, write appends, and commit comes last with the expected length.
 */
#include "core/components/proxy/cache_fill.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/components/proxy/audio_store.h"

namespace zevo::core {

namespace fs = std::filesystem;

std::unique_ptr<CacheFill> CacheFill::open(std::string_view source, std::string_view id) {
  auto final_path = cache_path(source, id);
  if (!final_path) return nullptr;
  fs::path dir = final_path->parent_path();
  // The cache folder holds what the user listened to: private to the user.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    // The first mkdir also fails when parents are missing. They get default permissions; just the
    // cache folder is made with 0700.
    std::error_code ec;
    fs::create_directories(dir.parent_path(), ec);
    if (ec || (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)) return nullptr;
  }
  auto part = PartFile::create(std::move(*final_path), ".tmp");
  if (!part) return nullptr;
  return std::unique_ptr<CacheFill>(new CacheFill(std::move(*part)));
}

CacheFill::~CacheFill() = default;

void CacheFill::write(std::string_view data) { (void)part_.write(data); }

bool CacheFill::commit(uint64_t total) {
  // A cut-off, overlong or empty stream is never published.
  if (part_.written() != total || total == 0) return false;
  // A truthy result from the part file's commit means failure.
  if (part_.commit()) return false;
  // Runs after the move so the new file counts towards the limit.
  enforce_cache_limit();
  return true;
}

}  // namespace zevo::core
