/*
 * Decides what the home page offers and how its scrolling and carousels measure up, as functions
 * that keep no state between calls. Lists go in whole and come back as picks or as tiles holding
 * indexes into the caller's own list, so the caller must pair a result with the list it was
 * computed from. One playlist test, homeTakes, is shared by the functions that filter playlists,
 * which keeps their answers consistent. The numeric helpers clamp their results, so odd scroll
 * offsets or text scales still give usable values.
 */
#include "ui/home/home_rules.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "toolkit/async/combinators.h"
#include "ui/service/api_exception.h"
#include "ui/service/json_text.h"
#include "ui/service/text_util.h"

namespace zevo::ui {
namespace {

std::string trimmedText(std::string_view s) {
  return std::string(text::trim(s));
}

}  // namespace

std::string timeOfDayGreeting(int h) {
  if (h < 5) return "Доброй ночи";
  if (h < 12) return "Доброе утро";
  // Hours before 12 have already returned, so 12 to 17 fall through to the daytime text and 18 is
  // the first evening hour.
  if (h > 17) return "Добрый вечер";
  return "Добрый день";
}

std::optional<std::string> greetingName(const nlohmann::json& user) {
  for (const char* k : {"display_name", "username"}) {
    std::string v = trimmedText(jsonText(user, k));
    // A display name of nothing but spaces trims to empty and gives way to the username.
    if (!v.empty()) return v;
  }
  return std::nullopt;
}

std::string greetingLine(const std::string& greeting, const std::optional<std::string>& name) {
  return name ? greeting + ", " + *name : greeting;
}

bool isRecent(std::optional<kit::Duration> stamp, kit::Duration now) {
  if (!stamp || *stamp > now) return false;
  // The comparison is strict: a stamp 89 s old is recent, one exactly 90 s old is not.
  return now - *stamp < kHomeCacheAge;
}

std::string leadArtist(const std::string& artist) {
  // Separators are searched in a lowercase copy, while the cut is made in the original so the name
  // keeps its case. The earliest separator wins: in "Alpha feat. Beta, Gamma" they are found at 6
  // and 16, leaving "Alpha".
  const std::string low = text::lower(artist);
  std::size_t cut = artist.size();
  for (const char* sep : {",", "&", "feat.", "ft."}) {
    const std::size_t at = low.find(sep);
    if (at != std::string::npos) cut = std::min(cut, at);
  }
  return trimmedText(std::string_view(artist).substr(0, cut));
}

// Sources are added in order of priority, and the first to name an artist fixes that artist's
// place and reason. Names are compared trimmed and in lower case; later repeats are dropped.
std::vector<ArtistPick> buildArtistPicks(const std::vector<Track>& tracks,
                                         const std::optional<WaveHub>& hub,
                                         const std::vector<core::FollowedArtist>& followed,
                                         const std::vector<core::ArtistCount>& top,
                                         const Translate& translate) {
  auto tr = [&](const char* s) { return translate ? translate(s) : std::string(s); };
  struct Follow {
    std::optional<std::string> avatar, source;
  };
  // Indexes the followed artists by normalised name, so a pick from another source can borrow a
  // missing avatar or source. If two entries share a name, the later one overwrites the earlier.
  std::map<std::string, Follow> follows;
  for (const auto& f : followed) {
    const std::string key = text::lower(trimmedText(f.name));
    if (key.empty()) continue;
    follows[key] = Follow{f.avatar, f.source.empty() ? std::nullopt : std::optional(f.source)};
  }
  std::vector<ArtistPick> picks;
  std::set<std::string> seen;
  auto add = [&](const std::string& rawName, const std::string& reason,
                 std::optional<std::string> source, std::optional<std::string> avatar) {
    const std::string name = trimmedText(rawName);
    if (name.empty()) return;
    const std::string key = text::lower(name);
    if (!seen.insert(key).second) return;
    if (auto it = follows.find(key); it != follows.end()) {
      // Values passed by the caller win; the followed artist's data only fills gaps.
      if (!source) source = it->second.source;
      if (!avatar) avatar = it->second.avatar;
    }
    picks.push_back(ArtistPick{name, reason, std::move(source), std::move(avatar)});
  };
  for (const auto& a : top) add(a.name, tr("Твой топ"), std::nullopt, std::nullopt);
  if (hub) {
    for (std::size_t i = 0; i < hub->topArtists.size() && i < 6; ++i)
      add(hub->topArtists[i].name, tr("Твой топ"), std::nullopt, std::nullopt);
    std::vector<ArtistPick> similar;
    // The limit of 8 counts entries looked at, not kept, so blanks and duplicates use up places.
    // Names kept here also enter `seen`, which stops the later steps from adding them again.
    for (std::size_t i = 0; i < hub->similarArtists.size() && i < 8; ++i) {
      const auto& s = hub->similarArtists[i];
      const std::string name = trimmedText(s.name);
      const std::string key = text::lower(name);
      if (name.empty() || !seen.insert(key).second) continue;
      std::string reason = tr("Открытия");
      if (!s.because.empty()) {
        reason = tr("Похоже на {a}");
        // The placeholder is filled after translation, so each language can put the name where it
        // needs it. A translation without the placeholder is left as it is.
        if (auto at = reason.find("{a}"); at != std::string::npos) reason.replace(at, 3, s.because);
      }
      std::optional<std::string> avatar;
      if (auto it = follows.find(key); it != follows.end()) avatar = it->second.avatar;
      similar.push_back(ArtistPick{name, reason, std::nullopt, avatar});
    }
    // Weaves the similar artists in from the third place, every second slot. With picks A B C D
    // and similar X Y Z the result is A B X C Y D Z; once the position passes the end, the rest
    // are appended in order.
    std::size_t at = std::min<std::size_t>(2, picks.size());
    for (auto& s : similar) {
      at = std::min(at, picks.size());
      picks.insert(picks.begin() + static_cast<std::ptrdiff_t>(at), std::move(s));
      at += 2;
    }
  }
  for (std::size_t i = 0; i < followed.size() && i < 8; ++i) {
    const auto& f = followed[i];
    add(f.name, tr("Подписка"), f.source.empty() ? std::nullopt : std::optional(f.source),
        f.avatar);
  }
  // The tracks are used only below 4 picks, but then fill up to 8: three picks can gain five more,
  // while four gain none.
  if (picks.size() < 4) {
    for (const auto& t : tracks) {
      if (picks.size() >= 8) break;
      const std::string lead = leadArtist(t.artist);
      if (!lead.empty()) add(lead, tr("Для тебя"), t.source, std::nullopt);
    }
  }
  // Cuts from the end, so the followed artists appended last are the first to go.
  if (picks.size() > 14) picks.resize(14);
  return picks;
}

namespace {
constexpr std::size_t kHomePlaylists = 3;
bool homeTakes(const core::Playlist& p) {
  return p.tracks.size() >= 2;
}
}  // namespace

std::vector<core::Playlist> homePlaylists(const std::vector<core::Playlist>& all) {
  std::vector<core::Playlist> out;
  for (const auto& p : all) {
    if (out.size() >= kHomePlaylists) break;
    if (homeTakes(p)) out.push_back(p);
  }
  return out;
}

// An empty list gives true, as does three playlists of two tracks each; a fourth playlist or one
// with a single track gives false.
bool homePlaylistsTakeAll(const std::vector<core::Playlist>& all) {
  return all.size() <= kHomePlaylists && std::all_of(all.begin(), all.end(), homeTakes);
}

bool isLoadableImageUrl(const std::optional<std::string>& url) {
  if (!url || url->empty()) return false;
  for (const char* prefix : {"https://", "http://", "file://", "/avatars/"})
    if (url->rfind(prefix, 0) == 0) return true;
  return false;
}

namespace {
bool hasOnRepeat(const std::vector<Mix>& mixes) {
  return std::any_of(mixes.begin(), mixes.end(),
                     [](const Mix& m) { return m.key == "on_repeat" && !m.tracks.empty(); });
}
}  // namespace

// A daily mix alone does not open the grid, although quickTiles gives it a tile once the grid is
// there.
bool quickGridShown(bool hasFavourites, const std::vector<Mix>& mixes,
                    const std::vector<core::Playlist>& playlists) {
  return hasFavourites || std::any_of(playlists.begin(), playlists.end(), homeTakes) ||
         hasOnRepeat(mixes);
}

// Fills in a fixed order: favourites, the first daily mix, the first on-repeat mix with tracks, up
// to three playlists, then other mixes. With the first three present and a limit of 4, one
// playlist fits and no other mix does.
std::vector<QuickTile> quickTiles(bool hasFavourites, const std::vector<Mix>& mixes,
                                  const std::vector<core::Playlist>& playlists, int limit) {
  using K = QuickTile::Kind;
  std::vector<QuickTile> out;
  // A negative limit becomes 0 before the conversion; cast directly it would turn into a huge
  // unsigned number.
  const std::size_t L = static_cast<std::size_t>(std::max(0, limit));
  if (hasFavourites) out.push_back({K::favourites, 0});
  std::optional<std::size_t> daily, onRepeat;
  for (std::size_t i = 0; i < mixes.size(); ++i) {
    if (mixes[i].key == "daily" && !daily) daily = i;
    if (mixes[i].key == "on_repeat" && !mixes[i].tracks.empty() && !onRepeat) onRepeat = i;
  }
  if (daily) out.push_back({K::mix, *daily});
  if (onRepeat) out.push_back({K::mix, *onRepeat});
  std::size_t taken = 0;
  for (std::size_t i = 0; i < playlists.size() && out.size() < L && taken < kHomePlaylists; ++i) {
    if (!homeTakes(playlists[i])) continue;
    // `i` is the position in the full list, not among the accepted playlists, because the page
    // indexes the full list with it.
    out.push_back({K::playlist, i});
    ++taken;
  }
  if (!out.empty()) {
    for (std::size_t i = 0; i < mixes.size() && out.size() < L; ++i) {
      if (daily && i == *daily) continue;
      if (onRepeat && i == *onRepeat) continue;
      if (mixes[i].key == "daily") continue;
      out.push_back({K::mix, i});
    }
  }
  // The first three tiles are pushed without checking the limit, so a limit below 3 is enforced
  // here.
  if (out.size() > L) out.resize(L);
  return out;
}

std::optional<std::string> playlistTileImage(const core::Playlist& p,
                                             const std::optional<std::string>& customCover) {
  if (isLoadableImageUrl(customCover)) return customCover;
  if (!p.tracks.empty() && isLoadableImageUrl(p.tracks.front().artwork))
    return p.tracks.front().artwork;
  return std::nullopt;
}

bool heroInViewAt(double offset) {
  return offset < kHeroInViewBelow;
}

std::optional<double> scrollOffsetToStore(double stored, double offset) {
  // Far down the page the exact offset is not worth storing. With 300 stored, a move to 500 stores
  // nothing and a move to 40 stores 40; from 40, a jump to 180 is stored once and further
  // scrolling below stays quiet.
  if (offset > kScrollOffsetQuiet && stored > kScrollOffsetQuiet) return std::nullopt;
  return offset;
}

double carouselTextScale(double platformScale) {
  if (!std::isfinite(platformScale)) return 1;
  return std::clamp(platformScale, 1.0, 1.35);
}

double carouselHeight(double rowHeight, double textScale) {
  // Clamps the scale itself, so a caller may pass a raw or an already clamped one. A 256 px row at
  // scale 1.35 gives 256 + 6 + 0.35 * 32 = 273.2.
  return rowHeight + 6 + (carouselTextScale(textScale) - 1) * 32;
}

CarouselEdges carouselEdges(double offset, double maxExtent) {
  // The 4 px slack ignores tiny offsets at either end; a row with nothing to scroll offers neither
  // direction.
  return {offset > 4, offset < maxExtent - 4};
}

double carouselStepTarget(std::optional<double> pending, double offset, double step,
                          double maxExtent) {
  // Steps add up from a target still pending: with 360 pending at offset 0, another step of 360
  // aims at 720, or at the end if that is nearer. The inner max keeps the upper bound from falling
  // below 0, which std::clamp requires.
  const double base = pending ? *pending : offset;
  return std::clamp(base + step, 0.0, std::max(0.0, maxExtent));
}

double heroBandOpacity(double offset, bool inView) {
  if (!inView || !std::isfinite(offset)) return 0;
  // Fades linearly: 45 px gives 0.5 and 90 px or more gives 0. A negative offset is held at 1.
  return std::clamp(1 - offset / 90, 0.0, 1.0);
}

HeaderRect heroBandRect(double x, double y, double width, double height, double areaWidth,
                        double opacity, bool full) {
  HeaderRect r;
  r.top = y;
  r.height = height;
  // `left` and `right` are both coordinates within the area, not insets. With x = 28 the left edge
  // is 6; with x = 10 it stops at 0.
  r.left = std::max(x - 22, 0.0);
  r.right = std::min(areaWidth, x + width + 22);
  r.opacity = opacity;
  r.full = full;
  return r;
}

// Rethrows the stored failure so the catch clauses can sort it by type. A null pointer, an
// ApiException with another code and any other exception all end at the generic text on the last
// line.
std::string describeLookupError(std::exception_ptr failure) {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const ApiException& e) {
    if (e.code() == "not_found") return "Ничего не нашлось";
    if (e.code() == "network" || e.code() == "timeout" || e.code() == kNotConfigured)
      return "Нет связи с сервисом — проверь интернет и попробуй ещё раз";
  } catch (const kit::TimeoutError&) {
    return "Нет связи с сервисом — проверь интернет и попробуй ещё раз";
  } catch (...) {
  }
  return "Что-то пошло не так — попробуй ещё раз";
}

}  // namespace zevo::ui
