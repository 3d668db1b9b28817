/*
 * Keeps the metadata of downloaded tracks in one JSON file and finds their audio files by
 * hashed-free, hex-encoded names. Reading gives a plain vector by value, which callers may search
 * but which goes stale at the next change. Each change should go through changeOfflineIndex, whose
 * queue joins the read, the edit and the write into one step. Calling writeOfflineIndex with an
 * index read earlier would undo the changes made in between.
 */
#include "ui/downloads/offline_index.h"

#include <fmt/format.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "toolkit/async/clock.h"
#include "toolkit/async/serial_chain.h"
#include "toolkit/json/bounded_json.h"
#include "toolkit/plugins/app_dirs.h"
#include "ui/common/helpers/shared_functions.h"
#include "ui/downloads/offline_names.h"

namespace zevo::ui {
namespace fs = std::filesystem;
namespace {

constexpr const char* kIndexName = "_index.json";

// One chain for the whole process, made at first use; its order is what keeps two changes from
// overwriting each other.
kit::SerialChain& indexChain() {
  static kit::SerialChain chain;
  return chain;
}

// One entry from its JSON object; none when a member has the wrong type.
std::optional<OfflineEntry> entryFrom(const nlohmann::json& v) {
  OfflineEntry e;
  // A missing member passes and leaves the default; only a member of another type fails the entry.
  auto text = [&](const char* name, std::string& out) {
    auto it = v.find(name);
    if (it == v.end()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  if (!text("source", e.source) || !text("id", e.id) || !text("title", e.title) ||
      !text("artist", e.artist) || !text("artwork", e.artwork))
    return std::nullopt;
  if (auto it = v.find("durationSec"); it != v.end()) {
    if (!it->is_number()) return std::nullopt;
    e.durationSec = it->get<double>();
  }
  if (auto it = v.find("savedAt"); it != v.end()) {
    if (!it->is_number_integer()) return std::nullopt;
    e.savedAt = it->get<std::int64_t>();
    // Tells a stored time from an absent one, so addTracksToOfflineIndex knows whether there is a
    // time to keep.
    e.hasSavedAt = true;
  }
  if (auto it = v.find("musicFile"); it != v.end()) {
    if (!it->is_array()) return std::nullopt;
    for (const auto& n : *it) {
      // One element that is not a string rejects the entry as a whole, not just that name.
      if (!n.is_string()) return std::nullopt;
      e.musicFiles.push_back(n.get<std::string>());
    }
  }
  return e;
}

// With "_index.json.bad" already there, the file becomes "_index.json.bad2", then
// "_index.json.bad3" and so on. A failed rename is ignored.
void moveAside(const fs::path& file) {
  std::error_code ec;
  fs::path bad = file;
  bad += ".bad";
  for (int n = 2; fs::exists(bad, ec) && n < 1000; ++n) {
    bad = file;
    bad += fmt::format(".bad{}", n);
  }
  fs::rename(file, bad, ec);
}

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

fs::path offlineFolder() {
  return kit::AppDirs::support() / "offline";
}

std::optional<fs::path> offlineIndexFile() {
  std::error_code ec;
  const fs::path dir = offlineFolder();
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) return std::nullopt;
  return dir / kIndexName;
}

std::optional<fs::path> offlineAudioFile(const std::string& source, const std::string& id) {
  std::error_code ec;
  const fs::path f = offlineFolder() / (offlineFileKey(source, id) + ".audio");
  // file_size answers a huge number on failure, so ec is tested last.
  if (fs::is_regular_file(f, ec) && fs::file_size(f, ec) > 0 && !ec) return f;
  return std::nullopt;
}

std::optional<fs::path> offlineAudioFile(const core::Track& track) {
  return offlineAudioFile(track.source, track.id);
}

OfflineIndex readOfflineIndex() {
  OfflineIndex out;
  // The path is built without offlineIndexFile, so that reading never creates the folder.
  const fs::path file = offlineFolder() / kIndexName;
  std::error_code ec;
  if (!fs::exists(file, ec)) return out;
  std::ifstream in(file, std::ios::binary);
  if (!in) return out;
  std::stringstream ss;
  ss << in.rdbuf();
  in.close();
  auto parsed = kit::parse_bounded_json(ss.str());
  if (!parsed || !parsed->is_object()) {
    // Moving the unreadable file away frees the name, and a later write cannot replace its
    // contents.
    moveAside(file);
    return out;
  }
  for (auto it = parsed->begin(); it != parsed->end(); ++it) {
    if (!it.value().is_object()) continue;
    if (auto e = entryFrom(it.value())) out.emplace_back(it.key(), std::move(*e));
  }
  return out;
}

std::optional<OfflineEntry> offlineEntry(const OfflineIndex& index, const std::string& key) {
  for (const auto& [k, e] : index) {
    if (k == key) return e;
  }
  return std::nullopt;
}

std::string offlineIndexJson(const OfflineIndex& index) {
  // nlohmann's ordered_json keeps the members in the order written.
  nlohmann::ordered_json root = nlohmann::ordered_json::object();
  for (const auto& [key, e] : index) {
    nlohmann::ordered_json v = nlohmann::ordered_json::object();
    v["source"] = e.source;
    v["id"] = e.id;
    v["title"] = e.title;
    v["artist"] = e.artist;
    v["artwork"] = e.artwork;
    v["durationSec"] = e.durationSec;
    v["savedAt"] = e.savedAt;
    // Left out when empty, which entryFrom reads back as an empty list.
    if (!e.musicFiles.empty()) v["musicFile"] = e.musicFiles;
    root[key] = std::move(v);
  }
  // Compact output with non-ASCII text kept as UTF-8. The replace handler turns invalid bytes into
  // U+FFFD, where the default would throw and the index would not be written.
  return root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void writeOfflineIndex(const OfflineIndex& index) {
  const auto file = offlineIndexFile();
  if (!file) return;
  fs::path tmp = *file;
  tmp += ".tmp";
  std::error_code ec;
  {
    // The inner block closes the stream before the file is renamed.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out << offlineIndexJson(index);
    out.flush();
    // Checked after the flush, because a full disk may show only when the buffer is written out.
    if (!out) {
      out.close();
      fs::remove(tmp, ec);
      return;
    }
  }
  // Access is narrowed to the owner on the temporary file, so the index has these rights from the
  // moment it takes its final name.
  fs::permissions(tmp, fs::perms::owner_read | fs::perms::owner_write, ec);
  fs::rename(tmp, *file, ec);
  if (ec) fs::remove(tmp, ec);
}

void deleteOfflineIndexFile() {
  std::error_code ec;
  fs::remove(offlineFolder() / kIndexName, ec);
}

kit::Task<void> changeOfflineIndex(std::function<bool(OfflineIndex&)> change) {
  // Shared, so copying the step does not copy the change and the tracks it may hold.
  auto fn = std::make_shared<std::function<bool(OfflineIndex&)>>(std::move(change));
  std::function<kit::Task<void>()> step = [fn]() -> kit::Task<void> {
    OfflineIndex index = readOfflineIndex();
    if ((*fn)(index)) writeOfflineIndex(index);
    co_return;
  };
  co_await indexChain().run(std::move(step));
}

OfflineEntry offlineEntryFor(const core::Track& t, std::optional<std::int64_t> savedAtMs) {
  OfflineEntry e;
  e.source = t.source;
  e.id = t.id;
  e.title = t.title;
  e.artist = t.artist;
  e.artwork = t.artwork.value_or("");
  // A negative or NaN duration fails the comparison and is stored as 0.
  e.durationSec = t.duration_sec > 0 ? t.duration_sec : 0;
  e.savedAt = savedAtMs.value_or(nowMs());
  e.hasSavedAt = true;
  return e;
}

kit::Task<void> addTracksToOfflineIndex(std::vector<core::Track> tracks) {
  std::erase_if(tracks, [](const core::Track& t) {
    return t.source == "local" || isPlaceholderTrackInfo(t.title, t.artist);
  });
  if (tracks.empty()) co_return;
  std::function<bool(OfflineIndex&)> add = [tracks = std::move(tracks)](OfflineIndex& index) {
    // One clock reading for the batch, so tracks that are added together carry the same time.
    const std::int64_t now = nowMs();
    for (const auto& t : tracks) {
      OfflineEntry e = offlineEntryFor(t, now);
      const std::string key = t.key();
      bool found = false;
      // Also catches a track listed twice in the batch: the second one finds the entry the first
      // has just appended.
      for (auto& [k, old] : index) {
        if (k != key) continue;
        if (old.hasSavedAt) e.savedAt = old.savedAt;
        // Without this the Music-folder copies would no longer be known as ours and could not be
        // deleted with the track.
        e.musicFiles = old.musicFiles;
        old = e;
        found = true;
        break;
      }
      if (!found) index.emplace_back(key, std::move(e));
    }
    return true;
  };
  co_await changeOfflineIndex(std::move(add));
}

kit::Task<void> removeFromOfflineIndex(std::string source, std::string id) {
  const std::string key = source + ":" + id;
  std::function<bool(OfflineIndex&)> drop = [key](OfflineIndex& index) {
    // An unknown key erases nothing and answers false, so the file is not rewritten.
    return std::erase_if(index, [&](const auto& kv) { return kv.first == key; }) > 0;
  };
  co_await changeOfflineIndex(std::move(drop));
}

}  // namespace zevo::ui
