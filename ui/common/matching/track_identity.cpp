#include "ui/common/matching/track_identity.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "ui/common/matching/text_regex.h"

namespace zevo::ui {
namespace {

bool startsWithAny(std::string_view s, std::initializer_list<std::string_view> prefixes) {
  for (auto p : prefixes)
    if (s.starts_with(p)) return true;
  return false;
}

size_t codepointCount(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

bool known(const std::optional<double>& d) {
  return d && std::isfinite(*d) && *d > 0;
}

}  // namespace

TrackIdentity parseTrackIdentity(std::string_view title, std::string_view artist) {
  static const TextRegex split(R"(^(.+?)\s+[-–—]\s+(.+)$)");
  const std::string t = trimText(title);
  const std::string ch = cleanChannelName(artist);
  TrackIdentity id;
  id.speedHint = detectSpeedVariant(t + " " + std::string(artist));
  id.tags = versionTags(t);

  std::optional<std::pair<std::string, std::string>> accepted;
  if (auto m = split.find(t)) {
    std::string left = cleanChannelName(m->groups[1].value_or(""));
    std::string right = trimText(m->groups[2].value_or(""));
    const std::string lowRight = lowerText(right);
    bool ok =
        !left.empty() && !right.empty() && codepointCount(left) <= 80 &&
        !startsWithAny(lowRight, {"official", "remaster"}) &&
        !startsWithAny(lowRight, {"live", "radio edit", "acoustic", "remix", "slowed", "sped up"});
    if (ok && !ch.empty() && !isNoiseChannelName(ch) && titleSimilarity(left, ch) < 0.72)
      ok = false;
    if (ok) accepted.emplace(std::move(left), std::move(right));
  }
  std::string titlePart;
  if (accepted) {
    id.artist = accepted->first;
    titlePart = accepted->second;
    id.artistFromTitle = true;
  } else {
    id.artist = ch;
    titlePart = t;
  }
  id.title = cleanTitle(titlePart);
  if (id.title.empty()) id.title = titlePart;
  id.titleForMatch = cleanTitleForMatch(id.title);
  id.channel = ch;
  if (!id.artist.empty()) id.artists.push_back(id.artist);
  if (!ch.empty() && ch != id.artist) id.artists.push_back(ch);
  return id;
}

std::string identityKey(const Track& track) {
  if (!track.source.empty() && !track.id.empty()) return "id:" + track.source + ":" + track.id;
  const TrackIdentity id = parseTrackIdentity(track.title, track.artist);
  return "at:" + alnumKey(id.artist) + "|" + alnumKey(id.title);
}

std::string artistTitleKey(const Track& track) {
  const TrackIdentity id = parseTrackIdentity(track.title, track.artist);
  const std::string titleKey = alnumKey(id.title);
  if (titleKey.empty()) return "";
  return "at:" + alnumKey(id.artist) + "|" + titleKey;
}

double TrackIdentity::artistScore(std::string_view candidate) const {
  const std::string c = cleanChannelName(candidate);
  if (artist.empty() && artists.empty()) return 0.5;
  double s = titleSimilarity(artist, c);
  if (!channel.empty()) s = std::max(s, titleSimilarity(channel, c));
  std::vector<std::string> mine;
  for (const auto& a : artists)
    for (auto& single : splitArtists(a))
      if (std::find(mine.begin(), mine.end(), single) == mine.end())
        mine.push_back(std::move(single));
  const std::vector<std::string> theirs = splitArtists(c);
  for (const auto& i : mine)
    for (const auto& j : theirs) s = std::max(s, titleSimilarity(i, j) * 0.98);
  if (mine.size() <= 1 || theirs.size() <= 1) return s;
  size_t k = 0;
  for (const auto& i : mine) {
    const bool found = std::any_of(theirs.begin(), theirs.end(), [&](const std::string& j) {
      return titleSimilarity(i, j) >= 0.88;
    });
    k += found ? 1 : 0;
  }
  if (k == mine.size() && k == theirs.size()) return 1;
  if (k == 0) return s;
  return std::max(s, 0.85);
}

bool TrackIdentity::artistMatches(std::string_view candidate, double score) const {
  if (artist.empty()) return true;
  if (artistFromTitle) {
    if (artistSimilarity(artist, candidate) >= 0.65) return true;
    return !channel.empty() && !isNoiseChannelName(channel) &&
           artistSimilarity(channel, candidate) >= 0.55;
  }
  return score >= 0.55;
}

double versionPenalty(std::string_view referenceTitle, std::string_view candidateTitle,
                      std::string_view candidateArtist) {
  const std::vector<std::string> r = wordTokens(referenceTitle);
  const std::set<std::string> R(r.begin(), r.end());
  const std::vector<std::string> tw = wordTokens(candidateTitle), aw = wordTokens(candidateArtist);
  const std::set<std::string> T(tw.begin(), tw.end()), A(aw.begin(), aw.end());
  double p = detectSpeedVariant(referenceTitle) == CatalogSpeedHint::none &&
                     detectSpeedVariant(candidateTitle) != CatalogSpeedHint::none
                 ? 1.0
                 : 0.0;
  for (const char* w :
       {"karaoke", "караоке", "cover", "кавер", "8d", "tribute", "lullaby", "ringtone"})
    if (!R.count(w) && (T.count(w) || A.count(w))) p += 1.1;
  for (const char* w : {"remix", "rmx", "ремикс", "instrumental", "минус", "минусовка", "slowed",
                        "reverb", "nightcore", "daycore", "spedup", "speedup"})
    if (!R.count(w) && T.count(w)) p += 0.75;
  return p;
}

std::optional<double> TrackIdentity::scoreCandidate(std::string_view referenceTitle,
                                                    std::optional<double> referenceDuration,
                                                    std::string_view candidateTitle,
                                                    std::string_view candidateArtist,
                                                    std::optional<double> candidateDuration,
                                                    bool titleOnly) const {
  const double T =
      std::max(titleSimilarity(cleanTitle(candidateTitle), title),
               titleSimilarity(cleanTitleForMatch(candidateTitle), titleForMatch) * 0.96);
  const bool bothDurations = known(referenceDuration) && known(candidateDuration);
  if (titleOnly) {
    if (T < 0.9) return std::nullopt;
    if (bothDurations && std::abs(*referenceDuration - *candidateDuration) > 12)
      return std::nullopt;
  } else {
    if (T < 0.65) return std::nullopt;
    if (artist.empty() && T < 0.85) return std::nullopt;
  }
  double A = 0.55;
  if (!titleOnly) {
    A = artistScore(candidateArtist);
    if (!artist.empty() && !artistMatches(candidateArtist, A)) return std::nullopt;
  }
  double D = 0;
  if (bothDurations) {
    const double d = std::abs(*referenceDuration - *candidateDuration);
    if (d <= 5)
      D = 0.35;
    else if (d <= 12)
      D = 0.18;
    else if (d <= 25)
      D = 0;
    else if (d > 45 && speedHint == CatalogSpeedHint::none)
      D = -0.45;
    else
      D = -0.15;
  }
  const double P = versionPenalty(referenceTitle, candidateTitle, candidateArtist);
  const double S = 1.4 * T + 1.1 * A + D - P;
  const double threshold = !artist.empty() && !titleOnly ? 1.1 : 1.25;
  if (S >= threshold) return S;
  return std::nullopt;
}

std::string stripUrlTail(std::string_view text) {
  const size_t cut = text.find_first_of("?#");
  std::string_view s = text.substr(0, cut);
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  return std::string(s);
}

std::optional<int> findTrackInAlbum(const std::vector<Track>& tracks, const Track& track) {
  const std::string id = trimText(track.id);
  if (!id.empty()) {
    const std::string base = stripUrlTail(id);
    auto sameId = [&](const Track& t) { return t.id == id || stripUrlTail(t.id) == base; };
    for (size_t i = 0; i < tracks.size(); ++i)
      if ((track.source.empty() || tracks[i].source == track.source) && sameId(tracks[i]))
        return int(i);
    for (size_t i = 0; i < tracks.size(); ++i)
      if (sameId(tracks[i])) return int(i);
    return std::nullopt;
  }
  const std::string t = trimText(track.title);
  if (t.empty()) return std::nullopt;
  const std::string ct = cleanTitle(t), cm = cleanTitleForMatch(t), k = alnumKey(t);
  std::optional<int> best;
  double bestScore = -1;
  for (size_t i = 0; i < tracks.size(); ++i) {
    const std::string& et = tracks[i].title;
    const double s = !k.empty() && alnumKey(et) == k
                         ? 1.05
                         : std::max(titleSimilarity(cleanTitle(et), ct),
                                    titleSimilarity(cleanTitleForMatch(et), cm) * 0.96);
    if (s > bestScore) {
      bestScore = s;
      best = int(i);
    }
  }
  if (best && bestScore >= 0.72) return best;
  return std::nullopt;
}

}  // namespace zevo::ui
