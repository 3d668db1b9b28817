// The probe on files made at test time with ffmpeg and metaflac.
#include "core/components/local_files/local_file_probe.h"

#include <gtest/gtest.h>

#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/tpropertymap.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace zevo::core::local {
namespace {

namespace fs = std::filesystem;

// The assertion returns from this function only: a failed command marks the test as failed, but
// the caller carries on with its next line. The tool's output is discarded, so the command is the
// one clue in the message.
void run(const std::string& cmd) { ASSERT_EQ(std::system((cmd + " >/dev/null 2>&1").c_str()), 0) << cmd; }

// Files a test makes go into `dir`, which is new for each test, while the pictures are shared
// through the static `images`.
class Probe : public ::testing::Test {
 protected:
  // The cover pictures, made once for the suite.
  static void SetUpTestSuite() {
    images = new test::TempDir;
    // Different colours give the files different bytes, so comparing contents shows which picture
    // was picked.
    for (auto [name, color] : {std::pair{"front.png", "red"}, {"back.png", "blue"}, {"front.jpg", "green"},
                               {"cover.tiff", "white"}})
      run(std::string("ffmpeg -y -f lavfi -i color=") + color + ":s=8x8 -frames:v 1 '" +
          (images->path() / name).string() + "'");
  }
  static void TearDownTestSuite() {
    delete images;
    images = nullptr;
  }
  std::string at(const std::string& name) const {
    // These four names always resolve to the shared directory, so a test can't use them for files
    // of its own.
    if (name == "front.png" || name == "back.png" || name == "front.jpg" || name == "cover.tiff")
      return (images->path() / name).string();
    return (dir / name).string();
  }
  // Two seconds of a sine tone in the container of the name's extension.
  void tone(const std::string& name, const std::string& extra = "") const {
    run("ffmpeg -y -f lavfi -i sine=frequency=440:duration=2 " + extra + " '" + at(name) + "'");
  }
  static std::string file_bytes(const std::string& p) { return test::read_file(p); }

  static inline test::TempDir* images = nullptr;
  test::TempDir dir;
};

TEST_F(Probe, Mp3WithId3v2TagsCoverAndReplayGain) {
  // The title is padded to check trimming, and the album artist is there to show that it doesn't
  // replace the artist. The picture is encoded as PNG a second time, so the byte comparison below
  // relies on ffmpeg giving the same output for both runs.
  run("ffmpeg -y -f lavfi -i sine=frequency=440:duration=2 -i '" + at("front.png") +
      "' -map 0:a -map 1:v -c:a libmp3lame -c:v png -id3v2_version 3 -metadata title='  Song One ' "
      "-metadata artist='Band' -metadata album_artist='Not Me' -metadata REPLAYGAIN_TRACK_GAIN='-6.50 dB' "
      "-metadata:s:v comment='Cover (front)' '" + at("a.mp3") + "'");
  auto info = probe_local_file(at("a.mp3"));
  EXPECT_TRUE(info.readable);
  EXPECT_EQ(info.title, "Song One");
  EXPECT_EQ(info.artist, "Band");
  ASSERT_TRUE(info.duration_sec);
  EXPECT_NEAR(*info.duration_sec, 2.0, 0.1);
  ASSERT_TRUE(info.cover);
  EXPECT_EQ(*info.cover, file_bytes(at("front.png")));
  EXPECT_EQ(info.cover_extension, "png");
  ASSERT_TRUE(info.track_gain_db);
  EXPECT_DOUBLE_EQ(*info.track_gain_db, -6.5);
}

TEST_F(Probe, FlacFrontCoverWinsOverAnEarlierBackCover) {
  tone("b.flac");
  // Picture type 4 is the back cover and 3 the front. The back cover is imported first, so simply
  // taking the first picture would fail here. The gain has a plus sign, which strtod accepts.
  run("metaflac --set-tag=TITLE=Flac\\ Title --set-tag=ARTIST=Flac\\ Artist --set-tag=REPLAYGAIN_TRACK_GAIN=+1.25\\ dB "
      "--import-picture-from='4|image/png|||" + at("back.png") + "' --import-picture-from='3|image/jpeg|||" +
      at("front.jpg") + "' '" + at("b.flac") + "'");
  auto info = probe_local_file(at("b.flac"));
  EXPECT_EQ(info.title, "Flac Title");
  EXPECT_EQ(info.artist, "Flac Artist");
  ASSERT_TRUE(info.cover);
  EXPECT_EQ(*info.cover, file_bytes(at("front.jpg")));
  EXPECT_EQ(info.cover_extension, "jpg");
  EXPECT_DOUBLE_EQ(info.track_gain_db.value_or(0), 1.25);
  ASSERT_TRUE(info.duration_sec);
  EXPECT_NEAR(*info.duration_sec, 2.0, 0.05);

  tone("c.flac");
  // With no front cover in the file, the first picture has to serve instead.
  run("metaflac --import-picture-from='4|image/png|||" + at("back.png") + "' '" + at("c.flac") + "'");
  auto only_back = probe_local_file(at("c.flac"));
  ASSERT_TRUE(only_back.cover);
  EXPECT_EQ(*only_back.cover, file_bytes(at("back.png")));
  EXPECT_EQ(only_back.cover_extension, "png");
}

TEST_F(Probe, FlacIsReadFromItsVorbisCommentsEvenWithId3v2AndAWrongName) {
  tone("d.flac");
  run("metaflac --set-tag=TITLE=Vorbis\\ Title '" + at("d.flac") + "'");
  {
    // The inner scope destroys the TagLib object, and so closes the file, before it is renamed and
    // probed.
    TagLib::FLAC::File f(at("d.flac").c_str());
    ASSERT_TRUE(f.isValid());
    // Passing true creates the missing tag. Once saved, the file begins with "ID3", so the FLAC
    // signature is found only by skipping the tag, and the two titles show which tag was read.
    f.ID3v2Tag(true)->setTitle("Id3 Title");
    ASSERT_TRUE(f.save());
  }
  fs::rename(at("d.flac"), at("d.mp3"));  // content decides, not the name
  auto info = probe_local_file(at("d.mp3"));
  EXPECT_EQ(info.title, "Vorbis Title");
  EXPECT_NEAR(info.duration_sec.value_or(0), 2.0, 0.05);
}

TEST_F(Probe, OpusR128GainAndBlankTitle) {
  // No ReplayGain item is set, so the gain has to come from the R128 fallback. The title of three
  // spaces is trimmed to nothing and must be reported as absent, not as an empty text.
  tone("e.opus", "-c:a libopus -metadata title='   ' -metadata artist=Voice -metadata R128_TRACK_GAIN=-512");
  auto info = probe_local_file(at("e.opus"));
  EXPECT_FALSE(info.title);
  EXPECT_EQ(info.artist, "Voice");
  ASSERT_TRUE(info.track_gain_db);
  EXPECT_DOUBLE_EQ(*info.track_gain_db, 3.0);  // -2 dB at -23 LUFS is +3 dB at the ReplayGain reference
  EXPECT_NEAR(info.duration_sec.value_or(0), 2.0, 0.1);
}

TEST_F(Probe, Mp4ItemsAndCover) {
  // The JPEG is copied in as an attached picture. MP4 covers are never marked as front, so this
  // also goes through the fallback to the first picture.
  run("ffmpeg -y -f lavfi -i sine=frequency=440:duration=2 -i '" + at("front.jpg") +
      "' -map 0:a -map 1:v -c:a aac -c:v copy -disposition:v attached_pic -metadata title='M4A Song' "
      "-metadata artist='M4A Band' '" + at("f.m4a") + "'");
  auto info = probe_local_file(at("f.m4a"));
  EXPECT_EQ(info.title, "M4A Song");
  EXPECT_EQ(info.artist, "M4A Band");
  ASSERT_TRUE(info.cover);
  EXPECT_EQ(info.cover_extension, "jpg");
  EXPECT_NEAR(info.duration_sec.value_or(0), 2.0, 0.1);
}

TEST_F(Probe, TiffCoverIsWrittenAsJpg) {
  tone("g.flac");
  {
    TagLib::FLAC::File f(at("g.flac").c_str());
    ASSERT_TRUE(f.isValid());
    // addPicture hands the object to the FLAC file, which deletes it; deleting it here as well
    // would free it twice.
    auto* pic = new TagLib::FLAC::Picture;
    pic->setType(TagLib::FLAC::Picture::FrontCover);
    pic->setMimeType("image/tiff");
    const std::string tiff = file_bytes(at("cover.tiff"));
    pic->setData(TagLib::ByteVector(tiff.data(), static_cast<unsigned>(tiff.size())));
    f.addPicture(pic);
    ASSERT_TRUE(f.save());
  }
  auto info = probe_local_file(at("g.flac"));
  ASSERT_TRUE(info.cover);
  EXPECT_EQ(info.cover_extension, "jpg");
  auto url = write_cover_file(at("g.flac"), info);
  ASSERT_TRUE(url);
  EXPECT_EQ(*url, "file://" + at("g.flac") + ".cover.jpg");
  // Only the extension changes: the TIFF bytes are stored as they are, without conversion.
  EXPECT_EQ(file_bytes(at("g.flac") + ".cover.jpg"), file_bytes(at("cover.tiff")));
  EXPECT_TRUE(fs::exists(at("g.flac") + ".cover"));
}

TEST_F(Probe, EmptyCorruptAndMissingFilesGiveNothing) {
  std::ofstream(at("empty.mp3")).close();
  // The right signature selects the FLAC reader, but no valid stream follows, so the rejection has
  // to come after sniffing.
  std::ofstream(at("junk.flac")) << "fLaC this is not a stream at all";
  // 0x5A matches no signature, so the extension makes this MPEG, and the probe must then turn it
  // down for lacking valid audio. The missing file stops earlier, at the empty head.
  std::ofstream(at("noise.mp3")) << std::string(4096, '\x5a');
  for (const char* name : {"empty.mp3", "junk.flac", "noise.mp3", "missing.ogg"}) {
    SCOPED_TRACE(name);
    auto info = probe_local_file(at(name));
    EXPECT_FALSE(info.duration_sec);
    EXPECT_FALSE(info.title);
    EXPECT_FALSE(info.artist);
    EXPECT_FALSE(info.cover);
    EXPECT_FALSE(info.readable);
  }
}

TEST_F(Probe, CoverSizeLimit) {
  // No audio file is created: write_cover_file uses the path only to build the names of its
  // outputs.
  const std::string audio = at("h.mp3");
  LocalFileInfo info;
  // A cover of exactly the limit is still written, as only a larger one is refused.
  info.cover = std::string(kMaxCoverBytes, 'x');
  info.cover_extension = "png";
  auto url = write_cover_file(audio, info);
  ASSERT_TRUE(url);
  EXPECT_EQ(fs::file_size(audio + ".cover.png"), kMaxCoverBytes);

  const std::string other = at("i.mp3");
  // One byte more is refused, yet the empty marker must still appear.
  info.cover = std::string(kMaxCoverBytes + 1, 'x');
  EXPECT_FALSE(write_cover_file(other, info));
  EXPECT_TRUE(fs::exists(other + ".cover"));
  EXPECT_EQ(fs::file_size(other + ".cover"), 0u);
  EXPECT_FALSE(fs::exists(other + ".cover.png"));
}

TEST(Sniff, ContentBeforeExtension) {
  EXPECT_EQ(sniff_audio_kind("fLaC\0\0\0\"", "x.mp3"), AudioKind::flac);
  // Laid out as read_head returns it: ten header bytes, then what follows the tag. The explicit
  // length keeps the embedded NULs, at which a plain literal would end.
  EXPECT_EQ(sniff_audio_kind(std::string("ID3\3\0\0\0\0\1\0fLaC", 14), "x.mp3"), AudioKind::flac);
  EXPECT_EQ(sniff_audio_kind(std::string("ID3\3\0\0\0\0\1\0\xff\xfb", 12), "x.flac"), AudioKind::mpeg);
  EXPECT_EQ(sniff_audio_kind(std::string("\0\0\0\x20" "ftypM4A ", 12), "x.mp3"), AudioKind::mp4);
  EXPECT_EQ(sniff_audio_kind(std::string("OggS\0\x02....OpusHead", 18), "x.ogg"), AudioKind::ogg_opus);
  EXPECT_EQ(sniff_audio_kind(std::string("RIFF\0\0\0\0WAVEfmt ", 16), "x"), AudioKind::wav);
  EXPECT_EQ(sniff_audio_kind("MAC \x96\x0f", "x"), AudioKind::ape);
  // Frame sync bytes outweigh the misleading extension.
  EXPECT_EQ(sniff_audio_kind("\xff\xfb\x90\x00", "x.flac"), AudioKind::mpeg);
  // No signature matches, so the name decides, and its extension is compared in lower case.
  EXPECT_EQ(sniff_audio_kind("????", "song.FLAC"), AudioKind::flac);
  EXPECT_EQ(sniff_audio_kind("????", "dir.ogg/file"), AudioKind::unknown);
}

}  // namespace
}  // namespace zevo::core::local
