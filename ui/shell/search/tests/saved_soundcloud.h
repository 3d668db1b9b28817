#pragma once
// The SoundCloud site and API played from tests/fixtures/soundcloud on a
// loopback server, with track 1001 ("Night Drive") streaming a short MP3
// made by ffmpeg, and the provider variables that point the core at it
// (YouTube, Bandcamp and the local music API get 404s from the same server).

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/components/audio/tests/audio_test_support.h"
#include "tests/support/dbus_session.h"
#include "tests/support/private_x.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"

namespace zevo::ui::test {

inline std::string withBase(std::string text, const std::string& base) {
  const std::string mark = "{{BASE}}";
  for (std::size_t pos; (pos = text.find(mark)) != std::string::npos;)
    text.replace(pos, mark.size(), base);
  return text;
}

// A stereo 440 Hz MP3 of `seconds` made by ffmpeg as `dir`/`name`; none
// when it could not be made. Tests that act on the first track while it plays
// stream a long one, so it cannot end before they get to it.
inline std::optional<std::filesystem::path> makeToneMp3(const std::filesystem::path& dir,
                                                        const std::string& name, int seconds) {
  const std::filesystem::path mp3 = dir / name;
  if (!zevo::test::audio::run_quiet(
          fmt::format("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                      "'sine=frequency=440:duration={}:sample_rate=44100' "
                      "-ac 2 -c:a libmp3lame -b:a 128k '{}'",
                      seconds, mp3.string())))
    return std::nullopt;
  return mp3;
}

// False when the MP3 could not be made. `audio`, when given, is streamed
// for track 1001 instead of the made MP3. `pictures`, when given, names the
// server (https, as SoundCloud's image host) that the answers' artwork and
// avatar addresses point at instead of i1.sndcdn.com.
inline bool serveSavedSoundCloud(zevo::test::TestServer& server, const std::filesystem::path& dir,
                                 const std::optional<std::filesystem::path>& audio = std::nullopt,
                                 const zevo::test::TestServer* pictures = nullptr) {
  using zevo::test::fixture;
  using zevo::test::read_file;
  using zevo::test::Reply;
  server.route("GET", "/site/",
               Reply::text(200, read_file(fixture("soundcloud/site/index.html")), "text/html"));
  server.serve_dir("/site/assets/", fixture("soundcloud/site/assets"));
  const std::string base = server.base_url();
  std::string search = withBase(read_file(fixture("soundcloud/search_tracks.json")), base);
  if (pictures) {
    const std::string host = "https://i1.sndcdn.com";
    for (std::size_t pos; (pos = search.find(host)) != std::string::npos;)
      search.replace(pos, host.size(), pictures->base_url());
  }
  server.route("GET", "/search/tracks", Reply::json(search));
  server.route("GET", "/search/queries",
               Reply::json(withBase(read_file(fixture("soundcloud/queries.json")), base)));
  server.route("GET", "/tracks/1001",
               Reply::json(nlohmann::json::parse(search)["collection"][0].dump()));
  server.route(
      "GET", "/media/soundcloud:tracks:1001/aaa/stream/progressive",
      Reply::json(withBase(read_file(fixture("soundcloud/transcoding_answer.json")), base)));
  if (audio) {
    server.route("GET", "/cdn/1001.128.mp3", Reply::file(*audio));
    return true;
  }
  const auto mp3 = makeToneMp3(dir, "night.mp3", 8);
  if (!mp3) return false;
  server.route("GET", "/cdn/1001.128.mp3", Reply::file(*mp3));
  return true;
}

// The core's provider addresses, all at `server`, for the guards' lifetime.
inline std::vector<std::unique_ptr<zevo::test::EnvGuard>> providersAt(
    const zevo::test::TestServer& server) {
  std::vector<std::unique_ptr<zevo::test::EnvGuard>> env;
  auto set = [&](const char* name, std::optional<std::string> value) {
    env.push_back(std::make_unique<zevo::test::EnvGuard>(name, std::move(value)));
  };
  set("ZEVO_SC_API_URL", server.base_url());
  set("ZEVO_SC_SITE_URL", server.url("/site"));
  set("ZEVO_YT_WEB_URL", server.url("/yt"));
  set("ZEVO_YT_MUSIC_URL", server.url("/ytm"));
  set("ZEVO_YT_IMAGE_URL", server.url("/yti"));
  set("QUORVANE_API_URL", server.url("/local"));
  set("QUORVANE_YT_API_URL", std::nullopt);
  set("QUORVANE_SC_API_URL", std::nullopt);
  set("ZEVO_BANDCAMP_URL", server.url("/bc"));
  return env;
}

// What a program test of playback runs the real program on: an X server, a
// session bus and a home of its own, an ALSA file PCM that keeps what
// plays, and a loopback server for the saved SoundCloud answers that the
// core's providers are pointed at. The program's run is declared after it,
// so it ends first.
struct SoundCloudProgramBed {
  zevo::test::PrivateX x;
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;
  zevo::test::audio::AlsaCapture alsa{home.path()};
  std::unique_ptr<zevo::test::TestServer> server = std::make_unique<zevo::test::TestServer>();
  std::vector<std::unique_ptr<zevo::test::EnvGuard>> providers = providersAt(*server);

  // The X server is up and the answers are served (`audio` and `pictures`
  // as for serveSavedSoundCloud).
  ::testing::AssertionResult serve(const std::optional<std::filesystem::path>& audio = std::nullopt,
                                   const zevo::test::TestServer* pictures = nullptr) {
    if (x.display().empty()) return ::testing::AssertionFailure() << "no private X server";
    if (!serveSavedSoundCloud(*server, home.path(), audio, pictures))
      return ::testing::AssertionFailure() << "no MP3 for the saved answers";
    return ::testing::AssertionSuccess();
  }
};

}  // namespace zevo::ui::test
