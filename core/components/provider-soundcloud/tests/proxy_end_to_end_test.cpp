// The real stream proxy in front of the real SoundCloud and Bandcamp
// providers, whose outside services are saved answers on a loopback server:
// a progressive SoundCloud track, an HLS SoundCloud track rewrapped as ADTS
// and a Bandcamp track each come out of the proxy whole, and the audio
// engine loads the HLS track from the proxy into a deck file and plays it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <thread>

#include "core/components/audio/tests/fake_output.h"
#include "core/components/provider-bandcamp/bandcamp_provider.h"
#include "core/components/provider-soundcloud/soundcloud_provider.h"
#include "core/components/provider-soundcloud/tests/sc_test_support.h"
#include "core/components/shared/tool_run.h"
#include "core/components/proxy/audio_store.h"
#include "core/components/proxy/stream_proxy.h"
#include "core/components/shared/http_client.h"
#include "core/components/shared/runtime.h"
#include "core/components/tracks/normalize_track.h"
#include "core/src/win_audio_imp/audio_engine.h"

namespace zevo::test {
namespace {

std::string bytes_pattern(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (auto& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

struct E2E : ScEnv {
  E2E() {
    std::filesystem::create_directories(dir / "support/offline");
    core::set_offline_dir_once(dir / "support/offline");
    core::set_audio_cache_enabled(false);
    auto sc = std::make_shared<core::soundcloud::SoundCloudProvider>(
        core::soundcloud::SoundCloudOptions{client, {}, std::chrono::seconds(10)});
    auto bc = std::make_shared<core::bandcamp::BandcampProvider>(
        core::bandcamp::BandcampEndpoints{server.base_url(), "https://img.test"});
    core::install_providers({sc, bc});
    auto port = core::start_stream_proxy(core::core_runtime());
    EXPECT_TRUE(port);
    core::set_proxy_port(*port);
    search = nlohmann::json::parse(sc_fixture(server, "search_tracks.json"));
  }
  nlohmann::json search;

  std::string through_proxy(std::string_view source, std::string_view id) {
    auto res = core::http_client().get(core::stream_url(source, id));
    EXPECT_TRUE(res) << (res ? "" : res.error().text);
    if (!res) return {};
    EXPECT_EQ(res->status, 200);
    return res->body;
  }
};

TEST(ProvidersThroughProxy, EachProviderPlaysAFixtureTrack) {
  E2E env;
  // SoundCloud, progressive MP3 served in ranges.
  std::string mp3 = bytes_pattern(3'000'000);
  env.server.route("GET", "/tracks/1001", Reply::json(env.search["collection"][0].dump()));
  env.json_route("/media/soundcloud:tracks:1001/aaa/stream/progressive", "transcoding_answer.json");
  env.server.route("GET", "/cdn/1001.128.mp3", Reply::bytes(mp3, "audio/mpeg").with_ranges());
  EXPECT_EQ(env.through_proxy("soundcloud", "1001"), mp3);

  // SoundCloud, HLS AAC made by ffmpeg, out of the proxy as one ADTS stream.
  auto hls = env.dir / "hls";
  std::filesystem::create_directories(hls);
  auto run = core::run_tool_collect(
      "/usr/bin/ffmpeg",
      {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
       "sine=frequency=330:duration=3:sample_rate=44100", "-c:a", "aac", "-f", "hls", "-hls_time",
       "1", "-hls_list_size", "0", "-hls_segment_filename", (hls / "s%d.ts").string(),
       (hls / "index.m3u8").string()},
      std::chrono::seconds(60));
  ASSERT_TRUE(run && run->first.exit_code == 0);
  env.server.serve_dir("/hls/", hls);
  env.server.route("GET", "/tracks/1004", Reply::json(env.search["collection"][3].dump()));
  env.server.route("GET", "/media/soundcloud:tracks:1004/ddd/stream/hls",
                   Reply::json(nlohmann::json{{"url", env.server.url("/hls/index.m3u8")}}.dump()));
  std::string adts = env.through_proxy("soundcloud", "1004");
  ASSERT_GT(adts.size(), 10'000u);
  EXPECT_EQ(static_cast<uint8_t>(adts[0]), 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(adts[1]) & 0xF6, 0xF0);

  // Bandcamp: the page's free MP3.
  std::string page = read_file(fixture("bandcamp/track_page.html"));
  for (size_t p; (p = page.find("{{BASE}}")) != std::string::npos;)
    page.replace(p, 8, env.server.base_url());
  env.server.route("GET", "/track/glass-harbour", Reply::text(200, page, "text/html"));
  std::string bc = bytes_pattern(500'000);
  env.server.route("GET", "/stream/3344556677.mp3", Reply::bytes(bc, "audio/mpeg").with_ranges());
  EXPECT_EQ(env.through_proxy("bandcamp", env.server.url("/track/glass-harbour")), bc);

  // The engine plays the HLS track from the proxy: deck file, ADTS source, samples out.
  EnvGuard tmp("TMPDIR", env.dir.path().string());
  EnvGuard runtime("XDG_RUNTIME_DIR", std::nullopt);
  auto backend = std::make_shared<audio::FakeBackend>();
  core::audio::EngineOptions options;
  options.backend = backend;
  core::audio::AudioEngine engine(options);
  auto duration = engine.load_track(0, core::stream_url("soundcloud", "1004"), 0);
  ASSERT_TRUE(duration) << duration.error().report();
  EXPECT_NEAR(*duration, 3.0, 0.15);
  core::audio::AudioCommand play;
  play.kind = core::audio::AudioCommand::Kind::Play;
  play.deck = 0;
  ASSERT_TRUE(engine.send_status(std::move(play)));
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (engine.board().read(0).position_sec < 0.5 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  auto status = engine.board().read(0);
  EXPECT_TRUE(status.playing);
  EXPECT_GE(status.position_sec, 0.5);
  EXPECT_FALSE(status.error) << *status.error;
  int16_t loudest = 0;
  for (auto& dev : backend->opened()) {
    std::lock_guard lock(dev->mu);
    for (int16_t v : dev->samples) loudest = std::max<int16_t>(loudest, static_cast<int16_t>(std::abs(v)));
  }
  EXPECT_GT(loudest, 1000);  // the sine, not silence
}

}  // namespace
}  // namespace zevo::test
