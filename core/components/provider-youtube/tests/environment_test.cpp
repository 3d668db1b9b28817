// The process-wide client reads its addresses from the environment on first
// use; its own process, so nothing has read them before.
#include <gtest/gtest.h>

#include "core/components/provider-youtube/tests/youtube_test_server.h"

namespace zevo::core::youtube {
namespace {

TEST(YouTubeEnvironment, MusicSearchFollowsTheAddressOverrides) {
  zevo::test::TestServer server;
  testing::serve_youtube_sites(server);
  zevo::test::EnvGuard web("ZEVO_YT_WEB_URL", server.base_url());
  zevo::test::EnvGuard music("ZEVO_YT_MUSIC_URL", server.url("/music/"));
  zevo::test::EnvGuard image("ZEVO_YT_IMAGE_URL", server.url("/img"));
  auto found = youtube_music_search("never gonna");
  ASSERT_TRUE(found.has_value()) << found.error().text;
  ASSERT_EQ(found->size(), 3u);
  EXPECT_EQ(found->front().permalink_url, server.url("/music/watch?v=dQw4w9WgXcQ"));
  std::vector<std::string> paths;
  for (const auto& r : server.requests()) paths.push_back(r.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"/sw.js_data", "/music/youtubei/v1/search"}));
  EXPECT_EQ(youtube_endpoints().image_base, server.url("/img"));
}

}  // namespace
}  // namespace zevo::core::youtube
