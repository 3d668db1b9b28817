// Reading a 1 MB YouTube Music search answer as the provider does: the
// document parse with its size and depth checks, then the song rows (goal
// under 10 ms together). Beside it, references: the same through
// nlohmann::json (the general tree the import readers use), nlohmann's parse
// alone and its syntax check alone.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>

#include "core/components/provider-youtube/bounded_json.h"
#include "core/components/provider-youtube/json_doc.h"
#include "core/components/provider-youtube/yt_json.h"

using namespace zevo::core;
using nlohmann::json;

namespace {

// The saved search answer with its song shelf grown to about 1 MB of rows,
// each with its own video id.
const std::string& search_answer_1mb() {
  static const std::string text = [] {
    std::ifstream in(ZEVO_SOURCE_DIR "/tests/fixtures/youtube/music_search_songs.json");
    std::stringstream ss;
    ss << in.rdbuf();
    json answer = json::parse(ss.str());
    auto& contents = answer["contents"]["tabbedSearchResultsRenderer"]["tabs"][0]["tabRenderer"]["content"]
                           ["sectionListRenderer"]["contents"][1]["musicShelfRenderer"]["contents"];
    json row = contents[0];
    std::string row_text = row.dump();
    contents = json::array();
    size_t size = answer.dump().size();
    for (int i = 0; size < (1u << 20); ++i) {
      char id[12];
      std::snprintf(id, sizeof id, "v%010d", i);
      std::string copy = row_text;
      for (size_t at = copy.find("dQw4w9WgXcQ"); at != std::string::npos; at = copy.find("dQw4w9WgXcQ", at))
        copy.replace(at, 11, id);
      contents.push_back(json::parse(copy));
      size += copy.size() + 1;
    }
    return answer.dump();
  }();
  return text;
}

void BM_ReadSearchAnswer(benchmark::State& state) {
  const std::string& text = search_answer_1mb();
  size_t rows = 0;
  for (auto _ : state) {
    auto doc = youtube::JsonDoc::parse(text);
    std::vector<ProviderTrack> items;
    std::unordered_set<std::string> seen;
    youtube::parse_yt_item((*doc)->root(), items, seen);
    rows = items.size();
    benchmark::DoNotOptimize(items.data());
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadSearchAnswer)->Unit(benchmark::kMillisecond);

void BM_ReadSearchAnswerNlohmann(benchmark::State& state) {
  const std::string& text = search_answer_1mb();
  size_t rows = 0;
  for (auto _ : state) {
    auto parsed = youtube::parse_bounded_json(text);
    std::vector<ProviderTrack> items;
    std::unordered_set<std::string> seen;
    youtube::parse_yt_item(*parsed, items, seen);
    rows = items.size();
    benchmark::DoNotOptimize(items.data());
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadSearchAnswerNlohmann)->Unit(benchmark::kMillisecond);

void BM_PlainJsonParse(benchmark::State& state) {
  const std::string& text = search_answer_1mb();
  for (auto _ : state) {
    auto parsed = json::parse(text);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PlainJsonParse)->Unit(benchmark::kMillisecond);

void BM_RowsOfParsedAnswer(benchmark::State& state) {
  json answer = json::parse(search_answer_1mb());
  for (auto _ : state) {
    std::vector<ProviderTrack> items;
    std::unordered_set<std::string> seen;
    youtube::parse_yt_item(answer, items, seen);
    benchmark::DoNotOptimize(items.data());
  }
}
BENCHMARK(BM_RowsOfParsedAnswer)->Unit(benchmark::kMillisecond);

void BM_AcceptOnly(benchmark::State& state) {
  const std::string& text = search_answer_1mb();
  for (auto _ : state) benchmark::DoNotOptimize(json::accept(text));
}
BENCHMARK(BM_AcceptOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
