// Speed of the lyrics engine's two hot paths: parsing one long LRC text
// (40 KB, 600 lines; goal under 1 ms) and scoring 100 LRCLIB candidates of
// 5 KB each (goal under 5 ms). Each is put beside a reference in the same
// run: splitting the same text into lines, and copying the candidates.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/components/lyrics/lrc.h"
#include "core/components/lyrics/normalize.h"
#include "core/components/lyrics/score.h"

using namespace zevo::core::lyrics;

namespace {

// Input is built from this word list by fixed index arithmetic, so two runs time the same bytes.
// The LRC text, the candidates and the query sit behind function-local statics, shared by the
// Google Benchmark cases and by the second round of timing in main. Google Benchmark only reports
// its figures; the exit status comes from main's own best-of-N times.
const char* kWords[] = {"morning", "comes", "over",  "the",  "hill",     "we",    "walk",  "until",
                        "road",    "is",    "still", "утро", "приходит", "снова", "домой", "ёлка"};

// Length is counted in bytes, and a Cyrillic letter takes two in UTF-8; the last word may
// overshoot len. The step 3 shares no factor with 16, so all sixteen words pass before one
// repeats: row 0 starts with words 0, 3, 6 and 9, "morning the walk is". Rows of equal len whose i
// differ by 16 are equal.
std::string lyric_row(int i, std::size_t len) {
  std::string row;
  for (int k = 0; row.size() < len; ++k) {
    if (!row.empty()) row += ' ';
    row += kWords[(i * 7 + k * 3) % 16];
  }
  return row;
}

// Whole minutes are taken off first and the rest is printed as seconds: 65.5 gives m = 1 and
// "[01:05.50]".
std::string time_tag(double t) {
  char buf[32];
  const int m = static_cast<int>(t) / 60;
  std::snprintf(buf, sizeof buf, "[%02d:%05.2f]", m, t - m * 60);
  return buf;
}

// 600 lines, about 40 KB: headers, timed lines (some with word timings and
// two tags), untimed lines between them.
std::string long_lrc() {
  std::string s = "[ti:Song]\n[ar:Band]\n[al:First Light]\n[offset:+120]\n";
  double t = 5;
  // Four header lines and 596 rows make the 600 lines. The size test can't end the loop before row
  // 596, because i < 596 keeps the condition true.
  for (int i = 0; s.size() < 40 * 1024 - 80 || i < 596; ++i) {
    if (i >= 596) break;
    // Rows 7, 32, 57 and so on get no tag and leave t alone, so timed rows stay 3.1 s apart across
    // them.
    if (i % 25 == 7) {
      s += lyric_row(i, 50) + "\n";
      continue;
    }
    std::string tags = time_tag(t);
    if (i % 40 == 3) tags += time_tag(t + 300);
    std::string row = lyric_row(i, 52);
    // Characters 1 to 8 of a tag are the time without its brackets: row 1 has t = 8.1 and starts
    // with "<00:08.10>". This relies on two-digit minutes; t ends below 30 minutes.
    if (i % 10 == 1) row = "<" + time_tag(t).substr(1, 8) + ">" + row;
    s += tags + row + "\n";
    t += 3.1;
  }
  return s;
}

// The seed shifts only the words; the time tags are the same for each seed.
std::string synced_5kb(int seed) {
  std::string s;
  double t = 8;
  for (int i = 0; s.size() < 5 * 1024; ++i, t += 2.9)
    s += time_tag(t) + lyric_row(seed + i, 58) + "\n";
  return s;
}

std::vector<Record> candidates() {
  const char* titles[] = {
      "Song",        "Song (Live)", "Song - Remastered 2011",  "Song (Remix)", "Songs",
      "Song Part 2", "The Song",    "Song (Acoustic Version)", "Another",      "Song feat. X"};
  const char* artists[] = {"Band", "Band feat. Singer", "The Band", "Band - Topic", "Someone"};
  std::vector<Record> out;
  for (int i = 0; i < 100; ++i) {
    Record r;
    r.trackName = titles[i % 10];
    // As 5 divides 10, a title keeps the same artist throughout: i = 0, 10 and 20 are all "Song"
    // by "Band".
    r.artistName = artists[i % 5];
    // Durations run from 180 to 216 in steps of 3, so they fall on both sides of the 187.5 that is
    // asked for.
    r.duration = 180.0 + (i % 13) * 3;
    r.syncedLyrics = synced_5kb(i);
    if (i % 3 == 0) r.plainLyrics = lyric_row(i, 4000);
    out.push_back(std::move(r));
  }
  return out;
}

// Built on the first call, which pays for it; later calls return the same string.
const std::string& lrc_text() {
  static const std::string s = long_lrc();
  return s;
}

const std::vector<Record>& candidate_list() {
  static const std::vector<Record> c = candidates();
  return c;
}

const LyricsQuery& query() {
  static const LyricsQuery q =
      lyrics_query_variants("Band - Song (Official Video)", std::string("Band VEVO"));
  return q;
}

// Counts newlines, so text after the last one would be left out; the generated text ends with one.
// The views point into s and copy no characters.
std::size_t split_lines(const std::string& s) {
  std::size_t n = 0;
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = s.find('\n', start)) != std::string::npos; start = at + 1, ++n)
    lines.emplace_back(s.data() + start, at - start);
  benchmark::DoNotOptimize(lines.data());
  return n;
}

void BM_ParseLrc40KB(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(parse_synced_lyrics(lrc_text(), false));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * lrc_text().size()));
}
BENCHMARK(BM_ParseLrc40KB);

void BM_ReferenceSplitLines40KB(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(split_lines(lrc_text()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * lrc_text().size()));
}
BENCHMARK(BM_ReferenceSplitLines40KB);

void BM_Score100Candidates5KB(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(score_lyrics_candidates(candidate_list(), query(), 187.5));
}
BENCHMARK(BM_Score100Candidates5KB);

void BM_ReferenceCopy100Candidates(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<Record> copy = candidate_list();
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_ReferenceCopy100Candidates);

// Keeps the fastest round, since interruptions by the system can only add time. With no rounds it
// returns the starting 1e18.
template <class F>
double best_micros(F&& f, int rounds) {
  double best = 1e18;
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // These two calls give the counts printed below, and also make sure the statics exist before
  // timing starts, even if a benchmark filter skipped the cases above.
  const auto lines = parse_synced_lyrics(lrc_text(), false);
  const auto ranked = score_lyrics_candidates(candidate_list(), query(), 187.5);
  const double parse =
      best_micros([] { benchmark::DoNotOptimize(parse_synced_lyrics(lrc_text(), false)); }, 200);
  const double split = best_micros([] { benchmark::DoNotOptimize(split_lines(lrc_text())); }, 200);
  const double score = best_micros(
      [] { benchmark::DoNotOptimize(score_lyrics_candidates(candidate_list(), query(), 187.5)); },
      50);
  const double copy = best_micros(
      [] {
        std::vector<Record> c = candidate_list();
        benchmark::DoNotOptimize(c.data());
      },
      50);
  std::printf(
      "\nparse LRC: %zu bytes, %zu lines in, %zu lines out: %.1f us (goal < 1000 us) = %.1fx a "
      "line split\n",
      lrc_text().size(), split_lines(lrc_text()), lines.size(), parse, parse / split);
  std::printf(
      "score 100 candidates of ~5 KB (%zu accepted): %.1f us (goal < 5000 us) = %.1fx copying "
      "them\n",
      ranked.size(), score, score / copy);
  return parse < 1000 && score < 5000 ? 0 : 1;
}
