/*
 * Checks the hash against fixed digests and against the b3sum command line tool. The same bytes
 * are hashed in memory and written to a temporary file for b3sum, and the two hexadecimal texts
 * are compared. The comparison tests need b3sum on the path; the fixed digests and the split
 * updates do not.
 */
#include "core/components/lyrics/blake3.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

using zevo::core::lyrics::Blake3;
using zevo::core::lyrics::blake3_hex;

namespace {

// The input of the published test vectors: byte i is i % 251.
std::string vector_input(std::size_t n) {
  std::string s(n, '\0');
  // The period 251 shares no factor with 64 or 1024, so neighbouring blocks and chunks differ and
  // mixing them up would change the digest.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 251);
  return s;
}

std::string hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (auto b : bytes) {
    // High half first: the byte 175 becomes "af".
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

// Runs b3sum over a file and returns its hexadecimal answer.
std::string b3sum(const std::string& args, const std::filesystem::path& file) {
  // Error output is discarded, so a missing tool shows up as an empty answer.
  const std::string cmd = "b3sum --no-names " + args + " '" + file.string() + "' 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return {};
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  ::pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

}  // namespace

TEST(Blake3, WellKnownDigests) {
  EXPECT_EQ(blake3_hex(""), "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262");
  EXPECT_EQ(blake3_hex(vector_input(1)),
            "2d3adedff11b61f14c886e35afa036736dcd87a74d27b5c1510225d0f592e213");
  EXPECT_EQ(blake3_hex("abc"), "6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85");
}

TEST(Blake3, MatchesB3sumAcrossChunkAndTreeBoundaries) {
  zevo::test::TempDir dir;
  // Lengths on both sides of the 64 byte block and the 1024 byte chunk, then whole and broken
  // chunk counts that give trees of different shapes.
  for (std::size_t n : {0,    1,    63,   64,   65,   1023, 1024, 1025,  2048,  2049,
                        3072, 3073, 4096, 4097, 5000, 8192, 8193, 16384, 31744, 102400}) {
    const std::string input = vector_input(n);
    const auto file = dir / ("in" + std::to_string(n));
    zevo::test::write_file(file, input);
    const std::string want = b3sum("", file);
    // Ends the test at once when b3sum is absent, instead of reporting a mismatch for each length.
    ASSERT_EQ(want.size(), 64u) << "b3sum did not answer for length " << n;
    EXPECT_EQ(blake3_hex(input), want) << "length " << n;

    // Extended output (several root blocks) of the same tree.
    std::vector<std::uint8_t> xof(131);
    // 131 bytes are two full 64 byte output blocks and 3 bytes of a third.
    Blake3 h;
    h.update(input);
    h.finalize(xof);
    EXPECT_EQ(hex(xof), b3sum("--length 131", file)) << "length " << n;
  }
}

TEST(Blake3, KeyedHashMatchesB3sum) {
  zevo::test::TempDir dir;
  // Must be exactly 32 bytes long, as all of it is copied into the fixed array below.
  const std::string key_text = "whats the Elvish word for friend";
  std::array<std::uint8_t, 32> key;
  std::copy(key_text.begin(), key_text.end(), key.begin());
  zevo::test::write_file(dir / "key", key_text);
  for (std::size_t n : {0, 1, 1024, 1025, 5000}) {
    const std::string input = vector_input(n);
    const auto file = dir / ("in" + std::to_string(n));
    zevo::test::write_file(file, input);
    Blake3 h(key);
    h.update(input);
    // b3sum takes the key from standard input, hence the redirect among the arguments.
    const std::string cmd_args = "--keyed < '" + (dir / "key").string() + "'";
    EXPECT_EQ(hex(h.digest()), b3sum(cmd_args, file)) << "length " << n;
  }
}

TEST(Blake3, SplitUpdatesGiveTheSameDigest) {
  const std::string input = vector_input(5000);
  // A step of 1024 ends each full piece on a chunk boundary, while 4999 leaves a last piece of one
  // byte.
  for (std::size_t step : {1, 7, 64, 1000, 1024, 4999}) {
    Blake3 h;
    for (std::size_t i = 0; i < input.size(); i += step)
      h.update(std::string_view(input).substr(i, step));
    EXPECT_EQ(hex(h.digest()), blake3_hex(input)) << "step " << step;
  }
}
