// Mp4Source's seek: a target past the end is clamped to 0.45 s before the
// end of a file longer than 0.8 s, so the track still plays out its tail.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/components/audio/mp4_source.h"
#include "core/components/audio/tests/audio_test_support.h"
#include "tests/support/temp_dir.h"

namespace zevo::core::audio {
namespace {

using test::audio::make_chirp;
using zevo::test::TempDir;

// Seconds of audio the source yields after the seek.
double seconds_left(Mp4Source& s) {
  std::vector<int16_t> buf(8192);
  size_t samples = 0;
  while (size_t n = s.read(buf.data(), buf.size())) samples += n;
  return static_cast<double>(samples) / s.channels() / s.sample_rate();
}

TEST(Mp4Seek, ATargetPastTheEndIsClampedBeforeTheEnd) {
  TempDir dir;
  const auto four = make_chirp(dir.path(), "four.m4a", 4, "-c:a aac -b:a 128k");
  const auto short_one = make_chirp(dir.path(), "short.m4a", 0.6, "-c:a aac -b:a 128k");
  struct Case {
    const char* what;
    std::filesystem::path file;
    double target;
    double left;  // seconds heard after the seek
  } cases[] = {
      {"far past the end: 0.45 s before it", four, 60, 0.45},
      {"just before the end, within the last 0.45 s: clamped too", four, 3.8, 0.45},
      {"earlier targets stay", four, 2.0, 2.0},
      {"the start is never clamped", four, 0, 4.0},
      {"a file of 0.8 s or less is not clamped: the seek lands at its end", short_one, 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = Mp4Source::open(c.file.string());
    ASSERT_TRUE(s) << s.error().display();
    ASSERT_TRUE((*s)->total_duration());
    ASSERT_TRUE((*s)->try_seek(c.target));
    // One AAC packet (1024 frames, 23 ms) of slack for where the seek lands.
    EXPECT_NEAR(seconds_left(**s), c.left, 0.05);
  }
}

}  // namespace
}  // namespace zevo::core::audio
