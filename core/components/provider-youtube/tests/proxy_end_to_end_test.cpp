// A YouTube track played through the real stream proxy: the proxy asks the
// YouTube provider, which resolves the stream through InnerTube on the
// loopback server, and serves the saved audio file's bytes.
#include <gtest/gtest.h>

#include "core/components/provider-youtube/tests/youtube_test_server.h"
#include "core/components/proxy/audio_store.h"
#include "core/components/proxy/stream_proxy.h"
#include "core/components/shared/runtime.h"
#include "core/components/tracks/normalize_track.h"

namespace zevo::core::youtube {
namespace {

using namespace testing;
using zevo::test::Reply;

TEST(YouTubeThroughStreamProxy, PlaysTheResolvedAudio) {
  zevo::test::TestServer server;
  serve_youtube_sites(server);
  const std::string audio = zevo::test::read_file(zevo::test::fixture("youtube/audio_sine_opus.webm"));
  server.route("GET", "/audio/sine.webm", Reply::bytes(audio, "audio/webm").with_ranges());
  std::string player = fixture_text("player_ok.json");
  // Every stream URL of the saved answer points at the loopback audio.
  for (size_t at = player.find("https://rr3---sn-example.googlevideo.com/videoplayback"); at != std::string::npos;
       at = player.find("https://rr3---sn-example.googlevideo.com/videoplayback", at)) {
    size_t end = player.find('"', at);
    std::string url = server.url("/audio/sine.webm");
    player.replace(at, end - at, url);
    at += url.size();
  }
  server.route("POST", "/youtubei/v1/player", Reply::json(player));

  zevo::test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "offline");
  set_offline_dir_once(dir.path() / "offline");
  install_providers({provider_for(server)});
  auto port = start_stream_proxy(core_runtime());
  ASSERT_TRUE(port.has_value()) << port.error().display();
  set_proxy_port(*port);

  auto res = http_client().get(stream_url("youtube", "dQw4w9WgXcQ"));
  ASSERT_TRUE(res.has_value()) << res.error().text;
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->headers.get("Content-Type"), "audio/webm");
  EXPECT_TRUE(res->body == audio) << res->body.size() << " of " << audio.size() << " bytes";

  size_t players = 0, audio_gets = 0;
  for (const auto& r : server.requests()) {
    players += r.path == "/youtubei/v1/player";
    audio_gets += r.path == "/audio/sine.webm";
  }
  EXPECT_EQ(players, 1u);
  EXPECT_GE(audio_gets, 1u);
}

}  // namespace
}  // namespace zevo::core::youtube
