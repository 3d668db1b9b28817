/*
 * Turns raw messages into redacted, time-stamped lines held in a bounded deque. A message passes
 * through a chain of regex substitutions, then trimming, then a cut counted in characters, before
 * PlayerLog stores it behind its stamp. The patterns are compiled on the first call and reused for
 * the life of the process.
 */
#include "ui/player/player_log.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <time.h>

#include <cstdio>
#include <memory>

namespace zevo::ui {
namespace {

// Lets unique_ptr release the pattern through PCRE2's own free function.
struct CodeDeleter {
  void operator()(pcre2_code* c) const noexcept { pcre2_code_free(c); }
};
using Code = std::unique_ptr<pcre2_code, CodeDeleter>;

Code compile(const char* pattern, uint32_t options) {
  int err = 0;
  PCRE2_SIZE offset = 0;
  return Code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                            options | PCRE2_UTF, &err, &offset, nullptr));
}

// Global substitution; the text stays unchanged when the pattern is missing
// or the substitution fails.
std::string replace_all(const Code& code, const std::string& text, const char* with) {
  if (!code) return text;
  // A first guess at the size. PCRE2_SUBSTITUTE_OVERFLOW_LENGTH makes a too-small buffer report
  // the length it needs in len, so the second attempt can fit.
  std::string out(text.size() * 2 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    PCRE2_SIZE len = out.size();
    // PCRE2 gives `$` in the replacement a special meaning, so `with` must not hold a literal one.
    int rc = pcre2_substitute(code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                              PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH, nullptr,
                              nullptr, reinterpret_cast<PCRE2_SPTR>(with), PCRE2_ZERO_TERMINATED,
                              reinterpret_cast<PCRE2_UCHAR*>(out.data()), &len);
    if (rc >= 0) {
      out.resize(len);
      return out;
    }
    if (rc != PCRE2_ERROR_NOMEMORY) return text;
    out.assign(len + 1, '\0');
  }
  return text;
}

// Byte length of the first `chars` UTF-8 characters of `s`.
std::size_t utf8_prefix(const std::string& s, std::size_t chars, std::size_t* total) {
  std::size_t count = 0, cut = s.size();
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Continuation bytes (10xxxxxx) belong to the character before them and are not counted.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    // The cut falls on the lead byte of the first character too many: "aёb" with chars 2 gives cut
    // 3 and total 3.
    if (count == chars && cut == s.size()) cut = i;
    ++count;
  }
  *total = count;
  return cut;
}

}  // namespace

std::string redactLogLine(std::string_view message) {
  static const Code url = compile(R"(https?://[^\s,)\]]+)", 0);
  static const Code bearer = compile(R"((?:Bearer\s+)[A-Za-z0-9._\-~+/=]+)", PCRE2_CASELESS);
  // Runs after whole addresses are gone, so it catches parameters in bare paths: "/a?x=1&sig=ab"
  // becomes "/a?x=1?<redacted>".
  static const Code query =
      compile(R"((?:[?&](?:t|token|usertoken|key|sig|signature|auth)=)[^&\s]+)", PCRE2_CASELESS);
  static const Code breaks = compile(R"([\r\n\t]+)", 0);
  std::string s(message);
  s = replace_all(url, s, "<url>");
  s = replace_all(bearer, s, "Bearer <redacted>");
  s = replace_all(query, s, "?<redacted>");
  s = replace_all(breaks, s, " ");
  auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  auto last = s.find_last_not_of(' ');
  s = s.substr(first, last - first + 1);
  std::size_t total = 0;
  // The limit applies to the redacted text, so placeholders count towards the 140.
  std::size_t cut = utf8_prefix(s, 140, &total);
  if (total > 140) return s.substr(0, cut) + "…";
  return s;
}

void PlayerLog::log(std::string_view message) {
  time_t t = time(nullptr);
  struct tm local {};
  localtime_r(&t, &local);
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d ", local.tm_hour, local.tm_min, local.tm_sec);
  lines_.push_back(stamp + redactLogLine(message));
  while (lines_.size() > kMaxLines) lines_.pop_front();
}

std::string formatLogTime(double seconds, bool known) {
  if (!known || seconds < 0) return "--:--";
  // Fractions are dropped and hours stay in the minutes: 3725.9 gives "62:05".
  long total = static_cast<long>(seconds);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld", total / 60, total % 60);
  return buf;
}

}  // namespace zevo::ui
