/*
 * Turns each counted listen, and the seconds played, into edits of JSON values kept as text in the
 * settings store. The public writers queue a step on the serial chain of the key they change, and
 * the private coroutine behind that step reads the stored value, edits it and writes it back.
 * Those private writers rely on the chain for their order, so calling one directly would let two
 * read-change-write passes overlap. Readers take no chain and answer unreadable text with an empty
 * list or object.
 */
#include "ui/stats/listen_stats.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "ui/base/app_revisions.h"
#include "ui/base/native/core_api.h"
#include "ui/base/settings_store.h"
#include "ui/common/helpers/shared_functions.h"
#include "ui/service/sync/sync_service.h"
#include "ui/shell/search/listen_history_reader.h"
#include "ui/stats/stats_json.h"
#include "ui/stats/stats_merge.h"
#include "ui/stats/stats_text.h"
#include "ui/stats/stats_time.h"

namespace zevo::ui {
using Json = nlohmann::json;

// The comparison is exact and case-sensitive. Both record() and updateYearStats() test it, so a
// track from another source changes none of the stored values.
bool isRecordedSource(const std::string& source) {
  return source == "soundcloud" || source == "youtube" || source == "bandcamp";
}

// These one-letter members are the stored format: frontOfHistory(), loadListenHistory() and
// entryKey() read them back by name, so renaming one would orphan the entries already in the
// store.
Json listenEntry(const core::Track& t, std::int64_t atMs) {
  Json e = Json::object();
  e["s"] = t.source;
  e["i"] = t.id;
  e["t"] = t.title;
  e["a"] = t.artist;
  if (t.artwork && !t.artwork->empty()) {
    // An empty artwork string is stored as null, just like a missing one. loadListenHistory()
    // accepts a string or null here and skips an entry with anything else.
    e["w"] = *t.artwork;
  } else {
    e["w"] = nullptr;
  }
  // NaN, infinite and negative durations become 0, which loadListenHistory() treats as "unknown".
  // JSON has no way to write NaN or infinity.
  e["d"] = std::isfinite(t.duration_sec) && t.duration_sec > 0 ? t.duration_sec : 0.0;
  e["at"] = atMs;
  return e;
}

// Source "youtube" with id "x1" gives "youtube:x1"; an entry with neither field gives ":".
std::string entryKey(const Json& e) {
  return jsonText(e, "s") + ":" + jsonText(e, "i");
}

std::int64_t entryAt(const Json& e) {
  return jsonInt(jsonMember(e, "at"));
}

// The text is compact, without line breaks. Bytes that are not valid UTF-8 become the replacement
// character; with the library's default handler one bad title would throw and stop the whole value
// from being written.
std::string statsJsonText(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

ListenStats::ListenStats(ListenStatsDeps deps) : deps_(std::move(deps)) {}

// Parsing with exceptions off yields a discarded value for broken text, which is no array, so the
// result is empty. Elements that are not objects are left out, and the next write of the list
// drops them from the store too. Errors of the settings read itself pass through to the caller.
kit::Task<std::vector<Json>> ListenStats::readList(std::string key) {
  const std::optional<std::string> text = co_await deps_.settings->get(std::move(key));
  std::vector<Json> out;
  if (!text || text->empty()) co_return out;
  Json j = Json::parse(*text, nullptr, false);
  if (!j.is_array()) co_return out;
  for (auto& e : j)
    if (e.is_object()) out.push_back(std::move(e));
  co_return out;
}

kit::Task<Json> ListenStats::readObject(std::string key) {
  const std::optional<std::string> text = co_await deps_.settings->get(std::move(key));
  if (!text || text->empty()) co_return Json::object();
  Json j = Json::parse(*text, nullptr, false);
  co_return j.is_object() ? j : Json::object();
}

// The value is taken by reference, so the caller must keep it alive until the await ends. The
// callers here hold it in a named local of their own frame.
kit::Task<void> ListenStats::write(std::string key, const Json& value) {
  std::string text = statsJsonText(value);
  co_await deps_.settings->set(std::move(key), std::move(text));
}

kit::Task<void> ListenStats::writeText(std::string key, std::string text) {
  co_await deps_.settings->set(std::move(key), std::move(text));
}

// A read that throws gives an empty list, the same answer as for a key that was never written. The
// two readers of objects below do likewise with an empty object.
kit::Task<std::vector<Json>> ListenStats::readListenHistoryRaw() {
  try {
    co_return co_await readList(kListenHistoryKey);
  } catch (...) {
  }
  co_return std::vector<Json>{};
}

kit::Task<std::vector<Json>> ListenStats::readListenLog() {
  try {
    co_return co_await readList(kListenLogKey);
  } catch (...) {
  }
  co_return std::vector<Json>{};
}

kit::Task<Json> ListenStats::readListenBuckets() {
  try {
    co_return co_await readObject(kListenBucketsKey);
  } catch (...) {
  }
  co_return Json::object();
}

kit::Task<Json> ListenStats::readYearStats() {
  try {
    co_return co_await readObject(kYearStatsKey);
  } catch (...) {
  }
  co_return Json::object();
}

// Chain steps are queued from plain lambdas that hold copies of their
// arguments and call a member coroutine; each queued step is named before
// it is awaited (g++ 12 miscompiles a lambda inside a co_await expression).
kit::Task<void> ListenStats::record(core::Track track) {
  if (!isRecordedSource(track.source)) co_return;
  if (isPlaceholderTrackInfo(track.title, track.artist)) co_return;
  // The time is taken once, before any waiting, so the history entry, the log entry and the year's
  // day all carry the same moment even if a chain is busy.
  const std::int64_t now = statsNowMs();
  {
    auto queued = history_.run([this, track, now] { return frontOfHistory(track, now); });
    co_await std::move(queued);
  }
  // The bump follows the awaited history write, so a listener that rereads the history finds the
  // new entry.
  bump(listenStatsRevision());
  {
    auto queued = log_.run([this, track, now] { return appendToLog(track, now); });
    co_await std::move(queued);
  }
  {
    auto queued = year_.run([this, track, now] { return updateYearStats(track, now); });
    co_await std::move(queued);
  }
  // The sync is requested after all three steps have been awaited, so what it reads from the store
  // can include this listen.
  if (deps_.requestSync) deps_.requestSync();
}

// Any older entry of the same source and id goes first, so a replay moves the track to the front.
// With 300 entries stored, a replay removes one and adds one, while a new track makes 301 and the
// resize cuts off the oldest.
kit::Task<void> ListenStats::frontOfHistory(core::Track track, std::int64_t now) {
  std::vector<Json> list = co_await readListenHistoryRaw();
  std::erase_if(list, [&](const Json& e) {
    return jsonText(e, "s") == track.source && jsonText(e, "i") == track.id;
  });
  list.insert(list.begin(), listenEntry(track, now));
  if (list.size() > kHistoryCap) list.resize(kHistoryCap);
  // The parentheses matter: with braces the JSON library may take the list as the one element of
  // an outer array.
  const Json all(list);
  co_await write(kListenHistoryKey, all);
}

// Replays stay as separate entries here, unlike in the history. An entry exactly 35 days old is
// kept, and one without a usable "at" counts as time 0 and is dropped.
kit::Task<void> ListenStats::appendToLog(core::Track track, std::int64_t now) {
  std::vector<Json> list = co_await readListenLog();
  const std::int64_t cutoff = now - kLogWindowMs;
  std::erase_if(list, [&](const Json& e) { return entryAt(e) < cutoff; });
  list.push_back(listenEntry(track, now));
  // Old entries lie at the start, so the surplus is cut there: 1201 entries lose the first one.
  if (list.size() > kLogCap) list.erase(list.begin(), list.end() - kLogCap);
  const Json all(list);
  co_await write(kListenLogKey, all);
}

// Edits the member of the current year inside an object keyed by year. The other years are read
// and written back unchanged, and a member of the wrong type is started afresh.
kit::Task<void> ListenStats::updateYearStats(core::Track track, std::int64_t now) {
  if (!isRecordedSource(track.source)) co_return;
  const LocalTime lt = localTimeOf(now);
  const std::string yearKey = std::to_string(lt.year);
  Json all = co_await readYearStats();
  Json year = jsonMember(all, yearKey.c_str());
  if (!year.is_object()) year = Json::object();
  // A track of unknown length counts as 180 seconds, so it still adds to the year's time: 10 plays
  // and 2000 seconds become 11 and 2180.
  const double d =
      std::isfinite(track.duration_sec) && track.duration_sec > 0 ? track.duration_sec : 180.0;
  year["plays"] = jsonInt(jsonMember(year, "plays")) + 1;
  year["sec"] = jsonReal(jsonMember(year, "sec")) + d;
  // The set removes duplicates and sorts, so a second listen on the same day leaves the list of
  // days as it was.
  std::set<std::string> days;
  if (const Json stored = jsonMember(year, "days"); stored.is_array())
    for (const auto& v : stored)
      if (v.is_string() && !v.get<std::string>().empty()) days.insert(v.get<std::string>());
  days.insert(dayKey(now));
  year["days"] = Json(std::vector<std::string>(days.begin(), days.end()));
  Json months = jsonMember(year, "months");
  if (!months.is_object()) months = Json::object();
  const std::string month = std::to_string(lt.month);
  months[month] = jsonInt(jsonMember(months, month.c_str())) + 1;
  year["months"] = months;
  Json artists = jsonMember(year, "artists");
  if (!artists.is_object()) artists = Json::object();
  if (const std::string artist = trimmedStatsText(track.artist); !artist.empty()) {
    // The count is raised before the list is cut to its limit of 40, so the artist just played is
    // weighed with this listen included. The tracks below follow the same order with 60.
    artists[artist] = jsonInt(jsonMember(artists, artist.c_str())) + 1;
    artists = keepHighest(artists, 40, [](const Json& v) { return jsonInt(v); });
  }
  year["artists"] = artists;
  Json tracks = jsonMember(year, "tracks");
  if (!tracks.is_object()) tracks = Json::object();
  const std::string key = track.key();
  // The entry is built anew, so title, artwork and duration follow the latest listen, and only the
  // count "n" is carried over from the old one. Without artwork "w" is left out, not set to null
  // as in listenEntry().
  Json entry = Json::object();
  entry["s"] = track.source;
  entry["i"] = track.id;
  entry["t"] = track.title;
  entry["a"] = track.artist;
  if (track.artwork && !track.artwork->empty()) entry["w"] = *track.artwork;
  entry["d"] = d;
  entry["n"] = jsonInt(jsonMember(jsonMember(tracks, key.c_str()), "n")) + 1;
  tracks[key] = entry;
  tracks = keepHighest(tracks, 60, [](const Json& v) { return jsonInt(jsonMember(v, "n")); });
  year["tracks"] = tracks;
  all[yearKey] = year;
  co_await write(kYearStatsKey, all);
}

// One NaN or infinity added to a running sum would spoil that day's total and the day part for
// good, so such values stop here.
kit::Task<void> ListenStats::addListenedSeconds(double seconds) {
  if (!std::isfinite(seconds)) co_return;
  {
    auto queued = buckets_.run([this, seconds] { return addToBuckets(seconds); });
    co_await std::move(queued);
  }
}

kit::Task<void> ListenStats::addToBuckets(double seconds) {
  // The clock is read inside the queued step, so the seconds go to the day and day part in which
  // the step runs.
  const std::int64_t now = statsNowMs();
  const Json stored = co_await readListenBuckets();
  Json days = jsonMember(stored, "days");
  if (!days.is_object()) days = Json::object();
  const std::string today = dayKey(now);
  days[today] = jsonReal(jsonMember(days, today.c_str())) + seconds;
  // Day keys are compared as text, which relies on dayKey() giving text that sorts by date. The
  // cutoff day itself is kept, so today and the 14 days before it can remain.
  const std::string cutoff = dayKey(now - 14 * kDayMs);
  Json kept = Json::object();
  for (auto it = days.begin(); it != days.end(); ++it)
    if (!(it.key() < cutoff)) kept[it.key()] = it.value();
  std::vector<double> parts;
  if (const Json p = jsonMember(stored, "parts"); p.is_array()) {
    for (const auto& v : p) parts.push_back(jsonReal(v));
  } else {
    parts.assign(4, 0.0);
  }
  while (parts.size() < 4) parts.push_back(0);
  // Each part covers six hours: hour 14 goes to index 2 and hour 23 to index 3. The padding above
  // ensures that these indexes exist even if the stored array was shorter.
  parts[std::size_t(localTimeOf(now).hour / 6)] += seconds;
  Json out = Json::object();
  out["days"] = kept;
  out["parts"] = parts;
  co_await write(kListenBucketsKey, out);
}

// Reads without waiting for the chain, then builds the tracks one after another, so the result
// keeps the stored order.
kit::Task<std::vector<ListenedTrack>> ListenStats::loadListenHistory() {
  const std::vector<Json> raw = co_await readListenHistoryRaw();
  std::vector<ListenedTrack> out;
  bool dropped = false;
  for (const Json& e : raw) {
    const std::string t = jsonText(e, "t");
    const std::string a = jsonText(e, "a");
    if (isPlaceholderTrackInfo(t, a)) {
      dropped = true;
      continue;
    }
    const Json s = jsonMember(e, "s"), i = jsonMember(e, "i"), w = jsonMember(e, "w");
    // A malformed entry is skipped without setting `dropped`, so it stays in the store; only
    // placeholder entries trigger the removal below.
    if (!s.is_string() || !i.is_string() || !(w.is_string() || w.is_null())) continue;
    core::Track ref;
    ref.source = s.get<std::string>();
    ref.id = i.get<std::string>();
    ref.title = t;
    ref.artist = a;
    if (w.is_string()) ref.artwork = w.get<std::string>();
    try {
      if (!deps_.trackFromLink) continue;
      core::Track built = co_await deps_.trackFromLink(ref);
      const double d = jsonReal(jsonMember(e, "d"));
      // The stored duration only fills a gap. The negated test also holds for NaN, which a plain
      // "<= 0" would let through.
      if (d > 0 && !(built.duration_sec > 0)) built.duration_sec = d;
      out.push_back({std::move(built), entryAt(e)});
    } catch (...) {
      // Left out of the result, kept in the store.
    }
  }
  // The removal rereads the store in its own chain step and does not write `raw` back, since a
  // listen may have been recorded while the tracks were being built.
  if (dropped) {
    {
      auto queued = history_.run([this] { return dropHistoryPlaceholders(); });
      co_await std::move(queued);
    }
  }
  co_return out;
}

kit::Task<void> ListenStats::dropHistoryPlaceholders() {
  std::vector<Json> list = co_await readListenHistoryRaw();
  const auto before = list.size();
  std::erase_if(list, [](const Json& e) {
    return isPlaceholderTrackInfo(jsonText(e, "t"), jsonText(e, "a"));
  });
  if (list.size() == before) co_return;
  const Json all(list);
  co_await write(kListenHistoryKey, all);
}

kit::Task<void> ListenStats::clearListenHistory() {
  {
    // Going through the chain puts the clear after listens that are already queued, so they are
    // wiped too, while a listen queued later survives it.
    auto queued = history_.run([this] { return writeText(kListenHistoryKey, "[]"); });
    co_await std::move(queued);
  }
  bump(listenStatsRevision());
}

// `drop` is copied into the queued step and runs after a wait, so whatever it captures must live
// until this task ends.
kit::Task<void> ListenStats::pruneLog(std::function<bool(const Json&)> drop) {
  {
    auto queued = log_.run([this, drop] { return pruneLogNow(drop); });
    co_await std::move(queued);
  }
}

kit::Task<void> ListenStats::pruneLogNow(std::function<bool(const Json&)> drop) {
  std::vector<Json> list = co_await readListenLog();
  const auto before = list.size();
  std::erase_if(list, drop);
  if (list.size() == before) co_return;
  const Json all(list);
  co_await write(kListenLogKey, all);
}

// Text that does not parse to an object is ignored as a whole, and a part that is absent or of the
// wrong type is skipped by itself. The parts are applied one after another, and an exception ends
// the loop, leaving the later parts unapplied.
kit::Task<void> ListenStats::applyDocument(std::string text) {
  if (text.empty()) co_return;
  const Json doc = Json::parse(text, nullptr, false);
  if (!doc.is_object()) co_return;
  // Ties a member of the document to its settings key, the JSON type it must have and the chain
  // that guards the key.
  struct Part {
    const char* member;
    const char* key;
    bool array;
    kit::SerialChain* chain;
  };
  const Part parts[] = {{"log", kListenLogKey, true, &log_},
                        {"hist", kListenHistoryKey, true, &history_},
                        {"buckets", kListenBucketsKey, false, &buckets_},
                        {"year", kYearStatsKey, false, &year_}};
  try {
    for (const Part& p : parts) {
      const Json value = jsonMember(doc, p.member);
      if (p.array ? !value.is_array() : !value.is_object()) continue;
      std::string key = p.key, member = p.member;
      {
        auto queued =
            p.chain->run([this, key, member, value] { return applyPart(key, member, value); });
        co_await std::move(queued);
      }
    }
  } catch (...) {
    // What was written stays written.
  }
}

kit::Task<void> ListenStats::applyPart(std::string key, std::string member, Json incoming) {
  // The document merged from this device's statistics was built before the
  // pass's waits; a listen recorded meanwhile is in the key and not in it.
  // Merging the two by the document's rules keeps both, the incoming side
  // winning ties.
  const std::optional<std::string> text = co_await deps_.settings->get(key);
  // Each side is wrapped as a document with just this one member, so the merge for whole documents
  // can serve a single part. If the stored text is broken or of another type, `mine` stays empty.
  Json mine = Json::object(), theirs = Json::object();
  if (text && !text->empty()) {
    Json current = Json::parse(*text, nullptr, false);
    if (current.is_array() == incoming.is_array() && current.is_object() == incoming.is_object())
      mine[member] = std::move(current);
  }
  // The type must be noted before `incoming` is moved from on the next line.
  const bool list = incoming.is_array();
  theirs[member] = std::move(incoming);
  const Json merged =
      Json::parse(mergeListeningStats(statsJsonText(mine), statsJsonText(theirs), statsNowMs()),
                  nullptr, false);
  Json value = merged.is_object() ? jsonMember(merged, member.c_str()) : Json();
  // Whatever the merge returns, the key ends up with the type its reader expects, if need be an
  // empty one.
  if (list ? !value.is_array() : !value.is_object()) value = list ? Json::array() : Json::object();
  co_await writeText(std::move(key), statsJsonText(value));
}

// Built on the first call and not deleted, so chain steps that hold `this` cannot outlive the
// object, even while the process exits.
ListenStats& listenStats() {
  static ListenStats* stats = [] {
    ListenStatsDeps deps;
    deps.settings = &nativeSettings();
    // A listen asks for a sync of the statistics document 2 s later.
    deps.requestSync = [] { scheduleSync(std::chrono::seconds(2)); };
    // The lambda captures nothing and takes its argument by value, so the coroutine's data lives
    // in its own frame and not in the closure.
    deps.trackFromLink = [](core::Track r) -> kit::Task<core::Track> {
      co_return co_await native::trackFromLink(r.source, r.id, r.title, r.artist, r.artwork);
    };
    return new ListenStats(std::move(deps));
  }();
  return *stats;
}

}  // namespace zevo::ui
