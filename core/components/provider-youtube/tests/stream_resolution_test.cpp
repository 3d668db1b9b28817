/*
 * Takes a track id through stream lookup and download against a local HTTP test server, then
 * checks the tool runner and the tool lookup that the last step depends on. The lookup tries
 * InnerTube player profiles first, then the local music API, then yt-dlp, and each test makes the
 * earlier steps fail to reach the one it is about. Routes and fake tools have to be set before the
 * provider call, and the server's request log or the tool's argument file is read after it. The
 * fake tools are shell scripts in a temporary folder, so a test controls their output, exit code
 * and timing.
 */
#include <sys/stat.h>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <thread>

#include "core/components/provider-youtube/stream_format.h"
#include "core/components/provider-youtube/tests/youtube_test_server.h"
#include "core/components/provider-youtube/tool_process.h"

namespace zevo::core::youtube {
namespace {

using namespace testing;
using nlohmann::json;
using zevo::test::RecordedRequest;
using zevo::test::Reply;
using zevo::test::TempDir;
using zevo::test::TestServer;

// Some expected texts below spell this id out, such as the local API target and the failure
// messages, so a change here has to be made there too.
constexpr const char* kId = "dQw4w9WgXcQ";

// Restores the process-wide bitrate preference.
struct KbpsGuard {
  // `exchange` stores the new value and hands back the previous one in a single atomic step, so
  // `old` is what was in force just before.
  explicit KbpsGuard(uint32_t kbps) : old(preferred_stream_kbps().exchange(kbps)) {}
  // Runs even when an ASSERT leaves the test early. A value left behind would change the format
  // that later tests get, since the preference is shared by the whole process.
  ~KbpsGuard() { preferred_stream_kbps() = old; }
  uint32_t old;
};

// Answers the player request per client profile.
void serve_player(TestServer& server, std::map<std::string, std::string> fixture_by_client) {
  // The map is captured by value because the handler runs long after `serve_player` has returned
  // and its parameter is gone.
  server.route("POST", "/youtubei/v1/player", [fixture_by_client](const RecordedRequest& r) {
    auto client = body_of(r)["context"]["client"].value("clientName", "");
    auto it = fixture_by_client.find(client);
    // A profile without a fixture gets a 400, which the lookup takes as that profile's failure
    // before it moves on. An empty map therefore makes the whole InnerTube step fail.
    if (it == fixture_by_client.end()) return Reply::status_only(400);
    return Reply::json(fixture_text(it->second));
  });
}

// Gives the client names in the order the profiles were tried. Other requests in the log, such as
// the visitor id fetch, are skipped, so a test can compare the exact sequence.
std::vector<std::string> player_clients(const TestServer& server) {
  std::vector<std::string> out;
  for (const auto& r : server.requests())
    if (r.path == "/youtubei/v1/player") out.push_back(body_of(r)["context"]["client"].value("clientName", ""));
  return out;
}

// A stand-in yt-dlp: writes each argument on a line of `args_file`, then
// prints `stdout_text` and exits with `code`.
std::filesystem::path fake_yt_dlp(const TempDir& dir, const std::string& stdout_text, int code = 0,
                                  const std::string& stderr_text = {}) {
  // The "bin" folder under the base is the first place `find_yt_tools` looks, so a script put here
  // is found ahead of a real yt-dlp on PATH.
  auto bin = dir.path() / "bin";
  std::filesystem::create_directories(bin);
  // The script appends to this file, so a second run would add its arguments after those of the
  // first. The test that reads it runs the tool once.
  auto args_file = dir.path() / "args.txt";
  auto script = bin / "yt-dlp";
  // Both texts are pasted between single quotes in the script, so they must not contain a single
  // quote. Going through `printf '%s'` keeps percent signs and backslashes in them as they are.
  // The script also needs its execute bit, set next, or the lookup would pass over it.
  zevo::test::write_file(script, fmt::format("#!/bin/sh\n"
                                             "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '{}'; done\n"
                                             "printf '%s' '{}'\n"
                                             "printf '%s' '{}' >&2\n"
                                             "exit {}\n",
                                             args_file.string(), stdout_text, stderr_text, code));
  ::chmod(script.c_str(), 0700);
  return script;
}

// Splits on newlines without adding an empty line for the final one: "a\nb\n" gives "a" and "b",
// while "a\n\nb" keeps the empty line in the middle.
std::vector<std::string> lines_of(const std::filesystem::path& p) {
  std::vector<std::string> out;
  std::string text = zevo::test::read_file(p);
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    // Without a further newline `nl` is npos, and `nl - start` is still a count larger than the
    // text, which `substr` cuts down to the remaining characters.
    out.push_back(text.substr(start, nl - start));
    // Has to come before the next step: npos + 1 wraps round to 0 and the loop would start again
    // from the beginning.
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

// Pins the choice rule: the highest average bitrate that does not exceed the preference, the
// lowest one if all exceed it, and the highest of all for a preference of 0.
TEST(AudioFormatChoice, PreferredBitrate) {
  auto answer = json::parse(fixture_text("player_ok.json"));
  auto formats = direct_audio_formats(answer);
  ASSERT_TRUE(formats.has_value());
  ASSERT_EQ(formats->size(), 4u);  // the video format is left out
  struct Case {
    // In bits per second, while the process-wide preference is in kilobits.
    uint64_t preferred_bps;
    int itag;
  };
  // Average bitrates: 140 129496, 249 51761, 251 135883, 139 48772.
  const Case cases[] = {{0, 251}, {64'000, 249}, {130'000, 140}, {320'000, 251}, {20'000, 139}, {50'000, 139}};
  // For 64,000 both 139 (48772) and 249 (51761) fit and the higher one wins. At 50,000 only 139
  // fits. At 20,000 nothing fits, so the lowest, again 139, is taken instead of giving no format.
  for (auto c : cases) {
    auto chosen = choose_audio_format(*formats, c.preferred_bps);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->itag, c.itag) << c.preferred_bps;
  }
  auto opus = choose_audio_format(*formats, 0);
  EXPECT_EQ(opus->content_type, "audio/webm");
  EXPECT_EQ(opus->content_length, 3619587u);
  // An empty list is the one case here that yields no format.
  EXPECT_FALSE(choose_audio_format({}, 0).has_value());
}

// Two outcomes must stay apart: a playable answer without usable urls is a value holding an empty
// list, while an unplayable one is an error made of its status and reason. The lookup reports them
// with different words.
TEST(AudioFormatChoice, CipheredAndUnplayableAnswers) {
  auto ciphered = direct_audio_formats(json::parse(fixture_text("player_ciphered.json")));
  ASSERT_TRUE(ciphered.has_value());
  EXPECT_TRUE(ciphered->empty());
  auto login = direct_audio_formats(json::parse(fixture_text("player_login_required.json")));
  ASSERT_FALSE(login.has_value());
  EXPECT_EQ(login.error(), "LOGIN_REQUIRED: Sign in to confirm you’re not a bot");
  // The answer is playable and the format is otherwise complete, so the file: url alone is what
  // keeps it out of the list.
  auto file_url = json::parse(R"({"playabilityStatus": {"status": "OK"}, "streamingData": {"adaptiveFormats": [
      {"itag": 251, "mimeType": "audio/webm", "bitrate": 1, "url": "file:///etc/passwd"}]}})");
  EXPECT_TRUE(direct_audio_formats(file_url)->empty());
}

class StreamResolutionTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so every test starts with its own server, an
  // empty log and these default routes. A route that a test sets afterwards for the same method
  // and path takes their place.
  void SetUp() override { serve_youtube_sites(server); }
  TestServer server;
};

TEST_F(StreamResolutionTest, InnerTubeDirectAudioFirst) {
  serve_player(server, {{"ANDROID_VR", "player_ok.json"}});
  // 64 kbps becomes a limit of 64,000 bits per second, which picks itag 249 at 51761. That
  // explains the url and content length expected below.
  KbpsGuard kbps(64);
  auto yt = provider_for(server);
  auto s = yt->stream_source(kId);
  ASSERT_TRUE(s.has_value()) << s.error().text;
  EXPECT_EQ(s->kind, ResolvedStream::Kind::Ranged);
  EXPECT_NE(s->url.find("itag=249"), std::string::npos) << s->url;
  EXPECT_EQ(s->content_type, "audio/webm");
  EXPECT_EQ(s->content_length, 1378740u);
  // The resolved stream carries the agent of the profile that obtained it, the same one the player
  // request was sent with, so whoever fetches the audio has to pass these headers on.
  EXPECT_EQ(s->headers.get("User-Agent"), std::string(kAndroidVrClient.user_agent));
  // The first profile gave direct audio, so the second must not be asked at all.
  EXPECT_EQ(player_clients(server), (std::vector<std::string>{"ANDROID_VR"}));
  // The visitor id is fetched before the player request, so the player request is the last entry
  // in the log.
  auto player = server.requests().back();
  EXPECT_EQ(player.header("X-YouTube-Client-Name"), "28");
  EXPECT_EQ(player.header("User-Agent"), std::string(kAndroidVrClient.user_agent));
  auto body = body_of(player);
  EXPECT_EQ(body["videoId"], kId);
  EXPECT_EQ(body["context"]["client"]["clientVersion"], std::string(kAndroidVrClient.version));
  EXPECT_EQ(body["context"]["client"]["visitorData"], kVisitor);
}

TEST_F(StreamResolutionTest, NextPlayerProfileWhenTheFirstGivesNoDirectAudio) {
  serve_player(server, {{"ANDROID_VR", "player_login_required.json"}, {"IOS", "player_ok.json"}});
  auto yt = provider_for(server);
  auto s = yt->stream_source(kId);
  ASSERT_TRUE(s.has_value()) << s.error().text;
  // No KbpsGuard is set here, so this relies on the process default letting itag 251 through at
  // 135883 bits per second. A leftover preference of 64 would give 249 instead.
  EXPECT_NE(s->url.find("itag=251"), std::string::npos);
  EXPECT_EQ(s->headers.get("User-Agent"), std::string(kIosClient.user_agent));
  EXPECT_EQ(player_clients(server), (std::vector<std::string>{"ANDROID_VR", "IOS"}));
}

TEST_F(StreamResolutionTest, LocalMusicApiAfterInnerTube) {
  // The two profiles fail in different ways, one with a playable answer that has only ciphered
  // formats and one with a refusal. Both have to lead on to the next step.
  serve_player(server, {{"ANDROID_VR", "player_ciphered.json"}, {"IOS", "player_login_required.json"}});
  server.route("GET", "/local/youtube/stream",
               Reply::json(R"({"url": "https://rr1.googlevideo.com/videoplayback?id=local", "content_type": "audio/mp4",
                               "content_length": 1234})"));
  KbpsGuard kbps(128);
  auto yt = provider_for(server);
  auto s = yt->stream_source(kId);
  ASSERT_TRUE(s.has_value()) << s.error().text;
  EXPECT_EQ(s->url, "https://rr1.googlevideo.com/videoplayback?id=local");
  EXPECT_EQ(s->content_type, "audio/mp4");
  EXPECT_EQ(s->content_length, 1234u);
  auto log = server.requests();
  // The preference goes into the query in kilobits as it stands, 128, with no conversion to bits
  // per second.
  EXPECT_EQ(log.back().target, "/local/youtube/stream?id=dQw4w9WgXcQ&kbps=128");
}

TEST_F(StreamResolutionTest, YtDlpLastWithExactArguments) {
  // An empty map answers each profile with 400, and the 503 below ends the local API step, which
  // leaves yt-dlp as the only source.
  serve_player(server, {});
  server.route("GET", "/local/youtube/stream", Reply::status_only(503));
  TempDir dir;
  auto script = fake_yt_dlp(dir, "https://rr5.googlevideo.com/videoplayback?from=ytdlp\n");
  auto tools = find_yt_tools(dir.path());
  ASSERT_EQ(tools.yt_dlp, script);  // "<base>/bin" comes before PATH
  KbpsGuard kbps(160);
  auto yt = provider_for(server, tools, dir.path());
  // Ids may begin with "-": the full URL after "--" keeps it from being an option.
  auto s = yt->stream_source("-tJYN-eG1zk");
  ASSERT_TRUE(s.has_value()) << s.error().text;
  EXPECT_EQ(s->kind, ResolvedStream::Kind::Ranged);
  // The tool prints its url with a newline at the end, which must be gone from the result.
  EXPECT_EQ(s->url, "https://rr5.googlevideo.com/videoplayback?from=ytdlp");
  // The preference of 160 becomes `abr<=160`. The part after the slash is yt-dlp's alternative
  // selector, used when no format fits the limit, so a low preference still yields audio.
  EXPECT_EQ(lines_of(dir.path() / "args.txt"),
            (std::vector<std::string>{"--no-playlist", "--no-warnings", "--quiet", "--no-config", "-f",
                                      "bestaudio[abr<=160]/bestaudio", "--get-url", "--",
                                      server.base_url() + "/watch?v=-tJYN-eG1zk"}));
}

TEST_F(StreamResolutionTest, EveryStepFailedWithoutYtDlpSaysSo) {
  serve_player(server, {{"ANDROID_VR", "player_login_required.json"}, {"IOS", "player_ciphered.json"}});
  TempDir dir;
  // No tool paths are given, but the base folder is, since the failure text names its bin folder
  // as a place that was searched.
  auto yt = provider_for(server, {}, dir.path());
  auto s = yt->stream_source(kId);
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error().kind, ProviderError::Kind::ExternalTool);
  // The text gathers each step's failure in the order tried: profiles are joined by commas, steps
  // by semicolons. The local API has no route of its own in this test, and so its entry is the
  // server's 404.
  EXPECT_EQ(s.error().text,
            fmt::format("no playable stream for dQw4w9WgXcQ: InnerTube: ANDROID_VR LOGIN_REQUIRED: Sign in to confirm "
                        "you’re not a bot, IOS no direct audio format; local music API: answered 404 Not Found; "
                        "yt-dlp is not installed (looked in {}/bin or PATH)",
                        dir.path().string()));
  // `rfind` with position 0 can match only at the very start, so a result of 0 means that the text
  // has this prefix.
  EXPECT_EQ(s.error().display().rfind("external tool failed: no playable stream", 0), 0u);
}

TEST_F(StreamResolutionTest, YtDlpFailureKeepsItsMessage) {
  serve_player(server, {});
  TempDir dir;
  fake_yt_dlp(dir, "", 1, "ERROR: [youtube] dQw4w9WgXcQ: Video unavailable\nmore detail");
  auto yt = provider_for(server, find_yt_tools(dir.path()), dir.path());
  // Calls the yt-dlp step directly, so its error arrives without the failures of the steps that
  // would come before it.
  auto s = yt->stream_from_yt_dlp(kId);
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error().kind, ProviderError::Kind::ExternalTool);
  // Only the first line of the tool's error output is kept; "more detail" is dropped.
  EXPECT_EQ(s.error().text, "yt-dlp exited with 1: ERROR: [youtube] dQw4w9WgXcQ: Video unavailable");

  // Rewrites the script at the same path, so the existing provider runs the new one. This time it
  // exits with 0, which shows that a clean exit is not enough: the output must also be a stream
  // url.
  fake_yt_dlp(dir, "not a url");
  s = yt->stream_from_yt_dlp(kId);
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error().text, "yt-dlp printed no stream url");
}

TEST_F(StreamResolutionTest, LocalMusicApiAnswersAreChecked) {
  auto yt = provider_for(server);
  struct Case {
    const char* body;
    // The bare message of this step. The full lookup puts "local music API: " in front of it when
    // it collects the failures.
    const char* error;
  };
  const Case cases[] = {
      {R"({"url": "file:///etc/passwd"})", "answer's stream url is not http(s)"},
      {R"({"nourl": 1})", "answer has no stream url"},
      {R"([1, 2])", "answer is not an object"},
      {R"({"url": )", "malformed JSON"},
      {R"({"url": "http://169.254.169.254/latest/meta-data"})", "answer's stream url points at the local network"},
      {R"({"url": "https://[::ffff:10.0.0.7]/a"})", "answer's stream url points at the local network"},
  };
  for (const auto& c : cases) {
    // Each round replaces the route, so one provider sees all the answers in turn.
    server.route("GET", "/local/youtube/stream", Reply::json(c.body));
    auto s = yt->stream_from_music_api(kId);
    ASSERT_FALSE(s.has_value()) << c.body;
    EXPECT_EQ(s.error().text, c.error);
  }
}

TEST_F(StreamResolutionTest, AddressesOnTheLocalNetworkAreNotStreams) {
  // InnerTube answers whose only audio sits on a private address give no
  // direct format; an address on InnerTube's own (test) host stays allowed.
  server.route("POST", "/youtubei/v1/player", Reply::json(R"({"playabilityStatus": {"status": "OK"},
      "streamingData": {"adaptiveFormats": [
        {"itag": 251, "mimeType": "audio/webm; codecs=\"opus\"", "bitrate": 9000,
         "url": "http://192.168.1.10/videoplayback"},
        {"itag": 140, "mimeType": "audio/mp4", "bitrate": 100, "url": ")" + server.base_url() + R"(/own"}]}})"));
  auto yt = provider_for(server);
  auto s = yt->stream_from_innertube(kId);
  ASSERT_TRUE(s.has_value()) << s.error().text;
  // The format on the private address has the higher bitrate, 9000 against 100, and would win if
  // it were still in the list. Getting "/own" shows that addresses are filtered before the bitrate
  // choice.
  EXPECT_EQ(s->url, server.base_url() + "/own");

  TempDir dir;
  fake_yt_dlp(dir, "http://10.1.2.3/videoplayback\n");
  auto tool = provider_for(server, find_yt_tools(dir.path()), dir.path())->stream_from_yt_dlp(kId);
  ASSERT_FALSE(tool.has_value());
  // A private address printed by the tool gets the same message as output that is no url at all.
  EXPECT_EQ(tool.error().text, "yt-dlp printed no stream url");
}

TEST_F(StreamResolutionTest, DownloadWritesTheResolvedAudio) {
  std::string audio(300'000, '\0');
  // The bytes repeat only every 256 positions (0, 7, 14 and so on), so a chunk lost or written at
  // the wrong offset is likely to show up in the comparison. They also include zero bytes and
  // newlines, which must come through unchanged.
  for (size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<char>(i * 7);
  server.route("GET", "/audio/yt.webm", Reply::bytes(audio, "audio/webm").with_ranges());
  // The doubled braces are fmt escapes for literal ones, so the body is a plain object with a
  // single url.
  server.route("GET", "/local/youtube/stream",
               Reply::json(fmt::format(R"({{"url": "{}"}})", server.url("/audio/yt.webm"))));
  serve_player(server, {});
  TempDir dir;
  auto yt = provider_for(server);
  auto dest = dir.path() / "track.audio";
  auto r = yt->download(kId, dest);
  ASSERT_TRUE(r.has_value()) << r.error().text;
  EXPECT_EQ(zevo::test::read_file(dest), audio);
  // An id of the wrong form fails before a destination file is created.
  EXPECT_FALSE(yt->download("bad id!", dir.path() / "x.audio").has_value());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.audio"));
}

TEST_F(StreamResolutionTest, DownloadFallsBackToYtDlpWritingTheFile) {
  serve_player(server, {});
  // The lookup itself succeeds here and the 403 comes only when the audio is fetched. The fallback
  // under test therefore starts after a failed transfer, not after a failed lookup.
  server.route("GET", "/audio/denied", Reply::status_only(403));
  server.route("GET", "/local/youtube/stream", Reply::json(fmt::format(R"({{"url": "{}"}})", server.url("/audio/denied"))));
  TempDir dir;
  // `fake_yt_dlp` only prints text, whereas this test needs a tool that writes a file, so it
  // builds its own script.
  auto bin = dir.path() / "bin";
  std::filesystem::create_directories(bin);
  auto args_file = dir.path() / "args.txt";
  // Writes its arguments, then "audio" to the path after "-o".
  zevo::test::write_file(bin / "yt-dlp", fmt::format("#!/bin/sh\n"
                                                     "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '{}'; done\n"
                                                     "prev=; for a in \"$@\"; do [ \"$prev\" = -o ] && out=$a; prev=$a; done\n"
                                                     "printf 'yt-dlp audio' > \"$(printf '%s' \"$out\" | sed 's/%%/%/g')\"\n",
                                                     args_file.string()));
  ::chmod((bin / "yt-dlp").c_str(), 0700);
  auto yt = provider_for(server, ToolPaths{bin / "yt-dlp", std::nullopt}, dir.path());
  // yt-dlp reads the value of "-o" as a template in which "%" starts a field, so a percent sign in
  // the folder name has to be doubled. The script turns "%%" back into "%" as the real tool would.
  auto folder = dir.path() / "50% off";
  std::filesystem::create_directories(folder);
  auto dest = folder / "track.audio";
  auto r = yt->download(kId, dest);
  ASSERT_TRUE(r.has_value()) << r.error().text;
  EXPECT_EQ(zevo::test::read_file(dest), "yt-dlp audio");
  // The tool writes to a side file next to the destination. After success the audio is under the
  // destination name and the side file is gone.
  EXPECT_FALSE(std::filesystem::exists(folder / "track.audio.yt-dlp.part"));
  std::string templ = (folder / "track.audio.yt-dlp.part").string();
  // Turns "50% off" into "50%% off". Only the first percent sign is replaced, so the rest of the
  // path must not contain one.
  templ.replace(templ.find('%'), 1, "%%");
  EXPECT_EQ(lines_of(args_file), (std::vector<std::string>{"--no-playlist", "--no-warnings", "--quiet", "--no-config",
                                                           "-f", "bestaudio", "--no-part", "--no-continue", "-o",
                                                           templ, "--", server.base_url() + "/watch?v=" + kId}));

  // Without yt-dlp the stream's own failure is the answer, and nothing is left.
  auto bare = provider_for(server);
  auto failed = bare->download(kId, folder / "other.audio");
  ASSERT_FALSE(failed.has_value());
  // The error is the HTTP failure of the stream, not a note that yt-dlp is not installed.
  EXPECT_EQ(failed.error().text, "HTTP 403 Forbidden");
  EXPECT_FALSE(std::filesystem::exists(folder / "other.audio"));
}

TEST_F(StreamResolutionTest, NoVisitorIdStillResolves) {
  // The visitor id is optional for stream lookup: when it cannot be fetched, the player request
  // goes out without the field. Search treats the same situation as an error.
  server.route("GET", "/sw.js_data", Reply::status_only(500));
  serve_player(server, {{"ANDROID_VR", "player_ok.json"}});
  auto yt = provider_for(server);
  auto s = yt->stream_source(kId);
  ASSERT_TRUE(s.has_value()) << s.error().text;
  auto body = body_of(server.requests().back());
  EXPECT_FALSE(body["context"]["client"].contains("visitorData"));
}

TEST_F(StreamResolutionTest, ManyCallersAtOnceShareOneProvider) {
  serve_player(server, {{"ANDROID_VR", "player_ok.json"}});
  auto yt = provider_for(server);
  std::atomic<int> ok{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    // `i` is copied because the loop goes on changing it while the thread runs. The rest is
    // captured by reference, which holds because all threads are joined before those variables go
    // out of scope.
    threads.emplace_back([&, i] {
      // Odd numbers search and even ones resolve a stream, four of each, so both kinds of call
      // meet in the one provider. Results are only counted here and checked after the join.
      bool good = (i % 2 ? yt->search("q").has_value() : yt->stream_source(kId).has_value());
      ok += good;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok.load(), 8);
}

TEST(RunTool, ArgumentsAreNotInterpretedByAShell) {
  TempDir dir;
  auto script = dir.path() / "echo-args";
  zevo::test::write_file(script, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
  ::chmod(script.c_str(), 0700);
  // A shell would run the first argument as a command, split the second at its space and end the
  // command at the third. Each must arrive whole, as one bracketed item.
  auto out = run_tool(script, {"$(touch pwned)", "a b", ";", "--"});
  ASSERT_TRUE(out.has_value()) << out.error();
  EXPECT_EQ(out->exit_code, 0);
  EXPECT_EQ(out->out, "[$(touch pwned)][a b][;][--]");
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST(RunTool, TimeLimitKillsTheTool) {
  TempDir dir;
  auto script = dir.path() / "sleeper";
  // `exec` puts sleep in the place of the shell, so the process that gets killed is the sleeping
  // one itself.
  zevo::test::write_file(script, "#!/bin/sh\nexec sleep 30\n");
  ::chmod(script.c_str(), 0700);
  auto started = std::chrono::steady_clock::now();
  auto out = run_tool(script, {}, ToolLimits{std::chrono::milliseconds(200)});
  ASSERT_FALSE(out.has_value());
  EXPECT_NE(out.error().find("ran longer than"), std::string::npos);
  // Five seconds leaves room for a slow machine but is far below the 30 the tool would take, so
  // the check passes only if the limit of 200 ms really ended it.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  // A tool that cannot be started is reported as an error too, in contrast to one that runs and
  // exits, which gives a value with its exit code.
  auto missing = run_tool(dir.path() / "nothing-here", {});
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().find("cannot start"), std::string::npos);
}

TEST(RunTool, AToolThatClosesItsOutputAndLingersIsStillTimed) {
  TempDir dir;
  auto script = dir.path() / "lingerer";
  // Redirecting its output closes the script's ends of the pipes, so the reader sees the end of
  // output at once while the script runs on. The time limit must also cover the wait for the exit,
  // or this would last 30 seconds.
  zevo::test::write_file(script, "#!/bin/sh\necho started\nexec >/dev/null 2>&1\nsleep 30\n");
  ::chmod(script.c_str(), 0700);
  auto started = std::chrono::steady_clock::now();
  auto out = run_tool(script, {}, ToolLimits{std::chrono::milliseconds(300)});
  ASSERT_FALSE(out.has_value());
  EXPECT_NE(out.error().find("ran longer than"), std::string::npos);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(RunTool, OutputPastTheLimitIsReadAndDropped) {
  TempDir dir;
  auto script = dir.path() / "talker";
  // 100,000 bytes is more than a Linux pipe holds by default (65,536). A reader that stopped at
  // its limit would leave the tool blocked in its write, so the rest has to be read and thrown
  // away.
  zevo::test::write_file(script, "#!/bin/sh\nhead -c 100000 /dev/zero\necho done >&2\n");
  ::chmod(script.c_str(), 0700);
  ToolLimits limits;
  limits.max_output = 10;
  auto out = run_tool(script, {}, limits);
  ASSERT_TRUE(out.has_value()) << out.error();
  EXPECT_EQ(out->exit_code, 0);
  // Built by count because a literal "\0" would give an empty string. The exit code of 0 above
  // shows that passing the limit neither kills the tool nor counts as a failure.
  EXPECT_EQ(out->out, std::string(10, '\0'));
  EXPECT_EQ(out->err, "done\n");
}

// The lookup the provider is made with.
TEST(ToolLookup, InstallBinThenAbsolutePathEntries) {
  TempDir base, path_dir;
  // PATH holds an absolute folder, an empty entry between the two colons and a relative folder.
  // The finds below come from the absolute one.
  zevo::test::EnvGuard path("PATH", path_dir.path().string() + "::relative/bin");
  EXPECT_FALSE(find_tool(base.path(), "yt-dlp").has_value());
  zevo::test::write_file(path_dir.path() / "yt-dlp", "#!/bin/sh\n");
  EXPECT_FALSE(find_tool(base.path(), "yt-dlp").has_value());  // not executable
  ::chmod((path_dir.path() / "yt-dlp").c_str(), 0700);
  EXPECT_EQ(find_tool(base.path(), "yt-dlp"), path_dir.path() / "yt-dlp");
  std::filesystem::create_directories(base.path() / "bin");
  zevo::test::write_file(base.path() / "bin" / "yt-dlp", "#!/bin/sh\n");
  ::chmod((base.path() / "bin" / "yt-dlp").c_str(), 0700);
  // Both places now hold an executable yt-dlp, and the one in the base's bin folder wins over
  // PATH.
  EXPECT_EQ(find_tool(base.path(), "yt-dlp"), base.path() / "bin" / "yt-dlp");
}

}  // namespace
}  // namespace zevo::core::youtube
