/*
 * Keeps JSON answers and their ETags per user and path, small bodies in memory and each entry as
 * files on disk. Reads try memory first, then the disk; store() and clear() change memory at once
 * and queue the disk work on one chain. While a clear is waiting, clears_pending_ shuts the disk
 * off for reads, since the old files may still be there. A failed disk read is a miss.
 */
#include "ui/service/etag_cache.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <vector>

#include "toolkit/async/blocking.h"
#include "toolkit/json/bounded_json.h"
#include "ui/service/fnv.h"
#include "ui/service/private_write.h"

namespace zevo::ui {
namespace fs = std::filesystem;

EtagCache::EtagCache(Options options) : options_(std::move(options)) {}

std::string EtagCache::cacheKey(std::string_view path) const {
  // The user id is part of the key, so each account has its own entry: for user 7, /api/me is
  // hashed as 7|/api/me, and without a userId function as 0|/api/me.
  const long long user = options_.userId ? options_.userId() : 0;
  return fnv1a64Hex(std::to_string(user) + "|" + std::string(path));
}

void EtagCache::rememberBody(const std::string& key, Json body) {
  // A body pushed out of memory takes its ETag along, so both are next read from the disk instead
  // of pairing a remembered ETag with a file.
  for (const auto& gone : bodies_.put(key, std::move(body))) etags_.erase(gone);
}

void EtagCache::rememberEtag(const std::string& key, std::optional<std::string> etag) {
  etags_.put(key, std::move(etag));
}

kit::Task<std::optional<Json>> EtagCache::readBody(std::string path) {
  const std::string key = cacheKey(path);
  if (const Json* hit = bodies_.get(key)) co_return *hit;
  if (clears_pending_ > 0) co_return std::nullopt;
  try {
    const fs::path file = options_.directory / key;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) co_return std::nullopt;
    const std::string text = readWholeFile(file);
    auto parsed = kit::parse_bounded_json(text, kit::JsonReadLimits{});
    // Text that is damaged, past the read limits or not an object is a miss.
    if (!parsed || !parsed->is_object()) co_return std::nullopt;
    if (text.size() <= kMemoryBodyBytes) rememberBody(key, *parsed);
    co_return std::move(*parsed);
  } catch (...) {
    co_return std::nullopt;
  }
}

kit::Task<std::optional<std::string>> EtagCache::readEtag(std::string path) {
  const std::string key = cacheKey(path);
  // A hit may itself be empty: it records that no ETag file was found and spares the disk check.
  if (const auto* hit = etags_.get(key)) co_return *hit;
  if (clears_pending_ > 0) co_return std::nullopt;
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

kit::Future<void> EtagCache::store(std::string path, const Json& body,
                                   std::optional<std::string> etag) {
  const std::string key = cacheKey(path);
  std::string text = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (text.size() <= kMemoryBodyBytes) {
    rememberBody(key, body);
    rememberEtag(key, etag);
  } else {
    // Both from the disk, where the body and its ETag change together.
    bodies_.erase(key);
    etags_.erase(key);
  }
  return chain_.run(
      [this, key, text = std::move(text), etag]() { return storeTask(key, text, etag); });
}

kit::Future<void> EtagCache::clear() {
  bodies_.clear();
  etags_.clear();
  // Raised now, not when the task runs, and counted because clears can overlap: reads return to
  // the disk after the last one.
  ++clears_pending_;
  return chain_.run([this]() { return clearTask(); });
}

namespace {

// Writes through "<target>.<n>.tmp"; a failure leaves the old file.
bool write_entry_file(const fs::path& target, std::uint64_t n, const std::string& data) {
  try {
    writeFileVia(target, target.string() + "." + std::to_string(n) + ".tmp", data);
    return true;
  } catch (...) {
    return false;  // writeFileVia removed its temporary file
  }
}

void prune_folder(const fs::path& dir) {
  struct Entry {
    fs::path path;
    fs::file_time_type mtime;
  };
  std::vector<Entry> bodies;
  const auto now = fs::file_time_type::clock::now();
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fe;
    const fs::path p = it->path();
    const std::string name = p.filename().string();
    const auto mtime = fs::last_write_time(p, fe);
    if (fe) continue;
    // Tested first, since an ETag's temporary file ends in .tmp too. The age limit of five minutes
    // spares a file that is just being written.
    if (name.ends_with(".tmp")) {
      if (now - mtime > std::chrono::seconds(300)) fs::remove(p, fe);
      continue;
    }
    if (name.ends_with(".etag")) continue;
    bodies.push_back({p, mtime});
  }
  if (bodies.size() <= EtagCache::kDiskBodies) return;
  std::sort(bodies.begin(), bodies.end(),
            [](const Entry& a, const Entry& b) { return a.mtime < b.mtime; });
  // The earliest written go first, since reading does not renew the time here; the cut goes down
  // to kDiskBodiesAfterPrune, not just to kDiskBodies.
  const std::size_t drop = bodies.size() - EtagCache::kDiskBodiesAfterPrune;
  for (std::size_t i = 0; i < drop; ++i) {
    std::error_code fe;
    fs::remove(bodies[i].path, fe);
    fs::remove(bodies[i].path.string() + ".etag", fe);
  }
}

// Plain functions: a lambda must not be a temporary of a co_await
// expression (g++ 12 destroys its captures twice).
kit::Future<void> store_on_thread(fs::path dir, std::string key, std::string text,
                                  std::optional<std::string> etag, std::uint64_t body_tmp,
                                  std::uint64_t etag_tmp, bool prune) {
  return kit::run_blocking([dir = std::move(dir), key = std::move(key), text = std::move(text),
                            etag = std::move(etag), body_tmp, etag_tmp, prune] {
    try {
      // Needed at each store, as a clear removes the folder itself.
      ensurePrivateDir(dir);
    } catch (...) {
      return;  // memory only until the folder can be made
    }
    // The body goes first: if the run stops between the two writes, the new body stands beside the
    // old ETag, not the old body beside a new one.
    const bool written = write_entry_file(dir / key, body_tmp, text);
    const fs::path etag_file = dir / (key + ".etag");
    if (!etag || !written) {
      // The old body never goes out with the new ETag: a 304 would bring
      // it back as the current answer.
      std::error_code ec;
      fs::remove(etag_file, ec);
    } else {
      write_entry_file(etag_file, etag_tmp, *etag);
    }
    if (prune) prune_folder(dir);
  });
}

kit::Future<void> remove_on_thread(fs::path dir) {
  return kit::run_blocking([dir = std::move(dir)] {
    std::error_code ec;
    fs::remove_all(dir, ec);
  });
}

}  // namespace

// The disk work (with its fsyncs) runs on a thread of its own; the chain
// keeps one task at a time, so the files see one writer.
kit::Task<void> EtagCache::storeTask(std::string key, std::string text,
                                     std::optional<std::string> etag) {
  bool prune = false;
  // Every kStoresPerPrune-th store also trims the folder; the count and the temporary numbers are
  // settled here, before the work leaves for its thread.
  if (++write_counter_ >= kStoresPerPrune) {
    write_counter_ = 0;
    prune = true;
  }
  const std::uint64_t body_tmp = temp_counter_++;
  const std::uint64_t etag_tmp = temp_counter_++;
  kit::Future<void> io = store_on_thread(options_.directory, std::move(key), std::move(text),
                                         std::move(etag), body_tmp, etag_tmp, prune);
  try {
    co_await std::move(io);
  } catch (...) {
  }
}

kit::Task<void> EtagCache::clearTask() {
  write_counter_ = 0;
  kit::Future<void> io = remove_on_thread(options_.directory);
  try {
    co_await std::move(io);
  } catch (...) {
  }
  // Lowered once the removal has ended, whether or not it threw, or disk reads would stay shut
  // off.
  --clears_pending_;
}

}  // namespace zevo::ui
