// The duration of a stored track of the user, for lookups without one.
#include "core/src/api/lyrics/known_duration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include "core/components/db/library.h"
#include "core/components/lyrics/tests/lyrics_test_data.h"
#include "core/src/api/library/lists.h"
#include "core/src/api/library/playlists.h"
#include "core/src/api/library/tests/library_fixture.h"
#include "tests/support/temp_dir.h"

using namespace zevo::core;
using zevo::core::api::lyrics_body::known_duration;
using zevo::core::api::lyrics_body::local_file_duration;

namespace {

using zevo::lyrics_test::a;

// A PCM WAV file of the given length: 8 kHz, mono, 16-bit silence.
void write_wav(const std::filesystem::path& p, double seconds) {
  // The product is cut to whole samples: 3 seconds give 24000 samples and, at two bytes each,
  // 48000 bytes of data.
  const std::uint32_t rate = 8000, samples = static_cast<std::uint32_t>(seconds * rate);
  const std::uint32_t data = samples * 2;
  std::ofstream f(p, std::ios::binary);
  // Writes the bytes in the machine's own order, which has to be little-endian to match the WAV
  // format.
  auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  // The RIFF size does not count the first 8 bytes of the file: it is the 36 header bytes after
  // them plus the samples. The comma operators keep the writes in sequence.
  f.write("RIFF", 4), u32(36 + data), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(rate),
      u32(rate * 2), u16(2), u16(16), f.write("data", 4), u32(data);
  std::string silence(data, '\0');
  f.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

Track track(const char* source, std::string id, const char* title, const char* artist,
            double duration) {
  return Track{source, std::move(id), title, artist, std::nullopt, duration, ""};
}

class KnownDuration : public lists::testing::OpenLibrary {
 protected:
  // The title also serves as the id, so favourites of one test need different titles to have
  // different keys. The function returns void because a failed ASSERT leaves it with a bare
  // return.
  static void favourite(const char* title, const char* artist, std::optional<double> d) {
    auto lib = db::lock_library();
    ASSERT_TRUE(lib);
    ASSERT_TRUE(
        lib->db().insert_favorite({"youtube", title, title, std::string(artist), d, std::nullopt}));
  }
  // Stores the list straight under the cache key, in its encoded form, replacing the need for a
  // real wave request.
  static void wave(const std::vector<Track>& tracks) {
    auto lib = db::lock_library();
    ASSERT_TRUE(lib);
    ASSERT_TRUE(lib->write(lists::kWaveCacheKey, lists::encode_wave_cache(tracks)));
  }
};

}  // namespace

TEST_F(KnownDuration, FavouriteOfTheSameSong) {
  favourite("Other", "Band", 100.0);
  favourite("Ёлка (Official Video)", "Band - Topic", 180.0);
  // Added after the match but by another artist, so its 150 must not be returned.
  favourite("Ёлка", "Other Band", 150.0);
  // Case, the exclamation mark and Ё against Е make no difference, nor do "(Official Video)" and
  // "- Topic" in the stored row.
  EXPECT_EQ(known_duration("ЕЛКА!", a("band")), 180.0);
  EXPECT_EQ(known_duration("Band - Ёлка", std::nullopt), 180.0);  // the artist from the title
  EXPECT_FALSE(known_duration("Ёлка", a("Nobody")));
}

TEST_F(KnownDuration, NeedsBothATitleAndAnArtist) {
  favourite("Song", "Band", 180.0);
  EXPECT_FALSE(known_duration("Song", std::nullopt));
  EXPECT_FALSE(known_duration("Song", a("")));
  // A title of punctuation alone has an empty compact key.
  EXPECT_FALSE(known_duration("!!!", a("Band")));
}

TEST_F(KnownDuration, PlaylistTracksThenTheirFilesThenTheWave) {
  favourite("Song", "Band", std::nullopt);  // no duration: not a candidate
  const auto present = dir_ / "present.wav";
  write_wav(present, 3.0);
  // The search passes the missing file and the youtube track without a duration, then reads 3
  // seconds from present.wav.
  ASSERT_TRUE(lists::save_playlists(
      {Playlist{"p1", "One", {track("local", (dir_ / "missing.wav").string(), "Song", "Band", 0)}},
       Playlist{"p2",
                "Two",
                {track("youtube", "x", "Song", "Band", 0),
                 track("local", present.string(), "Song", "Band", 0)}}}));
  auto d = known_duration("Song", a("Band"));
  ASSERT_TRUE(d);
  EXPECT_NEAR(*d, 3.0, 0.01);

  // Without the file the search goes on to the cached wave.
  std::filesystem::remove(present);
  // w1 has the right title but another artist, so its 99 is passed over.
  wave({track("youtube", "w1", "Song", "Somebody", 99),
        track("youtube", "w2", "Song (Lyrics)", "Band", 201)});
  EXPECT_EQ(known_duration("Song", a("Band")), 201.0);
}

TEST(KnownDurationWithoutLibrary, FindsNothing) {
  db::reset_library_for_tests();
  EXPECT_FALSE(known_duration("Song", a("Band")));
}

TEST(LocalFileDuration, RegularFilesOnly) {
  zevo::test::TempDir dir;
  write_wav(dir / "a.wav", 2.5);
  // value_or turns a missing duration into 0, which fails the comparison instead of reading an
  // empty optional.
  EXPECT_NEAR(local_file_duration((dir / "a.wav").string()).value_or(0), 2.5, 0.01);
  EXPECT_FALSE(local_file_duration((dir / "none.wav").string()));
  EXPECT_FALSE(local_file_duration(dir.path().string()));
  zevo::test::write_file(dir / "junk.mp3", "not audio at all");
  EXPECT_FALSE(local_file_duration((dir / "junk.mp3").string()));
  EXPECT_FALSE(local_file_duration(""));
}
