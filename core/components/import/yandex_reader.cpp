// The Yandex Music reader: the API first (as the service's app, then as a
// mobile browser), then for user playlists the handler the site's own pages
// use. Each list comes whole in one answer.
#include <nlohmann/json.hpp>

#include <optional>

#include "core/components/import/import_link.h"
#include "core/components/import/import_readers.h"
#include "core/components/import/import_resolution.h"
#include "core/components/shared/http_client.h"
#include "core/components/shared/text_helpers.h"

namespace zevo::core::import {

namespace {

using nlohmann::json;

constexpr const char* kApiClientAgent = "Yandex-Music-API";
constexpr const char* kAppIdentity = "YandexMusicAndroid/24023621";
constexpr const char* kMobileChrome =
    "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 Mobile "
    "Safari/537.36";
constexpr const char* kDesktopChrome =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 "
    "Safari/537.36";
constexpr std::chrono::milliseconds kSecondAttemptPause{900};
// Counts the items looked at, not the entries produced, which also bounds the work on a list full
// of unusable items.
constexpr int kItemBudget = 1000;

enum class Form { user_playlist, album, shared_playlist };

// Owner and kind are set for a user playlist only, and id for the other two forms only.
struct ListForm {
  Form form;
  std::string owner, kind, id;
};

// Sorts the address by its leading segments and ignores any that follow, so album/42/track/7 is
// album 42. Names are compared exactly, with case. No value means that there is nothing to
// request.
std::optional<ListForm> find_form(const std::vector<std::string>& segs) {
  // Ids go into address paths: dot steps are refused as well.
  if (segs.size() >= 4 && segs[0] == "users" && (segs[2] == "playlists" || segs[2] == "playlist") &&
      is_path_safe_id(segs[1]) && is_path_safe_id(segs[3]))
    return ListForm{Form::user_playlist, segs[1], segs[3], {}};
  if (segs.size() >= 2 && (segs[0] == "album" || segs[0] == "albums") && is_path_safe_id(segs[1]))
    return ListForm{Form::album, {}, {}, segs[1]};
  if (segs.size() >= 2 && (segs[0] == "playlist" || segs[0] == "playlists") && is_path_safe_id(segs[1]))
    return ListForm{Form::shared_playlist, {}, {}, segs[1]};
  return std::nullopt;
}

// A result of any type counts, even null; preview_of_result() deals with one that is not an
// object.
bool has_result(const std::optional<json>& doc) { return doc && doc->is_object() && doc->contains("result"); }

}  // namespace

// Turns one list item into an entry, or into nothing when it has no usable title. The budget falls
// by one in either case, and the caller has to check it before the call.
std::optional<ImportEntry> read_import_track_json(const json& item, int& budget) {
  --budget;
  const json* track = &item;
  if (item.is_object()) {
    auto it = item.find("track");
    // Once a "track" member exists it decides alone: if it is null, the item is skipped even when
    // it has a title of its own.
    if (it != item.end()) track = &*it;
  }
  if (!track->is_object()) return std::nullopt;
  auto title = track->find("title");
  if (title == track->end() || !title->is_string()) return std::nullopt;
  // This view points into the JSON string, so the text is copied into the entry below.
  std::string_view t = trim_white_space(title->get_ref<const std::string&>());
  if (t.empty()) return std::nullopt;
  ImportEntry e;
  e.title = std::string(t);
  auto artists = track->find("artists");
  if (artists != track->end() && artists->is_array()) {
    bool first = true;
    for (const auto& a : *artists) {
      if (!a.is_object()) continue;
      auto n = a.find("name");
      if (n == a.end() || !n->is_string()) continue;
      if (!first) e.artist += ", ";
      e.artist += n->get_ref<const std::string&>();
      // Cleared after the first name that is a string, even an empty one, so names that are
      // missing or of another type leave no stray separator.
      first = false;
    }
  }
  auto dur = track->find("durationMs");
  // Milliseconds to seconds: 183500 gives 183.5.
  if (dur != track->end() && dur->is_number()) e.duration_sec = dur->get<double>() / 1000.0;
  return e;
}

static Result<ImportPreview> preview_of_result(const json& result) {
  ImportPreview preview{"yandex", "Яндекс Музыка", {}};
  if (result.is_object()) {
    auto t = result.find("title");
    if (t != result.end() && t->is_string()) preview.name = t->get<std::string>();
  }
  // Pointers into the result and not copies, so the result must outlive this function's loops and
  // must not change meanwhile.
  std::vector<const json*> items;
  if (result.is_object()) {
    auto tracks = result.find("tracks");
    auto volumes = result.find("volumes");
    // The flat list wins whenever it is an array, even an empty one; volumes are read only in its
    // absence.
    if (tracks != result.end() && tracks->is_array()) {
      for (const auto& i : *tracks) items.push_back(&i);
    } else if (volumes != result.end() && volumes->is_array()) {
      for (const auto& v : *volumes)
        if (v.is_array())
          for (const auto& i : v) items.push_back(&i);
    }
  }
  int budget = kItemBudget;
  for (const json* item : items) {
    if (budget <= 0) break;
    if (auto e = read_import_track_json(*item, budget)) preview.entries.push_back(std::move(*e));
  }
  if (preview.entries.empty()) return fail(kYandexNoTracks);
  return preview;
}

Result<ImportPreview> fetch_yandex_list(const std::vector<std::string>& raw_segments) {
  std::vector<std::string> segs;
  // Frame and language segments can stand anywhere in the address, so they are removed before the
  // positions are compared.
  for (const auto& s : raw_segments)
    if (s != "iframe" && s != "ru" && s != "en" && s != "kz" && s != "by") segs.push_back(s);
  auto form = find_form(segs);
  if (!form) return fail(kNeedYandexList);

  const ImportEndpoints ep = import_endpoints();
  std::string path;
  switch (form->form) {
    case Form::user_playlist:
      path = "users/" + form->owner + "/playlists/" + form->kind;
      break;
    case Form::album:
      path = "albums/" + form->id + "/with-tracks";
      break;
    case Form::shared_playlist:
      path = "playlist/" + form->id;
      break;
  }

  // The first readable answer that had no result. It records that the service did answer, which
  // separates a closed list from silence at the end.
  std::optional<json> kept;
  std::optional<HttpError> last_transport;
  for (int attempt = 1; attempt <= 2; ++attempt) {
    if (attempt == 2) import_clock().sleep_for(kSecondAttemptPause);
    HttpHeaders h;
    if (attempt == 1) {
      h.add("User-Agent", kApiClientAgent);
      h.add("X-Yandex-Music-Client", kAppIdentity);
    } else {
      h.add("User-Agent", kMobileChrome);
    }
    h.add("Accept", "application/json");
    h.add("Accept-Language", "ru-RU,ru;q=0.9");
    auto resp = import_http_client().get(ep.yandex_api + path, h);
    if (!resp) {
      last_transport = resp.error();
      continue;
    }
    // Parsing without exceptions: a body that is not JSON gives a discarded value, and the next
    // attempt follows.
    json doc = json::parse(resp->body, nullptr, false);
    if (doc.is_discarded()) continue;
    if (doc.is_object() && doc.contains("result")) {
      kept = std::move(doc);
      // Leaves before the pause, so a good first answer costs no waiting.
      break;
    }
    if (!kept) kept = std::move(doc);
  }

  // Tried after any kind of API failure, transport errors included, but only for user playlists,
  // as the request needs an owner and a kind.
  if (!has_result(kept) && form->form == Form::user_playlist) {
    HttpHeaders h;
    h.add("User-Agent", kDesktopChrome);
    h.add("Referer", ep.yandex_site);
    h.add("X-Retpath-Y", ep.yandex_site);
    auto resp = import_http_client().get(ep.yandex_site + "handlers/playlist.jsx?owner=" +
                                             percent_encode(form->owner) + "&kinds=" + percent_encode(form->kind),
                                         h);
    // If this request fails or its answer has no playlist, the outcome of the API attempts stands
    // and decides the error below.
    if (resp) {
      json doc = json::parse(resp->body, nullptr, false);
      if (!doc.is_discarded() && doc.is_object() && doc.contains("playlist")) {
        // Moved, not copied: a copy of outside JSON recurses as deep as it nests.
        json wrapped = json::object();
        // Put under the same key that an API answer uses, so the checks and the reader below need
        // no second path.
        wrapped["result"] = std::move(doc["playlist"]);
        kept = std::move(wrapped);
      }
    }
  }

  if (!kept) {
    // One attempt lost in transport is enough to get here when no attempt brought readable JSON,
    // even if the other one answered with something else.
    if (last_transport) return fail(error_from_http(*last_transport));
    return fail(kYandexSilent);
  }
  if (!has_result(kept)) return fail(kListClosed);
  // The result is passed by reference into the kept answer, which stays alive until the preview
  // has been built.
  return preview_of_result((*kept)["result"]);
}

// Reads an answer already at hand, with no network and no second attempt. Unreadable text
// therefore gives the same error as a missing result, unlike in fetch_yandex_list().
Result<ImportPreview> read_yandex_result(std::string_view answer_json) {
  json doc = json::parse(answer_json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("result")) return fail(kListClosed);
  return preview_of_result(doc["result"]);
}


}  // namespace zevo::core::import
