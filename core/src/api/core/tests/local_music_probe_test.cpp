// The YouTube provider's probe of the local music service runs once the
// library is up, in the background: the library opens while a service that
// took the probe's request has not answered, and the answer that comes later
// still reaches the probe. The probe runs once per process, so this binary
// holds this one case.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/components/db/library.h"
#include "core/components/shared/provider.h"
#include "core/components/shared/tools.h"
#include "core/src/api/bodies.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace zevo::core::api {
namespace {

using namespace std::chrono_literals;
using zevo::test::Reply;

TEST(LocalMusicProbe, TheLibraryOpensWhileTheServiceHoldsTheProbe) {
  std::mutex mutex;
  std::condition_variable cv;
  bool released = false;
  zevo::test::TestServer server;
  // Takes the request and answers only when the test lets it.
  server.route("GET", "/", [&](const zevo::test::RecordedRequest&) {
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return released; });
    return Reply::json("{}");
  });
  auto release = [&] {
    {
      std::lock_guard lock(mutex);
      released = true;
    }
    cv.notify_all();
  };
  // Lets a held answer go before the server stops, whatever fails first.
  struct ReleaseAtEnd {
    decltype(release)& go;
    ~ReleaseAtEnd() { go(); }
  } release_at_end{release};
  zevo::test::EnvGuard api("QUORVANE_API_URL", server.base_url());

  db::reset_library_for_tests();
  zevo::test::TempDir dir;
  // The provider module's own factory (the core links it as this test does)
  // asks for the probe and probes nothing itself: a probe it waited for
  // would have been logged by the time it returned.
  ASSERT_TRUE(make_youtube_provider(dir / "data"));
  EXPECT_EQ(server.request_count(), 0u);
  ASSERT_TRUE(init_library((dir / "data").string()));
  // The library is open and the service still holds the probe's request. Had
  // init_library waited for the probe, the probe would have given up on the
  // request before it returned, and the answer below would reach nobody.
  ASSERT_TRUE(db::library_is_open());
  ASSERT_TRUE(server.wait_for_requests(1, 20s));
  EXPECT_EQ(server.requests().front().target, "/");
  EXPECT_FALSE(local_music_api_available());

  release();
  for (int i = 0; i < 1000 && !local_music_api_available(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(local_music_api_available());
  EXPECT_EQ(server.request_count(), 1u);
}

}  // namespace
}  // namespace zevo::core::api
