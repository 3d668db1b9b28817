/*
 * Builds and sends InnerTube requests and turns the replies into one of two JSON trees. A caller
 * first obtains a visitor id, puts it into a client context, and places that context in the
 * request body. Both request variants share one POST helper, which copies the visitor id from the
 * body into a header, and they differ only in the parser applied to the reply. Transport failures,
 * bad statuses and unreadable replies all come back as network errors, so the optional status
 * output is what tells them apart.
 */
#include "core/components/provider-youtube/innertube.h"

#include <fmt/core.h>

#include "core/components/provider-youtube/bounded_json.h"
#include "core/components/provider-youtube/pcre2_regex.h"

namespace zevo::core::youtube {

using nlohmann::json;

namespace {

constexpr uint64_t kMaxPageBytes = 8u << 20;

HttpLimits youtube_limits() {
  HttpLimits l = HttpLimits::standard();
  l.connect = std::chrono::seconds(10);
  l.total = std::chrono::seconds(10);
  return l;
}

}  // namespace

// The client is created on the first call, which C++ makes thread-safe for a local static, and is
// never deleted. Threads still running at process exit therefore cannot meet a destroyed client.
const HttpClient& youtube_http_client() {
  static const HttpClient* client = new HttpClient("youtube http client", youtube_limits());
  return *client;
}

std::optional<std::string> extract_visitor_id(std::string_view data) {
  static const Pcre2Regex pattern(R"re("(Cg[A-Za-z0-9%_-]{10,})")re");
  std::string_view best;
  for (auto m : pattern.find_all(data, 1)) {
    // The strict comparison keeps the earlier of two equally long matches. best is only a view,
    // hence the copy into a string on return.
    if (m.size() > best.size()) best = m;
  }
  if (best.empty()) return std::nullopt;
  return std::string(best);
}

ProviderResult<std::string> fetch_visitor_id(const HttpClient& http, const YouTubeEndpoints& ep) {
  HttpRequest req;
  req.url = ep.web_base + "/sw.js_data";
  req.headers.add("User-Agent", std::string(kDesktopUserAgent));
  req.max_body_bytes = kMaxPageBytes;
  auto res = http.send(req);
  if (!res) return std::unexpected(ProviderError::network(res.error().text));
  // Anything outside 200 to 299 is a failure here, including a redirect status that reaches this
  // point.
  if (res->status < 200 || res->status > 299)
    return std::unexpected(ProviderError::network(fmt::format("sw.js_data answered {}", http_status_text(res->status))));
  auto id = extract_visitor_id(res->body);
  if (!id) return std::unexpected(ProviderError::network("no visitor id in sw.js_data"));
  return *id;
}

json client_context(const ClientProfile& p, std::string_view visitor_id) {
  json client = {
      {"clientName", p.name},
      {"clientVersion", p.version},
      {"hl", "en"},
      {"gl", "US"},
  };
  // Optional fields are left out rather than sent empty. With kMusicWebClient and no visitor id,
  // the client object holds just clientName, clientVersion, hl and gl.
  if (!visitor_id.empty()) client["visitorData"] = visitor_id;
  if (!p.device_make.empty()) client["deviceMake"] = p.device_make;
  if (!p.device_model.empty()) client["deviceModel"] = p.device_model;
  if (!p.os_name.empty()) client["osName"] = p.os_name;
  if (!p.os_version.empty()) client["osVersion"] = p.os_version;
  // 0 stands for "not an Android profile" and leaves the field out.
  if (p.android_sdk_version) client["androidSdkVersion"] = p.android_sdk_version;
  return json{{"client", std::move(client)}};
}

json music_client_context(std::string_view visitor_id) { return client_context(kMusicWebClient, visitor_id); }

namespace {

// The POST and its status check; answers the body text.
ProviderResult<std::string> innertube_post(const HttpClient& http, std::string_view base, const ClientProfile& profile,
                                           std::string_view endpoint, const json& body, int* status_out) {
  // Cleared before anything can fail, so a caller's old value is never mistaken for the status of
  // this request.
  if (status_out) *status_out = 0;
  HttpRequest req;
  req.method = "POST";
  req.url = fmt::format("{}/youtubei/v1/{}?prettyPrint=false", base, endpoint);
  req.headers.add("User-Agent", std::string(profile.user_agent));
  req.headers.add("Content-Type", "application/json");
  req.headers.add("X-YouTube-Client-Name", std::string(profile.header_id));
  req.headers.add("X-YouTube-Client-Version", std::string(profile.version));
  // Taking the id from the body keeps header and context in agreement. Each level is checked for
  // presence and type, so a body without a context is still sent, just without this header.
  if (auto ctx = body.find("context"); ctx != body.end() && ctx->is_object()) {
    if (auto client = ctx->find("client"); client != ctx->end() && client->is_object()) {
      if (auto v = client->find("visitorData"); v != client->end() && v->is_string())
        req.headers.add("X-Goog-Visitor-Id", v->get<std::string>());
    }
  }
  // Decided by the profile's name and not by the base address, so a different base still gets
  // matching Origin and Referer headers.
  if (profile.name == kMusicWebClient.name) {
    req.headers.add("Origin", std::string(base));
    req.headers.add("Referer", std::string(base) + "/");
  }
  req.body = body.dump();
  req.max_body_bytes = kMaxJsonBytes;
  auto res = http.send(req);
  if (!res) return std::unexpected(ProviderError::network(fmt::format("InnerTube {}: {}", endpoint, res.error().text)));
  // Stored before the range check: on a 404 the caller gets an error and can still read 404 here,
  // though the body is dropped.
  if (status_out) *status_out = res->status;
  if (res->status < 200 || res->status > 299)
    return std::unexpected(
        ProviderError::network(fmt::format("InnerTube {} answered {}", endpoint, http_status_text(res->status))));
  return std::move(res->body);
}

}  // namespace

ProviderResult<json> innertube_request(const HttpClient& http, std::string_view base, const ClientProfile& profile,
                                       std::string_view endpoint, const json& body, int* status_out) {
  auto text = innertube_post(http, base, profile, endpoint, body, status_out);
  if (!text) return std::unexpected(text.error());
  // A reply can pass the status check and fail here. The caller then sees a network error while
  // status_out holds a success code such as 200.
  auto parsed = parse_bounded_json(*text);
  if (!parsed) return std::unexpected(ProviderError::network(fmt::format("InnerTube {}: {}", endpoint, parsed.error())));
  return std::move(*parsed);
}

ProviderResult<std::unique_ptr<AnswerDoc>> innertube_request_doc(
    const HttpClient& http, std::string_view base, const ClientProfile& profile,
    std::string_view endpoint, const json& body, int* status_out) {
  auto text = innertube_post(http, base, profile, endpoint, body, status_out);
  if (!text) return std::unexpected(text.error());
  // The text is released on return; the document stays valid because simdjson keeps its own copy
  // of the strings.
  auto doc = AnswerDoc::parse(*text);
  if (!doc) return std::unexpected(ProviderError::network(fmt::format("InnerTube {}: {}", endpoint, doc.error())));
  return std::move(*doc);
}

ProviderResult<json> innertube_music_request(const HttpClient& http, std::string_view endpoint, const json& body,
                                             const YouTubeEndpoints& ep, int* status_out) {
  return innertube_request(http, ep.music_base, kMusicWebClient, endpoint, body, status_out);
}

ProviderResult<std::unique_ptr<AnswerDoc>> innertube_music_request_doc(const HttpClient& http,
                                                                       std::string_view endpoint,
                                                                       const json& body,
                                                                       const YouTubeEndpoints& ep,
                                                                       int* status_out) {
  return innertube_request_doc(http, ep.music_base, kMusicWebClient, endpoint, body, status_out);
}

}  // namespace zevo::core::youtube
