#define PCRE2_CODE_UNIT_WIDTH 8
#include "ui/common/matching/text_regex.h"

#include <pcre2.h>

#include <memory>
#include <stdexcept>

namespace zevo::ui {
namespace {

struct MatchDataDeleter {
  void operator()(pcre2_match_data* m) const noexcept { pcre2_match_data_free(m); }
};
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;

}  // namespace

TextRegex::TextRegex(std::string_view pattern, unsigned flags) {
  uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  if (flags & caseless) options |= PCRE2_CASELESS;
  int error = 0;
  PCRE2_SIZE offset = 0;
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                        &error, &offset, nullptr);
  if (!code_) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    throw std::invalid_argument(std::string("bad pattern: ") +
                                reinterpret_cast<const char*>(message));
  }
  // JIT where the platform has it; the interpreter gives the same answers.
  pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
}

TextRegex::~TextRegex() {
  pcre2_code_free(code_);
}

std::optional<TextRegex::Match> TextRegex::find(std::string_view subject, size_t from) const {
  if (from > subject.size()) return std::nullopt;
  MatchData data(pcre2_match_data_create_from_pattern(code_, nullptr));
  if (!data) return std::nullopt;
  int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from, 0,
                       data.get(), nullptr);
  if (rc < 0) return std::nullopt;
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
  const uint32_t pairs = pcre2_get_ovector_count(data.get());
  Match m;
  m.begin = ov[0];
  m.end = ov[1];
  for (uint32_t i = 0; i < pairs; ++i) {
    if (ov[2 * i] == PCRE2_UNSET || ov[2 * i + 1] < ov[2 * i])
      m.groups.push_back(std::nullopt);
    else
      m.groups.push_back(subject.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i]));
  }
  return m;
}

bool TextRegex::matches(std::string_view subject) const {
  return find(subject).has_value();
}

std::vector<TextRegex::Match> TextRegex::findAll(std::string_view subject) const {
  std::vector<Match> out;
  size_t from = 0;
  while (from <= subject.size()) {
    auto m = find(subject, from);
    if (!m) break;
    const size_t next = m->end > m->begin ? m->end : m->end + 1;
    out.push_back(std::move(*m));
    // Step past an empty match by a whole UTF-8 character.
    from = next;
    while (from < subject.size() && (static_cast<unsigned char>(subject[from]) & 0xC0) == 0x80)
      ++from;
  }
  return out;
}

std::string TextRegex::replaceAll(std::string_view subject, std::string_view with) const {
  const std::vector<Match> all = findAll(subject);
  if (all.empty()) return std::string(subject);
  std::string out;
  size_t copied = 0;
  for (const Match& m : all) {
    out.append(subject.substr(copied, m.begin - copied));
    out.append(with);
    copied = m.end;
  }
  out.append(subject.substr(copied));
  return out;
}

std::string TextRegex::replaceFirst(std::string_view subject, std::string_view with) const {
  auto m = find(subject);
  if (!m) return std::string(subject);
  std::string out(subject.substr(0, m->begin));
  out.append(with);
  out.append(subject.substr(m->end));
  return out;
}

}  // namespace zevo::ui
