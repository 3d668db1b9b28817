/*
 * Carries out what a menu or screen can do with a track: make and copy its link, queue it, start a
 * radio from it, hide its artist, and find it in or remove it from the library. The player, the
 * core and the service are mostly reached through the single table that trackActionDeps returns,
 * so replacing a function there redirects the actions that use it. The longer actions are
 * coroutines that gather answers, act, and then report through the ActionScope they were given.
 * Where a second way exists, a failed service call is not an error: a share link is built locally,
 * and a radio falls back to related tracks.
 */
#include "ui/menus/track_actions.h"

#include <glib.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "toolkit/ui/widgets/element.h"
#include "toolkit/ui/widgets/focus.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/library_write.h"
#include "ui/base/native/core_api.h"
#include "ui/common/tracks/favourites.h"
#include "ui/common/tracks/track_list.h"
#include "ui/downloads/text_rules.h"
#include "ui/player/player_controller.h"
#include "ui/player/player_rules.h"
#include "ui/service/api_client.h"
#include "ui/service/service_context.h"
#include "ui/shell/frame/shell_playlists.h"
#include "ui/wave/wave_service.h"

namespace zevo::ui {
using i18n::fillPlaceholder;
using i18n::translate;

// The lambdas capture nothing and look up the player or client on each call, not once when the
// table is built.
TrackActionDeps defaultTrackActionDeps() {
  TrackActionDeps d;
  d.favoriteTracks = []() -> kit::Task<std::vector<core::Track>> {
    co_return co_await native::favoriteTracks();
  };
  d.myPlaylists = []() -> kit::Task<std::vector<core::Playlist>> {
    co_return co_await native::myPlaylists();
  };
  d.addTracksToPlaylist = [](std::string id, std::vector<core::Track> t) -> kit::Task<void> {
    co_await native::addTracksToPlaylist(id, t);
  };
  d.createPlaylist = [](std::string name) -> kit::Task<core::Playlist> {
    co_return co_await native::createPlaylist(name);
  };
  d.removeFromPlaylist = [](std::string p, std::string s, std::string id) -> kit::Task<void> {
    co_await native::removeFromPlaylist(p, s, id);
  };
  d.deleteImportedTrack = [](std::string id) -> kit::Task<void> {
    co_await native::deleteImportedTrack(id);
  };
  d.likeTracks = [](std::vector<core::Track> t) -> kit::Task<void> {
    co_await native::likeTracks(t);
  };
  d.unlikeTracks = [](std::vector<core::Track> t) -> kit::Task<void> {
    co_await native::unlikeTracks(t);
  };
  d.relatedTracks = [](std::string s, std::string id) -> kit::Task<std::vector<core::Track>> {
    co_return co_await native::relatedTracks(s, id);
  };
  d.player = [] { return playerController(); };
  // Both a positive user id and a token are needed; either one alone counts as signed out.
  d.signedIn = [] { return apiClient().currentUserId() > 0 && apiClient().token().has_value(); };
  d.fetchSeededWave = [](core::Track seed) -> kit::Task<std::vector<core::Track>> {
    WaveOptions o;
    o.seed = std::move(seed);
    co_return co_await waveService().fetchWave(std::move(o));
  };
  d.queueWaveFeedback = [](WaveFeedback f) { waveService().queueWaveFeedback(f); };
  d.updateWaveStreak = [](const std::string& outcome, bool inWave) {
    waveService().updateWaveStreak(outcome, inWave);
  };
  d.scheduleWaveFeedbackFlush = [] { waveService().scheduleWaveFeedbackFlush(); };
  // Body and answer cross this function as text. A body that does not parse throws to whoever
  // awaits the task, just as a failed request would.
  d.post = [](std::string path, std::string body) -> kit::Task<std::string> {
    OrderedJson j = OrderedJson::parse(body);  // keys as the caller wrote them
    Json answer = co_await apiClient().post(std::move(path), std::move(j));
    co_return answer.dump();
  };
  // Parsing finishes before set is called, so a list that cannot be read leaves the current bans
  // as they were.
  d.applyWaveBans = [](const std::string& bans) {
    try {
      waveService().waveBans.set(parseWaveBans(Json::parse(bans)));
    } catch (...) {
    }
  };
  // An unconfigured service gives "", which trackShareLink turns into no link at all.
  d.webBase = []() -> std::string {
    const ServiceConfig& c = apiClient().config();
    return c.configured() ? c.base_url : std::string();
  };
  d.scheduleSync = [] {
    if (const auto& s = playlistBackend().scheduleSync) s();
  };
  d.inRoom = [] { return false; };
  return d;
}

// Built on the first call and returned by reference, so a function replaced in it stays replaced
// for later calls.
TrackActionDeps& trackActionDeps() {
  static TrackActionDeps d = defaultTrackActionDeps();
  return d;
}

namespace {

// HTML form encoding: UTF-8, percent sequences, a space as "+"; letters,
// digits and "-_.~" stay.
std::string formEncoded(const std::string& s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The byte must be unsigned: a UTF-8 byte such as 0xD0 would be negative as a signed char, and
  // the shift would index outside kHex. Here 0xD0 >> 4 is 13 and 0xD0 & 15 is 0, giving "%D0".
  for (unsigned char c : s) {
    // The ASCII test ignores the locale, so bytes above 127 are escaped on every system.
    if (g_ascii_isalnum(char(c)) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(char(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

// Makes any id fit into one path segment, since "/" and "+" are swapped for "_" and "-". For
// example "ab" encodes to "YWI=" and comes out as "YWI".
std::string base64UrlNoPad(const std::string& bytes) {
  // GLib hands over an allocated string, so it is copied into out and then freed with g_free.
  gchar* b = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string out(b);
  g_free(b);
  for (char& c : out) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  std::erase(out, '=');
  return out;
}

// The pattern is translated before the title goes in, so the lookup key is the same for every
// track.
std::string titled(const std::string& russian, const core::Track& t) {
  return fillPlaceholder(translate(russian), "t", t.title);
}

bool sameTrack(const core::Track& a, const core::Track& b) {
  return a.source == b.source && a.id == b.id;
}

}  // namespace

std::optional<std::string> externalTrackLink(const core::Track& t) {
  // The source is tested first, so a youtube id is always put into the watch address, whatever it
  // looks like.
  if (t.source == "youtube") return "https://music.youtube.com/watch?v=" + formEncoded(t.id);
  if (t.id.starts_with("https://")) return t.id;
  return std::nullopt;
}

std::optional<std::string> trackShareLink(const core::Track& t, const std::string& webBase) {
  // The outside link is not written into the result; it only decides whether the track can be
  // shared at all.
  if (!externalTrackLink(t) || webBase.empty()) return std::nullopt;
  std::string base = webBase;
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::string url = base + "/t/" + formEncoded(t.source) + "/" + base64UrlNoPad(t.id) +
                    "?t=" + formEncoded(t.title);
  // The artist is tested for being empty, but the artwork only for being set, so empty artwork
  // still writes "&i=".
  if (!t.artist.empty()) url += "&a=" + formEncoded(t.artist);
  if (t.artwork) url += "&i=" + formEncoded(*t.artwork);
  return url;
}

void copyToClipboard(kit::BuildContext* ctx, const std::string& text) {
  if (ctx && ctx->mounted()) kit::focusManagerOf(*ctx).clipboard().setText(text);
}

kit::Task<void> copyTrackLink(ActionScope scope, core::Track track) {
  const auto url = co_await trackShareUrl(track);
  if (!url || url->empty()) co_return;
  copyToClipboard(scope.dialogContext(), *url);
  scope.show(translate("Ссылка скопирована"));
}

kit::Task<std::optional<std::string>> trackShareUrl(core::Track track) {
  auto& d = trackActionDeps();
  // The local link is made first because it serves twice: without one the service is not asked, so
  // a local file's path is never posted, and with one there is a result to return when the request
  // fails.
  const auto fallback = trackShareLink(track, d.webBase ? d.webBase() : "");
  if (!fallback) co_return std::nullopt;
  // An exception, a reply that is not JSON, or one without a non-empty "url" string all end at the
  // fallback below.
  try {
    nlohmann::ordered_json body = {{"source", track.source},
                                   {"id", track.id},
                                   {"title", track.title},
                                   {"artist", track.artist}};
    // Artwork is always sent as a key, with null when the track has none.
    body["artwork"] =
        track.artwork ? nlohmann::ordered_json(*track.artwork) : nlohmann::ordered_json(nullptr);
    const std::string answer = co_await d.post("/api/share", body.dump());
    auto j = nlohmann::json::parse(answer);
    if (j.is_object() && j.contains("url") && j["url"].is_string() &&
        !j["url"].get<std::string>().empty())
      co_return j["url"].get<std::string>();
  } catch (...) {
  }
  co_return fallback;
}

std::string shareText(const core::Track& t, const std::string& url) {
  std::string head;
  // Trimming only decides whether a part is blank; the text that goes out is the untrimmed
  // original.
  const std::string a = trimmedText(t.artist), title = trimmedText(t.title);
  if (!a.empty()) head = t.artist;
  if (!title.empty()) head += (head.empty() ? "" : " — ") + t.title;
  return head + "\n" + url;
}

kit::Task<void> shareTrack(ActionScope scope, core::Track track,
                           std::function<void(std::string)> copy) {
  const auto url = co_await trackShareUrl(track);
  if (!url) co_return;
  if (copy) copy(shareText(track, *url));
  scope.show(translate("Ссылка и название скопированы — вставьте их, куда хотите"));
}

kit::Task<void> queueTrackAtEnd(ActionScope scope, core::Track track, bool inRoom) {
  try {
    PlayerController* p = trackActionDeps().player();
    // Thrown so that a missing player reaches the same catch, and the same message, as a failed
    // queue call.
    if (!p) throw std::runtime_error("no player");
    std::vector<core::Track> one{track};
    co_await p->addToQueue(std::move(one));
    // The queue call is the same in and out of a room; inRoom only picks the message.
    scope.show(inRoom && track.source == "local"
                   ? translate("Файлы с телефона нельзя добавить в комнату")
                   : titled("Добавлено в очередь: «{t}»", track));
  } catch (...) {
    scope.show(translate("Не получилось"));
  }
}

kit::Task<void> queueTrackNext(ActionScope scope, core::Track track, bool inRoom) {
  try {
    PlayerController* p = trackActionDeps().player();
    if (!p) throw std::runtime_error("no player");
    std::vector<core::Track> one{track};
    // A room takes the track through addToQueue with its second argument true, while outside a
    // room playNext is used.
    if (inRoom) {
      co_await p->addToQueue(std::move(one), true);
      scope.show(track.source == "local" ? translate("Файлы с телефона нельзя добавить в комнату")
                                         : titled("После следующего в комнате: «{t}»", track));
    } else {
      co_await p->playNext(std::move(one));
      scope.show(titled("Включится следующим: «{t}»", track));
    }
  } catch (...) {
    scope.show(translate("Не получилось"));
  }
}

// Gives the tracks that follow the seed: a seeded wave when signed in, and related tracks when
// signed out or when the wave fails or is empty.
kit::Task<std::vector<core::Track>> trackRadioNextBatch(core::Track seed) {
  auto& d = trackActionDeps();
  std::vector<core::Track> list;
  if (d.signedIn && d.signedIn()) {
    try {
      list = co_await d.fetchSeededWave(seed);
    } catch (...) {
    }
  }
  // This call is outside the try, so its failure goes to the caller; startTrackRadio turns it into
  // a message.
  if (list.empty()) list = co_await d.relatedTracks(seed.source, seed.id);
  // The seed is taken out of either kind of list, so a later batch does not bring it back.
  std::erase_if(list, [&](const core::Track& t) { return sameTrack(t, seed); });
  co_return list;
}

kit::Task<void> startTrackRadio(ActionScope scope, core::Track track) {
  try {
    std::vector<core::Track> list = co_await trackRadioNextBatch(track);
    // The batch comes without the seed, so putting it in front makes it play first and appear
    // once.
    list.insert(list.begin(), track);
    PlayerController* p = trackActionDeps().player();
    if (!p) throw std::runtime_error("no player");
    PlayQueueOptions o;
    o.shuffle = false;
    // Captures the track by value, because the player calls this for more tracks after this
    // coroutine has ended.
    o.nextBatch = [track]() { return trackRadioNextBatch(track); };
    co_await p->playQueue(std::move(list), 0, std::move(o));
  } catch (...) {
    scope.show(translate("Не получилось"));
  }
}

bool isSameArtist(const std::string& a, const std::string& b) {
  const std::string ka = normalizeArtistKey(a);
  // An empty key matches nothing, so two tracks with blank artists do not count as the same
  // artist.
  return !ka.empty() && ka == normalizeArtistKey(b);
}

// The feedback and the streak are handed over before the request is sent; the ban list and the
// coming tracks change only after the service has answered. Does nothing when signed out or when
// the name has an empty key.
kit::Task<void> hideArtistFromWave(std::string artist) {
  auto& d = trackActionDeps();
  const std::string key = normalizeArtistKey(artist);
  if (!(d.signedIn && d.signedIn()) || key.empty()) co_return;
  PlayerController* p = d.player ? d.player() : nullptr;
  // Holds its own copy of the key, so it does not depend on this coroutine's variables.
  auto byArtist = [key](const core::Track& t) { return normalizeArtistKey(t.artist) == key; };
  if (p) p->skipOutcomeFor(byArtist);
  const bool wave = p && p->waveMode();
  if (d.queueWaveFeedback)
    d.queueWaveFeedback(WaveFeedback{"", "", "", artist, "ban", wave, std::nullopt});
  if (d.updateWaveStreak) d.updateWaveStreak("ban", wave);
  nlohmann::ordered_json body = {{"artist", artist}, {"unban", false}};
  // Left outside the try on purpose of order: if the post throws, the queue is untouched and the
  // caller does not announce the artist as hidden.
  const std::string answer = co_await d.post("/api/music/wave/ban", body.dump());
  // An unreadable reply only skips the new ban list; the artist's coming tracks are still removed
  // below.
  try {
    auto j = nlohmann::json::parse(answer);
    if (j.is_object() && j.contains("bans") && j["bans"].is_array() && d.applyWaveBans)
      d.applyWaveBans(j["bans"].dump());
  } catch (...) {
  }
  if (p) {
    // Asked again and not taken from wave, since the mode can change while the post is awaited.
    if (p->waveMode()) {
      co_await p->removeUpcoming(byArtist);
    } else {
      p->removePendingWhere(byArtist);
    }
  }
}

kit::Task<void> hideArtistWithConfirm(ActionScope scope, core::Track track) {
  const bool yes = co_await scope.confirm(
      translate("Скрыть исполнителя?"),
      fillPlaceholder(translate("Треки «{a}» больше не будут попадаться в «Моей волне»."), "a",
                      track.artist));
  if (!yes) co_return;
  try {
    co_await hideArtistFromWave(track.artist);
  } catch (...) {
    co_return;
  }
  scope.show(fillPlaceholder(translate("Исполнитель скрыт из волны: {a}"), "a", track.artist));
  PlayerController* p = trackActionDeps().player();
  // hideArtistFromWave deals with the tracks still to come, so a playing track by the same artist
  // is skipped here, and only in wave mode.
  if (p && p->waveMode()) {
    if (auto cur = p->currentTrack(); cur && isSameArtist(cur->artist, track.artist))
      co_await p->skipNext();
  }
}

// A local track counts as in the library without a lookup. Favourites and playlists are tried
// separately, so when one fails the other is still searched; if both fail the answer is false.
kit::Task<bool> isTrackInLibrary(core::Track track) {
  if (track.source == "local") co_return true;
  auto& d = trackActionDeps();
  const std::string key = track.key();
  try {
    std::vector<core::Track> favs = co_await d.favoriteTracks();
    for (const auto& t : favs)
      if (t.key() == key) co_return true;
  } catch (...) {
  }
  try {
    std::vector<core::Playlist> lists = co_await d.myPlaylists();
    for (const auto& p : lists)
      for (const auto& t : p.tracks)
        if (t.key() == key) co_return true;
  } catch (...) {
  }
  co_return false;
}

// Looks up where the track is, asks once with those places named, then removes it from each. The
// lookup is done afresh here, so it does not rely on what the menu showed.
kit::Task<void> removeTrackFromLibrary(ActionScope scope, core::Track track) {
  auto& d = trackActionDeps();
  const std::string key = track.key();
  std::vector<core::Track> favs;
  std::vector<core::Playlist> lists;
  // A list that fails to load stays empty, so its places are neither named in the question nor
  // touched.
  try {
    favs = co_await d.favoriteTracks();
  } catch (...) {
  }
  try {
    lists = co_await d.myPlaylists();
  } catch (...) {
  }
  const bool inFavourites =
      std::any_of(favs.begin(), favs.end(), [&](const auto& t) { return t.key() == key; });
  // Each playlist is entered once even if it holds the track twice, so removal is called once for
  // it.
  std::vector<std::string> containing;
  for (const auto& p : lists) {
    if (std::any_of(p.tracks.begin(), p.tracks.end(),
                    [&](const auto& t) { return t.key() == key; }))
      containing.push_back(p.id);
  }
  // The lists may take a while, and the question is dropped if the screen behind the scope is gone
  // by then.
  if (!scope.shown()) co_return;
  std::vector<std::string> parts;
  if (inFavourites) parts.push_back(translate("из любимого"));
  if (!containing.empty())
    parts.push_back(
        fillPlaceholder(translate("из плейлистов: {n}"), "n", std::to_string(containing.size())));
  if (track.source == "local") parts.push_back(translate("с телефона"));
  std::string w;
  // Joins the places with commas: favourites and two playlists give "из любимого, из плейлистов:
  // 2".
  for (const auto& p : parts) w += (w.empty() ? "" : ", ") + p;
  const bool yes = co_await scope.confirm(
      translate("Удалить трек?"), fillPlaceholder(titled("«{t}» удалится {w}.", track), "w", w));
  if (!yes) co_return;
  try {
    // A toggle would add a track that is not there, so it runs only for one found among the
    // favourites.
    if (inFavourites) (void)co_await toggleFavourite(track);
    for (const auto& id : containing) co_await d.removeFromPlaylist(id, track.source, track.id);
    if (track.source == "local") co_await d.deleteImportedTrack(track.id);
  } catch (...) {
    // The steps run in order and the first failure stops the rest. The exception has to be fetched
    // while still inside the catch.
    scope.show(translate(libraryWriteFailureText("remove from library", std::current_exception(),
                                                 "Не удалось удалить трек")));
  }
  // Reached after a failure too, since steps before it may already have changed the lists.
  if (inFavourites) bump(favouritesRevision());
  if (!containing.empty() || !inFavourites) bump(libraryRevision());
}

std::string addedToPlaylistText(std::size_t count, const std::string& name) {
  if (count == 1) return fillPlaceholder(translate("Добавлено в «{n}»"), "n", name);
  // The count is filled in before the name, so a playlist name that contains "{k}" is left as it
  // is.
  return fillPlaceholder(
      fillPlaceholder(translate("{k} → «{n}»"), "k", trackCountLabel((long long)count)), "n", name);
}

}  // namespace zevo::ui
