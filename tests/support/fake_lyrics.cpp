/*
 * Serves the lyric search by comparing normalised text: add_hit stores a key beside the line, and
 * handle() reduces the query the same way and looks for it inside those keys in the order they
 * were added.
 */
#include "tests/support/fake_lyrics.h"

#include <cctype>

namespace zevo::test {

using Json = nlohmann::json;

FakeLyrics::FakeLyrics(FakeService& service) : routes_(service.server()) {
  routes_.route("GET", "/api/music/lyric-hit",
                [this](const RecordedRequest& r) { return handle(r); });
}

void FakeLyrics::set_token(std::string token) {
  std::lock_guard lock(mutex_);
  token_ = std::move(token);
}

void FakeLyrics::add_hit(std::string line, Json track) {
  std::lock_guard lock(mutex_);
  // The key has to be made before the line is moved into the hit.
  std::string key = normalised(line);
  hits_.push_back({std::move(line), std::move(key), std::move(track)});
}

std::vector<std::string> FakeLyrics::queries() const {
  std::lock_guard lock(mutex_);
  return queries_;
}

std::string FakeLyrics::normalised(const std::string& text) {
  std::string out;
  bool gap = false;
  for (unsigned char c : text) {
    // Bytes from 0x80 up count as word bytes, so UTF-8 letters are not split.
    const bool word = c >= 0x80 || std::isalnum(c);
    if (!word) {
      // The space is written only once another word follows: "  Hello, World!" becomes "hello
      // world".
      gap = !out.empty();
      continue;
    }
    if (gap) out += ' ';
    gap = false;
    out += char(c >= 0x80 ? c : std::tolower(c));
  }
  return out;
}

Reply FakeLyrics::handle(const RecordedRequest& r) {
  std::lock_guard lock(mutex_);
  if (token_.empty() || r.header("Authorization") != "Bearer " + token_)
    return FakeService::error(401, "bad_token");
  const std::string q = r.query_param("q").value_or("");
  queries_.push_back(q);
  const std::string key = normalised(q);
  // An empty key would be found in any line, so a query without words gets the null hit.
  if (!key.empty())
    for (const Hit& h : hits_)
      if (h.key.find(key) != std::string::npos)
        return Reply::json(Json{{"hit", {{"track", h.track}, {"line", h.line}}}}.dump());
  return Reply::json(R"({"hit":null})");
}

}  // namespace zevo::test
