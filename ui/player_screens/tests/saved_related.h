#pragma once
// Night Drive's related tracks on the saved SoundCloud server: five more
// tracks ("Related 1" to "Related 5", ids 3001 to 3005) that stream the
// saved MP3, answered for /tracks/1001/related after Night Drive itself.

#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/test_server.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {

// The related tracks' entries (not Night Drive), each routed for its
// track and stream.
inline nlohmann::json serveRelatedTracks(zevo::test::TestServer& server) {
  using zevo::test::Reply;
  const std::string base = server.base_url();
  const nlohmann::json search = nlohmann::json::parse(
      withBase(zevo::test::read_file(zevo::test::fixture("soundcloud/search_tracks.json")), base));
  const nlohmann::json night = search["collection"][0];
  nlohmann::json related = nlohmann::json::array();
  for (int i = 1; i <= 5; ++i) {
    nlohmann::json t = night;
    const std::string id = std::to_string(3000 + i);
    t["id"] = 3000 + i;
    t["title"] = "Related " + std::to_string(i);
    t["permalink_url"] = "https://soundcloud.com/neon-rider/related-" + id;
    const std::string media = "/media/soundcloud:tracks:" + id + "/aaa/stream/progressive";
    t["media"]["transcodings"] = nlohmann::json::array(
        {{{"url", base + media},
          {"preset", "mp3_1_0"},
          {"snipped", false},
          {"format", {{"protocol", "progressive"}, {"mime_type", "audio/mpeg"}}}}});
    server.route("GET", "/tracks/" + id, Reply::json(t.dump()));
    server.route(
        "GET", media,
        Reply::json(withBase(
            zevo::test::read_file(zevo::test::fixture("soundcloud/transcoding_answer.json")),
            base)));
    related.push_back(t);
  }
  return related;
}

// Night Drive and the five related tracks as its related answer.
inline void serveRelated(zevo::test::TestServer& server) {
  const nlohmann::json search = nlohmann::json::parse(
      withBase(zevo::test::read_file(zevo::test::fixture("soundcloud/search_tracks.json")),
               server.base_url()));
  nlohmann::json related = nlohmann::json::array({search["collection"][0]});
  for (auto& t : serveRelatedTracks(server)) related.push_back(t);
  server.route("GET", "/tracks/1001/related",
               zevo::test::Reply::json(nlohmann::json{{"collection", related}}.dump()));
}

}  // namespace zevo::ui::test
