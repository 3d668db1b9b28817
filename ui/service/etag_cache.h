#pragma once
// The last JSON answer of each service GET with its ETag, per signed-in
// user, in memory (64 bodies, 128 ETags) and on disk in a private 0700
// folder. A body over 256 KiB of text is kept on disk only: the memory
// copy of a large answer would stay resident long after it was shown. Disk work runs one task at a
// time on the cache's write chain; every disk error is swallowed (reads answer none). Main thread
// only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/serial_chain.h"
#include "ui/service/api_exception.h"
#include "ui/service/lru_map.h"

namespace zevo::ui {

class EtagCache {
 public:
  static constexpr std::size_t kMemoryBodies = 64;
  static constexpr std::size_t kMemoryEtags = 128;
  static constexpr std::size_t kDiskBodies = 128;
  static constexpr std::size_t kDiskBodiesAfterPrune = 102;
  static constexpr int kStoresPerPrune = 16;
  static constexpr std::size_t kMemoryBodyBytes = 256u << 10;

  struct Options {
    std::filesystem::path directory;    // created (0700) at first store
    std::function<long long()> userId;  // the signed-in user; 0 when none
  };
  explicit EtagCache(Options options);

  // FNV-1a of "<user id>|<path>" ("0|/api/me" gives "-6bd27514076c943b"):
  // also the file name.
  std::string cacheKey(std::string_view path) const;

  kit::Task<std::optional<Json>> readBody(std::string path);
  kit::Task<std::optional<std::string>> readEtag(std::string path);
  // Memory at once; the future completes when the disk task has run.
  kit::Future<void> store(std::string path, const Json& body, std::optional<std::string> etag);
  // Empties memory at once and removes the folder on the write chain; until
  // that has run, reads answer from memory only, so nothing stored before
  // the clear comes back from the disk.
  kit::Future<void> clear();

  const std::filesystem::path& directory() const { return options_.directory; }

 private:
  kit::Task<void> storeTask(std::string key, std::string text, std::optional<std::string> etag);
  kit::Task<void> clearTask();
  void rememberBody(const std::string& key, Json body);
  void rememberEtag(const std::string& key, std::optional<std::string> etag);

  Options options_;
  LruMap<Json> bodies_{kMemoryBodies};
  LruMap<std::optional<std::string>> etags_{kMemoryEtags};
  std::uint64_t temp_counter_ = 0;
  int write_counter_ = 0;
  int clears_pending_ = 0;
  kit::SerialChain chain_;
};

}  // namespace zevo::ui
