#include "ui/service/etag_cache.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <vector>

#include "ui/service/fnv.h"
#include "ui/service/private_write.h"

namespace zevo::ui {
namespace fs = std::filesystem;

EtagCache::EtagCache(Options options) : options_(std::move(options)) {}

std::string EtagCache::cacheKey(std::string_view path) const {
  const long long user = options_.userId ? options_.userId() : 0;
  return fnv1a64Hex(std::to_string(user) + "|" + std::string(path));
}

void EtagCache::rememberBody(const std::string& key, Json body) {
  for (const auto& gone : bodies_.put(key, std::move(body))) etags_.erase(gone);
}

void EtagCache::rememberEtag(const std::string& key, std::optional<std::string> etag) {
  etags_.put(key, std::move(etag));
}

kit::Task<std::optional<Json>> EtagCache::readBody(std::string path) {
  const std::string key = cacheKey(path);
  if (const Json* hit = bodies_.get(key)) co_return *hit;
  try {
    const fs::path file = options_.directory / key;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) co_return std::nullopt;
    Json j = Json::parse(readWholeFile(file), nullptr, false);
    if (!j.is_object()) co_return std::nullopt;
    rememberBody(key, j);
    co_return j;
  } catch (...) {
    co_return std::nullopt;
  }
}

kit::Task<std::optional<std::string>> EtagCache::readEtag(std::string path) {
  const std::string key = cacheKey(path);
  if (const auto* hit = etags_.get(key)) co_return *hit;
  try {
    const fs::path file = options_.directory / (key + ".etag");
    std::error_code ec;
    const bool exists = fs::exists(file, ec);
    if (ec) co_return std::nullopt;
    if (!exists) {
      rememberEtag(key, std::nullopt);
      co_return std::nullopt;
    }
    std::string etag = readWholeFile(file);
    rememberEtag(key, etag);
    co_return etag;
  } catch (...) {
    co_return std::nullopt;
  }
}

kit::Future<void> EtagCache::store(std::string path, Json body, std::optional<std::string> etag) {
  const std::string key = cacheKey(path);
  std::string text = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  rememberBody(key, std::move(body));
  rememberEtag(key, etag);
  return chain_.run(
      [this, key, text = std::move(text), etag]() { return storeTask(key, text, etag); });
}

kit::Future<void> EtagCache::clear() {
  bodies_.clear();
  etags_.clear();
  return chain_.run([this]() { return clearTask(); });
}

void EtagCache::writeFile(const fs::path& target, const std::string& data) {
  const fs::path temp = target.string() + "." + std::to_string(temp_counter_++) + ".tmp";
  try {
    writeFileVia(target, temp, data);
  } catch (...) {
    // writeFileVia removed its temporary file; the entry stays in memory.
  }
}

kit::Task<void> EtagCache::storeTask(std::string key, std::string text,
                                     std::optional<std::string> etag) {
  try {
    if (!dir_ready_) {
      ensurePrivateDir(options_.directory);
      dir_ready_ = true;
    }
    writeFile(options_.directory / key, text);
    const fs::path etag_file = options_.directory / (key + ".etag");
    if (!etag) {
      std::error_code ec;
      fs::remove(etag_file, ec);
    } else {
      writeFile(etag_file, *etag);
    }
    if (++write_counter_ >= kStoresPerPrune) {
      write_counter_ = 0;
      prune();
    }
  } catch (...) {
  }
  co_return;
}

void EtagCache::prune() {
  struct Entry {
    fs::path path;
    fs::file_time_type mtime;
  };
  std::vector<Entry> bodies;
  const auto now = fs::file_time_type::clock::now();
  std::error_code ec;
  for (fs::directory_iterator it(options_.directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fe;
    const fs::path p = it->path();
    const std::string name = p.filename().string();
    const auto mtime = fs::last_write_time(p, fe);
    if (fe) continue;
    if (name.ends_with(".tmp")) {
      if (now - mtime > std::chrono::seconds(300)) fs::remove(p, fe);
      continue;
    }
    if (name.ends_with(".etag")) continue;
    bodies.push_back({p, mtime});
  }
  if (bodies.size() <= kDiskBodies) return;
  std::sort(bodies.begin(), bodies.end(),
            [](const Entry& a, const Entry& b) { return a.mtime < b.mtime; });
  const std::size_t drop = bodies.size() - kDiskBodiesAfterPrune;
  for (std::size_t i = 0; i < drop; ++i) {
    std::error_code fe;
    fs::remove(bodies[i].path, fe);
    fs::remove(bodies[i].path.string() + ".etag", fe);
  }
}

kit::Task<void> EtagCache::clearTask() {
  std::error_code ec;
  fs::remove_all(options_.directory, ec);
  dir_ready_ = false;
  write_counter_ = 0;
  co_return;
}

}  // namespace zevo::ui
