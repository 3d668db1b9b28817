#pragma once
// The LRCLIB search: one exact-match request, then up to five searches,
// stopping early at a convincing synced candidate. Requests are strictly
// sequential and block the calling thread (run it on an executor thread).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "contract/records.h"
#include "core/components/shared/error.h"
#include "core/components/shared/http_client.h"

namespace zevo::core::lyrics {

// LRCLIB's address, a setting with its real default; ZEVO_LRCLIB_URL
// overrides it (tests point it at a loopback server). The API lies below
// it at "/api".
inline constexpr std::string_view kLrclibDefaultUrl = "https://lrclib.net";
inline constexpr const char* kLrclibUrlEnv = "ZEVO_LRCLIB_URL";
// The service address named in the User-Agent (ZEVO_SERVICE_URL).
inline constexpr const char* kServiceUrlEnv = "ZEVO_SERVICE_URL";

// "<address>/api", the address without trailing slashes.
std::string lrclib_api_base();
// "RedaDarur/1.4 (<service address>)"; "RedaDarur/1.4" when no service
// address is configured.
std::string lrclib_user_agent();

// One HTTP client with the engine's User-Agent sent on every request and a
// 10 s limit on each whole request.
struct LyricsHttp {
  HttpClient client;
  std::string user_agent;  // empty: none sent
};

// Builds the engine's client; when that fails, a client with the library's
// default limits and no User-Agent. Fails only when neither can be built.
Result<std::shared_ptr<const LyricsHttp>> make_lyrics_http();
// The process-wide client, built once on first use (concurrent first users
// wait for the one build) and kept for the life of the process.
Result<std::shared_ptr<const LyricsHttp>> lyrics_http_client();

struct LrclibOutcome {
  std::vector<Lyrics> lyrics;  // best first
  // True when no request failed: an empty list then really means that
  // LRCLIB has nothing, and may be remembered as such.
  bool complete = true;
};

struct LrclibEndpoint {
  std::string api_base;  // "<address>/api"
  std::shared_ptr<const LyricsHttp> http;
};

// Fails only when no request received an answer that counts, with the
// description of the most recent failure ("LRCLIB: HTTP 503 Service
// Unavailable", a transport error, or "LRCLIB lookup failed").
Result<LrclibOutcome> fetch_lrclib(std::string_view title, const std::optional<std::string>& artist,
                                   std::optional<double> duration_sec, unsigned variant);
Result<LrclibOutcome> fetch_lrclib(const LrclibEndpoint& endpoint, std::string_view title,
                                   const std::optional<std::string>& artist,
                                   std::optional<double> duration_sec, unsigned variant);

// application/x-www-form-urlencoded pairs joined by "&".
std::string form_encode(const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace zevo::core::lyrics
