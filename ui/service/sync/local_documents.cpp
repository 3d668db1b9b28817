// The documents the UI builds itself: the listening statistics ("settings")
// and the JSON preference readers they share with the statistics screens.
#include <set>

#include "ui/base/settings_store.h"
#include "ui/service/sync/sync_service.h"
#include "ui/service/text_util.h"

namespace zevo::ui {
namespace {

// Entries kept in a statistics document: the last 1200 of the log and the first 300 of the
// history.
constexpr std::size_t kLogLimit = 1200;
constexpr std::size_t kHistoryLimit = 300;

std::string trim(const std::string& s) {
  return std::string(text::trim(s));
}

// Text with invalid UTF-8 gets replacement characters, where the default handler would throw.
std::string dump(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Looks through nested values for anything that counts: {"a":{"b":0}} holds nothing, {"a":[0,1]}
// does. Zero, "", false, null and empty containers all count as nothing.
bool holdsSomething(const Json& j) {
  if (j.is_number()) return j.get<double>() != 0.0;
  if (j.is_object() || j.is_array()) {
    for (const auto& v : j)
      if (holdsSomething(v)) return true;
    return false;
  }
  if (j.is_string()) return !j.get<std::string>().empty();
  return j.is_boolean() && j.get<bool>();
}

// Member-wise: numbers take the larger, objects merge, other values keep
// the local one. Nothing either side counted is lost.
Json mergeCounts(const Json& local, const Json& remote) {
  // {"x":3,"y":1} merged with {"x":2,"z":4} gives {"x":3,"y":1,"z":4}. Counts are not added up:
  // two devices that already exchanged totals would count the same listens twice, whereas the
  // larger number stays the same however often the merge runs.
  if (local.is_object() && remote.is_object()) {
    Json out = local;
    for (auto it = remote.begin(); it != remote.end(); ++it) {
      auto mine = out.find(it.key());
      out[it.key()] = mine == out.end() ? *it : mergeCounts(*mine, *it);
    }
    return out;
  }
  if (local.is_number() && remote.is_number())
    return local.get<double>() >= remote.get<double>() ? local : remote;
  // Values of different kinds end here too; a local null gives way to the other side.
  return local.is_null() ? remote : local;
}

// Entries are the same when their dumped text is. The first occurrence stays in its place, so the
// entries of `a` come before those found only in `b`, and repeats within one list go as well.
std::vector<Json> joinUnique(const std::vector<Json>& a, const std::vector<Json>& b) {
  std::vector<Json> out;
  std::set<std::string> seen;
  for (const auto* list : {&a, &b})
    for (const auto& item : *list)
      if (seen.insert(dump(item)).second) out.push_back(item);
  return out;
}

std::vector<Json> listMember(const Json& doc, const char* key) {
  std::vector<Json> out;
  auto it = doc.find(key);
  if (it == doc.end() || !it->is_array()) return out;
  for (const auto& item : *it)
    if (item.is_object()) out.push_back(item);
  return out;
}

Json mapMember(const Json& doc, const char* key) {
  auto it = doc.find(key);
  return it != doc.end() && it->is_object() ? *it : Json::object();
}

std::string statsDocText(std::vector<Json> log, std::vector<Json> hist, const Json& buckets,
                         const Json& year) {
  // Empty text stands for "no statistics". syncStatsDoc relies on it to tell a device with nothing
  // to send from one that has data.
  if (log.empty() && hist.empty() && bucketsAreEmpty(buckets) && year.empty()) return "";
  // The two lists are cut at opposite ends: a log of 1250 entries loses its first 50, a history of
  // 310 loses its last 10.
  if (log.size() > kLogLimit) log.erase(log.begin(), log.end() - kLogLimit);
  if (hist.size() > kHistoryLimit) hist.resize(kHistoryLimit);
  Json doc = Json::object();
  doc["v"] = 1;
  // Empty parts are left out, and applyStatsDoc leaves the setting of an absent part untouched.
  if (!log.empty()) doc["log"] = log;
  if (!hist.empty()) doc["hist"] = hist;
  if (!bucketsAreEmpty(buckets)) doc["buckets"] = buckets;
  if (!year.empty()) doc["year"] = year;
  return dump(doc);
}

}  // namespace

// Absent, empty or unparsable text and anything that is not a list all give an empty list; entries
// that are not objects are dropped.
std::vector<Json> readJsonList(const std::optional<std::string>& text) {
  std::vector<Json> out;
  if (!text || text->empty()) return out;
  const Json j = Json::parse(*text, nullptr, false);
  if (!j.is_array()) return out;
  for (const auto& item : j)
    if (item.is_object()) out.push_back(item);
  return out;
}

Json readJsonMap(const std::optional<std::string>& text) {
  if (!text || text->empty()) return Json::object();
  Json j = Json::parse(*text, nullptr, false);
  return j.is_object() ? j : Json::object();
}

// A settings store that fails to answer reads as an empty list, so callers need no handling of
// their own.
kit::Task<std::vector<Json>> readJsonListPref(SettingsStore& settings, std::string key) {
  try {
    co_return readJsonList(co_await settings.get(std::move(key)));
  } catch (...) {
  }
  co_return std::vector<Json>{};
}

kit::Task<Json> readJsonMapPref(SettingsStore& settings, std::string key) {
  try {
    co_return readJsonMap(co_await settings.get(std::move(key)));
  } catch (...) {
  }
  co_return Json::object();
}

// Blank text and anything that does not parse to an object become an empty object, so a merge can
// treat that side as having nothing.
Json parseJsonObjectOrEmpty(const std::string& text) {
  if (trim(text).empty()) return Json::object();
  Json j = Json::parse(text, nullptr, false);
  return j.is_object() ? j : Json::object();
}

bool bucketsAreEmpty(const Json& buckets) {
  return !holdsSomething(buckets);
}

kit::Task<std::string> buildStatsDoc(SettingsStore& settings) {
  auto log = co_await readJsonListPref(settings, "listen_log_v1");
  auto hist = co_await readJsonListPref(settings, "listen_history_v1");
  const Json buckets = co_await readJsonMapPref(settings, "listen_buckets_v1");
  const Json year = co_await readJsonMapPref(settings, "year_stats_v1");
  co_return statsDocText(std::move(log), std::move(hist), buckets, year);
}

// Writes only the parts that are present with the right type, one setting after another. Text that
// is empty or not an object changes nothing.
kit::Task<void> applyStatsDoc(SettingsStore& settings, std::string text) {
  if (text.empty()) co_return;
  const Json doc = Json::parse(text, nullptr, false);
  if (!doc.is_object()) co_return;
  try {
    if (auto it = doc.find("log"); it != doc.end() && it->is_array())
      co_await settings.set("listen_log_v1", dump(*it));
    if (auto it = doc.find("hist"); it != doc.end() && it->is_array())
      co_await settings.set("listen_history_v1", dump(*it));
    if (auto it = doc.find("buckets"); it != doc.end() && it->is_object())
      co_await settings.set("listen_buckets_v1", dump(*it));
    if (auto it = doc.find("year"); it != doc.end() && it->is_object())
      co_await settings.set("year_stats_v1", dump(*it));
  } catch (...) {
    // What was written stays written.
  }
}

// Takes lists and objects of the wrong type as empty, and applies the size limits after joining,
// so the result can be shorter than the two inputs together.
std::string mergeListeningStatsFallback(const std::string& local, const std::string& remote) {
  const Json a = parseJsonObjectOrEmpty(local);
  const Json b = parseJsonObjectOrEmpty(remote);
  return statsDocText(joinUnique(listMember(a, "log"), listMember(b, "log")),
                      joinUnique(listMember(a, "hist"), listMember(b, "hist")),
                      mergeCounts(mapMember(a, "buckets"), mapMember(b, "buckets")),
                      mergeCounts(mapMember(a, "year"), mapMember(b, "year")));
}

bool isTileCoverUrl(const std::string& text) {
  return text.starts_with("https://") || text.starts_with("http://") ||
         text.starts_with("/avatars/");
}

}  // namespace zevo::ui
