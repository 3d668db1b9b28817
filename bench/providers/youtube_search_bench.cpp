// Reading a 1 MB YouTube Music search answer as the provider does, in
// interleaved rounds: simdjson's document with its size and depth checks,
// then the song rows (goal: under 10 ms together). Beside it, in the same
// rounds: the same through nlohmann::json (the general tree the import
// reader uses), and simdjson's parse alone.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>

#include "bench/support/rounds.h"
#include "core/components/provider-youtube/answer_doc.h"
#include "core/components/provider-youtube/bounded_json.h"
#include "core/components/provider-youtube/yt_json.h"

namespace {

using namespace zevo::core;
namespace bench = zevo::bench;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Reads per round of each command; a round's figure is their mean.
constexpr int kReads = 20;

[[noreturn]] void die(const char* what) {
  std::fprintf(stderr, "bench_youtube_search: %s\n", what);
  std::exit(2);
}

// The saved search answer with its song shelf grown to about 1 MB of rows,
// each with its own video id.
const std::string& search_answer_1mb() {
  static const std::string text = [] {
    std::ifstream in(ZEVO_SOURCE_DIR "/tests/fixtures/youtube/music_search_songs.json");
    std::stringstream ss;
    ss << in.rdbuf();
    json answer = json::parse(ss.str());
    auto& contents =
        answer["contents"]["tabbedSearchResultsRenderer"]["tabs"][0]["tabRenderer"]["content"]
              ["sectionListRenderer"]["contents"][1]["musicShelfRenderer"]["contents"];
    json row = contents[0];
    std::string row_text = row.dump();
    contents = json::array();
    size_t size = answer.dump().size();
    for (int i = 0; size < (1u << 20); ++i) {
      char id[12];
      std::snprintf(id, sizeof id, "v%010d", i);
      std::string copy = row_text;
      for (size_t at = copy.find("dQw4w9WgXcQ"); at != std::string::npos;
           at = copy.find("dQw4w9WgXcQ", at))
        copy.replace(at, 11, id);
      contents.push_back(json::parse(copy));
      size += copy.size() + 1;
    }
    return answer.dump();
  }();
  return text;
}

// Mean milliseconds of one read over kReads reads; each read must find
// `rows` rows.
template <class Read>
bench::Sample timed(Read read, size_t rows) {
  const auto t0 = Clock::now();
  for (int i = 0; i < kReads; ++i)
    if (read() != rows) die("a reader found other rows");
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / kReads;
  return {{"ms", ms}};
}

size_t rows_simdjson(const std::string& text) {
  auto doc = youtube::AnswerDoc::parse(text);
  if (!doc) die("simdjson refused the answer");
  std::vector<ProviderTrack> items;
  std::unordered_set<std::string> seen;
  youtube::parse_yt_item((*doc)->root(), items, seen);
  return items.size();
}

size_t rows_nlohmann(const std::string& text) {
  auto parsed = youtube::parse_bounded_json(text);
  if (!parsed) die("nlohmann refused the answer");
  std::vector<ProviderTrack> items;
  std::unordered_set<std::string> seen;
  youtube::parse_yt_item(*parsed, items, seen);
  return items.size();
}

}  // namespace

// `bench_youtube_search profile` only reads with simdjson, for a profiler.
int main(int argc, char** argv) {
  const std::string& text = search_answer_1mb();
  const size_t rows = rows_nlohmann(text);
  if (argc > 1 && std::string_view(argv[1]) == "profile") {
    for (int i = 0; i < 500; ++i) (void)rows_simdjson(text);
    return 0;
  }
  std::printf("answer: %zu bytes, %zu rows; %d reads a round, figures per read\n", text.size(),
              rows, kReads);

  const char* simd = "simdjson document + rows";
  const char* reference = "reference: nlohmann tree + rows";
  bench::Rounds r({{simd, [&] { return timed([&] { return rows_simdjson(text); }, rows); }},
                   {reference, [&] { return timed([&] { return rows_nlohmann(text); }, rows); }},
                   {"simdjson document alone",
                    [&] {
                      return timed(
                          [&] {
                            auto doc = youtube::AnswerDoc::parse(text);
                            if (!doc) die("simdjson refused the answer");
                            return rows;
                          },
                          rows);
                    }}},
                  bench::RoundsOptions{.rounds = 11});
  r.print();
  r.printRatio(simd, reference, "ms");
  const bool ok =
      bench::judge("1 MB answer read in under 10 ms (median)", r.spread(simd, "ms").median < 10);
  return ok ? 0 : 1;
}
