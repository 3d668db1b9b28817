// Runs a libFuzzer entry point without libFuzzer: every file of the corpus
// folders given on the command line, then a fixed number of deterministic
// mutations of each (bit flips, truncations, splices, random bytes), so
// ordinary builds keep every fuzz target exercised as a plain test.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

void run(const Bytes& input) {
  // A copy at an exact-size heap block lets ASan see reads past the end.
  auto* buf = static_cast<uint8_t*>(std::malloc(input.size() ? input.size() : 1));
  if (!input.empty()) std::copy(input.begin(), input.end(), buf);
  LLVMFuzzerTestOneInput(buf, input.size());
  std::free(buf);
}

Bytes mutate(const Bytes& seed, std::mt19937& rng) {
  Bytes b = seed;
  std::uniform_int_distribution<int> kind(0, 4);
  switch (kind(rng)) {
    case 0:
      if (!b.empty()) b[rng() % b.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
      break;
    case 1:
      if (!b.empty()) b.resize(rng() % b.size());
      break;
    case 2:
      if (!b.empty()) b[rng() % b.size()] = static_cast<uint8_t>(rng());
      break;
    case 3: {
      size_t n = rng() % 16;
      size_t at = b.empty() ? 0 : rng() % (b.size() + 1);
      for (size_t i = 0; i < n; ++i) b.insert(b.begin() + static_cast<long>(at), static_cast<uint8_t>(rng()));
      break;
    }
    default:
      if (b.size() > 4) {
        // Duplicate a slice: length prefixes and counts end up misaligned.
        size_t from = rng() % b.size();
        size_t len = std::min<size_t>(rng() % 32, b.size() - from);
        Bytes slice(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + len));
        b.insert(b.begin() + static_cast<long>(rng() % b.size()), slice.begin(), slice.end());
      }
  }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Bytes> corpus;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path p(argv[i]);
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(p)) {
      for (auto& e : std::filesystem::directory_iterator(p))
        if (e.is_regular_file()) files.push_back(e.path());
    } else if (std::filesystem::exists(p)) {
      files.push_back(p);
    }
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
      std::ifstream in(f, std::ios::binary);
      corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  corpus.emplace_back();  // the empty input
  std::mt19937 rng(20261227);
  size_t runs = 0;
  for (auto& seed : corpus) {
    run(seed);
    ++runs;
  }
  const size_t per_seed = std::max<size_t>(200, 4000 / corpus.size());
  for (auto& seed : corpus) {
    Bytes cur = seed;
    for (size_t i = 0; i < per_seed; ++i) {
      cur = (i % 8 == 0) ? seed : mutate(cur, rng);
      run(cur);
      ++runs;
    }
  }
  std::printf("fuzz: %zu inputs ran without a fault\n", runs);
  return 0;
}
