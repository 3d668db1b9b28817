// Reading a 500-track SoundCloud search collection as the provider does:
// the bounded JSON parse, then the track records with their playable flags
// (goal under 10 ms). Reference in the same run: nlohmann's parse alone.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/components/provider-soundcloud/lib.h"
#include "core/components/provider-soundcloud/outside_text.h"

using namespace zevo::core;
using nlohmann::json;

namespace {

// The saved search answer's collection, its rows repeated (with their own
// ids) up to 500 tracks.
const std::string& collection_500() {
  static const std::string text = [] {
    std::ifstream in(ZEVO_SOURCE_DIR "/tests/fixtures/soundcloud/search_tracks.json");
    std::stringstream ss;
    ss << in.rdbuf();
    json answer = json::parse(ss.str());
    json rows = answer["collection"];
    json out = json::array();
    for (int i = 0; out.size() < 500; ++i) {
      json row = rows[i % 4];
      row["id"] = 100000 + i;
      row["title"] = row["title"].get<std::string>() + " #" + std::to_string(i);
      out.push_back(std::move(row));
    }
    answer["collection"] = std::move(out);
    return answer.dump();
  }();
  return text;
}

void BM_ReadCollection(benchmark::State& state) {
  const std::string& text = collection_500();
  size_t tracks = 0;
  for (auto _ : state) {
    auto answer = outside::parse_json(text);
    auto items = soundcloud::sc_json_to_tracks((*answer)["collection"]);
    tracks = items.size();
    benchmark::DoNotOptimize(items.data());
  }
  state.counters["tracks"] = static_cast<double>(tracks);
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadCollection)->Unit(benchmark::kMillisecond);

void BM_ReferenceNlohmannParse(benchmark::State& state) {
  const std::string& text = collection_500();
  for (auto _ : state) {
    auto answer = json::parse(text);
    benchmark::DoNotOptimize(answer.size());
  }
}
BENCHMARK(BM_ReferenceNlohmannParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
