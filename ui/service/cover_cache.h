#pragma once
// Artwork bytes by URL: a file cache in a private 0700 folder, else the
// network, so each cover is fetched once and survives restarts until the
// cache is trimmed (above 300 MiB, down to 240 MiB, least recently read
// first). Concurrent requests for one URL share one download. Main thread
// only.
//
// Only covers from https addresses, plain http from the service's own
// origin, and local files under the program's own folders are read; a body
// above the size limit is refused.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/in_flight.h"
#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"
#include "toolkit/net/http_client.h"

namespace zevo::ui {

class CoverCache {
 public:
  static constexpr std::uint64_t kLimitBytes = 314572800;   // 300 MiB
  static constexpr std::uint64_t kTrimToBytes = 251658240;  // 240 MiB
  static constexpr auto kPruneDelay = std::chrono::seconds(15);

  struct Options {
    std::filesystem::path directory;
    // The service's base URL ("" when not configured): paths from "/" are
    // made absolute with it, and http is accepted from its origin only.
    std::string serviceBaseUrl;
    // The variant of about the wanted size (the catalogue's rule); none
    // keeps the URL.
    std::function<std::string(const std::string& url, int size)> upgrade;
    // Local files must lie under one of these folders.
    std::vector<std::filesystem::path> fileRoots;
    std::size_t maxBodyBytes = 16 * 1024 * 1024;
    // Under the UI's test harness the trim runs at once instead of later.
    bool pruneAtOnce = false;
  };

  explicit CoverCache(Options options);

  // The image bytes; throws std::runtime_error ("cover http <status>",
  // a refused address) or the download's HttpError.
  kit::Task<std::string> loadBytes(std::string url, int size);
  kit::Task<std::string> fetchCached(std::string url);
  // Runs the trim now, on this thread (it runs by itself once per run,
  // 15 s after first use, on a thread of its own).
  void prune();
  // The trim of one folder; safe on any thread.
  static void pruneFolder(const std::filesystem::path& directory);

  // "https://…", or "http://…" on the service's origin.
  bool isAllowedRemote(const std::string& url) const;
  std::filesystem::path fileFor(const std::string& url) const;
  std::string absoluteServiceUrl(const std::string& url) const;

 private:
  kit::Task<std::string> download(std::string url);
  kit::Future<std::string> startDownload(const std::string& url);
  kit::Task<std::string> readLocalFile(std::string url);
  bool ensureDirectory();

  Options options_;
  bool dir_ready_ = false;
  bool prune_scheduled_ = false;
  std::uint64_t part_counter_ = 0;
  kit::Timer prune_timer_;
  std::unique_ptr<kit::net::HttpClient> http_;
  kit::InFlight<std::string, std::string> downloads_;
};

}  // namespace zevo::ui
