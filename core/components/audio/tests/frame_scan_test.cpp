// The ADTS and MPEG audio readers against files made by the ffmpeg tool.

#include <gtest/gtest.h>

#include <fstream>

#include "core/components/audio/adts.h"
#include "core/components/audio/frame_index.h"
#include "core/components/audio/mp3_seek.h"
#include "core/components/audio/offset_file.h"
#include "core/components/audio/tests/audio_test_support.h"
#include "tests/support/temp_dir.h"

namespace zevo::core::audio {
namespace {

using test::TempDir;
using test::audio::make_chirp;
using test::audio::probe_packet_count;

std::string slurp(const std::filesystem::path& p) {
  return test::read_file(p);
}

struct ScanCase {
  const char* name;
  const char* encode;
  bool adts;
  // Samples per channel that one packet decodes to; totals and index positions are multiples of
  // it.
  uint64_t samples_per_packet;
  uint32_t rate = 44100;
};

class FrameScan : public ::testing::TestWithParam<ScanCase> {};

// ffprobe's packet count is an independent reference: packets × samples per packet must equal the
// scanner's total, and the index must hold one entry per packet.
TEST_P(FrameScan, TotalsAgreeWithFfprobePacketCounts) {
  TempDir dir;
  const auto& c = GetParam();
  auto file = make_chirp(dir.path(), c.name, 7.3, c.encode);
  long packets = probe_packet_count(file);
  // probe_packet_count gives -1 when ffprobe fails; stopping here keeps that from being cast to a
  // huge unsigned count.
  ASSERT_GT(packets, 0);
  std::vector<FrameIndexEntry> index;
  auto s =
      c.adts ? scan_adts_frames(file.string(), &index) : scan_mp3_frames(file.string(), &index);
  ASSERT_TRUE(s.has_value());
  // The two detectors must disagree on every file: an ADTS stream is not taken for MP3, nor the
  // reverse.
  EXPECT_EQ(c.adts, is_adts_file(file.string()));
  EXPECT_EQ(!c.adts, is_mp3_file(file.string()));
  EXPECT_EQ(s->sample_rate, c.rate);
  EXPECT_EQ(s->total_samples, static_cast<uint64_t>(packets) * c.samples_per_packet);
  ASSERT_EQ(index.size(), static_cast<size_t>(packets));
  EXPECT_EQ(index[0].start_sample, 0u);
  // Offsets must rise strictly and sample positions must have no gaps: with 1152 samples per
  // packet, entry 3 starts at sample 3456.
  for (size_t i = 1; i < index.size(); ++i) {
    ASSERT_GT(index[i].offset, index[i - 1].offset);
    ASSERT_EQ(index[i].start_sample, i * c.samples_per_packet);
  }
}

// The cases cover constant and variable bitrate, a file with neither Xing frame nor ID3v2 tag, and
// 22050 Hz, where an MPEG-2 Layer III frame holds 576 samples instead of 1152.
INSTANTIATE_TEST_SUITE_P(
    Formats, FrameScan,
    ::testing::Values(ScanCase{"cbr.mp3", "-c:a libmp3lame -b:a 320k", false, 1152},
                      ScanCase{"vbr.mp3", "-c:a libmp3lame -q:a 4", false, 1152},
                      ScanCase{"plain.mp3",
                               "-c:a libmp3lame -b:a 128k -write_xing 0 -id3v2_version 0", false,
                               1152},
                      ScanCase{"low.mp3", "-c:a libmp3lame -b:a 64k -ar 22050", false, 576, 22050},
                      ScanCase{"a.aac", "-c:a aac -b:a 128k -f adts", true, 1024}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "cbr.mp3"
      // becomes "cbr_mp3".
      std::string n = info.param.name;
      for (auto& ch : n)
        if (ch == '.') ch = '_';
      return n;
    });

// The same audio is encoded with and without the Xing frame. Equal index sizes show that the info
// frame adds no entry; without it and without a tag, the first audio frame sits at byte 0.
TEST(FrameScan, XingFrameIsNeitherIndexedNorCounted) {
  TempDir dir;
  auto vbr = make_chirp(dir.path(), "v.mp3", 3, "-c:a libmp3lame -q:a 4 -id3v2_version 0");
  auto plain =
      make_chirp(dir.path(), "p.mp3", 3, "-c:a libmp3lame -q:a 4 -id3v2_version 0 -write_xing 0");
  std::vector<FrameIndexEntry> a, b;
  ASSERT_TRUE(scan_mp3_frames(vbr.string(), &a));
  ASSERT_TRUE(scan_mp3_frames(plain.string(), &b));
  EXPECT_EQ(a.size(), b.size());
  EXPECT_GT(a[0].offset, 0u);  // the first entry is the frame after the Xing frame
  EXPECT_EQ(b[0].offset, 0u);
  EXPECT_EQ(a[0].start_sample, 0u);
}

TEST(FrameScan, Id3TagsTrailerAndJunkAreSkipped) {
  TempDir dir;
  auto src = make_chirp(dir.path(), "s.mp3", 2,
                        "-c:a libmp3lame -b:a 128k -id3v2_version 0 -write_xing 0");
  std::vector<FrameIndexEntry> plain_index;
  auto plain = scan_mp3_frames(src.string(), &plain_index);
  ASSERT_TRUE(plain);
  std::string body = slurp(src);
  // ID3v2 with a 20-byte body, 300 zero bytes, the audio, a 128-byte ID3v1 trailer.
  std::string tag("ID3\x03\x00\x00\x00\x00\x00\x14", 10);
  // The tag header's last size byte is 0x14, so exactly 20 bytes must follow for the tag to end
  // where it says.
  tag += std::string(20, 'x');
  std::string trailer = "TAG" + std::string(125, ' ');
  auto junk = dir / "junk.mp3";
  test::write_file(junk, tag + std::string(300, '\0') + body + trailer);
  EXPECT_TRUE(is_mp3_file(junk.string()));
  std::vector<FrameIndexEntry> index;
  auto s = scan_mp3_frames(junk.string(), &index);
  ASSERT_TRUE(s);
  // The total must match the undecorated file, so neither the junk nor the trailer may count as
  // audio.
  EXPECT_EQ(s->total_samples, plain->total_samples);
  ASSERT_EQ(index.size(), plain_index.size());
  // 10 bytes of tag header, 20 of tag body and 300 zeros put the first frame at byte 330.
  EXPECT_EQ(index[0].offset, 30u + 300u);
}

TEST(FrameScan, CutLastAdtsFrameIsNotCounted) {
  TempDir dir;
  auto src = make_chirp(dir.path(), "a.aac", 2, "-c:a aac -b:a 128k -f adts");
  std::vector<FrameIndexEntry> index;
  auto full = scan_adts_frames(src.string(), &index);
  ASSERT_TRUE(full);
  std::string body = slurp(src);
  auto cut = dir / "cut.aac";
  // Keeps nine bytes of the last frame: enough for the 7-byte basic ADTS header, but not for the
  // length it announces. The total must therefore drop by one frame, 1024 samples.
  test::write_file(cut, body.substr(0, index.back().offset + 9));
  auto s = scan_adts_frames(cut.string(), nullptr);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->total_samples, full->total_samples - 1024);
}

// `body`, `gap` bytes of junk, `body` again. A gap of a gigabyte is a hole
// in a sparse file (zeros that take no disk); smaller ones are a pattern
// that holds no frame.
void write_with_gap(const std::filesystem::path& f, const std::string& body, uint64_t gap) {
  // Below 256 MiB the junk is built in memory; larger gaps go through the sparse path.
  if (gap < (uint64_t{256} << 20)) {
    std::string junk(gap, '\0');
    // The remainder is at most 250, so the byte 0xFF, with which both ADTS and MPEG audio sync
    // words begin, never occurs in the junk.
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919) % 251);
    test::write_file(f, body + junk + body);
    return;
  }
  {
    std::ofstream out(f, std::ios::binary | std::ios::trunc);
    out << body;
    // Seeking past the end and then writing leaves the hole; the seek alone would not lengthen the
    // file.
    out.seekp(static_cast<std::streamoff>(body.size() + gap));
    out << body;
  }
  // A fatal assertion only leaves this helper, not the test that called it.
  ASSERT_EQ(std::filesystem::file_size(f), 2 * body.size() + gap);
}

// Junk between two runs of audio: a gap within the resync limit is crossed
// and both runs count; past it the scan ends with the first run, so padding
// after the audio is never searched to the end of the file.
TEST(FrameScan, AGapPastTheResyncLimitEndsTheAudio) {
  TempDir dir;
  auto mp3 = make_chirp(dir.path(), "s.mp3", 1,
                        "-c:a libmp3lame -b:a 128k -id3v2_version 0 -write_xing 0");
  auto aac = make_chirp(dir.path(), "s.aac", 1, "-c:a aac -b:a 128k -f adts");
  struct Case {
    const char* name;
    uint64_t gap;
    int runs;  // runs of audio counted
  };
  // `runs` multiplies the total of a single run: 2 means that the scan crossed the gap, 1 that it
  // stopped before it. The second case stays 64 bytes under the limit.
  const Case cases[] = {{"100 KiB", 100 << 10, 2},
                        {"at the limit", kMaxResyncGap - 64, 2},
                        {"2 MiB", 2 << 20, 1},
                        {"64 MiB", 64 << 20, 1},
                        {"1 GiB", uint64_t{1} << 30, 1}};
  for (bool adts : {false, true}) {
    const auto& src = adts ? aac : mp3;
    auto scan = [adts](const std::filesystem::path& p) {
      return adts ? scan_adts_frames(p.string(), nullptr) : scan_mp3_frames(p.string(), nullptr);
    };
    // The single run is measured with the same scanner, so the expected totals depend on no
    // encoder padding or frame count written into the test.
    const auto one = scan(src);
    ASSERT_TRUE(one);
    const std::string body = slurp(src);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(adts ? "adts " : "mp3 ") + c.name);
      auto f = dir / "gap.bin";
      write_with_gap(f, body, c.gap);
      auto s = scan(f);
      ASSERT_TRUE(s);
      EXPECT_EQ(s->total_samples, one->total_samples * c.runs);
    }
  }
}

// Sync-free junk must yield no result at all, rather than a result with zero samples, and a
// missing file must behave the same way.
TEST(FrameScan, JunkOnlyFilesGiveNothing) {
  TempDir dir;
  std::string junk(40000, '\0');
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919) % 251);
  auto f = dir / "junk.bin";
  test::write_file(f, junk);
  EXPECT_FALSE(scan_adts_frames(f.string(), nullptr));
  EXPECT_FALSE(scan_mp3_frames(f.string(), nullptr));
  EXPECT_FALSE(is_adts_file(f.string()));
  EXPECT_FALSE(is_mp3_file(f.string()));
  EXPECT_FALSE(scan_mp3_frames((dir / "missing").string(), nullptr));
}

TEST(FrameScan, OneAdtsFrameAfterTagsIsAdts) {
  TempDir dir;
  auto src = make_chirp(dir.path(), "a.aac", 1, "-c:a aac -f adts");
  std::vector<FrameIndexEntry> index;
  ASSERT_TRUE(scan_adts_frames(src.string(), &index));
  std::string body = slurp(src);
  // The size field is zero, so the tag is just its 10-byte header. The length is passed explicitly
  // because the literal contains NUL bytes.
  std::string tag("ID3\x03\x00\x00\x00\x00\x00\x00", 10);
  auto one = dir / "one.aac";
  // The distance between two neighbouring index offsets is the length of one frame, so this cuts
  // out the second frame whole. With no frame after it, detection has to accept a single one.
  test::write_file(one, tag + body.substr(index[1].offset, index[2].offset - index[1].offset));
  EXPECT_TRUE(is_adts_file(one.string()));
}

TEST(FrameScan, FtypFileIsMp4AndNotMp3) {
  TempDir dir;
  auto f = dir / "x.m4a";
  // The literal is split because 'f' is a hex digit and would otherwise be read as part of the
  // \x18 escape. The box size 0x18 is 24: these 16 bytes and the first 8 of the filler. The 0xFF
  // filler has the MPEG sync bits set, yet the file must not pass for MP3.
  test::write_file(f, std::string("\0\0\0\x18"
                                  "ftypM4A \0\0\0\0",
                                  16) +
                          std::string(64, '\xff'));
  EXPECT_TRUE(is_mp4_file(f.string()));
  EXPECT_FALSE(is_mp3_file(f.string()));
}

TEST(MpegHeader, ParsesLayersAndVersions) {
  struct Case {
    uint8_t b[4];
    uint32_t len, samples, rate;
    int layer;
  } cases[] = {
      {{0xFF, 0xFB, 0x90, 0x64}, 417, 1152, 44100, 3},  // MPEG-1 L3 128k
      {{0xFF, 0xFB, 0x92, 0x64}, 418, 1152, 44100, 3},  // padded
      {{0xFF, 0xF3, 0x84, 0xC4}, 192, 576, 24000, 3},   // MPEG-2 L3 64k mono
      {{0xFF, 0xFD, 0x84, 0x00}, 384, 1152, 48000, 2},  // MPEG-1 L2 128k
      {{0xFF, 0xFF, 0x14, 0x00}, 32, 384, 48000, 1},    // MPEG-1 L1 32k
  };
  for (auto& c : cases) {
    auto h = parse_mpeg_audio_header(c.b);
    ASSERT_TRUE(h) << int(c.b[1]);
    EXPECT_EQ(h->frame_length, c.len);
    EXPECT_EQ(h->samples, c.samples);
    EXPECT_EQ(h->sample_rate, c.rate);
    EXPECT_EQ(h->layer, c.layer);
  }
  // Each array spoils one field: 0xEB carries the reserved version bits 01, 0xF0 the forbidden
  // bitrate index 15, and 0x9C the reserved rate index 3. The last check passes three bytes, one
  // short of a header.
  const uint8_t reserved_version[4] = {0xFF, 0xEB, 0x90, 0x00};
  const uint8_t bad_bitrate[4] = {0xFF, 0xFB, 0xF0, 0x00};
  const uint8_t bad_rate[4] = {0xFF, 0xFB, 0x9C, 0x00};
  EXPECT_FALSE(parse_mpeg_audio_header(reserved_version));
  EXPECT_FALSE(parse_mpeg_audio_header(bad_bitrate));
  EXPECT_FALSE(parse_mpeg_audio_header(bad_rate));
  EXPECT_FALSE(parse_mpeg_audio_header(std::span<const uint8_t>(bad_rate, 3)));
}

// Positions count from the opening offset: of ten bytes opened at 4, six are visible and the first
// read gives "456".
TEST(OffsetFile, SeeksRelativeToItsStart) {
  TempDir dir;
  auto f = dir / "f";
  test::write_file(f, "0123456789");
  auto o = OffsetFile::open(f.string(), 4);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->len(), 6u);
  uint8_t b[3];
  ASSERT_EQ(*o->read(b, 3), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 3), "456");
  // The position is 3 after the read, so going back 4 would land at -1, before the start, although
  // the underlying file does have a byte there.
  auto before = o->seek(SeekFrom::Current, -4);
  ASSERT_FALSE(before);
  EXPECT_EQ(before.error().display(), "invalid seek before OffsetFile start");
  // A target past the end is clamped to the length, 6, not refused.
  EXPECT_EQ(*o->seek(SeekFrom::Start, 100), 6u);
  // Two before the end is position 4, which is byte 8 of the file; the next read asks for three
  // bytes and gets the two that remain.
  EXPECT_EQ(*o->seek(SeekFrom::End, -2), 4u);
  ASSERT_EQ(*o->read(b, 3), 2u);
  EXPECT_EQ(b[0], '8');
  // Opening beyond the end succeeds with an empty view; a missing file is an error.
  auto past = OffsetFile::open(f.string(), 50);
  ASSERT_TRUE(past);
  EXPECT_EQ(past->len(), 0u);
  EXPECT_FALSE(OffsetFile::open((dir / "none").string(), 0));
}

}  // namespace
}  // namespace zevo::core::audio
