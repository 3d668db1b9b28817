#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/components/tracks/normalize_track.h"
#include "core/src/api/bodies.h"
#include "core/src/api/core/apk_patch.h"
#include "tests/support/temp_dir.h"

namespace zevo::core::api {
namespace {

namespace fs = std::filesystem;
using zevo::test::TempDir;

// Compressible bytes that differ from block to block: a fixed 4 KiB block
// whose first 8 bytes carry the block number.
class PatternSource {
 public:
  explicit PatternSource(uint64_t seed) {
    uint64_t x = seed * 0x9e3779b97f4a7c15ull + 1;
    for (auto& b : block_) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      b = static_cast<char>('a' + (x % 16));
    }
  }
  // Calls sink(data, size) with `total` bytes starting at byte `offset`.
  template <class Sink>
  void emit(uint64_t offset, uint64_t total, Sink&& sink) const {
    std::vector<char> buf(65536);
    while (total > 0) {
      size_t n = 0;
      while (n < buf.size() && total > 0) {
        const uint64_t pos = offset % kBlock;
        const uint64_t index = offset / kBlock;
        char c = block_[pos];
        if (pos < 8) c = static_cast<char>('0' + ((index >> (pos * 4)) & 0xf));
        buf[n++] = c;
        ++offset;
        --total;
      }
      sink(buf.data(), n);
    }
  }

 private:
  static constexpr uint64_t kBlock = 4096;
  std::array<char, kBlock> block_{};
};

uint64_t fnv(uint64_t h, const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 0x100000001b3ull;
  return h;
}
constexpr uint64_t kFnvStart = 0xcbf29ce484222325ull;

uint64_t file_hash(const fs::path& p, uint64_t* size) {
  std::ifstream in(p, std::ios::binary);
  std::vector<char> buf(1 << 16);
  uint64_t h = kFnvStart;
  *size = 0;
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    h = fnv(h, buf.data(), static_cast<size_t>(in.gcount()));
    *size += static_cast<uint64_t>(in.gcount());
  }
  return h;
}

// Runs zstd with `args`, feeding it `size` pattern bytes from `offset` on
// its standard input; answers the hash of what was fed.
uint64_t zstd_from_pattern(const std::string& args, const PatternSource& src, uint64_t offset, uint64_t size) {
  const std::string cmd = "zstd -q " + args;
  FILE* p = popen(cmd.c_str(), "w");
  EXPECT_NE(p, nullptr);
  uint64_t h = kFnvStart;
  src.emit(offset, size, [&](const char* d, size_t n) {
    h = fnv(h, d, n);
    EXPECT_EQ(fwrite(d, 1, n, p), n);
  });
  EXPECT_EQ(pclose(p), 0) << cmd;
  return h;
}

class ApkPatch : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = dir_ / "old.apk";
    std::ofstream out(old_, std::ios::binary);
    PatternSource(1).emit(0, 1 << 20, [&](const char* d, size_t n) { out.write(d, static_cast<std::streamsize>(n)); });
  }
  std::string q(const fs::path& p) const { return "'" + p.string() + "'"; }
  // A patch of the old file followed by a plain frame: `first` bytes made in
  // patch-from mode, then `rest` more. Answers the hash of the whole output.
  uint64_t make_two_frame_patch(uint64_t first, uint64_t rest, const fs::path& patch) {
    const PatternSource src(2);
    const fs::path a = dir_ / "a.zst", b = dir_ / "b.zst";
    zstd_from_pattern("--patch-from=" + q(old_) + " --stream-size=" + std::to_string(first) + " -c > " + q(a), src, 0,
                      first);
    zstd_from_pattern("-c > " + q(b), src, first, rest);
    std::ofstream out(patch, std::ios::binary);
    for (const auto& part : {a, b}) {
      std::ifstream in(part, std::ios::binary);
      out << in.rdbuf();
    }
    uint64_t h = kFnvStart;
    src.emit(0, first + rest, [&](const char* d, size_t n) { h = fnv(h, d, n); });
    return h;
  }
  void expect_no_part(const fs::path& out) { EXPECT_FALSE(fs::exists(out.string() + ".part")); }

  TempDir dir_;
  fs::path old_;
};

TEST_F(ApkPatch, RebuildsTheNewFileFromOldAndPatch) {
  const fs::path newer = dir_ / "new.apk", patch = dir_ / "p.zst", out = dir_ / "out.apk";
  {
    std::ifstream in(old_, std::ios::binary);
    std::ofstream o(newer, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), {});
    data.replace(1000, 5, "PATCH");
    o << data << "appended tail";
  }
  ASSERT_EQ(std::system(("zstd -q --patch-from=" + q(old_) + " " + q(newer) + " -o " + q(patch)).c_str()), 0);
  zevo::test::write_file(out, "previous");
  ASSERT_TRUE(apply_apk_patch(old_.string(), patch.string(), out.string()));
  EXPECT_EQ(zevo::test::read_file(out), zevo::test::read_file(newer));
  expect_no_part(out);
}

TEST_F(ApkPatch, ExactlyTheLimitPasses) {
  const fs::path patch = dir_ / "p.zst", out = dir_ / "out.apk";
  const uint64_t want = make_two_frame_patch(100ull << 20, kPatchedSizeLimit - (100ull << 20), patch);
  auto r = apply_apk_patch(old_.string(), patch.string(), out.string());
  ASSERT_TRUE(r) << r.error().report();
  uint64_t size = 0;
  EXPECT_EQ(file_hash(out, &size), want);
  EXPECT_EQ(size, kPatchedSizeLimit);
  expect_no_part(out);
}

TEST_F(ApkPatch, OneByteMoreFailsAndLeavesNothing) {
  const fs::path patch = dir_ / "p.zst", out = dir_ / "out.apk";
  make_two_frame_patch(100ull << 20, kPatchedSizeLimit - (100ull << 20) + 1, patch);
  zevo::test::write_file(out, "previous");
  auto r = apply_apk_patch(old_.string(), patch.string(), out.string());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().report(), "patched APK exceeds 180 MiB limit");
  EXPECT_EQ(zevo::test::read_file(out), "previous");
  expect_no_part(out);
}

TEST_F(ApkPatch, WindowAboveTheLimitIsRefused) {
  // A single patch-from frame of 129 MiB needs a window log of 28.
  const fs::path patch = dir_ / "p.zst", out = dir_ / "out.apk";
  const uint64_t size = 129ull << 20;
  zstd_from_pattern("--patch-from=" + q(old_) + " --stream-size=" + std::to_string(size) + " -c > " + q(patch),
                    PatternSource(3), 0, size);
  auto r = apply_apk_patch(old_.string(), patch.string(), out.string());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().report(), "Frame requires too much memory for decoding");
  EXPECT_FALSE(fs::exists(out));
  expect_no_part(out);
}

TEST_F(ApkPatch, BadInputsFailCleanly) {
  const fs::path patch = dir_ / "p.zst", out = dir_ / "out.apk";
  auto missing = apply_apk_patch((dir_ / "nope").string(), patch.string(), out.string());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().report(), "No such file or directory (os error 2)");

  zevo::test::write_file(patch, "definitely not zstd");
  EXPECT_FALSE(apply_apk_patch(old_.string(), patch.string(), out.string()));
  expect_no_part(out);

  // A patch cut short must not leave a cut-off file behind.
  make_two_frame_patch(1 << 20, 1 << 20, patch);
  const auto full = zevo::test::read_file(patch);
  zevo::test::write_file(patch, full.substr(0, full.size() / 2));
  auto cut = apply_apk_patch(old_.string(), patch.string(), out.string());
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().report(), "patch file is truncated");
  EXPECT_FALSE(fs::exists(out));
  expect_no_part(out);
}

TEST(TrackFromLink, IdRules) {
  struct Case {
    const char* source;
    const char* id;
    bool ok;
  } cases[] = {
      {"youtube", "dQw4w9WgXcQ", true},
      {"youtube", "a-b_c1", true},
      {"youtube", "abcde", false},
      {"youtube", "abcdefghijklmnopqrstu", false},
      {"youtube", "abc.defgh", false},
      {"youtube", "abc defgh", false},
      {"youtube", "abcdéfgh", false},
      {"soundcloud", "https://soundcloud.com/a/b", true},
      {"soundcloud", "https://m.soundcloud.com/a/b", true},
      {"soundcloud", "https://SoundCloud.com/a/b", true},
      {"soundcloud", "http://soundcloud.com/a/b", false},
      {"soundcloud", "https://on.soundcloud.com/a", false},
      {"soundcloud", "https://soundcloud.com:443/a", false},
      {"soundcloud", "1001", true},
      {"soundcloud", "123456789012345678901", false},
      {"soundcloud", "12a", false},
      {"soundcloud", "", false},
      {"bandcamp", "https://artist.bandcamp.com/track/x", true},
      {"bandcamp", "https://BANDCAMP.COM/x", true},
      {"bandcamp", "https://evilbandcamp.com/x", false},
      {"local", "/home/u/a.mp3", false},
      {"YouTube", "dQw4w9WgXcQ", false},
  };
  for (const auto& c : cases) {
    auto r = track_from_link(c.source, c.id, "t", "a", std::nullopt);
    EXPECT_EQ(r.has_value(), c.ok) << c.source << " " << c.id;
    if (!c.ok && !r) {
      EXPECT_EQ(r.error().report(), "bad track link");
    }
  }
}

TEST(TrackFromLink, CleansFieldsAndFiltersArtwork) {
  std::string long_title(300, 'x');
  auto t = track_from_link("youtube", "dQw4w9WgXcQ", long_title, "\x01\x02", "https://i.ytimg.com/vi/x/hq.jpg");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->title, std::string(200, 'x'));
  EXPECT_EQ(t->artist, "");
  EXPECT_EQ(t->artwork, std::optional<std::string>("https://i.ytimg.com/vi/x/hq.jpg"));
  EXPECT_EQ(t->url, stream_url("youtube", "dQw4w9WgXcQ"));
  EXPECT_EQ(t->duration_sec, 0);
  EXPECT_EQ(track_from_link("youtube", "dQw4w9WgXcQ", "\n", "a", "http://i.ytimg.com/x")->artwork, std::nullopt);
  EXPECT_EQ(track_from_link("youtube", "dQw4w9WgXcQ", "t", "a", "https://evil.org/x")->artwork, std::nullopt);
  EXPECT_EQ(track_from_link("youtube", "dQw4w9WgXcQ", "\x7f\xc2\x80", "a", std::nullopt)->title, "");
}

TEST(InitApp, SucceedsAndChainsTheFailureHook) {
  std::set_terminate([] { std::_Exit(7); });
  ASSERT_TRUE(init_app());
  ASSERT_TRUE(init_app());
  EXPECT_EXIT(std::terminate(), ::testing::ExitedWithCode(7), "zevo core: fatal failure");
}

}  // namespace
}  // namespace zevo::core::api
