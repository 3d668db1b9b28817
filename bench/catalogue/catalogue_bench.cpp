// Catalogue matching speed: the candidate score over 1,000 mixed Latin and
// Cyrillic candidates (goal: under 20 ms), and a 100-track outside list
// matched against a 30-track provider pool with bestPlayableMatch (goal:
// under 60 ms), each interleaved in rounds with a plain lower-case
// substring scan of the same data. Goals are judged on the median round;
// the bench exits 2 when one is missed. `bench_catalogue score` or
// `bench_catalogue best` only repeats that pass, for a profiler.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/rounds.h"
#include "ui/catalogue/readers/catalog_album.h"
#include "ui/common/matching/track_identity.h"

namespace {

using namespace zevo::ui;

struct Candidate {
  std::string title, artist;
  double duration;
};

std::vector<Candidate> candidates(int n) {
  std::vector<Candidate> out;
  for (int i = 0; i < n; ++i) {
    const bool cyr = i % 3 == 0;
    const std::string k = std::to_string(i);
    out.push_back(
        cyr ? Candidate{"Группа крови (Remastered " + k + ")", i % 2 ? "Кино" : "Kino",
                        280.0 + i % 40}
            : Candidate{"Song Title feat. Guest " + k + (i % 5 ? "" : " (Karaoke Version)"),
                        "The Artist & Friend", 180.0 + i % 40});
  }
  return out;
}

std::vector<CatalogTrack> outsideList(int n) {
  std::vector<CatalogTrack> out;
  for (int i = 0; i < n; ++i)
    out.push_back({i % 4 ? "Night Drive " + std::to_string(i) : "Ночной город " + std::to_string(i),
                   i % 4 ? "Neon Rider" : "Неоновый всадник", 200.0 + i % 30});
  return out;
}

std::vector<Track> pool(int n) {
  std::vector<Track> out;
  for (int i = 0; i < n; ++i) {
    Track t;
    t.source = i % 2 ? "youtube" : "soundcloud";
    t.id = "p" + std::to_string(i);
    t.title = i % 4 ? "Neon Rider - Night Drive " + std::to_string(i * 3) + " (Official Video)"
                    : "Nochnoy gorod " + std::to_string(i * 3);
    t.artist = i % 2 ? "Neon Rider - Topic" : "neonrider";
    t.duration_sec = 200.0 + i % 30;
    t.url = "http://127.0.0.1/t/" + t.id;
    out.push_back(std::move(t));
  }
  return out;
}

std::string lowerAscii(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Passes a round: each figure is the mean of these.
constexpr int kPasses = 5;

struct Data {
  std::vector<Candidate> candidates = ::candidates(1000);
  TrackIdentity identity = parseTrackIdentity("Группа крови", "Кино");
  std::vector<CatalogTrack> outside = outsideList(100);
  std::vector<Track> found = pool(30);
};

int scorePass(const Data& d) {
  int kept = 0;
  for (const auto& c : d.candidates)
    kept +=
        d.identity.scoreCandidate("Группа крови", 285, c.title, c.artist, c.duration).has_value();
  return kept;
}

int substringPass(const Data& d) {
  int kept = 0;
  for (const auto& c : d.candidates)
    kept += lowerAscii(c.title).find("группа крови") != std::string::npos;
  return kept;
}

int bestPass(const Data& d) {
  int matched = 0;
  for (const auto& t : d.outside) matched += bestPlayableMatch(t, d.found, 1.15).has_value();
  return matched;
}

int substringPoolPass(const Data& d) {
  int matched = 0;
  for (const auto& t : d.outside) {
    const std::string want = lowerAscii(t.title);
    for (const auto& f : d.found) matched += lowerAscii(f.title).find(want) != std::string::npos;
  }
  return matched;
}

// Mean milliseconds of one pass over kPasses; every pass must give the
// count of the first, so a pass that skipped work cannot pass for a fast one.
zevo::bench::Sample timed(int (*pass)(const Data&), const Data& d, int expected) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kPasses; ++i)
    if (pass(d) != expected) {
      std::fprintf(stderr, "a pass gave another count\n");
      std::exit(1);
    }
  const auto t1 = std::chrono::steady_clock::now();
  return {{"ms", std::chrono::duration<double, std::milli>(t1 - t0).count() / kPasses}};
}

}  // namespace

int main(int argc, char** argv) {
  const Data d;
  if (argc > 1) {
    const std::string_view which = argv[1];
    if (which != "score" && which != "best") {
      std::fprintf(stderr, "usage: bench_catalogue [score|best]\n");
      return 1;
    }
    int sink = 0;
    for (int i = 0; i < 200; ++i) sink += which == "score" ? scorePass(d) : bestPass(d);
    return sink < 0;
  }
  const int kept = scorePass(d), keptPlain = substringPass(d);
  const int matched = bestPass(d), matchedPlain = substringPoolPass(d);
  std::printf(
      "scoreCandidate: %d of 1000 candidates kept (substring: %d); bestPlayableMatch: %d of 100 "
      "matched (substring: %d); mean ms of %d passes a round\n",
      kept, keptPlain, matched, matchedPlain, kPasses);
  const char* score = "scoreCandidate x1000";
  const char* scorePlain = "substring x1000 (reference)";
  const char* best = "bestPlayableMatch 100x30";
  const char* bestPlain = "substring 100x30 (reference)";
  zevo::bench::Rounds r({{score, [&] { return timed(scorePass, d, kept); }},
                         {scorePlain, [&] { return timed(substringPass, d, keptPlain); }},
                         {best, [&] { return timed(bestPass, d, matched); }},
                         {bestPlain, [&] { return timed(substringPoolPass, d, matchedPlain); }}},
                        {.rounds = 11});
  r.print();
  r.printRatio(score, scorePlain, "ms");
  r.printRatio(best, bestPlain, "ms");
  bool ok = zevo::bench::judge("scoreCandidate x1000 under 20 ms (median)",
                               r.spread(score, "ms").median < 20);
  ok = zevo::bench::judge("bestPlayableMatch 100x30 under 60 ms (median)",
                          r.spread(best, "ms").median < 60) &&
       ok;
  return ok ? 0 : 2;
}
