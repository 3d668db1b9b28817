/*
 * Finds a track's gain in decibels over HTTP, by two routes. One rewrites the track URL into its
 * loudness URL and reads a small JSON answer; the other requests the track itself and reads a
 * response header. Every failure on either route becomes an empty result, so callers need no error
 * handling.
 */
#include "ui/player/gain_lookup.h"

#include <glib.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "toolkit/net/http_client.h"

namespace zevo::ui {

// Only http and https URLs whose path starts with /t/ qualify: /t/abc?q=1 becomes /l/abc?q=1, with
// host, port, query and fragment kept. The encoded flag leaves percent escapes as they are, so
// they aren't escaped twice.
std::optional<std::string> loudnessUrlFor(const std::string& trackUrl) {
  if (trackUrl.empty()) return std::nullopt;
  GUri* uri = g_uri_parse(trackUrl.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return std::nullopt;
  std::optional<std::string> out;
  const char* scheme = g_uri_get_scheme(uri);
  const std::string path = g_uri_get_path(uri) ? g_uri_get_path(uri) : "";
  if (scheme && (std::string(scheme) == "http" || std::string(scheme) == "https") &&
      path.rfind("/t/", 0) == 0) {
    GUri* l = g_uri_build(G_URI_FLAGS_ENCODED, scheme, g_uri_get_userinfo(uri), g_uri_get_host(uri),
                          g_uri_get_port(uri), ("/l/" + path.substr(3)).c_str(),
                          g_uri_get_query(uri), g_uri_get_fragment(uri));
    if (l) {
      gchar* text = g_uri_to_string(l);
      out = text;
      g_free(text);
      g_uri_unref(l);
    }
  }
  g_uri_unref(uri);
  return out;
}

std::optional<double> parseLoudnessAnswer(int status, const std::string& body) {
  if (status != 200) return std::nullopt;
  // With exceptions turned off, malformed JSON comes back as a discarded value, tested next.
  auto j = nlohmann::json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  auto g = j.find("gain_db");
  if (g == j.end() || !g->is_number()) return std::nullopt;
  const double v = g->get<double>();
  return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

std::optional<double> parseGainHeader(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  // stod throws on text without a number and on out-of-range values; it also accepts "inf" and
  // "nan", which the finite check rejects.
  try {
    std::size_t used = 0;
    const double v = std::stod(*value, &used);
    if (used == 0 || !std::isfinite(v)) return std::nullopt;
    return v;
  } catch (...) {
    return std::nullopt;
  }
}

GainLookup::GainLookup() : client_(std::make_unique<kit::net::HttpClient>()) {}
GainLookup::~GainLookup() = default;

kit::Task<std::optional<double>> GainLookup::loudness(std::string trackUrl) {
  auto url = loudnessUrlFor(trackUrl);
  if (!url) co_return std::nullopt;
  kit::net::HttpRequest req;
  req.url = *url;
  req.timeout = std::chrono::seconds(4);
  // The expected answer is one small JSON object, so the body is capped at 64 KiB.
  req.max_body_bytes = 64 * 1024;
  try {
    auto res = co_await client_->send(std::move(req));
    co_return parseLoudnessAnswer(res.status, res.body);
  } catch (...) {
    co_return std::nullopt;
  }
}

kit::Task<std::optional<double>> GainLookup::prewarm(std::string trackUrl) {
  kit::net::HttpRequest req;
  req.url = std::move(trackUrl);
  req.headers = {{"X-Zevo-Prewarm", "1"}};
  req.timeout = std::chrono::seconds(9);
  try {
    // The body is read to its end and dropped.
    auto drop = [](std::string_view) { return true; };
    auto res = co_await client_->send_streamed(std::move(req), std::move(drop));
    co_return parseGainHeader(res.header("x-zevo-gain-db"));
  } catch (...) {
    co_return std::nullopt;
  }
}

}  // namespace zevo::ui
