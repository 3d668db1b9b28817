// The Bandcamp provider against saved answers on the loopback server:
// search request and rows, track pages, streams and download.
#include <gtest/gtest.h>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "core/components/provider-bandcamp/bandcamp_provider.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace zevo::test {
namespace {

using core::ProviderError;
using core::ResolvedStream;
using core::bandcamp::BandcampEndpoints;
using core::bandcamp::BandcampProvider;

// Fixtures carry {{BASE}} where the test server's address belongs, since that is known only once
// the server exists. Each pass searches from the start again, which ends because the address does
// not contain the mark.
std::string bc_fixture(const TestServer& server, std::string_view name) {
  std::string text = read_file(fixture(std::string("bandcamp/") + std::string(name)));
  const std::string mark = "{{BASE}}";
  for (size_t pos; (pos = text.find(mark)) != std::string::npos;)
    text.replace(pos, mark.size(), server.base_url());
  return text;
}

// The server must be declared before the provider, whose initializer asks it for its address. The
// image base is a made-up host, so artwork built from an art id can be told apart from artwork
// copied out of an answer.
struct BcEnv {
  TestServer server;
  TempDir dir;
  BandcampProvider provider{BandcampEndpoints{server.base_url(), "https://img.test"}};
  BcEnv() {
    server.route("POST", "/api/bcsearch_public_api/1/autocomplete_elastic",
                 Reply::json(bc_fixture(server, "search.json")));
    server.route("GET", "/track/glass-harbour",
                 Reply::text(200, bc_fixture(server, "track_page.html"), "text/html"));
    server.route("GET", "/track/paid-only",
                 Reply::text(200, bc_fixture(server, "track_page_no_stream.html"), "text/html"));
  }
};

TEST(Bandcamp, SearchPostsTheTrackFilterAndKeepsTrackRowsOnBandcamp) {
  BcEnv env;
  auto found = env.provider.search("glass \"harbour\"");
  ASSERT_TRUE(found) << found.error().display();
  // Exactly one request: search does not open the pages of the rows it finds.
  auto reqs = env.server.requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "POST");
  EXPECT_EQ(reqs[0].header("Content-Type").value_or(""), "application/json");
  // Compared as parsed JSON, so key order and spacing do not matter. The quotes in the query show
  // that it is escaped rather than pasted into the body.
  EXPECT_EQ(nlohmann::json::parse(reqs[0].body),
            (nlohmann::json{{"search_text", "glass \"harbour\""},
                            {"search_filter", "t"},
                            {"full_page", false},
                            {"fan_id", nullptr}}));

  // Albums, bands and a track on another host are left out.
  ASSERT_EQ(found->size(), 2u);
  const auto& t = (*found)[0];
  EXPECT_EQ(t.provider_id, "bandcamp");
  EXPECT_EQ(t.external_id, env.server.url("/track/glass-harbour"));
  EXPECT_EQ(t.permalink_url, t.external_id);
  EXPECT_EQ(t.title, "Glass Harbour");
  EXPECT_EQ(t.artist, "The Tidelines");
  EXPECT_EQ(t.album, "Low Water");
  EXPECT_EQ(t.artwork_url, "https://f4.bcbits.com/img/a1234567890_3.jpg");
  EXPECT_EQ((*found)[1].artist, "Sølvtrær");
  EXPECT_FALSE((*found)[1].artwork_url);  // not https
}

// Routing the same path again replaces the earlier reply. The first case fails on the status, the
// second on the body: 1000 open braces are refused by the parser's depth limit, and that too is
// reported as a network error.
TEST(Bandcamp, SearchFailuresAreNetworkErrors) {
  BcEnv env;
  env.server.route("POST", "/api/bcsearch_public_api/1/autocomplete_elastic",
                   Reply::status_only(503));
  auto r = env.provider.search("x");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "network error: Bandcamp: HTTP 503");
  env.server.route("POST", "/api/bcsearch_public_api/1/autocomplete_elastic",
                   Reply::json(std::string(1000, '{')));
  r = env.provider.search("x");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "network error: Bandcamp: answer nested too deeply");
}

TEST(Bandcamp, TrackPageGivesDetailsAndTheFreeStream) {
  BcEnv env;
  std::string url = env.server.url("/track/glass-harbour");
  auto t = env.provider.track_details(url);
  ASSERT_TRUE(t) << t.error().display();
  EXPECT_EQ(t->external_id, url);
  EXPECT_EQ(t->title, "Glass Harbour");
  EXPECT_EQ(t->artist, "The Tidelines");
  EXPECT_EQ(t->album, "Low Water");
  // Built from the page's art id and the configured image base, unlike the search row's ready-made
  // address.
  EXPECT_EQ(t->artwork_url, "https://img.test/img/a1234567890_10.jpg");
  // The fallback of 0 turns a missing duration into a plain mismatch.
  EXPECT_DOUBLE_EQ(t->duration_sec.value_or(0), 245.12);

  auto s = env.provider.stream_source(url);
  ASSERT_TRUE(s) << s.error().display();
  EXPECT_EQ(s->kind, ResolvedStream::Kind::Ranged);
  // A loopback stream address is accepted here because it lies under the provider's own site base;
  // the local network test below shows such addresses refused with the real base.
  EXPECT_EQ(s->url, env.server.url("/stream/3344556677.mp3?token=1735000000_abc&p=0"));
  EXPECT_EQ(s->content_type, "audio/mpeg");
  // The last request logged is the page fetch made by stream_source, which shows that the browser
  // agent is sent for pages.
  auto page = env.server.requests().back();
  EXPECT_TRUE(page.header("User-Agent").value_or("").starts_with("Mozilla/5.0"));
}

TEST(Bandcamp, PagesWithoutStreamOrDataAndForeignUrls) {
  BcEnv env;
  auto paid = env.provider.stream_source(env.server.url("/track/paid-only"));
  ASSERT_FALSE(paid);
  EXPECT_EQ(paid.error().display(), "not found: Bandcamp: the track has no free stream");

  env.server.route("GET", "/track/plain",
                   Reply::text(200, "<html><body>nothing here</body></html>", "text/html"));
  auto plain = env.provider.track_details(env.server.url("/track/plain"));
  ASSERT_FALSE(plain);
  EXPECT_EQ(plain.error().display(), "not found: Bandcamp: the page has no track data");

  // Emptying the log first makes the zero count below proof that the bad ids were refused before
  // any request went out.
  env.server.clear_log();
  // Covers plain http on a real subdomain, a foreign host, a host that merely starts with
  // bandcamp.com, text that is no URL, and another scheme.
  for (const char* bad :
       {"http://artist.bandcamp.com/track/x", "https://evil.example/track/x",
        "https://bandcamp.com.evil.example/track/x", "-o", "file:///etc/passwd"}) {
    auto r = env.provider.stream_source(bad);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().display(), "not found: bad bandcamp url") << bad;
  }
  EXPECT_EQ(env.server.request_count(), 0u);
  // Takes its endpoints from the environment, so the last expectation holds only while
  // ZEVO_BANDCAMP_URL does not point at this test server.
  BandcampProvider real;
  EXPECT_TRUE(real.is_track_url("https://artist.bandcamp.com/track/x"));
  EXPECT_FALSE(real.is_track_url(env.server.url("/track/glass-harbour")));
}

// Calls the parser directly, without a server, so that the real site base is in force.
TEST(Bandcamp, AStreamAddressOnTheLocalNetworkIsNoStream) {
  BandcampEndpoints real{"https://bandcamp.com", "https://f4.bcbits.com"};
  // fmt turns each doubled brace into a single one, and the lone {} takes the address. The &quot;
  // entities copy the way a page embeds its JSON.
  auto page_with = [](std::string_view mp3) {
    return fmt::format(
        "<div data-tralbum=\"{{&quot;current&quot;:{{&quot;title&quot;:&quot;T&quot;}},"
        "&quot;trackinfo&quot;:[{{&quot;title&quot;:&quot;T&quot;,&quot;file&quot;:{{&quot;mp3-128&quot;:&quot;{}&quot;}}}}]}}\"></div>",
        mp3);
  };
  auto pub = core::bandcamp::parse_track_page(page_with("https://t4.bcbits.com/stream/1.mp3"),
                                              "https://a.bandcamp.com/track/t", real);
  ASSERT_TRUE(pub) << pub.error();
  EXPECT_EQ(pub->stream_url, std::optional<std::string>("https://t4.bcbits.com/stream/1.mp3"));
  // The second address has no scheme and is refused after https: has been put in front. Parsing
  // still succeeds in all three cases; only the stream is missing.
  for (const char* local : {"http://127.0.0.1:8000/x.mp3", "//192.168.1.1/x.mp3", "http://[::1]/x.mp3"}) {
    auto page = core::bandcamp::parse_track_page(page_with(local), "https://a.bandcamp.com/track/t", real);
    ASSERT_TRUE(page) << page.error();
    EXPECT_FALSE(page->stream_url) << local;
  }
}

TEST(Bandcamp, DownloadWritesTheStreamWhole) {
  BcEnv env;
  std::string audio(300000, '\0');
  // Because 31 is odd, i * 31 cut to one byte runs through all 256 values before repeating, zero
  // bytes and line ends included, so a download that treats audio as text would show.
  for (size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<char>(i * 31);
  // Routed without the query string that the page's stream address carries.
  env.server.route("GET", "/stream/3344556677.mp3", Reply::bytes(audio, "audio/mpeg"));
  auto dest = env.dir / "song.audio";
  auto r = env.provider.download(env.server.url("/track/glass-harbour"), dest);
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(read_file(dest), audio);
}

// The attribute is present after a megabyte of filler, so the search has to cross all of it and
// match. The failure then comes from the 300 open brackets inside, hence "not readable" and not
// "no track data".
TEST(Bandcamp, OneMegabytePageWithoutDataIsAnErrorNotACrash) {
  BcEnv env;
  std::string page = "<html>" + std::string(1 << 20, 'x') + "data-tralbum=\"" +
                     std::string(300, '[') + "\"</html>";
  env.server.route("GET", "/track/huge", Reply::text(200, page, "text/html"));
  auto r = env.provider.track_details(env.server.url("/track/huge"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "not found: Bandcamp: the track data is not readable");
}

}  // namespace
}  // namespace zevo::test

namespace zevo::test {
namespace {

// Both pointers are asserted before use, since a null one would crash the checks that follow.
TEST(ProviderFactories, BuildTheRealProvidersWithTheirNames) {
  auto sc = core::make_soundcloud_provider({});
  auto bc = core::make_bandcamp_provider({});
  ASSERT_TRUE(sc && bc);
  EXPECT_EQ(sc->id(), "soundcloud");
  EXPECT_EQ(sc->display_name(), "SoundCloud");
  EXPECT_EQ(bc->id(), "bandcamp");
  EXPECT_EQ(bc->display_name(), "Bandcamp");
  // Bandcamp keeps the interface's related list: empty at once.
  auto related = bc->related("https://a.bandcamp.com/track/x");
  ASSERT_TRUE(related);
  EXPECT_TRUE(related->empty());
}

}  // namespace
}  // namespace zevo::test
