// Files in which no audio stream decodes, loaded through the audio API: the
// load answers the decoder's error and the deck shows it, never a track of
// duration 0 that "plays" to an instant end.

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "core/components/audio/mp4_source.h"
#include "core/src/win_audio_imp/tests/audio_api_fixture.h"

namespace zevo::core {
namespace {

// The fixed seed makes the bytes the same on every run, as the standard defines the output of
// mt19937, so a failing file can be reproduced.
std::string random_bytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// Appends whole lines until n is reached, so the result may run past n but never ends inside a
// multi-byte character.
std::string text(size_t n) {
  std::string s;
  while (s.size() < n) s += "Это не звук, а просто текст. This is not audio at all.\n";
  return s;
}

struct BadFile {
  const char* name;
  std::string bytes;
};

class UndecodableMedia : public AudioApi {
 protected:
  std::string write(const BadFile& f) {
    auto path = dir_ / f.name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned. Opening truncates, which lets the second deck reuse the names.
    std::ofstream(path, std::ios::binary) << f.bytes;
    return path.string();
  }
};

TEST_F(UndecodableMedia, LoadAnswersTheDecoderErrorAndTheDeckShowsIt) {
  // The length is given because the bytes contain NULs, which would end the string early. They
  // form one whole box: 0x18 is 24, its own size. The literal is split after \x18 since the f of
  // ftyp would otherwise be read as another hex digit.
  const std::string ftyp(
      "\0\0\0\x18"
      "ftypM4A \0\0\0\0M4A isom",
      24);
  const std::vector<BadFile> files = {
      {"random.mp3", random_bytes(256 * 1024, 1)},
      {"small-random.mp3", random_bytes(3000, 2)},
      {"text.m4a", text(20000)},
      {"text.mp3", text(20000)},
      {"random.m4a", random_bytes(64 * 1024, 3)},
      {"random.flac", random_bytes(64 * 1024, 4)},
      {"random.ogg", random_bytes(64 * 1024, 5)},
      {"random", random_bytes(64 * 1024, 6)},
      {"ftyp-only.m4a", ftyp},
      {"ftyp-then-random.m4a", ftyp + random_bytes(64 * 1024, 7)},
      {"id3-then-random.mp3", std::string("ID3\x03\0\0\0\0\0\0", 10) + random_bytes(64 * 1024, 8)},
  };
  const std::string fault = AudioError::load(audio::kDecoderFault).display();
  for (int32_t deck : {0, 1})
    for (const auto& f : files) {
      SCOPED_TRACE(std::string(f.name) + " on deck " + std::to_string(deck));
      const auto path = write(f);
      // The plain path and the file URL must fail alike.
      for (const std::string& location : {path, "file://" + path}) {
        auto d = api::win_audio_load(deck, location, 0);
        ASSERT_FALSE(d) << "loaded with duration " << *d;
        EXPECT_EQ(d.error().display(), fault);
        auto st = poll(deck);
        EXPECT_EQ(st.error, std::optional<std::string>(fault));
        EXPECT_FALSE(st.playing);
        EXPECT_FALSE(st.buffering);
        EXPECT_FALSE(st.ended);
      }
    }
  // The engine is unharmed: a real file loads and plays to its end after them.
  auto file = test::audio::make_chirp(dir_.path(), "ok.mp3", 0.6, "-c:a libmp3lame -b:a 192k");
  auto d = api::win_audio_load(0, file.string(), 0);
  ASSERT_TRUE(d) << d.error().display();
  EXPECT_NEAR(*d, 0.6, 0.08);
  // The successful load must also clear the error that the last bad file left on deck 0.
  EXPECT_EQ(poll().error, std::nullopt);
  ASSERT_TRUE(api::win_audio_play(0));
  EXPECT_TRUE(wait_ended());
  EXPECT_EQ(poll().error, std::nullopt);
}

}  // namespace
}  // namespace zevo::core
