// The provider registry without real providers linked, and the interface's
// default operations.
#include <gtest/gtest.h>

#include <fstream>

#include "core/components/shared/provider.h"
#include "tests/support/fake_provider.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace zevo::core {
namespace {

namespace fs = std::filesystem;

// Only the required operations; everything else is the interface's default.
class PlainProvider : public Provider {
 public:
  // The url is a prefix, not a full address: stream_source() glues the id straight onto it, so it
  // has to end in a slash. With "/a/" the id "ok" gives "/a/ok".
  explicit PlainProvider(std::string url) : url_(std::move(url)) {}
  std::string id() const override { return "plain"; }
  std::string display_name() const override { return "Plain"; }
  ProviderResult<std::vector<ProviderTrack>> search(std::string_view) override { return std::vector<ProviderTrack>{}; }
  ProviderResult<ProviderTrack> track_details(std::string_view) override {
    return std::unexpected(ProviderError::not_found("no"));
  }
  ProviderResult<ResolvedStream> stream_source(std::string_view id) override {
    ResolvedStream s;
    s.url = url_ + std::string(id);
    return s;
  }

 private:
  std::string url_;
};

// The registry belongs to the process, so the first check needs a list that no earlier test has
// filled. InstalledListSurvivesANewBaseFolder leaves a provider installed; run before this test in
// the same process, it would break that check.
TEST(ProviderRegistry, WithoutProviderModulesItIsEmptyAndInstallReplacesIt) {
  EXPECT_TRUE(providers()->empty());  // the weak factories answer nothing
  EXPECT_EQ(find_provider("soundcloud"), nullptr);
  auto sc = std::make_shared<test::FakeProvider>("soundcloud");
  auto yt = std::make_shared<test::FakeProvider>("youtube");
  install_providers({sc, yt});
  auto snapshot = providers();
  EXPECT_EQ(find_provider("youtube"), yt);
  install_providers({});
  EXPECT_EQ(snapshot->size(), 2u);  // a snapshot outlives a later install
  EXPECT_EQ(find_provider("youtube"), nullptr);
}

TEST(ProviderRegistry, InstalledListSurvivesANewBaseFolder) {
  auto sc = std::make_shared<test::FakeProvider>("soundcloud");
  install_providers({sc});
  // The folder changes after the install, and the lookup must still give the same object, not a
  // rebuilt one.
  set_provider_base_dir("/data");
  EXPECT_EQ(provider_base_dir(), "/data");
  EXPECT_EQ(find_provider("soundcloud"), sc);
}

TEST(ProviderDefaults, RelatedAndExtrasAnswerNothing) {
  PlainProvider p("http://127.0.0.1:1/");
  EXPECT_TRUE(p.related("x")->empty());
  EXPECT_TRUE(p.charts()->empty());
  EXPECT_TRUE(p.suggestions("x")->empty());
  EXPECT_TRUE(p.heatmap_data("x")->markers.empty());
  auto page = p.artist_page("Band", std::nullopt);
  ASSERT_FALSE(page);
  // The message carries display_name(), "Plain", and not the id "plain".
  EXPECT_EQ(page.error().display(), "not found: Plain: no artist page for Band");
}

TEST(ProviderDefaults, DownloadWritesWholeFilesOnly) {
  test::TestServer server;
  test::TempDir dir;
  server.route("GET", "/a/ok", test::Reply::bytes(std::string(50000, 'k')));
  // The reply announces 50000 bytes but breaks off after 1000, so the download fails with data
  // already received.
  server.route("GET", "/a/cut", test::Reply::bytes(std::string(50000, 'c')).drop_mid_body(1000));
  server.route("GET", "/a/missing", test::Reply::status_only(404));
  PlainProvider p(server.url("/a/"));
  auto dest = dir / "t.audio";
  ASSERT_TRUE(p.download("ok", dest));
  EXPECT_EQ(fs::file_size(dest), 50000u);

  auto cut_dest = dir / "cut.audio";
  EXPECT_FALSE(p.download("cut", cut_dest));
  // Both failing downloads share one destination, so the single exists() check below covers the
  // broken transfer and the 404.
  auto missing = p.download("missing", cut_dest);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(), "network error: HTTP 404 Not Found");
  EXPECT_FALSE(fs::exists(cut_dest));
  // No part file is left beside the failed ones.
  std::vector<std::string> names;
  // Directory order is unspecified; comparing unsorted names works because exactly one entry is
  // expected.
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"t.audio"});

  // A stream with no bytes is not a download.
  server.route("GET", "/a/empty", test::Reply::bytes(""));
  // The reply arrives without a transfer error here, so it is the zero length alone that has to
  // make the download fail.
  EXPECT_FALSE(p.download("empty", dir / "empty.audio"));
  EXPECT_FALSE(fs::exists(dir / "empty.audio"));
}

}  // namespace
}  // namespace zevo::core
