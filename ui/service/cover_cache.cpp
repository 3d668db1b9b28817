/*
 * Answers an image request from a local file, the cache folder or the network. loadBytes() picks
 * the source and the size variant, fetchCached() checks the address and the folder, and download()
 * fetches and stores what is missing. A cached file is named by the hash of its URL, and its
 * modification time marks the last use, by which the trim chooses what to remove. A folder that
 * cannot be made or written costs only the caching: the bytes are still returned.
 */
#include "ui/service/cover_cache.h"

#include <glib.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "toolkit/async/blocking.h"
#include "ui/service/fnv.h"
#include "ui/service/private_write.h"
#include "ui/service/text_util.h"

namespace zevo::ui {
namespace fs = std::filesystem;
namespace {

struct Origin {
  std::string scheme, host;
  int port = -1;
  bool operator==(const Origin&) const = default;
};

std::optional<Origin> origin_of(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  Origin o;
  o.scheme = text::lower(g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "");
  o.host = text::lower(g_uri_get_host(uri) ? g_uri_get_host(uri) : "");
  o.port = g_uri_get_port(uri);
  // The default port is filled in, so an http address without a port has the same origin as one
  // with port 80.
  if (o.port < 0) o.port = o.scheme == "https" ? 443 : o.scheme == "http" ? 80 : -1;
  g_uri_unref(uri);
  if (o.host.empty()) return std::nullopt;
  return o;
}

// Compares whole path components after resolving links and dots, so /a/bc/x is not under /a/b
// although the text starts alike. A path that cannot be resolved counts as outside.
bool under(const fs::path& file, const fs::path& root) {
  std::error_code ec;
  const fs::path f = fs::weakly_canonical(file, ec);
  if (ec) return false;
  const fs::path r = fs::weakly_canonical(root, ec);
  if (ec || r.empty()) return false;
  auto fi = f.begin();
  for (auto ri = r.begin(); ri != r.end(); ++ri, ++fi) {
    if (ri->empty()) continue;  // trailing separator
    if (fi == f.end() || *fi != *ri) return false;
  }
  return true;
}

// Plain functions: a lambda must not be a temporary of a co_await
// expression (g++ 12 destroys its captures twice).
kit::Future<void> write_on_thread(fs::path target, fs::path part, std::string bytes) {
  return kit::run_blocking([target = std::move(target), part = std::move(part),
                            bytes = std::move(bytes)] { writeFileVia(target, part, bytes); });
}

}  // namespace

CoverCache::CoverCache(Options options) : options_(std::move(options)) {
  // Paths appended later begin with a slash; without this the join would hold two.
  while (!options_.serviceBaseUrl.empty() && options_.serviceBaseUrl.back() == '/')
    options_.serviceBaseUrl.pop_back();
}

std::string CoverCache::absoluteServiceUrl(const std::string& url) const {
  // A leading double slash names a host, not a path on the service: it stays as it is, and
  // isAllowedRemote() then refuses it for want of a scheme.
  if (url.starts_with("/") && !url.starts_with("//") && !options_.serviceBaseUrl.empty())
    return options_.serviceBaseUrl + url;
  return url;
}

bool CoverCache::isAllowedRemote(const std::string& url) const {
  const auto o = origin_of(url);
  if (!o) return false;
  if (o->scheme == "https") return true;
  if (o->scheme != "http" || options_.serviceBaseUrl.empty()) return false;
  const auto service = origin_of(options_.serviceBaseUrl);
  // Scheme, host and port must all match: with the service on http port 8080, the same host on
  // port 80 is refused, and an https service admits no http address.
  return service && *service == *o;
}

fs::path CoverCache::fileFor(const std::string& url) const {
  return options_.directory / fnv1a64Hex(url);
}

bool CoverCache::ensureDirectory() {
  // Only success is remembered, so a folder that could not be made is tried again at the next
  // call.
  if (!dir_ready_) {
    try {
      ensurePrivateDir(options_.directory);
      dir_ready_ = true;
    } catch (...) {
      return false;
    }
  }
  // Set before the work starts, so one cache plans one trim. The timer takes a copy of the folder
  // path, so the worker thread touches no member.
  if (!prune_scheduled_) {
    prune_scheduled_ = true;
    if (options_.pruneAtOnce)
      prune();
    else
      prune_timer_ = kit::Timer::once(kPruneDelay, [dir = options_.directory] {
        (void)kit::run_blocking([dir] { pruneFolder(dir); });
      });
  }
  return true;
}

kit::Task<std::string> CoverCache::readLocalFile(std::string url) {
  char* path = g_filename_from_uri(url.c_str(), nullptr, nullptr);
  if (!path) throw std::runtime_error("cover: not a file address");
  const fs::path file(path);
  g_free(path);
  const bool allowed = std::any_of(options_.fileRoots.begin(), options_.fileRoots.end(),
                                   [&](const fs::path& root) { return under(file, root); });
  if (!allowed) throw std::runtime_error("cover: file outside the program's folders");
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) throw std::runtime_error("cover: cannot read " + file.string());
  if (size > options_.maxBodyBytes) throw std::runtime_error("cover: file too large");
  co_return readWholeFile(file);
}

kit::Task<std::string> CoverCache::loadBytes(std::string url, int size) {
  if (url.starts_with("file://")) co_return co_await readLocalFile(url);
  const std::string absolute = absoluteServiceUrl(url);
  const std::string variant = options_.upgrade ? options_.upgrade(absolute, size) : absolute;
  if (variant == absolute) co_return co_await fetchCached(absolute);
  // Declared outside the try because co_await is not allowed inside a catch block; the unchanged
  // address is fetched after it when the variant failed.
  std::optional<std::string> bytes;
  try {
    bytes = co_await fetchCached(variant);
  } catch (...) {
  }
  if (bytes) co_return std::move(*bytes);
  co_return co_await fetchCached(absolute);
}

kit::Task<std::string> CoverCache::fetchCached(std::string url) {
  if (!isAllowedRemote(url)) throw std::runtime_error("cover: address not allowed");
  const bool have_dir = ensureDirectory();
  if (have_dir) {
    const fs::path file = fileFor(url);
    try {
      std::string bytes = readWholeFile(file);
      // An empty file counts as a miss and is downloaded anew.
      if (!bytes.empty()) {
        ::utime(file.c_str(), nullptr);  // last use; errors do not matter
        co_return bytes;
      }
    } catch (...) {
      // Missing or unreadable: a miss.
    }
  }
  co_return co_await startDownload(url);
}

// A plain function: the download's maker must not be a temporary of a
// co_await expression.
kit::Future<std::string> CoverCache::startDownload(const std::string& url) {
  return downloads_.get(url, [this, url] { return download(url); });
}

kit::Task<std::string> CoverCache::download(std::string url) {
  if (!http_) http_ = std::make_unique<kit::net::HttpClient>();
  kit::net::HttpRequest req;
  req.url = url;
  req.timeout = std::chrono::seconds(20);
  req.max_body_bytes = options_.maxBodyBytes;
  auto resp = co_await http_->send(std::move(req));
  // An empty 200 fails too, with the text "cover http 200".
  if (resp.status != 200 || resp.body.empty())
    throw std::runtime_error("cover http " + std::to_string(resp.status));
  if (ensureDirectory()) {
    const fs::path target = fileFor(url);
    // The counter gives each write its own temporary name.
    const fs::path part = target.string() + "." + std::to_string(part_counter_++) + ".part";
    // Written (and flushed) off the main thread; awaited, so a request
    // after this answer finds the file.
    kit::Future<void> io = write_on_thread(target, part, resp.body);
    try {
      co_await std::move(io);
    } catch (...) {
      // Not cached this time; the bytes still answer.
    }
  }
  co_return std::move(resp.body);
}

void CoverCache::prune() {
  pruneFolder(options_.directory);
}

void CoverCache::pruneFolder(const fs::path& directory) {
  struct Entry {
    fs::path path;
    std::uint64_t size;
    fs::file_time_type mtime;
  };
  try {
    std::vector<Entry> files;
    std::uint64_t total = 0;
    for (const auto& e : fs::directory_iterator(directory)) {
      std::error_code ec;
      if (!e.is_regular_file(ec)) continue;
      const auto size = e.file_size(ec);
      if (ec) continue;
      const auto mtime = e.last_write_time(ec);
      if (ec) continue;
      files.push_back({e.path(), size, mtime});
      total += size;
    }
    // Up to 300 MiB nothing is removed. Above it the oldest go first: of 400 files of 1 MiB each,
    // 160 are removed and the loop stops at 240 MiB.
    if (total <= kLimitBytes) return;
    std::sort(files.begin(), files.end(),
              [](const Entry& a, const Entry& b) { return a.mtime < b.mtime; });
    for (const auto& f : files) {
      if (total <= kTrimToBytes) break;
      std::error_code ec;
      // Only a file really removed lowers the total, so one that stays is made up for by removing
      // the next.
      if (fs::remove(f.path, ec) && !ec) total -= f.size;
    }
  } catch (...) {
  }
}

}  // namespace zevo::ui
