/*
 * Redacts each log line and passes it on to the sink or to GLib. serviceLog runs the text through
 * redactForLog, then gives the result to one process-wide LogLimiter, whose write callback looks
 * up the sink in force at that moment. Redaction takes two passes, query values first and bearer
 * credentials second.
 */
#include "ui/service/service_log.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "ui/service/log_limiter.h"

namespace zevo::ui {
namespace {

ServiceLogSink& sink() {
  static ServiceLogSink s;
  return s;
}

// The whole key has to match, in any case: "Token" is secret, "tokens" is not.
bool is_secret_key(std::string_view key) {
  static constexpr std::array<std::string_view, 9> kKeys = {
      "t", "token", "key", "sig", "signature", "auth", "poll", "ticket", "usertoken"};
  std::string lower(key);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return std::find(kKeys.begin(), kKeys.end(), lower) != kKeys.end();
}

bool is_key_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}
bool ends_value(char c) {
  return c == '&' || c == '#' || c == ' ' || c == '"' || c == '\'' || c == ')';
}

// "?k=v" and "&k=v" pairs whose key is secret lose their value.
std::string redact_query_values(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const char c = in[i];
    out.push_back(c);
    ++i;
    if (c != '?' && c != '&') continue;
    std::size_t k = i;
    while (k < in.size() && is_key_char(in[k])) ++k;
    // Not a secret pair: i still stands just after the separator, so the key is copied as ordinary
    // text.
    if (k == i || k >= in.size() || in[k] != '=' || !is_secret_key(in.substr(i, k - i))) continue;
    out.append(in.substr(i, k - i + 1));
    out.append("<redacted>");
    std::size_t v = k + 1;
    while (v < in.size() && !ends_value(in[v])) ++v;
    // Stops on the character that ended the value, so a "&" there opens the next pair:
    // "?key=a&sig=b" becomes "?key=<redacted>&sig=<redacted>".
    i = v;
  }
  return out;
}

std::string redact_bearer(std::string_view in) {
  std::string out;
  static constexpr std::string_view kBearer = "bearer ";
  std::size_t i = 0;
  while (i < in.size()) {
    bool match = i + kBearer.size() <= in.size();
    for (std::size_t k = 0; match && k < kBearer.size(); ++k)
      match = std::tolower(static_cast<unsigned char>(in[i + k])) == kBearer[k];
    if (!match) {
      out.push_back(in[i++]);
      continue;
    }
    out.append(in.substr(i, kBearer.size()));
    out.append("<redacted>");
    i += kBearer.size();
    // The credential runs to white space, a double quote or a comma: "Bearer abc, x" becomes
    // "Bearer <redacted>, x".
    while (i < in.size() && !std::isspace(static_cast<unsigned char>(in[i])) && in[i] != '"' &&
           in[i] != ',')
      ++i;
  }
  return out;
}

}  // namespace

std::string redactForLog(std::string_view text) {
  // Flattened first, so that a line break or tab also ends a query value; ends_value knows only
  // the blank.
  std::string flat(text);
  for (char& c : flat)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return redact_bearer(redact_query_values(flat));
}

void serviceLog(std::string_view line) {
  static auto* limiter = new LogLimiter;  // never destroyed: lines come until exit
  static const LogLimiter::Write write = [](const std::string& clean) {
    if (sink()) {
      sink()(clean);
      return;
    }
    g_log("zevo", G_LOG_LEVEL_DEBUG, "%s", clean.c_str());
  };
  // Lines that differ only in a redacted value reach the limiter as equal text.
  limiter->line(redactForLog(line), write);
}

ServiceLogSink setServiceLogSink(ServiceLogSink s) {
  return std::exchange(sink(), std::move(s));
}

}  // namespace zevo::ui
