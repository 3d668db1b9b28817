// Local files with huge junk regions, loaded through the audio API. The
// gigabytes are holes of sparse files, so they cost no disk: a load answers
// within the frame search's bounds, and a stop or a newer load ends a long
// scan itself, not only the wait for it.

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>

#include "core/components/audio/mp4_source.h"
#include "core/src/win_audio_imp/tests/audio_api_fixture.h"

namespace zevo::core {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Threads of this process that prepare a load (read, scan, download).
int preparing_threads() {
  int n = 0;
  DIR* d = ::opendir("/proc/self/task");
  if (!d) return -1;
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name == "zevo-audio-get") ++n;
  }
  ::closedir(d);
  return n;
}

// Pieces of real bytes at the given offsets; the rest of `size` is a hole.
struct Piece {
  uint64_t at;
  const std::string* bytes;
};
std::string sparse_file(const std::filesystem::path& p, uint64_t size,
                        const std::vector<Piece>& pieces) {
  {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    for (const auto& piece : pieces) {
      out.seekp(static_cast<std::streamoff>(piece.at));
      out << *piece.bytes;
    }
  }
  std::filesystem::resize_file(p, size);
  return p.string();
}

class PaddedMedia : public AudioApi {
 protected:
  void SetUp() override {
    auto src = test::audio::make_chirp(dir_.path(), "body.mp3", 2,
                                       "-c:a libmp3lame -b:a 128k -id3v2_version 0 -write_xing 0");
    body_ = test::read_file(src);
    ASSERT_GT(body_.size(), 20000u);
    // A few frames: runs of audio that keep a junk-filled file "in sync"
    // when they come within the resync limit of each other.
    frames_ = body_.substr(0, 4 * 418);
  }
  std::string body_, frames_;
};

TEST_F(PaddedMedia, AGigabyteOfPaddingAnswersWithinTheSearchBounds) {
  constexpr uint64_t kGiB = uint64_t{1} << 30;
  struct Case {
    const char* name;
    std::function<std::string()> make;
    bool loads;
    double duration;  // when it loads
  };
  const std::vector<Case> cases = {
      {"1 GiB after the audio",
       [&] {
         return sparse_file(dir_ / "after.mp3", kGiB, {{0, &body_}});
       },
       true, 2.0},
      {"50 GiB after the audio",
       [&] {
         return sparse_file(dir_ / "after50.mp3", 50 * kGiB, {{0, &body_}});
       },
       true, 2.0},
      {"audio, 1 GiB, audio",
       [&] {
         return sparse_file(dir_ / "between.mp3", kGiB + 2 * body_.size(),
                            {{0, &body_}, {kGiB + body_.size(), &body_}});
       },
       true, 2.0},
      {"1 GiB before the audio",
       [&] {
         return sparse_file(dir_ / "before.mp3", kGiB + body_.size(), {{kGiB, &body_}});
       },
       false, 0},
  };
  const std::string fault = AudioError::load(audio::kDecoderFault).display();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.make();
    const auto t = Clock::now();
    auto d = api::win_audio_load(0, path, 0);
    const double took = ms_since(t);
    if (c.loads) {
      ASSERT_TRUE(d) << d.error().display();
      EXPECT_NEAR(*d, c.duration, 0.1);
    } else {
      ASSERT_FALSE(d) << "loaded with duration " << *d;
      EXPECT_EQ(d.error().display(), fault);
    }
    // Before the search had bounds a gigabyte took 18 s and 50 never ended.
    EXPECT_LT(took, 5000.0) << "ms to answer the load";
    std::filesystem::remove(path);
  }
}

// The audio before a gigabyte of padding plays, and the track ends with it.
TEST_F(PaddedMedia, AudioBeforeTheJunkPlaysToItsEnd) {
  const std::string path =
      sparse_file(dir_ / "tail.mp3", (uint64_t{1} << 30) + body_.size(), {{0, &body_}});
  auto d = api::win_audio_load(0, path, 0);
  ASSERT_TRUE(d) << d.error().display();
  ASSERT_TRUE(api::win_audio_play(0));
  const auto t = Clock::now();
  EXPECT_TRUE(wait_ended(0, 10s)) << "the padding held the track's end";
  EXPECT_LT(ms_since(t), 6000.0);
  EXPECT_EQ(poll().error, std::nullopt);
  // A seek decodes from an indexed frame, within the same end.
  ASSERT_TRUE(api::win_audio_seek(0, 1.0));
  ASSERT_TRUE(api::win_audio_play(0));
  const auto again = Clock::now();
  EXPECT_TRUE(wait_ended(0, 10s)) << "the padding held the end after a seek";
  EXPECT_LT(ms_since(again), 5000.0);
  EXPECT_EQ(poll().error, std::nullopt);
}

TEST_F(PaddedMedia, AStopOrANewerLoadEndsALongScanAtOnce) {
  // 16 GiB of junk with a few frames every 960 KiB: never a gap past the
  // resync limit, so the frame scan walks it byte by byte for minutes.
  constexpr uint64_t kStep = 960 << 10, kSize = uint64_t{16} << 30;
  std::vector<Piece> pieces{{0, &body_}};
  for (uint64_t at = body_.size() + kStep; at + frames_.size() < kSize; at += kStep)
    pieces.push_back({at, &frames_});
  const std::string path = sparse_file(dir_ / "long.mp3", kSize, pieces);
  auto other = test::audio::make_chirp(dir_.path(), "other.wav", 0.5, "-c:a pcm_s16le");

  ASSERT_EQ(preparing_threads(), 0);
  std::vector<double> answered, ended;
  for (int round = 0; round < 6; ++round) {
    const bool by_stop = round % 2 == 0;
    SCOPED_TRACE(by_stop ? "a stop" : "a newer load");
    auto load = std::async(std::launch::async, [&] { return api::win_audio_load(0, path, 0); });
    ASSERT_TRUE(test::audio::wait_until([] { return preparing_threads() == 1; }, 5s));
    // Well into the scan.
    ASSERT_EQ(load.wait_for(300ms), std::future_status::timeout) << "the scan ended by itself";

    const auto t = Clock::now();
    std::optional<Result<double>> newer;
    if (by_stop)
      ASSERT_TRUE(api::win_audio_stop(0));
    else
      newer = api::win_audio_load(0, other.string(), 0);
    ASSERT_EQ(load.wait_for(1s), std::future_status::ready);
    answered.push_back(ms_since(t));
    auto r = load.get();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "load superseded");
    // Before, the scan went on for minutes after the load had answered.
    ASSERT_TRUE(test::audio::wait_until([] { return preparing_threads() == 0; }, 5s));
    ended.push_back(ms_since(t));
    if (newer) {
      ASSERT_TRUE(*newer) << newer->error().display();
      EXPECT_NEAR(**newer, 0.5, 0.05);
    }
  }
  // The medians hold the bound; the slowest leaves room for a loaded machine.
  std::sort(answered.begin(), answered.end());
  std::sort(ended.begin(), ended.end());
  EXPECT_LT(answered[answered.size() / 2], 100.0) << "median ms from the stop to the answer";
  EXPECT_LT(ended[ended.size() / 2], 100.0) << "median ms from the stop to the scan's end";
  EXPECT_LT(ended.back(), 1000.0) << "slowest ms from the stop to the scan's end";
  std::printf(
      "stop to answer: median %.1f ms; stop to the scan's end: median %.1f ms, slowest %.1f ms\n",
      answered[answered.size() / 2], ended[ended.size() / 2], ended.back());
}

}  // namespace
}  // namespace zevo::core
