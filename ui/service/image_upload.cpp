/*
 * Uploads raw bytes to the service with a single PUT and turns the answer into a JSON object or an
 * ApiException. The client's configuration and session generation are read before the send;
 * afterwards the answer is parsed, a 401 may end the session, and the status decides between error
 * and result.
 */
#include "ui/service/image_upload.h"

#include <memory>

#include "toolkit/net/http_client.h"
#include "ui/service/api_client.h"
#include "ui/service/client_id.h"
#include "ui/service/service_log.h"
#include "ui/service/text_util.h"

namespace zevo::ui {

JsonBody parseJsonBody(std::string_view body) {
  if (text::trim(body).empty()) return {Json::object(), true};
  // With exceptions off, malformed text parses to a discarded value, which fails the object test
  // like an array or a number does.
  Json parsed = Json::parse(body, nullptr, false);
  if (!parsed.is_object()) return {Json::object(), false};
  return {std::move(parsed), true};
}

kit::Task<Json> putServiceBytes(ApiClient& api, std::string path, std::string bytes,
                                kit::Duration headTimeout) {
  if (!api.isConfigured()) throw ApiException(kNotConfigured);
  // Remembered before the wait, so a 401 that arrives after the session has changed does not sign
  // out the newer one.
  const int generation = api.generation();
  kit::net::HttpRequest req;
  req.method = "PUT";
  req.url = api.config().base_url + path;
  req.headers.emplace_back("X-Zevo-Client", clientId());
  if (api.token()) req.headers.emplace_back("Authorization", "Bearer " + *api.token());
  req.body = std::move(bytes);
  req.content_type.reset();
  req.follow_redirects = false;
  req.max_body_bytes = kMaxServiceAnswerBytes;
  req.head_timeout = headTimeout;
  // One client for the uploads of the process: the proxy rule is the
  // process's, and an upload is never repeated.
  static const auto http = std::make_shared<kit::net::HttpClient>();
  std::shared_ptr<kit::net::HttpClient> client = http;
  kit::net::HttpResponse resp;
  try {
    resp = co_await client->send(std::move(req));
  } catch (...) {
    serviceLog("[Api] PUT " + path + " failed: " + classifyNetworkError(std::current_exception()));
    throw ApiException("network");
  }
  JsonBody body = parseJsonBody(resp.body);
  if (resp.status == 401 && api.token() && api.generation() == generation)
    co_await api.logout(SignOutCause::refused);
  // Status comes before the parse result: a 502 with an HTML page reports "http_502", not
  // "network". A 401 also ends here, after any sign-out.
  if (resp.status >= 300) {
    auto err = body.object.find("error");
    std::string code = err != body.object.end() && err->is_string()
                           ? err->get<std::string>()
                           : "http_" + std::to_string(resp.status);
    throw ApiException(std::move(code), std::move(body.object));
  }
  if (!body.ok) throw ApiException("network");
  co_return std::move(body.object);
}

}  // namespace zevo::ui
