// The audio API bodies (ids 71 to 82) on the process-wide engine, playing
// on a real ALSA PCM (the file plugin) whose capture is compared with the
// source as the ffmpeg tool decodes it. Every test runs in its own process.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <thread>

#include "core/components/audio/mp4_source.h"
#include "core/components/audio/tests/audio_test_support.h"
#include "core/src/api/bodies.h"
#include "core/src/win_audio_imp/audio_engine.h"
#include "core/src/win_audio_imp/deck_files.h"
#include "core/src/win_audio_imp/load_track.h"
#include "core/src/win_audio_imp/tests/audio_api_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace zevo::core {
namespace {

using namespace std::chrono_literals;
using test::TempDir;
using test::audio::AlsaCapture;
using test::audio::best_offset;
using test::audio::decode_reference;
using test::audio::make_chirp;
using test::audio::read_s16;
using test::audio::wait_until;

// Handles outside 0 and 1 are polled as well: they get the same idle status and no error. Asking
// for a status must not be what starts the worker.
TEST_F(AudioApi, PollBeforeAnyLoadIsIdleOnBothDecksAndStartsNoWorker) {
  for (int32_t h : {0, 1, -5, 7}) EXPECT_EQ(poll(h), PlayerStatus{});
  EXPECT_EQ(*api::win_audio_stub_status(), PlayerStatus{});
  EXPECT_FALSE(audio::global_audio_engine().worker_running());
}

TEST_F(AudioApi, WavPlaysSampleForSampleAndEnds) {
  auto file = make_chirp(dir_.path(), "a.wav", 1.5, "-c:a pcm_s16le");
  auto ref = decode_reference(file);
  // Loading alone leaves the deck stopped at the start; the checks before win_audio_play pin that
  // down.
  auto d = api::win_audio_load(0, file.string(), 0);
  ASSERT_TRUE(d) << d.error().display();
  EXPECT_NEAR(*d, 1.5, 0.01);
  auto st = poll();
  EXPECT_FALSE(st.buffering);
  EXPECT_FALSE(st.playing);
  EXPECT_NEAR(st.duration_sec, 1.5, 0.01);
  ASSERT_TRUE(api::win_audio_play(0));
  EXPECT_TRUE(poll().playing);
  ASSERT_TRUE(wait_ended());
  st = poll();
  EXPECT_FALSE(st.playing);
  EXPECT_NEAR(st.position_sec, 1.5, 0.01);
  auto got = capture(ref.size());
  ASSERT_GE(got.size(), ref.size());
  // ASSERT stops at the first differing sample; EXPECT would print a failure for each of the many
  // thousands. The capture may be longer than the track, so the reference sets the length
  // compared.
  for (size_t i = 0; i < ref.size(); ++i) ASSERT_EQ(got[i], ref[i]) << "sample " << i;
}

// A pipe would block the load for ever (and with it a bridge thread); a
// device or a folder never ends. Each is refused at once, and says so.
TEST_F(AudioApi, PathsThatAreNotRegularFilesAreRefusedAtOnce) {
  const auto fifo = dir_ / "pipe.mp3";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto folder = dir_ / "folder.mp3";
  std::filesystem::create_directory(folder);
  // A link to the pipe is refused like the pipe, so the check has to look at what the link leads
  // to.
  const auto link = dir_ / "link.mp3";
  std::filesystem::create_symlink(fifo, link);
  for (const std::string& path : {fifo.string(), "file://" + fifo.string(),
                                  std::string("/dev/zero"), folder.string(), link.string()}) {
    SCOPED_TRACE(path);
    auto d = api::win_audio_load(0, path, 0);
    ASSERT_FALSE(d);
    EXPECT_EQ(d.error().display(), audio::kNotARegularFile);
    // A failed load reports twice: in its own result, and in the deck's status, where it stays for
    // later polls until a good load clears it.
    EXPECT_EQ(poll().error, std::optional<std::string>(audio::kNotARegularFile));
    EXPECT_FALSE(poll().playing);
  }
  // A regular file still plays afterwards.
  auto file = make_chirp(dir_.path(), "ok.wav", 0.5, "-c:a pcm_s16le");
  ASSERT_TRUE(api::win_audio_load(0, file.string(), 0));
  EXPECT_EQ(poll().error, std::nullopt);
}

struct FormatCase {
  const char* name;
  const char* encode;
  int tolerance;  // largest difference per sample from the reference decode
};

class AudioFormats : public AudioApi, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(AudioFormats, CaptureMatchesTheDecodedSource) {
  auto file = make_chirp(dir_.path(), GetParam().name, 1.2, GetParam().encode);
  auto ref = decode_reference(file);
  auto d = api::win_audio_load(1, "file://" + file.string(), 0);
  ASSERT_TRUE(d) << d.error().display();
  // Encoders of lossy formats add padding at the ends, so the length is not held to the 0.01 s
  // used for WAV.
  EXPECT_NEAR(*d, 1.2, 0.08);
  ASSERT_TRUE(api::win_audio_play(1));
  ASSERT_TRUE(wait_ended(1));
  auto got = capture(ref.size());
  // Resampled sources may be shifted by the converter's delay: align first.
  long o = best_offset(got, 4410, 1024, ref, 4410 - 64, 4410 + 64);
  ASSERT_GE(o, 0);
  // The window at capture frame 4410 was looked for up to 64 frames either side in the reference.
  // If it is found at 4420, shift is 10 and capture frame f is compared with reference frame f +
  // 10.
  long shift = o - 4410;
  // The limit of 32 lies well inside the 64 searched, so a best match at the edge of the search,
  // which is likely no real match, fails.
  EXPECT_LE(std::labs(shift), 32);
  int worst = 0;
  // Sizes count interleaved stereo samples, so half of them is the number of frames. For a
  // reference of 52920 frames, 2048 to 48510 is compared: the start and end of the track stay out,
  // and f + shift cannot run past the reference.
  size_t from = 2048, to = ref.size() / 2 - 4410;
  for (size_t f = from; f < to; ++f)
    for (int c = 0; c < 2; ++c)
      worst = std::max(worst, std::abs(got[f * 2 + c] - ref[(f + shift) * 2 + c]));
  EXPECT_LE(worst, GetParam().tolerance);
}

// FLAC is lossless and must match exactly. The other codecs at 2 allow for rounding between two
// decoders. Opus decodes at 48 kHz and has to be resampled, and two converters differ far more
// than two roundings, hence 400.
INSTANTIATE_TEST_SUITE_P(Files, AudioFormats,
                         ::testing::Values(FormatCase{"cbr.mp3", "-c:a libmp3lame -b:a 320k", 2},
                                           FormatCase{"vbr.mp3", "-c:a libmp3lame -q:a 2", 2},
                                           FormatCase{"a.aac", "-c:a aac -b:a 192k -f adts", 2},
                                           FormatCase{"a.m4a", "-c:a aac -b:a 192k", 2},
                                           FormatCase{"a.flac", "-c:a flac", 0},
                                           FormatCase{"a.ogg", "-c:a libvorbis -q:a 6", 2},
                                           FormatCase{"a.opus", "-c:a libopus -b:a 160k", 400},
                                           FormatCase{"a.webm", "-c:a libopus -b:a 160k", 400}),
                         [](const auto& info) {
                           // Test names in googletest may not contain dots, so "cbr.mp3" is turned
                           // into "cbr_mp3".
                           std::string n = info.param.name;
                           for (auto& ch : n)
                             if (ch == '.') ch = '_';
                           return n;
                         });

struct SeekCase {
  const char* name;
  const char* encode;
};

class AudioSeeks : public AudioApi, public ::testing::WithParamInterface<SeekCase> {};

// Plays a little, seeks to 6 s, plays on, pauses; the audio after the seek
// must begin within 30 ms of the track's 6 s mark.
TEST_P(AudioSeeks, LandWithinThirtyMilliseconds) {
  auto file = make_chirp(dir_.path(), GetParam().name, 10, GetParam().encode);
  auto ref = decode_reference(file);
  ASSERT_TRUE(api::win_audio_load(0, file.string(), 0));
  ASSERT_TRUE(api::win_audio_play(0));
  // Some sound has to be playing when the seek comes, so that the capture holds a join between the
  // old place and the new one.
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(api::win_audio_seek(0, 6.0));
  EXPECT_NEAR(poll().position_sec, 6.0, 0.03);
  std::this_thread::sleep_for(600ms);
  ASSERT_TRUE(api::win_audio_pause(0));
  auto st = poll();
  EXPECT_FALSE(st.playing);
  // 6.0 s plus the 0.6 s slept gives 6.6; the wide margin is for sleeps that overrun and for sound
  // still on its way to the device.
  EXPECT_NEAR(st.position_sec, 6.6, 0.25);
  // Gives the output time to reach the capture file after the pause. How much was played is not
  // known exactly, so the fixture's capture(), which waits for a given size, does not fit here.
  std::this_thread::sleep_for(400ms);
  auto got = read_s16(alsa_.capture());
  ASSERT_GT(got.size(), 44100u);
  // The last stretch of sound, located in the reference.
  long last = static_cast<long>(got.size() / 2) - 1;
  while (last > 0 && std::abs(got[last * 2]) < 64) --last;
  // Going back 8820 frames, 0.2 s, from the last audible frame puts the 1024-frame window wholly
  // inside the sound played after the seek and clear of the pause.
  long c = last - 8820;
  ASSERT_GT(c, 4410);
  // A chirp changes pitch all the time, so a stretch of it fits one place in the track. The search
  // runs from 5 s to 8 s, wide enough to show a seek that landed badly instead of missing it.
  long o = best_offset(got, static_cast<size_t>(c), 1024, ref, 5 * 44100, 8 * 44100);
  ASSERT_GT(o, 0);
  // Walk back while the capture still follows the reference continuously.
  auto block_err = [&](long cap, long r) {
    double e = 0;
    for (long i = 0; i < 64; ++i)
      for (int ch = 0; ch < 2; ++ch) {
        double d = got[(cap + i) * 2 + ch] - ref[(r + i) * 2 + ch];
        e += d * d;
      }
    return std::sqrt(e / 128);
  };
  // k is how many frames back from the match the two still agree. The loop stops at the first
  // block that differs, which is where the sound from before the seek ends, so o - k is the frame
  // the seek landed on.
  long k = 0;
  while (c - k - 64 >= 0 && o - k - 64 >= 0 && block_err(c - k - 64, o - k - 64) < 600) k += 64;
  // With a match at 286650 (6.5 s) and agreement for 22016 frames back, the landing is 264634 /
  // 44100, about 6.001 s. Steps of 64 frames limit the precision to some 1.5 ms, small against the
  // 30 ms allowed.
  double landing = static_cast<double>(o - k) / 44100.0;
  EXPECT_NEAR(landing, 6.0, 0.03) << "continuous for " << k << " frames";
}

// These cases need no tolerance of their own: the place is found by the best match, and the same
// block limit of 600 serves them all.
INSTANTIATE_TEST_SUITE_P(Files, AudioSeeks,
                         ::testing::Values(SeekCase{"cbr.mp3", "-c:a libmp3lame -b:a 320k"},
                                           SeekCase{"vbr.mp3", "-c:a libmp3lame -q:a 2"},
                                           SeekCase{"a.aac", "-c:a aac -b:a 192k -f adts"},
                                           SeekCase{"a.m4a", "-c:a aac -b:a 192k"},
                                           SeekCase{"a.flac", "-c:a flac"},
                                           SeekCase{"a.wav", "-c:a pcm_s16le"}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (auto& ch : n)
                             if (ch == '.') ch = '_';
                           return n;
                         });

TEST_F(AudioApi, PauseHoldsThePositionAndEndedTrackRestartsOnPlay) {
  auto file = make_chirp(dir_.path(), "a.mp3", 1.0, "-c:a libmp3lame -b:a 128k");
  ASSERT_TRUE(api::win_audio_load(0, file.string(), 0));
  ASSERT_TRUE(api::win_audio_play(0));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(api::win_audio_pause(0));
  double held = poll().position_sec;
  EXPECT_GT(held, 0.15);
  std::this_thread::sleep_for(250ms);
  // Exact equality is meant: while paused the position must not creep at all.
  EXPECT_DOUBLE_EQ(poll().position_sec, held);
  ASSERT_TRUE(api::win_audio_play(0));
  ASSERT_TRUE(wait_ended());
  EXPECT_FALSE(poll().playing);
  // Play on an ended track starts it over and clears the ended flag; the poll follows at once, so
  // the position must still be close to zero.
  ASSERT_TRUE(api::win_audio_play(0));
  auto st = poll();
  EXPECT_TRUE(st.playing);
  EXPECT_FALSE(st.ended);
  EXPECT_LT(st.position_sec, 0.2);
}

TEST_F(AudioApi, StartPositionAndSeekTargetsAreClamped) {
  auto file = make_chirp(dir_.path(), "a.flac", 3.0, "-c:a flac");
  auto d = api::win_audio_load(0, file.string(), 300);
  ASSERT_TRUE(d);
  // A start past the end is pulled back to 0.1 s before it: 300 becomes about 2.9 on this 3 s
  // track.
  EXPECT_NEAR(poll().position_sec, *d - 0.1, 0.02);
  ASSERT_TRUE(api::win_audio_seek(0, 500));
  // A seek keeps a larger distance from the end than a start position does: 500 becomes about 1.8
  // here, 1.2 s before the end.
  EXPECT_NEAR(poll().position_sec, *d - 1.2, 0.03);
  // NaN fails every ordinary comparison and so slips through a simple range check; it has to end
  // up as the start of the track.
  ASSERT_TRUE(api::win_audio_seek(0, NAN));
  EXPECT_NEAR(poll().position_sec, 0, 0.03);
  ASSERT_TRUE(api::win_audio_load(0, file.string(), -2));
  EXPECT_EQ(poll().position_sec, 0);
}

TEST_F(AudioApi, MissingAndCorruptFilesAreClearErrors) {
  auto missing = api::win_audio_load(0, (dir_ / "none.mp3").string(), 0);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(),
            "failed to load track: No such file or directory (os error 2)");
  auto st = poll();
  EXPECT_FALSE(st.buffering);
  ASSERT_TRUE(st.error);
  EXPECT_EQ(*st.error, missing.error().display());
  auto junk = dir_ / "junk.mp3";
  std::string bytes(20000, '\0');
  // The multiplication is done before the shift, and the cast keeps the low eight bits. The bytes
  // look random but are the same on each run, so a failure can be repeated.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 2654435761u >> 13);
  test::write_file(junk, bytes);
  auto bad = api::win_audio_load(1, junk.string(), 0);
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().display().starts_with("failed to load track: ")) << bad.error().display();
  EXPECT_EQ(poll(1).error, bad.error().display());
  // The failed load leaves nothing behind to play, so play is refused with its own message and not
  // with the load's.
  EXPECT_EQ(api::win_audio_play(1).error().display(), "no track loaded");
  // A track cut in half plays what is there and ends.
  auto whole = make_chirp(dir_.path(), "w.m4a", 1.0, "-c:a aac");
  auto half = dir_ / "half.m4a";
  auto body = test::read_file(whole);
  test::write_file(half, body.substr(0, body.size() / 2));
  auto r = api::win_audio_load(0, half.string(), 0);
  // Both outcomes pass. An MP4 file whose index lay in the lost half cannot be opened, and then
  // the load must fail with the usual prefix; if it does open, playback must still reach an end
  // and not hang.
  if (r) {
    ASSERT_TRUE(api::win_audio_play(0));
    EXPECT_TRUE(wait_ended());
  } else {
    EXPECT_TRUE(r.error().display().starts_with("failed to load track: "));
  }
}

TEST_F(AudioApi, ParametersAreClampedStoredAndKeptAcrossLoads) {
  ASSERT_TRUE(api::win_audio_set_volume(0, 5.0));
  // Handle -1 means deck 0 and handle 2 below means deck 1, so these calls go to the same two
  // decks as handles 0 and 1.
  ASSERT_TRUE(api::win_audio_set_speed(-1, 0.1));
  ASSERT_TRUE(api::win_audio_set_eq(0, 30, -30, NAN));
  ASSERT_TRUE(api::win_audio_set_volume(1, -1));
  ASSERT_TRUE(api::win_audio_set_speed(2, INFINITY));
  auto& p = audio::global_audio_engine().params();
  // The values are read straight from the engine with no track loaded, so they must be stored at
  // the call and not wait for a load.
  auto d0 = p.read(0), d1 = p.read(1);
  EXPECT_EQ(d0.volume, 4.0f);
  EXPECT_EQ(d0.speed, 0.25f);
  EXPECT_EQ(d0.low_db, 24.0f);
  EXPECT_EQ(d0.mid_db, -24.0f);
  EXPECT_EQ(d0.high_db, 0.0f);
  EXPECT_EQ(d1.volume, 0.0f);
  // An infinite speed becomes the neutral 1.0 and is not cut to the upper limit, just as the NaN
  // gain above becomes 0 dB.
  EXPECT_EQ(d1.speed, 1.0f);
  // The stored volume is 0 at this point, so reading 1.0 afterwards shows that NaN resets the
  // value and is not merely ignored.
  ASSERT_TRUE(api::win_audio_set_volume(1, NAN));
  EXPECT_EQ(p.read(1).volume, 1.0f);
}

TEST_F(AudioApi, VolumeAndSpeedShapeWhatIsPlayed) {
  auto file = make_chirp(dir_.path(), "a.wav", 2.0, "-c:a pcm_s16le");
  auto ref = decode_reference(file);
  // Volume and speed are set before the load on purpose: the load must leave them in force.
  ASSERT_TRUE(api::win_audio_set_volume(0, 0.5));
  ASSERT_TRUE(api::win_audio_set_speed(0, 2.0));
  ASSERT_TRUE(api::win_audio_load(0, file.string(), 0));
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(api::win_audio_play(0));
  ASSERT_TRUE(wait_ended());
  auto took = std::chrono::steady_clock::now() - start;
  // Twice the speed: the 2 s track is over in about one second.
  EXPECT_LT(took, 1600ms);
  // The lower bound catches a deck that reports the end before its sound has been played; the
  // upper one catches a speed that was not applied.
  EXPECT_GT(took, 800ms);
  auto got = capture(ref.size() / 2);
  // At double speed the same stretch of the track takes half as many output frames, so the range
  // in the capture is half that in the reference: 4410 to 22050 becomes 2205 to 11025.
  double in = test::audio::rms(ref, 4410, 22050), out = test::audio::rms(got, 2205, 11025);
  EXPECT_NEAR(out / in, 0.5, 0.03);
}

TEST_F(AudioApi, EqualiserGainReachesTheOutput) {
  auto file = dir_ / "k.wav";
  ASSERT_TRUE(
      test::audio::run_quiet("ffmpeg -nostdin -y -f lavfi -i 'sine=f=1000:r=44100:d=1.5' -af "
                             "volume=-34dB -ac 2 -c:a pcm_s16le '" +
                             file.string() + "'"));
  auto ref = decode_reference(file);
  // The gains go in as low, mid, high, so the 12 dB is for the middle band, where the 1000 Hz tone
  // lies. The tone is turned down by 34 dB first, so the boosted signal stays below full scale and
  // no clipping spoils the measurement.
  ASSERT_TRUE(api::win_audio_set_eq(0, 0, 12, 0));
  ASSERT_TRUE(api::win_audio_load(0, file.string(), 0));
  ASSERT_TRUE(api::win_audio_play(0));
  ASSERT_TRUE(wait_ended());
  auto got = capture(ref.size());
  // Twenty times the decimal logarithm of an amplitude ratio is the gain in decibels; a ratio of
  // about 3.98 gives the 12 expected. The measured range begins after the start of the tone, where
  // the filter has yet to settle.
  double gain =
      20 * std::log10(test::audio::rms(got, 8820, 44100) / test::audio::rms(ref, 8820, 44100));
  EXPECT_NEAR(gain, 12.0, 0.2);
}

TEST_F(AudioApi, HandlesSelectDecksAndStopClearsTheDeck) {
  auto file = make_chirp(dir_.path(), "a.wav", 1.0, "-c:a pcm_s16le");
  // Handles are brought into range and not refused: 9, 100 and 2 all reach deck 1, and -100
  // reaches deck 0, which is still idle here.
  ASSERT_TRUE(api::win_audio_load(9, file.string(), 0));
  EXPECT_NEAR(poll(1).duration_sec, 1.0, 0.01);
  EXPECT_EQ(poll(100).duration_sec, poll(1).duration_sec);
  EXPECT_EQ(poll(-100), PlayerStatus{});
  ASSERT_TRUE(api::win_audio_stop(2));
  EXPECT_EQ(poll(1), PlayerStatus{});
  EXPECT_EQ(api::win_audio_play(1).error().display(), "no track loaded");
  EXPECT_TRUE(api::win_audio_pause(0));  // never loaded: answers success
}

TEST_F(AudioApi, DevicesAreListedAndChosenByName) {
  auto devices = api::win_audio_devices();
  ASSERT_TRUE(devices);
  // The list is compared whole and in order, so a device of the machine running the test must not
  // appear in it.
  EXPECT_EQ(*devices, (std::vector<std::string>{"zevo_capture", "zevo_second"}));
  auto missing = api::win_audio_set_device("nope");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(), "device error: устройство «nope» не найдено");
  // A name of blanks alone is accepted, unlike an unknown name, and the blanks around "
  // zevo_second " below are trimmed before the lookup.
  EXPECT_TRUE(api::win_audio_set_device("   "));
  ASSERT_TRUE(api::win_audio_set_device(" zevo_second "));
  auto file = make_chirp(dir_.path(), "a.wav", 0.6, "-c:a pcm_s16le");
  auto ref = decode_reference(file);
  ASSERT_TRUE(api::win_audio_load(1, file.string(), 0));
  ASSERT_TRUE(api::win_audio_play(1));
  ASSERT_TRUE(wait_ended(1));
  // The fixture's capture() reads the first device's file, so the wait for the second one is
  // written out here.
  wait_until([&] { return read_s16(alsa_.second()).size() >= ref.size(); }, 3s);
  auto got = read_s16(alsa_.second());
  ASSERT_GE(got.size(), ref.size());
  EXPECT_TRUE(std::equal(ref.begin(), ref.end(), got.begin()));
}

TEST_F(AudioApi, RemoteTrackIsFetchedIntoAPrivateDeckFile) {
  auto file = make_chirp(dir_.path(), "a.mp3", 1.0, "-c:a libmp3lame -b:a 128k");
  test::TestServer server;
  // The address ends in no extension, so the "mp3" of the deck file below has to come from the
  // content or the media type.
  server.route("GET", "/t/a", test::Reply::bytes(test::read_file(file), "audio/mpeg"));
  auto d = api::win_audio_load(0, server.url("/t/a"), 0);
  ASSERT_TRUE(d) << d.error().display();
  EXPECT_NEAR(*d, 1.0, 0.06);
  struct stat st {};
  ASSERT_EQ(::lstat(deck_dir().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  auto names = [&] {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(deck_dir()))
      out.push_back(e.path().filename());
    return out;
  };
  // The name is made of the deck, the number of the load and the extension. Comparing the whole
  // list also shows that no ".part" file is left once the download is done.
  EXPECT_EQ(names(), std::vector<std::string>{"deck_0_1.mp3"});
  ASSERT_TRUE(api::win_audio_play(0));
  EXPECT_TRUE(wait_ended());
  ASSERT_TRUE(api::win_audio_stop(0));
  // Stop removes the deck's file but not the folder: names() goes through the folder again and
  // would throw if it were gone.
  EXPECT_TRUE(names().empty());
}

// Another user took the deck folder's fixed name first: streaming goes on
// in a fresh private folder beside it.
TEST_F(AudioApi, ASquattedDeckFolderNameStillStreams) {
  test::write_file(deck_dir(), "taken");
  auto file = make_chirp(dir_.path(), "a.mp3", 1.0, "-c:a libmp3lame -b:a 128k");
  test::TestServer server;
  server.route("GET", "/t/a", test::Reply::bytes(test::read_file(file), "audio/mpeg"));
  auto d = api::win_audio_load(0, server.url("/t/a"), 0);
  ASSERT_TRUE(d) << d.error().display();
  EXPECT_NEAR(*d, 1.0, 0.06);
  auto in_use = audio::deck_dir_in_use();
  ASSERT_TRUE(in_use);
  EXPECT_NE(*in_use, deck_dir());
  // Counts the files of deck 0 and not all entries, because a fallback folder also holds its owner
  // file.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(*in_use))
    files += e.path().filename().string().starts_with("deck_0_");
  EXPECT_EQ(files, 1) << "the deck file is not in the fresh folder";
  EXPECT_EQ(test::read_file(deck_dir()), "taken");
  ASSERT_TRUE(api::win_audio_play(0));
  EXPECT_TRUE(wait_ended());
  EXPECT_EQ(poll().error, std::nullopt);
  ASSERT_TRUE(api::win_audio_stop(0));
}

TEST_F(AudioApi, RemoteFailuresAreReportedAndLeaveNoFiles) {
  test::TestServer server;
  server.route("GET", "/404", test::Reply::status_only(404));
  server.route("GET", "/502", test::Reply::status_only(502));
  server.route("GET", "/empty", test::Reply::bytes("", "audio/mpeg"));
  // A captive portal's or an error page's answer with status 200.
  const std::string page = "<!DOCTYPE html><html><body>" + std::string(20000, 'x') + "</body></html>";
  server.route("GET", "/html", test::Reply::bytes(page, "text/html; charset=utf-8"));
  // The same page is served once more under an audio type: the header must not be enough to make a
  // web page pass for a track.
  server.route("GET", "/html-as-mp3", test::Reply::bytes(page, "audio/mpeg"));
  auto r = api::win_audio_load(0, server.url("/404"), 0);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "HTTP 404 Not Found");
  EXPECT_EQ(poll().error, "HTTP 404 Not Found");
  EXPECT_FALSE(poll().buffering);
  EXPECT_EQ(api::win_audio_load(0, server.url("/502"), 0).error().display(),
            "HTTP 502 Bad Gateway");
  EXPECT_EQ(api::win_audio_load(0, server.url("/empty"), 0).error().display(),
            "downloaded audio stream was empty");
  const std::string fault = AudioError::load(audio::kDecoderFault).display();
  for (const char* html : {"/html", "/html-as-mp3"}) {
    SCOPED_TRACE(html);
    auto h = api::win_audio_load(0, server.url(html), 0);
    ASSERT_FALSE(h) << "loaded with duration " << *h;
    EXPECT_EQ(h.error().display(), fault);
    EXPECT_EQ(poll().error, fault);
  }
  // Each entry still in the folder is reported as a failure of its own. The iterator throws if the
  // folder is missing, so the failed loads must leave the folder itself in place.
  for (auto& e : std::filesystem::directory_iterator(deck_dir())) ADD_FAILURE() << e.path();
}

TEST_F(AudioApi, ANewerLoadSupersedesADownloadAtOnce) {
  auto file = make_chirp(dir_.path(), "a.mp3", 1.0, "-c:a libmp3lame -b:a 128k");
  auto body = test::read_file(file);
  test::TestServer server;
  // A second at 128 kbit/s is about 16000 bytes, so chunks of 1000 every 500 ms take roughly 8 s.
  // A second load that waited for this download would break the 2 s limit below.
  server.route("GET", "/slow", test::Reply::bytes(body, "audio/mpeg").in_chunks(1000, 500ms));
  server.route("GET", "/fast", test::Reply::bytes(body, "audio/mpeg"));
  std::optional<Result<double>> first;
  // The thread fills first and the test reads it after join, so the two need no lock.
  std::thread t([&] { first.emplace(api::win_audio_load(0, server.url("/slow"), 0)); });
  // Waiting for the buffering flag makes sure the slow load came first; otherwise the fast one
  // could be the load that gets superseded.
  ASSERT_TRUE(wait_until([&] { return poll().buffering; }, 2s));
  std::this_thread::sleep_for(200ms);
  auto start = std::chrono::steady_clock::now();
  auto second = api::win_audio_load(0, server.url("/fast"), 0);
  t.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  ASSERT_TRUE(second) << second.error().display();
  ASSERT_FALSE(*first);
  EXPECT_EQ(first->error().display(), "load superseded");
  // The superseded load's error goes to its own caller and must not show up in the status of the
  // deck, which now belongs to the newer load.
  EXPECT_FALSE(poll().error);
  // The old download's file may go a moment after the new load has returned, so the count is
  // waited for and not checked once.
  ASSERT_TRUE(wait_until(
      [&] {
        auto it = std::filesystem::directory_iterator(deck_dir());
        return std::distance(it, std::filesystem::directory_iterator()) == 1;
      },
      3s));
  // The load number counts superseded loads too, so the file that remains belongs to load 2.
  EXPECT_TRUE(std::filesystem::exists(deck_dir() / "deck_0_2.mp3"));
}

TEST_F(AudioApi, PollAnswersWhileALoadWaitsOnItsDownload) {
  auto file = make_chirp(dir_.path(), "a.mp3", 1.0, "-c:a libmp3lame -b:a 128k");
  test::TestServer server;
  server.route("GET", "/slow",
               test::Reply::bytes(test::read_file(file), "audio/mpeg").in_chunks(4000, 150ms));
  std::thread t([&] { (void)api::win_audio_load(0, server.url("/slow"), 0); });
  ASSERT_TRUE(wait_until([&] { return poll().buffering; }, 2s));
  auto start = std::chrono::steady_clock::now();
  // The download takes around 0.6 s in chunks 150 ms apart. Twenty polls and a volume change
  // within 200 ms are possible only if these calls do not wait for the load to finish.
  for (int i = 0; i < 20; ++i) (void)poll();
  EXPECT_TRUE(api::win_audio_set_volume(1, 0.7));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
  ASSERT_TRUE(api::win_audio_stop(0));
  // The thread uses the server by reference, so it has to be finished before the server goes out
  // of scope; a std::thread destroyed without a join would also end the process.
  t.join();
}

}  // namespace
}  // namespace zevo::core
