#include "core/components/provider-soundcloud/outside_text.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <fmt/core.h>
#include <pcre2.h>

#include <charconv>
#include <cstring>
#include <stdexcept>

#include "core/components/shared/bounded_json.h"

namespace zevo::core::outside {

namespace {

void append_utf8(std::string& out, uint32_t cp) {
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::expected<nlohmann::json, std::string> parse_json(std::string_view text, size_t max_bytes) {
  return parse_bounded_json(text, max_bytes, kMaxJsonDepth);
}

const nlohmann::json* member(const nlohmann::json& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

std::string text_of(const nlohmann::json& obj, std::string_view key) {
  const auto* m = member(obj, key);
  return m && m->is_string() ? m->get<std::string>() : std::string();
}

std::optional<double> number_of(const nlohmann::json& obj, std::string_view key) {
  const auto* m = member(obj, key);
  if (!m || !m->is_number()) return std::nullopt;
  return m->get<double>();
}

std::optional<std::string> id_of(const nlohmann::json& obj, std::string_view key) {
  const auto* m = member(obj, key);
  if (!m) return std::nullopt;
  if (m->is_number_unsigned()) return std::to_string(m->get<uint64_t>());
  if (m->is_number_integer()) {
    auto v = m->get<int64_t>();
    if (v < 0) return std::nullopt;
    return std::to_string(v);
  }
  if (m->is_string()) {
    const auto& s = m->get_ref<const std::string&>();
    if (s.empty() || s.size() > 20) return std::nullopt;
    for (char c : s) {
      if (c < '0' || c > '9') return std::nullopt;
    }
    return s;
  }
  return std::nullopt;
}

Regex::Regex(std::string_view pattern) {
  int err = 0;
  PCRE2_SIZE offset = 0;
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &err,
                        &offset, nullptr);
  if (!code_) {
    PCRE2_UCHAR msg[256];
    pcre2_get_error_message(err, msg, sizeof msg);
    throw std::invalid_argument(
        fmt::format("bad pattern at {}: {}", offset, reinterpret_cast<const char*>(msg)));
  }
}

Regex::~Regex() {
  if (code_) pcre2_code_free(code_);
}

std::vector<std::string_view> Regex::find_all(std::string_view subject, int group,
                                              size_t limit) const {
  std::vector<std::string_view> out;
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(code_, nullptr);
  if (!md) return out;
  // Bounds the backtracking work on hostile pages.
  pcre2_match_context* mc = pcre2_match_context_create(nullptr);
  if (mc) pcre2_set_match_limit(mc, 10'000'000);
  PCRE2_SIZE start = 0;
  while (start <= subject.size() && out.size() < limit) {
    int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start,
                         0, md, mc);
    if (rc < 0) break;
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    if (rc > group && ov[2 * group] != PCRE2_UNSET) {
      out.push_back(subject.substr(ov[2 * group], ov[2 * group + 1] - ov[2 * group]));
    }
    start = ov[1] > ov[0] ? ov[1] : ov[0] + 1;
  }
  if (mc) pcre2_match_context_free(mc);
  pcre2_match_data_free(md);
  return out;
}

std::optional<std::string_view> Regex::find_first(std::string_view subject, int group) const {
  auto all = find_all(subject, group, 1);
  if (all.empty()) return std::nullopt;
  return all.front();
}

std::string percent_encode(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size() * 3);
  for (unsigned char c : s) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string with_query(std::string base,
                       const std::vector<std::pair<std::string, std::string>>& query) {
  bool first = base.find('?') == std::string::npos;
  for (const auto& [k, v] : query) {
    base += first ? '?' : '&';
    first = false;
    base += percent_encode(k);
    base += '=';
    base += percent_encode(v);
  }
  return base;
}

std::string resolve_url(std::string_view base, std::string_view ref) {
  if (is_http_url(ref)) return std::string(ref);
  // Another scheme ("file:", "data:") stays as it is, so callers drop it.
  if (auto colon = ref.find(':');
      colon != std::string_view::npos && colon > 0 && ref.find_first_of("/?#") > colon) {
    bool scheme = true;
    for (char c : ref.substr(0, colon)) {
      scheme = scheme && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.');
    }
    if (scheme) return std::string(ref);
  }
  auto scheme_end = base.find("://");
  if (scheme_end == std::string_view::npos) return std::string(ref);
  if (ref.starts_with("//")) return std::string(base.substr(0, scheme_end + 1)) + std::string(ref);
  auto path_start = base.find('/', scheme_end + 3);
  std::string_view origin =
      path_start == std::string_view::npos ? base : base.substr(0, path_start);
  if (ref.starts_with("/")) return std::string(origin) + std::string(ref);
  std::string_view dir = base.substr(0, base.find_first_of("?#"));
  auto slash = dir.rfind('/');
  if (slash == std::string_view::npos || slash < scheme_end + 3)
    return std::string(origin) + "/" + std::string(ref);
  return std::string(dir.substr(0, slash + 1)) + std::string(ref);
}


std::string html_unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    auto semi = s.find(';', i + 1);
    if (semi == std::string_view::npos || semi - i > 10) {
      out += '&';
      continue;
    }
    auto name = s.substr(i + 1, semi - i - 1);
    if (name == "quot")
      out += '"';
    else if (name == "amp")
      out += '&';
    else if (name == "lt")
      out += '<';
    else if (name == "gt")
      out += '>';
    else if (name == "apos" || name == "#39")
      out += '\'';
    else if (name.size() > 1 && name[0] == '#') {
      uint32_t cp = 0;
      bool hex = name[1] == 'x' || name[1] == 'X';
      auto digits = name.substr(hex ? 2 : 1);
      auto r = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
      if (r.ec != std::errc{} || r.ptr != digits.data() + digits.size()) {
        out += '&';
        continue;
      }
      append_utf8(out, cp);
    } else {
      out += '&';
      continue;
    }
    i = semi;
  }
  return out;
}

}  // namespace zevo::core::outside
