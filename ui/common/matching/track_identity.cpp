/*
 * Turns a raw title and artist into an identity, then uses it to score candidates, build
 * comparison keys and find a track in an album. parseTrackIdentity decides whether a dash in the
 * title separates artist from song, cleans both parts, and finally attaches precomputed comparison
 * forms. scoreCandidate reuses those forms while the identity's fields still equal the ones they
 * were made from, and otherwise builds them again for that call. It passes title, artist and
 * duration gates first, then adds weighted scores and subtracts a version penalty.
 */
#include "ui/common/matching/track_identity.h"

#include <algorithm>
#include <cmath>

#include "ui/common/matching/text_regex.h"

namespace zevo::ui {
namespace {

bool startsWithAny(std::string_view s, std::initializer_list<std::string_view> prefixes) {
  for (auto p : prefixes)
    if (s.starts_with(p)) return true;
  return false;
}

// Counts the bytes that are not UTF-8 continuation bytes: "Ёж" is four bytes but counts as 2.
size_t codepointCount(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Missing, zero, negative, infinite and NaN durations all count as unknown, so they neither help
// nor hurt a score.
bool known(const std::optional<double>& d) {
  return d && std::isfinite(*d) && *d > 0;
}

bool contains(const std::vector<std::string>& words, std::string_view w) {
  return std::find(words.begin(), words.end(), w) != words.end();
}

}  // namespace

// Everything about an identity that would otherwise be recomputed for each candidate. It keeps its
// own copies of the source fields, so that a later change to the identity can be noticed.
struct IdentityForms {
  // The fields the forms were made from.
  std::string title, titleForMatch, artist, channel;
  std::vector<std::string> artists;
  ComparableText titleText, matchText, artistText, channelText;
  std::vector<ComparableText> mine;  // the identity's artists, split, each once
  // The reference title the identity was parsed from: its words and
  // whether it names no speed variant.
  std::string reference;
  std::vector<std::string> referenceWords;
  bool referencePlain = true;

  IdentityForms(const TrackIdentity& id, std::string_view referenceTitle)
      : title(id.title),
        titleForMatch(id.titleForMatch),
        artist(id.artist),
        channel(id.channel),
        artists(id.artists),
        titleText(id.title),
        matchText(id.titleForMatch),
        artistText(id.artist),
        channelText(id.channel),
        reference(referenceTitle),
        referenceWords(wordTokens(referenceTitle)),
        referencePlain(detectSpeedVariant(referenceTitle) == CatalogSpeedHint::none) {
    std::vector<std::string> names;
    // An artist credited both in the title and as the channel would otherwise be counted twice
    // when artistScoreWith checks that each name has a partner.
    for (const auto& a : artists)
      for (auto& single : splitArtists(a))
        if (std::find(names.begin(), names.end(), single) == names.end())
          names.push_back(std::move(single));
    for (const auto& n : names) mine.emplace_back(n);
    // Filled now, so that copies of the identity share forms nobody writes.
    for (const ComparableText* t : {&titleText, &matchText, &artistText, &channelText})
      t->transliterated();
    for (const auto& t : mine) t.transliterated();
  }

  // The reference title is not compared here; scoreCandidate checks it separately before using the
  // reference words.
  bool madeFrom(const TrackIdentity& id) const {
    return id.title == title && id.titleForMatch == titleForMatch && id.artist == artist &&
           id.channel == channel && id.artists == artists;
  }
};

namespace {

// The identity's forms: those parseTrackIdentity made while the fields
// still match them, else made now (kept in `local`).
const IdentityForms& formsOf(const TrackIdentity& id, std::string_view referenceTitle,
                             std::optional<IdentityForms>& local) {
  // The result refers either into id.forms or into the caller's `local`, so both must outlive its
  // use.
  if (id.forms && id.forms->madeFrom(id)) return *id.forms;
  local.emplace(id, referenceTitle);
  return *local;
}

// Takes the best of several views: the whole artist text, the channel, and single names at 0.98,
// so that a full-text match ranks above a match on one name of several. With no artist known the
// score is a neutral 0.5.
double artistScoreWith(const TrackIdentity& id, const IdentityForms& f,
                       std::string_view candidate) {
  const std::string c = cleanChannelName(candidate);
  if (id.artist.empty() && id.artists.empty()) return 0.5;
  const ComparableText cText(c);
  double s = titleSimilarity(f.artistText, cText);
  if (!id.channel.empty())
    s = std::max(s, id.channel == id.artist ? s : titleSimilarity(f.channelText, cText));
  std::vector<ComparableText> theirs;
  for (const auto& t : splitArtists(c)) theirs.emplace_back(t);
  // Each pair's similarity, taken once for both uses below.
  std::vector<double> pair(f.mine.size() * theirs.size());
  // Row i holds the similarities of our name i, with theirs.size() entries per row.
  for (size_t i = 0; i < f.mine.size(); ++i)
    for (size_t j = 0; j < theirs.size(); ++j) {
      pair[i * theirs.size() + j] = titleSimilarity(f.mine[i], theirs[j]);
      s = std::max(s, pair[i * theirs.size() + j] * 0.98);
    }
  if (f.mine.size() <= 1 || theirs.size() <= 1) return s;
  size_t k = 0;
  // `k` counts our names that have a partner of at least 0.88. When both sides list the same
  // number of names and each of ours is found, the score is 1, so "A, B" against "B, A" does not
  // suffer from the order.
  for (size_t i = 0; i < f.mine.size(); ++i) {
    bool found = false;
    for (size_t j = 0; j < theirs.size() && !found; ++j)
      found = pair[i * theirs.size() + j] >= 0.88;
    k += found ? 1 : 0;
  }
  if (k == f.mine.size() && k == theirs.size()) return 1;
  if (k == 0) return s;
  return std::max(s, 0.85);
}

// Sums the signs that a candidate is another version than the reference. Words are compared whole,
// so "discover" does not count as "cover", and a word the reference also has costs nothing. The
// first list is looked up in title and artist, but costs 1.1 once even if both have the word; the
// second list is looked up in the title alone. A "slowed" title against a plain reference costs
// 0.75, plus 1.0 if detectSpeedVariant flags it.
double penaltyWith(const std::vector<std::string>& R, bool referencePlain,
                   std::string_view candidateTitle, std::string_view candidateArtist) {
  const std::vector<std::string> T = wordTokens(candidateTitle), A = wordTokens(candidateArtist);
  double p =
      referencePlain && detectSpeedVariant(candidateTitle) != CatalogSpeedHint::none ? 1.0 : 0.0;
  for (const char* w :
       {"karaoke", "караоке", "cover", "кавер", "8d", "tribute", "lullaby", "ringtone"})
    if (!contains(R, w) && (contains(T, w) || contains(A, w))) p += 1.1;
  for (const char* w : {"remix", "rmx", "ремикс", "instrumental", "минус", "минусовка", "slowed",
                        "reverb", "nightcore", "daycore", "spedup", "speedup"})
    if (!contains(R, w) && contains(T, w)) p += 0.75;
  return p;
}

}  // namespace

TrackIdentity parseTrackIdentity(std::string_view title, std::string_view artist) {
  // White space is needed on both sides of the dash, so hyphenated names stay whole. The first
  // group is lazy: "A - B - C" splits into "A" and "B - C".
  static const TextRegex split(R"(^(.+?)\s+[-–—]\s+(.+)$)");
  const std::string t = trimText(title);
  const std::string ch = cleanChannelName(artist);
  TrackIdentity id;
  // Speed and tags are read before the title is split and cleaned, so marks that cleaning may
  // remove still count.
  id.speedHint = detectSpeedVariant(t + " " + std::string(artist));
  id.tags = versionTags(t);

  std::optional<std::pair<std::string, std::string>> accepted;
  if (auto m = split.find(t)) {
    std::string left = cleanChannelName(m->groups[1].value_or(""));
    std::string right = trimText(m->groups[2].value_or(""));
    const std::string lowRight = lowerText(right);
    // A right side that starts like a version note means the dash did not separate an artist:
    // "Song - Remastered" stays one title. The length limit counts characters, so Cyrillic names
    // get the same room as Latin ones.
    bool ok =
        !left.empty() && !right.empty() && codepointCount(left) <= 80 &&
        !startsWithAny(lowRight, {"official", "remaster"}) &&
        !startsWithAny(lowRight, {"live", "radio edit", "acoustic", "remix", "slowed", "sped up"});
    // A meaningful channel name must resemble the left part, else the dash is taken as part of the
    // title. An empty or noise channel proves nothing, so the split stands.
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
  // A title made up wholly of text that cleaning removes keeps its uncleaned form rather than
  // becoming empty.
  if (id.title.empty()) id.title = titlePart;
  id.titleForMatch = cleanTitleForMatch(id.title);
  id.channel = ch;
  if (!id.artist.empty()) id.artists.push_back(id.artist);
  if (!ch.empty() && ch != id.artist) id.artists.push_back(ch);
  // This comes last because the forms copy the fields; a field changed afterwards makes formsOf
  // rebuild them on each call. The untrimmed title is stored, so callers passing the same title to
  // scoreCandidate hit the prepared words.
  id.forms = std::make_shared<const IdentityForms>(id, title);
  return id;
}

// The "id:" and "at:" prefixes keep the two kinds of key apart. Both source and id are needed for
// the first kind, since an id alone could repeat between sources.
std::string identityKey(const Track& track) {
  if (!track.source.empty() && !track.id.empty()) return "id:" + track.source + ":" + track.id;
  const TrackIdentity id = parseTrackIdentity(track.title, track.artist);
  return "at:" + alnumKey(id.artist) + "|" + alnumKey(id.title);
}

// Leaves out source and id, so equal songs from different sources can share a key. Artist "Big
// Name" and title "My Song" give "at:bigname|mysong". A title without letters or digits gives an
// empty key, which callers must not treat as a match.
std::string artistTitleKey(const Track& track) {
  const TrackIdentity id = parseTrackIdentity(track.title, track.artist);
  const std::string titleKey = alnumKey(id.title);
  if (titleKey.empty()) return "";
  return "at:" + alnumKey(id.artist) + "|" + titleKey;
}

double TrackIdentity::artistScore(std::string_view candidate) const {
  std::optional<IdentityForms> local;
  // The reference title can be left empty because artistScoreWith reads none of the reference
  // fields.
  return artistScoreWith(*this, formsOf(*this, {}, local), candidate);
}

// `score` decides only when the artist came from the artist field. An artist taken from the title
// is compared again on its own at a stricter 0.65, or else the channel at 0.55.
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
  return penaltyWith(wordTokens(referenceTitle),
                     detectSpeedVariant(referenceTitle) == CatalogSpeedHint::none, candidateTitle,
                     candidateArtist);
}

// Gives nullopt for a rejected candidate, otherwise a score for ranking that can exceed 1. Without
// an artist to check, the title must be closer: 0.85 instead of 0.65, or 0.9 with titleOnly.
std::optional<double> TrackIdentity::scoreCandidate(std::string_view referenceTitle,
                                                    std::optional<double> referenceDuration,
                                                    std::string_view candidateTitle,
                                                    std::string_view candidateArtist,
                                                    std::optional<double> candidateDuration,
                                                    bool titleOnly) const {
  std::optional<IdentityForms> local;
  const IdentityForms& f = formsOf(*this, referenceTitle, local);
  const std::string clean = cleanTitle(candidateTitle);
  // The match on the further cleaned titles is scaled by 0.96, so it ranks just below an equal
  // match on the fuller titles.
  const double T = std::max(
      titleSimilarity(ComparableText(clean), f.titleText),
      titleSimilarity(ComparableText(cleanTitleForMatchOfClean(clean)), f.matchText) * 0.96);
  const bool bothDurations = known(referenceDuration) && known(candidateDuration);
  if (titleOnly) {
    if (T < 0.9) return std::nullopt;
    if (bothDurations && std::abs(*referenceDuration - *candidateDuration) > 12)
      return std::nullopt;
  } else {
    if (T < 0.65) return std::nullopt;
    if (artist.empty() && T < 0.85) return std::nullopt;
  }
  // With titleOnly the artist is not compared and adds a fixed 1.1 × 0.55 = 0.605.
  double A = 0.55;
  if (!titleOnly) {
    A = artistScoreWith(*this, f, candidateArtist);
    if (!artist.empty() && !artistMatches(candidateArtist, A)) return std::nullopt;
  }
  double D = 0;
  if (bothDurations) {
    // Durations of 200 and 208 differ by 8 and add 0.18; 200 and 260 differ by 60 and cost 0.45.
    // If the identity is a slowed or sped-up version, the large gap costs just 0.15, as a changed
    // length is expected there.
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
  const double P =
      referenceTitle == f.reference
          ? penaltyWith(f.referenceWords, f.referencePlain, candidateTitle, candidateArtist)
          : versionPenalty(referenceTitle, candidateTitle, candidateArtist);
  const double S = 1.4 * T + 1.1 * A + D - P;
  // With T 0.65, A 0.55 and D -0.45 the sum is 0.91 + 0.605 - 0.45 = 1.065, below 1.1, so a weak
  // match with a far-off duration fails. With titleOnly, T 0.9 and no durations, the sum is 1.865;
  // one 0.75 penalty leaves 1.115, below 1.25.
  const double threshold = !artist.empty() && !titleOnly ? 1.1 : 1.25;
  if (S >= threshold) return S;
  return std::nullopt;
}

// The query or fragment is cut first, since only then is a slash before it at the end:
// "track/42/?x=1" becomes "track/42".
std::string stripUrlTail(std::string_view text) {
  const size_t cut = text.find_first_of("?#");
  std::string_view s = text.substr(0, cut);
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  return std::string(s);
}

// Returns an index into `tracks`. A track with an id is matched by id alone and never falls back
// to its title. Tracks of the same source are tried first, then those of other sources.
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
    // Equal keys score 1.05, above the 1 that similarity can reach, so a title differing just in
    // case or punctuation beats a fuzzy match. Empty keys are excluded, or two titles made of
    // symbols would count as equal.
    const double s = !k.empty() && alnumKey(et) == k
                         ? 1.05
                         : std::max(titleSimilarity(cleanTitle(et), ct),
                                    titleSimilarity(cleanTitleForMatch(et), cm) * 0.96);
    // The strict comparison keeps the earliest track on a tie.
    if (s > bestScore) {
      bestScore = s;
      best = int(i);
    }
  }
  if (best && bestScore >= 0.72) return best;
  return std::nullopt;
}

}  // namespace zevo::ui
