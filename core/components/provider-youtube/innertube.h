#pragma once
// InnerTube: the JSON API behind the YouTube and YouTube Music sites.
// Every request blocks its calling thread (the provider runs them as tasks
// on the core runtime). Answers are parsed with parse_bounded_json.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/components/provider-youtube/answer_doc.h"
#include "core/components/provider-youtube/youtube_endpoints.h"
#include "core/components/shared/http_client.h"
#include "core/components/shared/provider.h"

namespace zevo::core::youtube {

inline constexpr std::string_view kDesktopUserAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 Safari/537.36";

// One InnerTube client identity: what goes into context.client and the
// X-YouTube-Client-* headers.
struct ClientProfile {
  std::string_view name;       // clientName
  std::string_view version;    // clientVersion
  std::string_view header_id;  // X-YouTube-Client-Name (the numeric id)
  std::string_view user_agent;
  std::string_view device_make = {};
  std::string_view device_model = {};
  std::string_view os_name = {};
  std::string_view os_version = {};
  int android_sdk_version = 0;
};

// The desktop site; its "next" answer carries the most-replayed markers.
inline constexpr ClientProfile kWebClient{"WEB", "2.20241126.01.00", "1", kDesktopUserAgent};
// The YouTube Music site: search, browse pages, radio lists.
inline constexpr ClientProfile kMusicWebClient{"WEB_REMIX", "1.20241127.01.00", "67", kDesktopUserAgent};
// Player profiles whose answers hold direct (unciphered) stream URLs, in the
// order they are tried.
inline constexpr ClientProfile kAndroidVrClient{
    "ANDROID_VR", "1.60.19", "28",
    "com.google.android.apps.youtube.vr.oculus/1.60.19 (Linux; U; Android 12L; eureka-user Build/SQ3A.220605.009.A1) gzip",
    "Oculus", "Quest 3", "Android", "12L", 32};
inline constexpr ClientProfile kIosClient{
    "IOS", "19.45.4", "5", "com.google.ios.youtube/19.45.4 (iPhone16,2; U; CPU iOS 18_1_0 like Mac OS X;)",
    "Apple", "iPhone16,2", "iPhone", "18.1.0.22B83"};
inline constexpr ClientProfile kPlayableClients[] = {kAndroidVrClient, kIosClient};

// The shared client of the provider: 10 s to connect, 10 s per request.
const HttpClient& youtube_http_client();

// The visitor id inside sw.js_data: the longest quoted text of the form
// "Cg" + at least ten of [A-Za-z0-9%_-] (the first of equal lengths).
std::optional<std::string> extract_visitor_id(std::string_view sw_js_data);

// GET web_base + "/sw.js_data" with the desktop User-Agent. Fails with
// "no visitor id in sw.js_data" or the transport failure (Network).
ProviderResult<std::string> fetch_visitor_id(const HttpClient& http,
                                             const YouTubeEndpoints& ep = youtube_endpoints());

// {"client": {...profile, "hl": "en", "gl": "US", "visitorData": visitor}}.
nlohmann::json client_context(const ClientProfile& profile, std::string_view visitor_id);
nlohmann::json music_client_context(std::string_view visitor_id);

// POST base + "/youtubei/v1/" + endpoint + "?prettyPrint=false" with the
// profile's headers; the visitor id header comes from body's
// context.client.visitorData. A non-2xx status fails with
// "InnerTube <endpoint> answered <status>"; `status_out`, when given, gets
// the HTTP status (0 when none arrived).
ProviderResult<nlohmann::json> innertube_request(const HttpClient& http, std::string_view base,
                                                 const ClientProfile& profile, std::string_view endpoint,
                                                 const nlohmann::json& body, int* status_out = nullptr);

// The same, read into an AnswerDoc (the fast tree for list pages).
ProviderResult<std::unique_ptr<AnswerDoc>> innertube_request_doc(
    const HttpClient& http, std::string_view base, const ClientProfile& profile,
    std::string_view endpoint, const nlohmann::json& body, int* status_out = nullptr);

// innertube_request on the YouTube Music site with the music web profile.
ProviderResult<nlohmann::json> innertube_music_request(const HttpClient& http, std::string_view endpoint,
                                                       const nlohmann::json& body,
                                                       const YouTubeEndpoints& ep = youtube_endpoints(),
                                                       int* status_out = nullptr);
ProviderResult<std::unique_ptr<AnswerDoc>> innertube_music_request_doc(
    const HttpClient& http, std::string_view endpoint, const nlohmann::json& body,
    const YouTubeEndpoints& ep = youtube_endpoints(), int* status_out = nullptr);

}  // namespace zevo::core::youtube
