// OfflineStore.recoverMetadata: placeholder titles and missing artwork of
// downloads filled in from the public oEmbed answers of SoundCloud and
// YouTube and from the provider search, one track after the other.
#include <glib.h>

#include <algorithm>
#include <chrono>

#include "toolkit/async/combinators.h"
#include "toolkit/json/bounded_json.h"
#include "ui/common/helpers/shared_functions.h"
#include "ui/downloads/music_folder.h"
#include "ui/downloads/offline_index.h"
#include "ui/downloads/offline_store.h"
#include "ui/downloads/text_rules.h"
#include "ui/service/outside_hosts.h"
#include "ui/service/outside_http.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;

// One cap bounds both the response defaultOembedFetch accepts and the text readOembed parses, so
// the two change together.
constexpr std::size_t kOembedBodyLimit = 256 * 1024;
constexpr int kOembedDepth = 8;

// Escapes everything but unreserved ASCII, then turns each "%20" into "+". A plus sign in the
// input is already "%2B" by then, so the two stay distinct: "a b+c" gives "a+b%2Bc".
std::string formComponent(const std::string& s) {
  gchar* e = g_uri_escape_string(s.c_str(), nullptr, FALSE);
  std::string out(e);
  g_free(e);
  std::string plus;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out.compare(i, 3, "%20") == 0) {
      plus.push_back('+');
      i += 2;
    } else {
      plus.push_back(out[i]);
    }
  }
  return plus;
}

std::string lower(const std::string& s) {
  gchar* f = g_utf8_strdown(s.c_str(), -1);
  std::string out(f);
  g_free(f);
  return out;
}

// The title without SoundCloud's " by {author}" tail, matched without
// regard to case. Lower-casing may change a text's length in bytes ("İ"
// becomes "i" and a combining dot, "Ⱥ" a three-byte letter), so the cut is
// made where the tail begins in the title itself.
std::string withoutAuthorTail(const std::string& title, const std::string& author) {
  // With no author the tail would be a bare " by ", which could cut a real title.
  if (author.empty()) return title;
  const std::string tail = lower(" by " + author);
  const char* begin = title.c_str();
  // Longer and longer endings of the title, one character at a time; their
  // lower-case forms only grow.
  for (const char* at = begin + title.size(); at > begin;) {
    // Stepping by whole characters keeps the cut off the middle of a UTF-8 sequence. For "Song by
    // Ann" and author "ANN" the endings run "n", "nn", "ann" up to " by ann", which matches and
    // leaves "Song".
    at = g_utf8_find_prev_char(begin, at);
    if (!at) break;
    const std::string ending = lower(std::string(at));
    if (ending == tail) return trimmedText(title.substr(0, std::size_t(at - begin)));
    if (ending.size() > tail.size()) break;
  }
  return title;
}

// The search resumes after the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, or the loop would not end.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
    s.replace(at, from.size(), to);
  return s;
}

struct Oembed {
  std::string author, title, thumb;
};

// Nullopt means no usable answer: no body, a refused parse or a root that is not an object. A
// missing or non-string field only becomes an empty string, which callers test one by one.
std::optional<Oembed> readOembed(const std::optional<std::string>& body) {
  if (!body) return std::nullopt;
  auto j = kit::parse_bounded_json(*body, kOembedBodyLimit, kOembedDepth);
  if (!j || !j->is_object()) return std::nullopt;
  auto text = [&](const char* k) {
    auto it = j->find(k);
    return it != j->end() && it->is_string() ? trimmedText(it->get<std::string>()) : std::string();
  };
  return Oembed{text("author_name"), text("title"), text("thumbnail_url")};
}

}  // namespace

// Any status but 200 and any exception become nullopt, so recovery goes on with its other sources.
kit::Task<std::optional<std::string>> defaultOembedFetch(std::string url) {
  OutsideRequest r;
  r.url = std::move(url);
  r.timeout = 6s;
  r.maxBodyBytes = kOembedBodyLimit;
  try {
    OutsideResponse a = co_await outsideHttp().send(std::move(r));
    if (a.status != 200) co_return std::nullopt;
    co_return a.body;
  } catch (...) {
    co_return std::nullopt;
  }
}

kit::Task<void> OfflineStore::recoverMetadata(std::vector<core::Track> tracks) {
  if (tracks.size() > 24) tracks.resize(24);
  std::vector<core::Track> repaired;
  bool changed = false;
  for (const auto& in : tracks) {
    const std::string key = in.key();
    // The key is claimed before the first co_await, so an overlapping call skips this track. It
    // stays claimed when recovery fails or finds nothing.
    if (!recoveryAttempted_.insert(key).second) continue;
    try {
      // Judged once on the incoming texts. Only a placeholder may have its title replaced below;
      // otherwise just a blank artist is filled in.
      const bool placeholder = isPlaceholderTrackInfo(in.title, in.artist);
      std::string title = in.title, artist = in.artist, artwork = in.artwork.value_or("");
      double duration = in.duration_sec;
      auto fetch = fetchOembed ? fetchOembed : defaultOembedFetch;
      if (in.source == "soundcloud" && in.id.starts_with("http")) {
        const std::string url = outsideBase(OutsideSite::soundcloud) +
                                "/oembed?format=json&url=" + formComponent(in.id);
        const std::optional<std::string> body = co_await fetch(url);
        if (auto o = readOembed(body)) {
          const std::string t = withoutAuthorTail(o->title, o->author);
          if (placeholder && !t.empty()) {
            title = t;
            if (!o->author.empty()) artist = o->author;
          } else if (trimmedText(artist).empty() && !o->author.empty()) {
            artist = o->author;
          }
          // Asks for a bigger picture by name: "x-large.jpg" becomes "x-t500x500.jpg".
          if (artwork.empty() && !o->thumb.empty())
            artwork = replaceAll(o->thumb, "-large.", "-t500x500.");
        }
      } else if (in.source == "youtube" && !in.id.empty()) {
        const std::string video =
            in.id.starts_with("http")
                ? in.id
                : outsideBase(OutsideSite::youtubeWeb) + "/watch?v=" + formComponent(in.id);
        // The watch address is escaped again as a whole, so its own "?" and "=" stay inside the
        // url parameter: "/watch?v=a_b" travels as "%2Fwatch%3Fv%3Da_b".
        const std::string url = outsideBase(OutsideSite::youtubeWeb) +
                                "/oembed?format=json&url=" + formComponent(video);
        const std::optional<std::string> body = co_await fetch(url);
        if (auto o = readOembed(body)) {
          if (placeholder && !o->title.empty()) {
            title = o->title;
            if (!o->author.empty()) artist = o->author;
          } else if (trimmedText(artist).empty() && !o->author.empty()) {
            artist = o->author;
          }
          if (artwork.empty() && !o->thumb.empty()) artwork = o->thumb;
        }
        // Needs no oEmbed answer, only a bare id; one with a slash would break the image path.
        // Bare ids therefore never reach the search below.
        if (artwork.empty() && in.id.find('/') == std::string::npos)
          artwork = "https://i.ytimg.com/vi/" + in.id + "/hqdefault.jpg";
      }
      // The search needs a real title to ask for, and runs only while artwork is still missing.
      if (!isPlaceholderTrackInfo(title, artist) && artwork.empty()) {
        const std::string query = trimmedText(artist).empty() ? title : artist + " " + title;
        try {
          kit::Task<std::vector<core::Track>> search = native_.searchProvider(in.source, query);
          std::vector<core::Track> hits =
              co_await kit::timeout(std::move(search), std::chrono::seconds(6));
          const core::Track* hit = nullptr;
          for (const auto& h : hits) {
            if (h.id == in.id) {
              hit = &h;
              break;
            }
          }
          // An exact id wins over rank: for id 9 and hits 7, 9 the second is taken, for id 5 the
          // first.
          if (!hit && !hits.empty()) hit = &hits.front();
          if (hit) {
            if (hit->artwork && !hit->artwork->empty()) artwork = *hit->artwork;
            // Written as a negation so that NaN counts as unknown, like zero.
            if (!(duration > 0) && hit->duration_sec > 0) duration = hit->duration_sec;
            if (placeholder && !hit->title.empty()) {
              title = hit->title;
              artist = hit->artist;
            }
          }
        } catch (...) {
        }
      }
      const bool better =
          !isPlaceholderTrackInfo(title, artist) && (title != in.title || artist != in.artist);
      const bool art = !artwork.empty() && artwork != in.artwork.value_or("");
      // A newly found duration alone is not enough to save the track.
      if (!better && !art) continue;
      core::Track t;
      try {
        t = co_await native_.trackFromLink(in.source, in.id, title, artist,
                                           std::optional<std::string>(artwork));
      } catch (...) {
        // When the core cannot build the track, the recovered fields are put together here and the
        // original url is kept.
        t = core::Track{in.source, in.id, title, artist, artwork, duration, in.url};
      }
      if (duration > 0 && !(t.duration_sec > 0)) t.duration_sec = duration;
      repaired.push_back(t);
      try {
        co_await native_.rememberDownload(t);
      } catch (...) {
      }
      // The export runs detached, so the loop does not wait for it. The track is a parameter, not
      // a capture, because the coroutine frame keeps its own copy while the temporary lambda is
      // gone after this statement.
      kit::spawn([](core::Track c) -> kit::Task<void> {
        try {
          (void)co_await exportToMusicFolder(c, true);
        } catch (...) {
        }
      }(t));
      changed = true;
    } catch (...) {
    }
  }
  // The index is written once for the whole batch, and before the bump, so that listeners
  // reloading on the new revision find the repaired entries.
  if (!repaired.empty()) co_await addTracksToOfflineIndex(std::move(repaired));
  if (changed) bump(downloadsRevision());
}

}  // namespace zevo::ui
