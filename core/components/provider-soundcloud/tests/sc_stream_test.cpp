// SoundCloud stream resolution against the loopback server: progressive MP3,
// HLS AAC segments (MPEG-TS and packed ADTS, made with ffmpeg here) rewrapped
// into one ADTS file that the audio engine's source builders accept, the
// ffmpeg step for fragmented MP4, refusals, and the fallbacks to the local
// music API and yt-dlp.
#include <fmt/core.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "core/components/audio/adts.h"
#include "core/components/audio/mp4_source.h"
#include "core/components/provider-soundcloud/adts.h"
#include "core/components/provider-soundcloud/soundcloud_provider.h"
#include "core/components/provider-soundcloud/tests/sc_test_support.h"
#include "core/components/shared/tool_run.h"
#include "core/src/win_audio_imp/load_track.h"

namespace zevo::test {
namespace {

using core::ProviderError;
using core::ResolvedStream;
using core::soundcloud::SoundCloudOptions;
using core::soundcloud::SoundCloudProvider;
namespace fs = std::filesystem;

const char* kFfmpeg = "/usr/bin/ffmpeg";

// Parsing happens after ScEnv's constructor has run, because bases are built before members, so
// the server's base URL is already there to fill into the fixture. Rows 0 to 3 of the collection
// are the tracks 1001 to 1004 that the tests ask for.
struct StreamEnv : ScEnv {
  nlohmann::json search = nlohmann::json::parse(sc_fixture(server, "search_tracks.json"));

  std::unique_ptr<SoundCloudProvider> provider(core::ToolPaths tools = {}) {
    // Each call makes a fresh provider over the one shared client. With the default empty
    // ToolPaths it knows neither ffmpeg nor yt-dlp, so a test that wants a tool has to pass it in.
    return std::make_unique<SoundCloudProvider>(
        SoundCloudOptions{client, std::move(tools), std::chrono::seconds(20)});
  }
  // Serves search row `index` as the track object /tracks/<id>.
  void track_route(size_t index) {
    auto& t = search["collection"][index];
    // The id may be a JSON string or a number. Both give the same path, so "1001" and 1001 are
    // served at /tracks/1001.
    std::string id =
        t["id"].is_string() ? t["id"].get<std::string>() : std::to_string(t["id"].get<int64_t>());
    server.route("GET", "/tracks/" + id, Reply::json(t.dump()));
  }
  // The transcoding answer of track 1004 (HLS AAC) names `playlist`.
  void hls_answer(const std::string& playlist) {
    // Only the address of the playlist is answered here. The test itself must also serve track row
    // 3, the playlist and its segments.
    server.route("GET", "/media/soundcloud:tracks:1004/ddd/stream/hls",
                 Reply::json(nlohmann::json{{"url", server.url(playlist)}}.dump()));
  }
};

// Runs ffmpeg with an argument vector; fails the test on error.
void ffmpeg(const std::vector<std::string>& args) {
  auto run = core::run_tool_collect(kFfmpeg, args, std::chrono::seconds(60));
  // A failed ASSERT leaves only this helper, not the test that called it, so the test runs on and
  // may report follow-up failures about files that were never written.
  ASSERT_TRUE(run) << run.error();
  ASSERT_EQ(run->first.exit_code, 0) << run->first.err;
}

std::vector<std::string> sine_input(int seconds) {
  // The list stops before the output. Callers append the muxer options and then the file name
  // last, since ffmpeg applies output options to the file that follows them. The two channels
  // matter later, where decoded values are halved to get frames.
  return {"-nostdin",  "-hide_banner",
          "-loglevel", "error",
          "-f",        "lavfi",
          "-i",        fmt::format("sine=frequency=440:duration={}:sample_rate=44100", seconds),
          "-ac",       "2",
          "-c:a",      "aac",
          "-b:a",      "96k"};
}

// Writes the stream's bytes to `path` through write_to.
void write_stream(const ResolvedStream& s, const fs::path& path) {
  // A Custom stream is produced by calling write_to, unlike the Ranged ones, which the tests check
  // by their url.
  ASSERT_EQ(s.kind, ResolvedStream::Kind::Custom);
  ASSERT_TRUE(s.write_to);
  // The file is flushed and closed when this function returns, so callers may read it only
  // afterwards.
  std::ofstream out(path, std::ios::binary);
  auto r = s.write_to([&](std::string_view piece) {
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    // True asks for the next piece; the whole stream is wanted here.
    return true;
  });
  ASSERT_TRUE(r) << r.error().display();
}

// What the engine does with a deck file: the ADTS probe and frame scan, the
// duration estimate and a decode from the start.
void expect_playable_adts(const fs::path& file, double seconds) {
  ASSERT_TRUE(core::audio::is_adts_file(file.string()));
  std::vector<core::audio::FrameIndexEntry> index;
  auto scan = core::audio::scan_adts_frames(file.string(), &index);
  ASSERT_TRUE(scan);
  EXPECT_EQ(scan->sample_rate, 44100u);
  // total_samples counts per channel, so dividing by the rate alone gives seconds: 176400 / 44100
  // = 4.0.
  double scanned = static_cast<double>(scan->total_samples) / scan->sample_rate;
  // An AAC frame holds 1024 samples, about 23 ms at 44100 Hz, and the encoder adds priming
  // samples. The tolerance of 0.15 s leaves room for some six frames.
  EXPECT_NEAR(scanned, seconds, 0.15);
  EXPECT_NEAR(core::audio::duration_estimate(file.string()), seconds, 0.15);
  auto src = core::audio::open_mp3_at_offset(file.string(), 0);
  ASSERT_TRUE(src) << src.error().display();
  int16_t buf[4096];
  size_t total = 0;
  // read returns the number of 16-bit values it delivered, and zero ends the loop.
  for (size_t n; (n = (*src)->read(buf, 4096)) > 0;) total += n;
  // The values of both channels are counted, hence the division by 2. Four seconds of stereo give
  // 352800 values, and 352800 / 2 / 44100 = 4.
  EXPECT_NEAR(static_cast<double>(total) / 2 / 44100, seconds, 0.15);
}

TEST(ScStream, ProgressiveMp3IsARangedStreamOfTheResolvedAddress) {
  StreamEnv env;
  env.track_route(0);
  env.json_route("/media/soundcloud:tracks:1001/aaa/stream/progressive", "transcoding_answer.json");
  auto s = env.provider()->stream_source("1001");
  ASSERT_TRUE(s) << s.error().display();
  EXPECT_EQ(s->kind, ResolvedStream::Kind::Ranged);
  // The whole signed query has to survive unchanged, as the address is handed on as it was
  // answered.
  EXPECT_EQ(s->url, env.server.url("/cdn/1001.128.mp3?Policy=abc&Signature=def&Key-Pair-Id=APKA"));
  EXPECT_EQ(s->content_type, "audio/mpeg");
  auto media = env.requests_to("/media/soundcloud:tracks:1001/aaa/stream/progressive");
  ASSERT_EQ(media.size(), 1u);
  EXPECT_EQ(media[0].query_param("client_id"), ScEnv::kClientId);
  // The HLS transcoding of the same track was not asked.
  EXPECT_TRUE(env.requests_to("/media/soundcloud:tracks:1001/aaa/stream/hls").empty());
}

TEST(ScStream, ATrackNamedByItsPageStreamsAsTheTrackThePageResolvesTo) {
  StreamEnv env;
  env.track_route(0);
  env.json_route("/media/soundcloud:tracks:1001/aaa/stream/progressive", "transcoding_answer.json");
  // The page is first turned into id 1001 here, and the rest of the path is then the same as for a
  // plain id.
  env.server.route("GET", "/resolve",
                   Reply::json(R"({"kind":"track","id":1001,"title":"Night Drive"})"));
  auto s = env.provider()->stream_source("https://soundcloud.com/neon-rider/night-drive");
  ASSERT_TRUE(s) << s.error().display();
  EXPECT_EQ(s->url, env.server.url("/cdn/1001.128.mp3?Policy=abc&Signature=def&Key-Pair-Id=APKA"));
  ASSERT_EQ(env.requests_to("/resolve").size(), 1u);
  EXPECT_EQ(env.requests_to("/resolve")[0].query_param("url"),
            "https://soundcloud.com/neon-rider/night-drive");
  // A page that is no track, and a link off SoundCloud, stream nothing.
  env.server.route("GET", "/resolve", Reply::json(R"({"kind":"user","id":501})"));
  // The new answer for /resolve has kind "user", so its id 501 must not be taken for a track id.
  EXPECT_FALSE(env.provider()->stream_source("https://soundcloud.com/neon-rider"));
  // The log is emptied so that the zero count below covers only the link to the other host. That
  // link has to be refused before anything is sent, even to /resolve.
  env.server.clear_log();
  auto off = env.provider()->stream_source("https://evil.example/neon-rider/night-drive");
  ASSERT_FALSE(off);
  EXPECT_EQ(off.error().display(), "not found: bad soundcloud id");
  EXPECT_EQ(env.server.request_count(), 0u);
}

TEST(ScStream, PreviewIsRefusedAndABadIdNeverReachesTheNetwork) {
  StreamEnv env;
  env.track_route(1);
  auto snip = env.provider()->stream_source("1002");
  ASSERT_FALSE(snip);
  EXPECT_EQ(snip.error().display(), "not found: SoundCloud: track 1002 is a preview only");
  env.server.clear_log();
  // An id that starts with dashes would read as an option on a tool's command line. It is turned
  // down by its form, before any lookup.
  auto bad = env.provider()->stream_source("--exec=sh");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().display(), "not found: bad soundcloud id");
  EXPECT_EQ(env.server.request_count(), 0u);
}

TEST(ScStream, EncryptedOnlyWithoutToolsSaysWhatWasTried) {
  StreamEnv env;
  env.track_route(2);
  auto s = env.provider()->stream_source("1003");
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().kind, ProviderError::Kind::ExternalTool);
  // The text lists the attempts in the order they were made: the native path, the local music API,
  // then yt-dlp. The API answers 404 because this test sets no route for it on the loopback
  // server, and the empty ToolPaths accounts for the last part.
  EXPECT_EQ(s.error().text,
            "no playable stream for 1003: not found: SoundCloud: no playable transcoding; "
            "local music API: answered 404 Not Found; yt-dlp not found");
  auto api = env.requests_to("/local/soundcloud/stream");
  ASSERT_EQ(api.size(), 1u);
  EXPECT_EQ(api[0].query, "id=1003");
}

TEST(ScStream, LocalMusicApiServesWhenTheNativePathCannot) {
  StreamEnv env;
  env.track_route(2);
  // Same track as in the test before, but now the second attempt has an answer, so the missing
  // yt-dlp no longer matters.
  env.server.route("GET", "/local/soundcloud/stream",
                   Reply::json(nlohmann::json{{"url", env.server.url("/cdn/api.mp3")},
                                              {"content_type", "audio/mpeg"}}
                                   .dump()));
  auto s = env.provider()->stream_source("1003");
  ASSERT_TRUE(s) << s.error().display();
  EXPECT_EQ(s->url, env.server.url("/cdn/api.mp3"));
  EXPECT_EQ(s->content_type, "audio/mpeg");
}

TEST(ScStream, YtDlpGetsTheTrackPageAfterDoubleDash) {
  StreamEnv env;
  env.track_route(2);
  fs::path bin = env.dir / "bin";
  fs::create_directories(bin);
  fs::path args_file = env.dir / "args.txt";
  write_file(bin / "yt-dlp",
             fmt::format("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '{}'\n"
                         "echo '{}'\n",
                         args_file.string(), env.server.url("/cdn/tool.mp3")));
  ::chmod((bin / "yt-dlp").c_str(), 0755);
  auto tools = core::find_sc_tools(env.dir.path());
  ASSERT_EQ(tools.yt_dlp, bin / "yt-dlp");

  // A page link from the answer that looks like an option stays an argument.
  auto t = env.search["collection"][2];
  // Here t is a copy of the row, so the shared search object keeps its own link.
  t["permalink_url"] = "https://soundcloud.com/--exec/locked";
  env.server.route("GET", "/tracks/1003", Reply::json(t.dump()));
  auto s = env.provider(tools)->stream_source("1003");
  ASSERT_TRUE(s) << s.error().display();
  EXPECT_EQ(s->kind, ResolvedStream::Kind::Ranged);
  EXPECT_EQ(s->url, env.server.url("/cdn/tool.mp3"));
  // The full list is compared because order counts: everything after "--" is an operand, so the
  // page link must come behind it and stay in one piece.
  EXPECT_EQ(read_file(args_file),
            "--no-playlist\n--no-warnings\n--quiet\n--no-progress\n-f\n"
            "bestaudio[protocol^=http][acodec=mp3]/bestaudio[protocol^=http]/bestaudio\n-g\n--\n"
            "https://soundcloud.com/--exec/locked\n");
}

TEST(ScStream, HlsTransportStreamSegmentsBecomeOnePlayableAdtsFile) {
  StreamEnv env;
  fs::path hls = env.dir / "hls";
  fs::create_directories(hls);
  auto args = sine_input(4);
  // A list size of 0 keeps every segment in the playlist. The last item is an option that still
  // needs its value, so the segment name pattern must be the next thing appended.
  for (std::string a : {"-f", "hls", "-hls_time", "1", "-hls_list_size", "0", "-hls_segment_type",
                        "mpegts", "-hls_segment_filename"})
    args.push_back(a);
  args.push_back((hls / "seg%d.ts").string());
  args.push_back((hls / "index.m3u8").string());
  ffmpeg(args);
  env.server.serve_dir("/hls/", hls);
  env.track_route(3);
  env.hls_answer("/hls/index.m3u8");

  auto s = env.provider()->stream_source("1004");
  ASSERT_TRUE(s) << s.error().display();
  EXPECT_EQ(s->content_type, "audio/aac");
  fs::path out = env.dir / "deck.aac";
  write_stream(*s, out);
  expect_playable_adts(out, 4.0);
  size_t segments = 0;
  // The comparison adds 1 for a segment request and 0 for others, such as the playlist.
  for (auto& r : env.server.requests()) segments += r.path.starts_with("/hls/seg");
  // Four seconds cut at about one second give at least four segments; a short extra one at the end
  // is allowed.
  EXPECT_GE(segments, 4u);
}

TEST(ScStream, PackedAdtsSegmentsBehindId3TagsComeOutFrameForFrame) {
  StreamEnv env;
  fs::path whole = env.dir / "whole.aac";
  auto args = sine_input(3);
  for (std::string a : {"-f", "adts", "-y"}) args.push_back(a);
  args.push_back(whole.string());
  ffmpeg(args);
  std::string adts = read_file(whole);
  // Three segments cut at frame boundaries, each behind an HLS timestamp tag.
  std::vector<size_t> cuts{0};
  for (size_t i = 0; i < adts.size();) {
    // The ADTS frame length has 13 bits: the low 2 of byte 3, all 8 of byte 4 and the top 3 of
    // byte 5. Bytes 0x80, 0x2E, 0x7F give 0 + 368 + 3 = 371. It includes the header, so adding it
    // lands on the next frame. The casts keep bytes above 0x7F from turning negative.
    size_t len = ((static_cast<uint8_t>(adts[i + 3]) & 3u) << 11) |
                 (static_cast<uint8_t>(adts[i + 4]) << 3) |
                 (static_cast<uint8_t>(adts[i + 5]) >> 5);
    i += len;
    // cuts.size() serves as the number of the next third. For 30000 bytes the first cut is the
    // first frame start past 10000, the second the first past 20000, and no frame start lies past
    // the third limit.
    if (i < adts.size() && (i > adts.size() / 3 * cuts.size())) cuts.push_back(i);
  }
  cuts.push_back(adts.size());
  ASSERT_GE(cuts.size(), 4u);
  // A 10-byte ID3 header announcing a body of 10 bytes, followed by that body. The explicit length
  // of 20 is needed because the header contains zero bytes, and without it the string would end
  // after the first four characters.
  std::string id3(
      "ID3\x04\x00\x00\x00\x00\x00\x0A"
      "PRIVxxxxxx",
      20);
  // Line ends are mixed on purpose: some lines end in CR LF, others in LF alone. A CR left on a
  // segment name would ask for a path that has no route.
  std::string playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\r\n";
  for (size_t k = 0; k + 1 < cuts.size(); ++k) {
    std::string name = fmt::format("part{}.aac", k);
    env.server.route("GET", "/packed/" + name,
                     Reply::bytes(id3 + adts.substr(cuts[k], cuts[k + 1] - cuts[k]), "audio/aac"));
    playlist += "#EXTINF:1.0,\r\n" + name + "\r\n";
  }
  playlist += "#EXT-X-ENDLIST\n";
  env.server.route("GET", "/packed/list.m3u8",
                   Reply::text(200, playlist, "application/vnd.apple.mpegurl"));
  env.track_route(3);
  env.hls_answer("/packed/list.m3u8");

  auto s = env.provider()->stream_source("1004");
  ASSERT_TRUE(s) << s.error().display();
  fs::path out = env.dir / "deck.aac";
  write_stream(*s, out);
  // Byte equality proves that each tag was dropped and that no frame was lost, doubled or
  // rewritten at a cut.
  EXPECT_EQ(read_file(out), adts);
  expect_playable_adts(out, 3.0);
}

// ffmpeg's fragmented-MP4 HLS of a sine, served under /fmp4/.
void serve_fmp4(StreamEnv& env, int seconds) {
  fs::path hls = env.dir / "fmp4";
  fs::create_directories(hls);
  auto args = sine_input(seconds);
  for (std::string a : {"-f", "hls", "-hls_time", "1", "-hls_list_size", "0", "-hls_segment_type",
                        "fmp4", "-hls_fmp4_init_filename", "init.mp4", "-hls_segment_filename"})
    args.push_back(a);
  args.push_back((hls / "seg%d.m4s").string());
  args.push_back((hls / "index.m3u8").string());
  ffmpeg(args);
  env.server.serve_dir("/fmp4/", hls);
  // The playlist answer is left to the caller, because one test uses ffmpeg's own index and
  // another a changed copy of it.
  env.track_route(3);
}

TEST(ScStream, FragmentedMp4AacIsRewrappedWithoutTools) {
  StreamEnv env;
  serve_fmp4(env, 3);
  env.hls_answer("/fmp4/index.m3u8");
  auto s = env.provider()->stream_source("1004");
  ASSERT_TRUE(s) << s.error().display();
  EXPECT_EQ(s->content_type, "audio/aac");
  fs::path out = env.dir / "deck.aac";
  write_stream(*s, out);
  expect_playable_adts(out, 3.0);
  // The segments share one init section, so it is fetched once and not again for each segment.
  EXPECT_EQ(env.requests_to("/fmp4/init.mp4").size(), 1u);
}

TEST(ScStream, InitSectionTheRewrapCannotReadGoesThroughFfmpegOrSaysItNeedsIt) {
  StreamEnv env;
  serve_fmp4(env, 3);
  // The init section as a byte range of a file: left to ffmpeg.
  auto list = read_file(env.dir / "fmp4/index.m3u8");
  auto init_size = fs::file_size(env.dir / "fmp4/init.mp4");
  auto map = list.find("#EXT-X-MAP:URI=\"init.mp4\"");
  ASSERT_NE(map, std::string::npos) << list;
  // The range covers the entire file, so the media stays the same and only the form of the tag
  // differs. An init file of 700 bytes gives BYTERANGE="700@0".
  list.insert(map + std::string("#EXT-X-MAP:URI=\"init.mp4\"").size(),
              fmt::format(",BYTERANGE=\"{}@0\"", init_size));
  // The changed playlist sits in the same folder as the original, so its relative segment names
  // still lead to the served files.
  env.server.route("GET", "/fmp4/ranged.m3u8",
                   Reply::text(200, list, "application/vnd.apple.mpegurl"));
  env.hls_answer("/fmp4/ranged.m3u8");

  auto without = env.provider()->stream_source("1004");
  ASSERT_FALSE(without);
  EXPECT_EQ(without.error().kind, ProviderError::Kind::ExternalTool);
  EXPECT_NE(without.error().text.find("needs ffmpeg, which was not found"), std::string::npos)
      << without.error().text;

  core::ToolPaths tools;
  tools.ffmpeg = kFfmpeg;
  auto s = env.provider(tools)->stream_source("1004");
  ASSERT_TRUE(s) << s.error().display();
  fs::path out = env.dir / "deck.aac";
  write_stream(*s, out);
  expect_playable_adts(out, 3.0);
}

TEST(ScStream, EncryptedPlaylistIsRefused) {
  StreamEnv env;
  env.server.route(
      "GET", "/enc/list.m3u8",
      Reply::text(200,
                  "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"key.bin\"\n#EXTINF:1,\nseg0.ts\n"));
  env.track_route(3);
  env.hls_answer("/enc/list.m3u8");
  auto s = env.provider()->stream_source("1004");
  ASSERT_FALSE(s);
  // A search is used instead of equality because the error text also carries the results of the
  // fallbacks.
  EXPECT_NE(s.error().text.find("SoundCloud: the stream is encrypted"), std::string::npos)
      << s.error().text;
  // The key line in the playlist is enough to refuse the stream, before any segment is loaded.
  EXPECT_TRUE(env.requests_to("/enc/seg0.ts").empty());
}

TEST(ScStream, ABrokenSegmentEndsTheStreamWithAnError) {
  StreamEnv env;
  env.server.route(
      "GET", "/bad/list.m3u8",
      Reply::text(200, "#EXTM3U\n#EXTINF:1,\n/bad/seg0.ts\n#EXTINF:1,\n/bad/seg1.ts\n"));
  // A run of 'x' holds no sync pattern of ADTS or MP3. The second segment has no route, so the
  // error must come from the first one.
  env.server.route("GET", "/bad/seg0.ts", Reply::bytes(std::string(5000, 'x')));
  env.track_route(3);
  env.hls_answer("/bad/list.m3u8");
  auto s = env.provider()->stream_source("1004");
  // Resolving succeeds, and the bad data shows only when write_to runs, so callers must check both
  // results.
  ASSERT_TRUE(s) << s.error().display();
  auto r = s->write_to([](std::string_view) { return true; });
  ASSERT_FALSE(r);
  // Segments are counted from 1 in messages: seg0.ts is segment 1.
  EXPECT_EQ(r.error().text, "SoundCloud: segment 1: no ADTS or MP3 frames");
}

}  // namespace
}  // namespace zevo::test
