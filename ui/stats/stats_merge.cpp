/*
 * Merges two stored copies of the listening statistics into one JSON text. Each text is parsed to
 * an object, then the log, history, day buckets and years are merged separately, and only sections
 * with content are written back. Totals take the larger side instead of the sum, so listening
 * present in both copies is not counted twice. Where two entries tie in the log, history or
 * tracks, the remote one wins because it is visited second. Members outside these sections are not
 * carried over.
 */
#include "ui/stats/stats_merge.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "ui/stats/listen_stats.h"
#include "ui/stats/stats_json.h"
#include "ui/stats/stats_time.h"

namespace zevo::ui {
using Json = nlohmann::json;

namespace {

// Blank text, broken JSON and JSON that is not an object all become an empty object: parse is told
// not to throw and returns a discarded value, which is no object.
Json objectOrEmpty(const std::string& text) {
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return Json::object();
  Json j = Json::parse(text, nullptr, false);
  return j.is_object() ? j : Json::object();
}

std::vector<Json> mergedLog(const Json& a, const Json& b, std::int64_t now) {
  const std::int64_t cutoff = now - kLogWindowMs;
  std::map<std::string, Json> byKey;
  for (const Json* doc : {&a, &b}) {
    const Json& log = jsonMember(*doc, "log");
    if (!log.is_array()) continue;
    for (const Json& e : log) {
      if (!e.is_object()) continue;
      const std::int64_t at = jsonInt(jsonMember(e, "at"));
      if (at < cutoff) continue;
      // Entries agreeing in s, i and at collapse into one, so an entry held by both sides appears
      // once; the same s and i at another time stays separate.
      byKey[jsonText(e, "s") + ":" + jsonText(e, "i") + ":" + std::to_string(at)] = e;
    }
  }
  std::vector<Json> out;
  for (auto& [k, e] : byKey) out.push_back(std::move(e));
  // The map is ordered by key, so the time order has to be made here; the cap below relies on it
  // to cut the oldest entries from the front.
  std::stable_sort(out.begin(), out.end(), [](const Json& x, const Json& y) {
    return jsonInt(jsonMember(x, "at")) < jsonInt(jsonMember(y, "at"));
  });
  if (out.size() > kLogCap) out.erase(out.begin(), out.end() - kLogCap);
  return out;
}

std::vector<Json> mergedHistory(const Json& a, const Json& b) {
  std::map<std::string, Json> byKey;
  for (const Json* doc : {&a, &b}) {
    const Json& hist = jsonMember(*doc, "hist");
    if (!hist.is_array()) continue;
    for (const Json& e : hist) {
      if (!e.is_object()) continue;
      const std::string key = jsonText(e, "s") + ":" + jsonText(e, "i");
      const std::int64_t at = jsonInt(jsonMember(e, "at"));
      auto it = byKey.find(key);
      if (it != byKey.end()) {
        const Json& stored = jsonMember(it->second, "at");
        // One entry is kept per s and i, the latest. A stored entry with no time ranks as -1,
        // below an incoming one, whose missing time reads as 0. On equal times the incoming entry
        // replaces the stored one.
        const std::int64_t storedAt = stored.is_null() ? -1 : jsonInt(stored);
        if (at < storedAt) continue;
      }
      byKey[key] = e;
    }
  }
  std::vector<Json> out;
  for (auto& [k, e] : byKey) out.push_back(std::move(e));
  std::stable_sort(out.begin(), out.end(), [](const Json& x, const Json& y) {
    return jsonInt(jsonMember(x, "at")) > jsonInt(jsonMember(y, "at"));
  });
  if (out.size() > kHistoryCap) out.resize(kHistoryCap);
  return out;
}

Json mergedBuckets(const Json& a, const Json& b, std::int64_t now) {
  // Day keys are compared as text, which works only while their text order is their date order.
  // Days before the one 14 days back are dropped.
  const std::string cutoff = dayKey(now - 14 * kDayMs);
  std::map<std::string, double> days;
  double parts[4] = {0, 0, 0, 0};
  for (const Json* doc : {&a, &b}) {
    const Json& buckets = jsonMember(*doc, "buckets");
    if (!buckets.is_object()) continue;
    if (const Json& d = jsonMember(buckets, "days"); d.is_object()) {
      for (auto it = d.begin(); it != d.end(); ++it) {
        if (it.key() < cutoff || !it.value().is_number()) continue;
        const double v = jsonReal(it.value());
        auto found = days.find(it.key());
        // A missing day counts as 0, so zero and negative values are never stored. With 12.5 on
        // one side and 9 on the other, 12.5 stays.
        const double sofar = found == days.end() ? 0 : found->second;
        if (v > sofar) days[it.key()] = v;
      }
    }
    if (const Json& p = jsonMember(buckets, "parts"); p.is_array()) {
      for (std::size_t i = 0; i < 4 && i < p.size(); ++i)
        if (p[i].is_number() && jsonReal(p[i]) > parts[i]) parts[i] = jsonReal(p[i]);
    }
  }
  Json out = Json::object();
  if (!days.empty()) {
    Json d = Json::object();
    for (const auto& [k, v] : days) d[k] = v;
    out["days"] = d;
  }
  // All four parts are written as soon as one is above zero, so each keeps its position; with none
  // above zero the member is left out.
  if (std::any_of(std::begin(parts), std::end(parts), [](double v) { return v > 0; }))
    out["parts"] = Json::array({parts[0], parts[1], parts[2], parts[3]});
  return out;
}

// The rows as an object, keeping the `cap` with the highest count.
Json highest(std::vector<std::pair<std::string, Json>> rows, std::size_t cap,
             const std::function<std::int64_t(const Json&)>& count) {
  Json out = Json::object();
  for (auto& [k, v] : rows) out[k] = std::move(v);
  return keepHighest(out, cap, count);
}

Json mergedYearStats(const Json& l, const Json& r) {
  Json out = Json::object();
  out["plays"] = std::max(jsonInt(jsonMember(l, "plays")), jsonInt(jsonMember(r, "plays")));
  out["sec"] = std::max(jsonReal(jsonMember(l, "sec")), jsonReal(jsonMember(r, "sec")));
  std::set<std::string> days;
  for (const Json* side : {&l, &r})
    if (const Json& d = jsonMember(*side, "days"); d.is_array())
      for (const Json& v : d)
        if (v.is_string()) days.insert(v.get<std::string>());
  if (!days.empty()) out["days"] = Json(std::vector<std::string>(days.begin(), days.end()));
  // Takes the larger of the two counts key by key and drops those not above zero: 3 and 5 give 5,
  // not 8.
  auto larger = [&](const char* key) {
    std::map<std::string, std::int64_t> m;
    std::vector<std::string> order;
    for (const Json* side : {&l, &r}) {
      const Json& o = jsonMember(*side, key);
      if (!o.is_object()) continue;
      for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it.value().is_number()) continue;
        const std::int64_t v = jsonInt(it.value());
        auto found = m.find(it.key());
        if (found == m.end()) {
          order.push_back(it.key());
          m[it.key()] = v;
        } else if (v > found->second) {
          found->second = v;
        }
      }
    }
    std::vector<std::pair<std::string, Json>> rows;
    for (const auto& k : order)
      if (m[k] > 0) rows.emplace_back(k, Json(m[k]));
    return rows;
  };
  if (auto months = larger("months"); !months.empty()) {
    Json m = Json::object();
    for (auto& [k, v] : months) m[k] = std::move(v);
    out["months"] = m;
  }
  if (auto artists = larger("artists"); !artists.empty())
    out["artists"] = highest(std::move(artists), 40, [](const Json& v) { return jsonInt(v); });
  std::map<std::string, Json> tracks;
  std::vector<std::string> order;
  for (const Json* side : {&l, &r}) {
    const Json& o = jsonMember(*side, "tracks");
    if (!o.is_object()) continue;
    for (auto it = o.begin(); it != o.end(); ++it) {
      if (!it.value().is_object()) continue;
      auto found = tracks.find(it.key());
      if (found == tracks.end()) {
        order.push_back(it.key());
        tracks[it.key()] = it.value();
      } else if (jsonInt(jsonMember(it.value(), "n")) >= jsonInt(jsonMember(found->second, "n"))) {
        // The whole entry is replaced, so its fields all come from the side with the larger n and
        // are never mixed.
        found->second = it.value();
      }
    }
  }
  if (!tracks.empty()) {
    std::vector<std::pair<std::string, Json>> rows;
    for (const auto& k : order) rows.emplace_back(k, tracks[k]);
    out["tracks"] =
        highest(std::move(rows), 60, [](const Json& v) { return jsonInt(jsonMember(v, "n")); });
  }
  return out;
}

}  // namespace

std::string mergeListeningStats(const std::string& local, const std::string& remote,
                                std::int64_t now) {
  const Json a = objectOrEmpty(local);
  const Json b = objectOrEmpty(remote);
  if (a.empty() && b.empty()) return "";
  const std::vector<Json> log = mergedLog(a, b, now);
  const std::vector<Json> hist = mergedHistory(a, b);
  const Json buckets = mergedBuckets(a, b, now);
  Json year = Json::object();
  std::vector<std::string> years;
  for (const Json* doc : {&a, &b})
    if (const Json& y = jsonMember(*doc, "year"); y.is_object())
      for (auto it = y.begin(); it != y.end(); ++it)
        if (std::find(years.begin(), years.end(), it.key()) == years.end())
          years.push_back(it.key());
  for (const std::string& key : years) {
    // A year held by one side only is merged with an empty object, so it still passes through the
    // caps of 40 artists and 60 tracks.
    auto side = [&](const Json& doc) {
      const Json& v = jsonMember(jsonMember(doc, "year"), key.c_str());
      return v.is_object() ? v : Json::object();
    };
    year[key] = mergedYearStats(side(a), side(b));
  }
  // Input that parsed can still yield nothing, for instance when it holds only log entries that
  // are too old; the answer is then the same empty text as for two empty inputs.
  if (log.empty() && hist.empty() && buckets.empty() && year.empty()) return "";
  Json doc = Json::object();
  doc["v"] = 1;
  if (!log.empty()) doc["log"] = log;
  if (!hist.empty()) doc["hist"] = hist;
  if (!buckets.empty()) doc["buckets"] = buckets;
  if (!year.empty()) doc["year"] = year;
  return statsJsonText(doc);
}

std::string mergeListeningStats(const std::string& local, const std::string& remote) {
  return mergeListeningStats(local, remote, statsNowMs());
}

}  // namespace zevo::ui
