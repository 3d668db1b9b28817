// Compiles a pattern once in the constructor, then answers matches, searches and replacements by
// running it over byte ranges of a subject. The width macro has to stand before pcre2.h, since it
// makes the unsuffixed PCRE2 names mean the 8-bit library. Searches that need no groups go through
// span, which copies nothing out; find builds the group list, and findAll repeats it. Both write
// their offsets into one block per thread, so offsets must be read out before the next match on
// that thread.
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

// One match block per thread, grown to the largest pattern seen: the rules
// run thousands of matches per list, and a block per match was most of
// their cost.
pcre2_match_data* scratchFor(uint32_t pairs) {
  // A block with more pairs than a pattern needs still works, so it is replaced only when too
  // small. If the allocation fails, null is returned and the callers report no match.
  thread_local MatchData data;
  if (!data || pcre2_get_ovector_count(data.get()) < pairs)
    data.reset(pcre2_match_data_create(pairs, nullptr));
  return data.get();
}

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
  uint32_t captures = 0;
  pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &captures);
  // Pair 0 is the whole match, so a pattern with two groups needs three pairs.
  pairs_ = captures + 1;
}

bool TextRegex::span(std::string_view subject, size_t from, size_t& begin, size_t& end) const {
  if (from > subject.size()) return false;
  pcre2_match_data* data = scratchFor(pairs_);
  if (!data) return false;
  const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                             from, 0, data, nullptr);
  // Negative codes cover both "no match" and matching errors such as an exceeded limit; both read
  // as no match here.
  if (rc < 0) return false;
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
  begin = ov[0];
  end = ov[1];
  return true;
}

TextRegex::~TextRegex() {
  pcre2_code_free(code_);
}

std::optional<TextRegex::Match> TextRegex::find(std::string_view subject, size_t from) const {
  if (from > subject.size()) return std::nullopt;
  pcre2_match_data* data = scratchFor(pairs_);
  if (!data) return std::nullopt;
  int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from, 0,
                       data, nullptr);
  if (rc < 0) return std::nullopt;
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
  // The count comes from the pattern, not from rc, because rc stops at the last group that took
  // part. Trailing unused groups thus still get an empty optional, and groups can be indexed by
  // their number in the pattern. The views point into the subject, which must outlive the Match.
  const uint32_t pairs = pairs_;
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
  size_t begin = 0, end = 0;
  return span(subject, 0, begin, end);
}

std::vector<TextRegex::Match> TextRegex::findAll(std::string_view subject) const {
  std::vector<Match> out;
  size_t from = 0;
  // The bound includes the subject's end, so that a pattern able to match nothing can still match
  // there.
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
  // The walk of findAll, without keeping the groups.
  std::string out;
  // `copied` marks where unwritten text starts and `from` where the next search starts. Replacing
  // digit runs in "a1b22" with "#" writes "a#", then "b#", giving "a#b#". After an empty match
  // `from` runs ahead of `copied`, and the character stepped over is written by the next append.
  size_t copied = 0, from = 0, begin = 0, end = 0;
  bool any = false;
  while (from <= subject.size() && span(subject, from, begin, end)) {
    if (!any) out.reserve(subject.size());
    any = true;
    out.append(subject.substr(copied, begin - copied));
    out.append(with);
    copied = end;
    from = end > begin ? end : end + 1;
    while (from < subject.size() && (static_cast<unsigned char>(subject[from]) & 0xC0) == 0x80)
      ++from;
  }
  if (!any) return std::string(subject);
  out.append(subject.substr(copied));
  return out;
}

std::string TextRegex::replaceFirst(std::string_view subject, std::string_view with) const {
  size_t begin = 0, end = 0;
  if (!span(subject, 0, begin, end)) return std::string(subject);
  std::string out(subject.substr(0, begin));
  out.append(with);
  out.append(subject.substr(end));
  return out;
}

}  // namespace zevo::ui
