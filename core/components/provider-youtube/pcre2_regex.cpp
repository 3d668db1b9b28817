#define PCRE2_CODE_UNIT_WIDTH 8
#include "core/components/provider-youtube/pcre2_regex.h"

#include <pcre2.h>

#include <memory>
#include <stdexcept>

namespace zevo::core::youtube {

namespace {

struct MatchDataFree {
  void operator()(pcre2_match_data* m) const noexcept { pcre2_match_data_free(m); }
};

}  // namespace

Pcre2Regex::Pcre2Regex(std::string_view pattern) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  // No PCRE2_UTF: outside pages may hold broken UTF-8, and the patterns here
  // are ASCII, so byte matching gives the same answers.
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &error, &offset, nullptr);
  if (!code_) {
    PCRE2_UCHAR buf[256];
    pcre2_get_error_message(error, buf, sizeof buf);
    throw std::invalid_argument(reinterpret_cast<const char*>(buf));
  }
}

Pcre2Regex::~Pcre2Regex() {
  if (code_) pcre2_code_free(code_);
}

std::vector<std::string_view> Pcre2Regex::find_all(std::string_view subject, int group) const {
  std::vector<std::string_view> out;
  std::unique_ptr<pcre2_match_data, MatchDataFree> md(pcre2_match_data_create_from_pattern(code_, nullptr));
  if (!md) return out;
  PCRE2_SIZE start = 0;
  const auto* s = reinterpret_cast<PCRE2_SPTR>(subject.data());
  while (start <= subject.size()) {
    int rc = pcre2_match(code_, s, subject.size(), start, 0, md.get(), nullptr);
    if (rc < 0) break;
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
    if (group < rc && ov[2 * group] != PCRE2_UNSET)
      out.push_back(subject.substr(ov[2 * group], ov[2 * group + 1] - ov[2 * group]));
    start = ov[1] > ov[0] ? ov[1] : ov[0] + 1;
  }
  return out;
}

}  // namespace zevo::core::youtube
