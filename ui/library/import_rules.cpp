/*
 * Reads a playlist from the service's JSON reply and decides when that service is worth asking.
 * The link goes out through apiFetchImport, the reply through parseServicePreview, and the preview
 * through resolveServicePreview, which has the core rebuild the tracks the service matched.
 * Matches leave the parser without a url, and that gap is the mark the last stage looks for.
 * Failures travel as exceptions until importErrorText turns them into text.
 */
#include "ui/library/import_rules.h"

#include <algorithm>
#include <stdexcept>

#include "toolkit/async/combinators.h"
#include "ui/base/native/core_api.h"
#include "ui/base/native/native_errors.h"
#include "ui/common/matching/text_match.h"
#include "ui/service/api_client.h"
#include "ui/service/api_exception.h"

namespace zevo::ui {
namespace {

// A text member trimmed; "" when missing or null; another type fails.
std::string textOf(const Json& o, const char* key) {
  // A wrong type fails the whole reply here, while softTextOf treats it as absent; the strict form
  // is for the reply's head, the soft one for its items and its error.
  auto it = o.find(key);
  if (it == o.end() || it->is_null()) return "";
  if (!it->is_string()) throw std::runtime_error("Плейлист закрыт или не найден");
  return trimText(it->get<std::string>());
}

std::string softTextOf(const Json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_string()) return "";
  return trimText(it->get<std::string>());
}

double numberOf(const Json& o, const char* key, double fallback) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_number()) return fallback;
  return it->get<double>();
}

kit::Task<core::ImportEntry> resolveEntry(core::ImportEntry e) {
  // Entries without a match, or with a url already, pass through untouched.
  if (!e.matched || !e.matched->url.empty()) co_return e;
  try {
    // `m` points into e.matched, so the move into e.matched has to wait until the call is over.
    const core::Track& m = *e.matched;
    core::Track built =
        co_await native::trackFromLink(m.source, m.id, m.title, m.artist, m.artwork);
    // The negated test also catches NaN. A built track with 0 s and an entry with 215 s ends up
    // with 215.
    if (!(built.duration_sec > 0) && e.duration_sec > 0) built.duration_sec = e.duration_sec;
    e.matched = std::move(built);
  } catch (...) {
  }
  co_return e;
}

}  // namespace

kit::Task<Json> apiFetchImport(ApiClient& api, std::string link) {
  ApiRequestOptions o;
  o.body = Json{{"link", std::move(link)}};
  o.noCache = true;
  o.allowStale = false;
  o.timeout = std::chrono::seconds(25);
  co_return co_await api.request("POST", "/api/music/import/fetch", std::move(o));
}

core::ImportPreview parseServicePreview(const Json& reply) {
  if (!reply.is_object()) throw std::runtime_error("Плейлист закрыт или не найден");
  // The reply's own error comes before the shape checks, so its text wins over the general one.
  if (std::string error = softTextOf(reply, "error"); !error.empty())
    throw std::runtime_error(error);
  core::ImportPreview p;
  p.source = textOf(reply, "service");
  const std::string name = textOf(reply, "name");
  auto items = reply.find("items");
  if (p.source.empty() || items == reply.end() || !items->is_array() || items->empty())
    throw std::runtime_error("Плейлист закрыт или не найден");
  for (const Json& item : *items) {
    if (!item.is_object()) continue;
    core::ImportEntry e;
    e.title = softTextOf(item, "title");
    // An entry without a title is dropped, and a list left empty by this fails below.
    if (e.title.empty()) continue;
    e.artist = softTextOf(item, "artist");
    e.duration_sec = numberOf(item, "duration_sec", 0);
    if (auto t = item.find("track"); t != item.end() && t->is_object()) {
      const std::string source = softTextOf(*t, "source"), id = softTextOf(*t, "id");
      if (!source.empty() && !id.empty()) {
        core::Track m;
        m.source = source;
        m.id = id;
        // The entry's title stands in when the key is absent; a present null gives "".
        m.title = t->contains("title") ? softTextOf(*t, "title") : e.title;
        m.artist = t->contains("artist") ? softTextOf(*t, "artist") : e.artist;
        if (auto a = t->find("artwork"); a != t->end() && a->is_string())
          m.artwork = a->get<std::string>();
        m.duration_sec = numberOf(*t, "duration_sec", e.duration_sec);
        e.matched = std::move(m);
      }
    }
    p.entries.push_back(std::move(e));
  }
  if (p.entries.empty()) throw std::runtime_error("В плейлисте нет доступных треков");
  p.name = name.empty() ? p.source : name;
  return p;
}

bool shouldUseServiceImport(std::string_view link, std::string_view failureText) {
  const std::string l = lowerText(link);
  // Hosts are matched as plain substrings of the lowercased link.
  const char* hosts[] = {"spotify",        "spotify.link",  "youtube.com",     "youtu.be",
                         "soundcloud.com", "music.yandex.", "yandex.ru/music", "yandex.com/music"};
  const bool supported = std::any_of(std::begin(hosts), std::end(hosts),
                                     [&](const char* h) { return l.find(h) != std::string::npos; });
  if (!supported) return false;
  // These are compared with the core's Russian wording, so the text must come in untranslated.
  for (std::string_view own : {"Вставь ссылку", "Не похоже на ссылку", "Поддерживаются YouTube"}) {
    if (failureText.find(own) != std::string_view::npos) return false;
  }
  return true;
}

std::string importErrorText(std::exception_ptr failure) {
  try {
    // A null pointer throws nothing and falls through to the last line.
    if (failure) std::rethrow_exception(failure);
  } catch (const native::NativeError& e) {
    return e.message();
  } catch (const ApiException& e) {
    return apiErrorMessage(e);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "Не получилось";
}

kit::Task<core::ImportPreview> resolveServicePreview(core::ImportPreview preview) {
  const bool any = std::any_of(preview.entries.begin(), preview.entries.end(),
                               [](const auto& e) { return e.matched && e.matched->url.empty(); });
  if (!any) co_return preview;
  std::vector<kit::Task<core::ImportEntry>> tasks;
  // Each entry gets a task, matched or not, so the results can replace the whole list.
  for (auto& e : preview.entries) tasks.push_back(resolveEntry(std::move(e)));
  std::vector<core::ImportEntry> entries = co_await kit::when_all(std::move(tasks));
  preview.entries = std::move(entries);
  co_return preview;
}

}  // namespace zevo::ui
