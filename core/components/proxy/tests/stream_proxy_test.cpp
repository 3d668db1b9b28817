// The stream proxy against a scripted provider and a loopback upstream:
// whole and ranged answers, tokens, prewarm and loudness, the cache fill and
// its limit, offline files, upstream failures, many clients at once.
#include <arpa/inet.h>
#include <fmt/core.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <fstream>
#include <thread>

#include "core/components/proxy/stream_resolution_cache.h"
#include "core/components/proxy/tests/proxy_env.h"

namespace zevo::core {
namespace {

using namespace std::chrono_literals;
using testing::get;
using testing::pattern;
using testing::ProxyEnv;
namespace fs = std::filesystem;

// Polls every 5 ms until the condition holds or the limit passes. Tests use it for cache files,
// which may appear only after the client already has its whole answer.
bool wait_for(const std::function<bool()>& pred, std::chrono::milliseconds limit = 3s) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(5ms);
  }
  // One last look after the deadline, so a condition that came true during the final sleep still
  // counts.
  return pred();
}

// The error_code overload turns a cache folder that does not exist yet into an empty list instead
// of an exception.
std::vector<std::string> cache_entries() {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(ProxyEnv::get().cache(), ec))
    out.push_back(e.path().filename());
  return out;
}

// A file that cannot be opened reads as an empty string, so callers compare the content or check
// that the file exists first.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// An ofstream does not create folders, so the parents are made first. The temporary stream closes
// at the end of the statement, which puts the data in the file before the caller goes on.
void write_file(const fs::path& p, const std::string& data) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << data;
}

// The environment outlives each test, and so do the cache switch and limit. SetUp() puts both back
// because some tests switch the cache off or shrink it to 1 MiB; without that, later tests would
// depend on the order they run in.
class StreamProxy : public ::testing::Test {
 protected:
  ProxyEnv& env = ProxyEnv::get();
  void SetUp() override {
    set_audio_cache_enabled(true);
    // 2048 << 20 is 2 GiB, far more than these tests store, so no trimming disturbs a test that
    // does not ask for it.
    set_audio_cache_limit_bytes(2048ull << 20);
  }
};

// The body is 3145728 + 12345 = 3158073 bytes, so its last offset is 3158072. That makes three
// full pieces of 1048576 bytes and a fourth of 12345, which must ask for exactly the bytes that
// remain.
TEST_F(StreamProxy, WholeGetFetchesUpstreamInMebibytePiecesAndFillsTheCache) {
  const std::string body = pattern((3 << 20) + 12345);
  env.add_track("whole", body);
  auto res = get(env.url("whole"));
  ASSERT_TRUE(res) << res.error().text;
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->headers.get("Content-Type"), "audio/mpeg");
  EXPECT_EQ(res->headers.get("Content-Length"), std::to_string(body.size()));
  EXPECT_EQ(res->headers.get("Accept-Ranges"), "bytes");
  EXPECT_TRUE(res->body == body);

  std::vector<std::string> ranges;
  // The upstream records the requests of all tests in the process, so only those for this track's
  // path are compared.
  for (const auto& r : env.upstream.requests())
    if (r.path == "/audio/whole") ranges.push_back(r.header("Range").value_or("none"));
  EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=0-1048575", "bytes=1048576-2097151",
                                              "bytes=2097152-3145727", "bytes=3145728-3158072"}));

  auto cached = cache_path("soundcloud", "whole");
  ASSERT_TRUE(wait_for([&] { return fs::exists(*cached); }));
  EXPECT_TRUE(read_file(*cached) == body);
  struct stat st {};
  ASSERT_EQ(::stat(cached->c_str(), &st), 0);
  // The cached audio must be readable and writable by its owner only, with no bits for group or
  // others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(StreamProxy, SecondPlayComesFromTheCacheWithoutUpstream) {
  const std::string body = pattern(700000, 3);
  env.add_track("again", body);
  ASSERT_TRUE(get(env.url("again")));
  // The cached file has to be in place before the counters are read. A second request sent earlier
  // could still go upstream and make the comparison below fail.
  ASSERT_TRUE(wait_for([&] { return cache_file_path("soundcloud", "again").has_value(); }));
  size_t before = env.upstream_hits("again");
  int resolves = env.soundcloud->calls("stream_source");
  // Drops the remembered resolution. Otherwise a second play that wrongly resolved the track could
  // be answered from this cache, and the unchanged stream_source count would prove nothing.
  stream_resolution_cache().erase("soundcloud:again");

  auto res = get(env.url("again"));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_TRUE(res->body == body);
  EXPECT_EQ(env.upstream_hits("again"), before);
  EXPECT_EQ(env.soundcloud->calls("stream_source"), resolves);
}

// The body has 2097252 bytes. "bytes=-100" therefore means offsets 2097152 to 2097251, and a
// suffix longer than the body means all of it, still answered as 206 and not 200.
TEST_F(StreamProxy, RangesAreAnsweredWithTheirBytes) {
  const std::string body = pattern((2 << 20) + 100, 5);
  const uint64_t n = body.size();
  env.add_track("ranges", body);
  struct Case {
    std::string range;
    uint64_t first, last;
  } cases[] = {
      {"bytes=0-99", 0, 99},
      {"bytes=1048570-1048585", 1048570, 1048585},  // across a piece boundary
      {"bytes=1000000-", 1000000, n - 1},
      {"bytes=-100", n - 100, n - 1},
      {"bytes=-99999999", 0, n - 1},
      {"bytes=100-99999999", 100, n - 1},  // last byte past the end is clipped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    auto res = get(env.url("ranges"), {{"Range", c.range}});
    ASSERT_TRUE(res) << res.error().text;
    EXPECT_EQ(res->status, 206);
    EXPECT_EQ(res->headers.get("Content-Range"), fmt::format("bytes {}-{}/{}", c.first, c.last, n));
    EXPECT_TRUE(res->body == body.substr(c.first, c.last - c.first + 1));
  }
  // A ranged answer never fills the cache.
  EXPECT_FALSE(cache_file_path("soundcloud", "ranges"));
}

// A range that is well formed but selects nothing gets 416: offset 5000 is one past the last byte,
// 4999, and "-0" asks for zero bytes. Anything that does not parse gets 400, including a reversed
// range, a foreign unit and a 20-digit offset that does not fit in 64 bits.
TEST_F(StreamProxy, BadOrUnsatisfiableRangesAreRefused) {
  const std::string body = pattern(5000, 9);
  env.add_track("badrange", body);
  struct Case {
    std::string range;
    int status;
  } cases[] = {
      {"bytes=5000-", 416}, {"bytes=6000-7000", 416}, {"bytes=-0", 416},
      {"bytes=abc", 400},   {"items=0-1", 400},       {"bytes=9-2", 400},
      {"bytes=", 400},      {"bytes=1-2-3", 400},     {"bytes=99999999999999999999-", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    auto res = get(env.url("badrange"), {{"Range", c.range}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_TRUE(res->body.empty());
    // Only the 416 has to tell the client the real size, so that it can ask again with a range
    // that fits.
    if (c.status == 416) {
      EXPECT_EQ(res->headers.get("Content-Range"), "bytes */5000");
    }
  }
}

// A wrong, empty or shortened token gives 403 on the stream and loudness routes alike. With a good
// token, an id that is not hex ("zz") or has an odd number of digits ("abc") gives 400. An extra
// path part, a source with no installed provider or an unknown route gives 404, and a query string
// is ignored.
TEST_F(StreamProxy, TokenAndPathAreChecked) {
  env.add_track("tok", "abc");
  const std::string base = fmt::format("http://127.0.0.1:{}", env.port);
  const std::string src = hex_bytes("soundcloud"), id = hex_bytes("tok");
  std::string wrong = proxy_token();
  // Replaces the first character by one that surely differs, so the length stays right and only
  // the content is wrong.
  wrong[0] = wrong[0] == 'a' ? 'b' : 'a';
  struct Case {
    std::string path;
    int status;
  } cases[] = {
      {"/t/" + wrong + "/" + src + "/" + id, 403},
      {"/t//" + src + "/" + id, 403},
      {"/t/" + proxy_token().substr(1) + "/" + src + "/" + id, 403},
      {"/l/" + wrong + "/" + src + "/" + id, 403},
      {"/t/" + proxy_token() + "/" + src + "/zz", 400},
      {"/t/" + proxy_token() + "/" + src + "/abc", 400},
      {"/t/" + proxy_token() + "/" + src + "/" + id + "/extra", 404},
      {"/t/" + proxy_token() + "/" + hex_bytes("deezer") + "/" + id, 404},
      {"/x/" + proxy_token() + "/" + src + "/" + id, 404},
      {"/t/" + proxy_token() + "/" + src + "/" + id + "?q=1", 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto res = get(base + c.path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
  }
}

// The gain set on the provider's stream must come out in two ways: as a header on a prewarm
// request and as JSON on the loudness route. The prewarm answer still carries its full 1000-byte
// body.
TEST_F(StreamProxy, PrewarmCarriesTheGainAndLoudnessAnswersIt) {
  env.add_track("gain", pattern(1000), -6.5);
  env.add_track("nogain", pattern(1000));
  auto res = get(env.url("gain"), {{"X-Zevo-Prewarm", "1"}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->headers.get("X-Zevo-Gain-Db"), "-6.5");
  EXPECT_EQ(res->body.size(), 1000u);

  auto plain = get(env.url("nogain"), {{"X-Zevo-Prewarm", "1"}});
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->headers.contains("X-Zevo-Gain-Db"));

  auto loud = [&](const std::string& id) {
    std::string u = env.url(id);
    // The loudness address differs from the stream address only in its route letter, so the token,
    // source and id are kept as they are. The first "/t/" in the address is the route, since only
    // the host and port come before it.
    u.replace(u.find("/t/"), 3, "/l/");
    return get(u);
  };
  auto l1 = loud("gain");
  ASSERT_TRUE(l1);
  EXPECT_EQ(l1->status, 200);
  EXPECT_EQ(l1->body, R"({"gain_db":-6.5})");
  auto l2 = loud("nogain");
  ASSERT_TRUE(l2);
  // An unknown gain is an explicit null, which a client can tell apart from a real gain of 0 dB.
  EXPECT_EQ(l2->body, R"({"gain_db":null})");
}

TEST_F(StreamProxy, NoCacheHeaderAndCacheSwitchKeepTheCacheEmpty) {
  env.add_track("nocache", pattern(4000));
  auto res = get(env.url("nocache"), {{"X-Zevo-NoCache", "1"}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body.size(), 4000u);
  set_audio_cache_enabled(false);
  env.add_track("switchoff", pattern(4000));
  ASSERT_TRUE(get(env.url("switchoff")));
  // A file that must not appear cannot be polled for, so the test gives a late cache fill time to
  // show up before it looks.
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(cache_file_path("soundcloud", "nocache"));
  EXPECT_FALSE(cache_file_path("soundcloud", "switchoff"));
}

TEST_F(StreamProxy, UpstreamDroppedMidStreamLeavesNoCacheFileAndTheClientSeesAnError) {
  const std::string body = pattern((2 << 20) + 10, 11);
  env.add_track("drop", body);
  // The second piece breaks off after 1000 bytes.
  env.upstream.route("GET", "/audio/drop", [body](const test::RecordedRequest& r) {
    auto reply = test::Reply::bytes(body, "audio/mpeg").with_ranges();
    // Only the second piece is cut; the first arrives whole. The failure thus falls after the
    // proxy has begun its answer, when the status can no longer be changed.
    if (r.header("Range") == "bytes=1048576-2097151") reply.drop_mid_body(1000);
    return reply;
  });
  auto res = get(env.url("drop"));
  // The head (200, whole length) went out with the first piece; the cut
  // shows as a transfer error, never as a short body taken for whole.
  ASSERT_FALSE(res);
  // Tells this failure apart from one where the proxy never answered: the client did get a head
  // before the transfer broke.
  EXPECT_TRUE(res.error().head_received);
  std::this_thread::sleep_for(200ms);
  // Compares by prefix and not by full name, so a leftover partial file that carries a suffix
  // after the track's name is caught too.
  for (const auto& name : cache_entries())
    EXPECT_FALSE(name.starts_with(hex_bytes("soundcloud:drop"))) << name;
}

// Nothing has been sent to the client yet in either case, so the proxy can still choose a status.
// "broken" resolves but its address answers 500, while "gone" fails in the provider; even the
// provider's not_found becomes 502, not 404.
TEST_F(StreamProxy, UpstreamOrResolutionFailureBeforeTheHeadIs502) {
  env.upstream.route("GET", "/audio/broken", test::Reply::status_only(500));
  env.soundcloud->set_stream("broken",
                             test::FakeProvider::ranged(env.upstream.url("/audio/broken")));
  auto res = get(env.url("broken"));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 502);
  env.soundcloud->set_stream("gone", std::unexpected(core::ProviderError::not_found("gone")));
  auto gone = get(env.url("gone"));
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->status, 502);
}

TEST_F(StreamProxy, OfflineDownloadIsServedWithoutTheNetwork) {
  const std::string body = pattern(300000, 13);
  // Puts the file where a finished download would be. The provider is given no stream for this id,
  // so the answers can only come from the disk.
  write_file(*download_file_path("soundcloud", "offline1"), body);
  auto res = get(env.url("offline1"), {{"Range", "bytes=10-19"}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 206);
  EXPECT_EQ(res->body, body.substr(10, 10));
  auto whole = get(env.url("offline1"));
  ASSERT_TRUE(whole);
  EXPECT_TRUE(whole->body == body);
  // The provider's record of requested ids must not contain this one: an offline file is served
  // without even resolving the track.
  auto resolved = env.soundcloud->arguments("stream_source");
  EXPECT_EQ(std::find(resolved.begin(), resolved.end(), "offline1"), resolved.end());
}

// The answers on one raw connection until the proxy closes it, split by
// their Content-Length: status line and body of each.
std::vector<std::pair<std::string, std::string>> answers_until_close(int s) {
  std::string all;
  char buf[65536];
  for (;;) {
    pollfd p{s, POLLIN, 0};
    // Three seconds of silence or a poll error ends the reading, so a proxy that leaves the
    // connection open cannot hang the test.
    if (::poll(&p, 1, 3000) != 1) break;
    ssize_t n = ::recv(s, buf, sizeof buf, 0);
    if (n <= 0) break;
    all.append(buf, static_cast<size_t>(n));
  }
  std::vector<std::pair<std::string, std::string>> out;
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find("\r\n\r\n", at);
    if (end == std::string::npos) break;
    std::string head = all.substr(at, end - at);
    size_t cl = head.find("Content-Length: ");
    // 16 is the length of "Content-Length: ", and stoul stops at the line end. A head without that
    // field counts as having no body, so the next answer is looked for right behind it.
    size_t length = cl == std::string::npos ? 0 : std::stoul(head.substr(cl + 16));
    // substr() clips at the end of the data, so a body that was cut off comes back short and fails
    // the caller's comparison. The position then lies past the end and the loop stops.
    out.emplace_back(head.substr(0, head.find("\r\n")), all.substr(end + 4, length));
    at = end + 4 + length;
  }
  return out;
}

// Uses a raw socket because the test decides where the bytes of a head are split and when the next
// requests are sent. The track is an offline file, so no upstream is involved.
TEST_F(StreamProxy, AHeadInPiecesAndTheRequestsPipelinedAfterItAreEachAnsweredWhole) {
  const std::string body = pattern(200000, 29);
  write_file(*download_file_path("soundcloud", "pieces"), body);
  const std::string url = env.url("pieces");
  const std::string path = url.substr(url.find("/t/"));
  // The port follows the last colon of the address, and stoi stops at the slash behind it.
  const auto port = static_cast<uint16_t>(std::stoi(url.substr(url.rfind(':') + 1)));
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  auto put = [&](const std::string& data) {
    // MSG_NOSIGNAL turns a connection closed by the proxy into a failed send instead of a SIGPIPE
    // that would end the whole test process. A failed ASSERT leaves only this lambda, not the
    // test.
    ASSERT_EQ(::send(s, data.data(), data.size(), MSG_NOSIGNAL), static_cast<ssize_t>(data.size()));
  };
  // The first head arrives in three pieces; two more requests follow it in
  // one write, the last one closing the connection.
  put("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  std::this_thread::sleep_for(50ms);
  // The split falls inside the value on purpose: "bytes=5-" is itself a valid range up to the end
  // of the file. A proxy that did not wait for the blank line would send 199995 bytes instead of
  // the 5 that "bytes=5-9" asks for.
  put("Range: bytes=5-");
  std::this_thread::sleep_for(50ms);
  put("9\r\n\r\n");
  std::this_thread::sleep_for(50ms);
  // The last request asks for the connection to be closed, which is what lets
  // answers_until_close() finish at end of stream and not by its timeout.
  put("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=0-3\r\n\r\n" + "GET " + path +
      " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  auto got = answers_until_close(s);
  ::close(s);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].first, "HTTP/1.1 206 Partial Content");
  EXPECT_EQ(got[0].second, body.substr(5, 5));
  EXPECT_EQ(got[1].first, "HTTP/1.1 206 Partial Content");
  EXPECT_EQ(got[1].second, body.substr(0, 4));
  EXPECT_EQ(got[2].first, "HTTP/1.1 200 OK");
  EXPECT_TRUE(got[2].second == body);
}

TEST_F(StreamProxy, HeadAnswersTheHeadOnly) {
  env.add_track("head", pattern(3000));
  HttpRequest req;
  req.method = "HEAD";
  req.url = env.url("head");
  auto res = http_client().send(req);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // The length is that of the body a GET would return, although no body follows.
  EXPECT_EQ(res->headers.get("Content-Length"), "3000");
  EXPECT_TRUE(res->body.empty());
}

TEST_F(StreamProxy, ExpiredUpstreamAddressIsResolvedOnceMore) {
  const std::string body = pattern(2000, 17);
  env.upstream.route("GET", "/audio/expired-old", test::Reply::status_only(403));
  env.upstream.route("GET", "/audio/expired-new",
                     test::Reply::bytes(body, "audio/mpeg").with_ranges());
  env.soundcloud->set_stream("expired",
                             test::FakeProvider::ranged(env.upstream.url("/audio/expired-old")));
  // Plants the outdated address under the key "source:id", as if the track had been resolved
  // earlier. The provider is then switched to the new address, so the request succeeds only if the
  // 403 makes the proxy drop the planted entry and resolve again.
  stream_resolution_cache().insert(
      "soundcloud:expired", std::make_shared<const ResolvedStream>(test::FakeProvider::ranged(
                                env.upstream.url("/audio/expired-old"))));
  env.soundcloud->set_stream("expired",
                             test::FakeProvider::ranged(env.upstream.url("/audio/expired-new")));
  auto res = get(env.url("expired"));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_TRUE(res->body == body);
}

TEST_F(StreamProxy, HundredConcurrentRangeRequestsAreAllAnswered) {
  const std::string body = pattern((3 << 20) + 7, 19);
  env.add_track("many", body);
  constexpr int kClients = 100;
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  // Each thread writes only its own element and the vector is never resized, so it needs no lock;
  // the shared counter is atomic.
  std::vector<std::string> failures(kClients);
  for (int i = 0; i < kClients; ++i) {
    threads.emplace_back([&, i] {
      // Spreads the starts over the body, with lengths that grow by 1000 per client. Client 1 asks
      // for 31337-102337; client 99 starts at 3102363 and is clipped to the last byte, 3145734.
      uint64_t first = (static_cast<uint64_t>(i) * 31337u) % body.size();
      uint64_t last = std::min<uint64_t>(first + 70000 + i * 1000, body.size() - 1);
      auto res = get(env.url("many"), {{"Range", fmt::format("bytes={}-{}", first, last)}});
      if (!res) {
        failures[i] = res.error().text;
      } else if (res->status != 206 || res->body != body.substr(first, last - first + 1)) {
        failures[i] = fmt::format("status {} size {}", res->status, res->body.size());
      } else {
        ++good;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(good.load(), kClients);
  for (int i = 0; i < kClients; ++i) EXPECT_EQ(failures[i], "") << i;
}

// Ten clients ask for a track that nobody has resolved yet. The 150 ms delay keeps the first
// resolution running while the others arrive, so they have to wait for its result instead of
// starting their own.
TEST_F(StreamProxy, ConcurrentRequestsResolveATrackOnce) {
  const std::string body = pattern(5000, 31);
  env.upstream.route("GET", "/audio/once", test::Reply::bytes(body, "audio/mpeg").with_ranges());
  auto slow = std::make_shared<test::FakeProvider>("youtube");
  slow->set_stream("once", test::FakeProvider::ranged(env.upstream.url("/audio/once")));
  slow->set_latency("stream_source", 150ms);
  // Installing replaces the whole list, so the shared SoundCloud provider is passed again here,
  // and the list the other tests rely on is restored after the join.
  install_providers({env.soundcloud, slow});
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  for (int i = 0; i < 10; ++i) {
    threads.emplace_back([&] {
      auto res = get(stream_url("youtube", "once"), {{"Range", "bytes=0-9"}});
      if (res && res->status == 206 && res->body == body.substr(0, 10)) ++good;
    });
  }
  for (auto& t : threads) t.join();
  install_providers({env.soundcloud});
  EXPECT_EQ(good.load(), 10);
  EXPECT_EQ(slow->calls("stream_source"), 1);
}

// Three files of 600 KiB make 1800 KiB against a limit of 1024. Removing old1 leaves 1200, still
// too much; removing old2 as well leaves 600, so both must go and the new file stays.
TEST_F(StreamProxy, CompletedFillTrimsTheCacheOldestFirst) {
  const fs::path dir = env.cache();
  auto old1 = dir / track_file_name("soundcloud", "old1");
  auto old2 = dir / track_file_name("soundcloud", "old2");
  write_file(old1, pattern(600 << 10, 1));
  write_file(old2, pattern(600 << 10, 2));
  // Access and modification times of 1000 and 2000 seconds after the epoch make old1 the oldest,
  // and both far older than anything written during the run.
  struct utimbuf t1 {
    1000, 1000
  }, t2{2000, 2000};
  ::utime(old1.c_str(), &t1);
  ::utime(old2.c_str(), &t2);
  set_audio_cache_limit_bytes(1 << 20);
  // Whatever else earlier tests cached is newer than both and smaller than the limit only
  // once the two old ones are gone; the new track fits alone.
  for (const auto& f : audio_cache_files())
    if (f.path != old1 && f.path != old2) fs::remove(f.path);
  env.add_track("fresh", pattern(600 << 10, 3));
  ASSERT_TRUE(get(env.url("fresh")));
  auto fresh = cache_path("soundcloud", "fresh");
  // Waits for all three conditions together, since the new file may be visible before the old ones
  // have been removed.
  ASSERT_TRUE(
      wait_for([&] { return fs::exists(*fresh) && !fs::exists(old1) && !fs::exists(old2); }));
}

TEST_F(StreamProxy, StreamsWrittenByTheProviderAreServedWholeAndInRanges) {
  const std::string body = pattern(300000, 23);
  ResolvedStream custom;
  custom.kind = ResolvedStream::Kind::Custom;
  custom.content_type = "audio/mp4";
  custom.write_to =
      [body](const std::function<bool(std::string_view)>& sink) -> ProviderResult<void> {
    // Writes chunks of 70000 bytes, the last one 20000, and stops as soon as the sink returns
    // false. The range 69990-70009 below takes ten bytes from each side of the first chunk border.
    for (size_t at = 0; at < body.size(); at += 70000)
      if (!sink(std::string_view(body).substr(at, 70000))) break;
    return {};
  };
  env.soundcloud->set_stream("custom", custom);
  auto part = get(env.url("custom"), {{"Range", "bytes=69990-70009"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, body.substr(69990, 20));
  auto whole = get(env.url("custom"));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->headers.get("Content-Type"), "audio/mp4");
  EXPECT_TRUE(whole->body == body);
  ASSERT_TRUE(wait_for([] { return cache_file_path("soundcloud", "custom").has_value(); }));

  ResolvedStream failing;
  failing.kind = ResolvedStream::Kind::Custom;
  // Delivers seven bytes and then fails. The 502 expected below is only possible if the proxy
  // holds back its head until the writer has succeeded, so "partial" must not reach the client as
  // a 200.
  failing.write_to = [](const std::function<bool(std::string_view)>& sink) -> ProviderResult<void> {
    sink("partial");
    return std::unexpected(ProviderError::network("segment 2 failed"));
  };
  env.soundcloud->set_stream("custom-broken", failing);
  auto broken = get(env.url("custom-broken"));
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->status, 502);
  EXPECT_FALSE(cache_file_path("soundcloud", "custom-broken"));
}

// The client, the stream proxy and the upstream all run in this process, and the track is new to
// the cache. Both hops, client to proxy and proxy to upstream, must therefore ignore the
// variables, with no no_proxy entry to exempt loopback.
TEST_F(StreamProxy, LoopbackTrafficBypassesTheEnvironmentsProxy) {
  env.add_track("envproxy", pattern(2000, 29));
  test::EnvGuard a("http_proxy", "http://127.0.0.1:9"), b("HTTP_PROXY", "http://127.0.0.1:9"),
      c("all_proxy", "http://127.0.0.1:9"), d("no_proxy", std::nullopt),
      e("NO_PROXY", std::nullopt);
  auto res = get(env.url("envproxy"));
  ASSERT_TRUE(res) << res.error().text;
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body.size(), 2000u);
}

}  // namespace
}  // namespace zevo::core
