#pragma once
// Title cleaning: bracketed notes, quotation marks, featured artists and
// producers, dash tails and upload noise go; what names the song stays. And
// what a title says about its version (remix, live, parts, speed, tempo).

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/components/lyrics/version.h"

namespace zevo::core::lyrics {

// Version tags in byte order: "remix", "vip", "acoustic", "live", "part:1".."part:4".
using TagSet = std::set<std::string>;

struct TitleTags {
  TagSet tags;
  std::optional<std::uint16_t> speed_percent;
  TempoTag tempo = TempoTag::Normal;
};

// keep_versions keeps bracketed version notes that are not noise ("(Remix)")
// and cuts a dash tail only when it is a version suffix. May be empty.
std::string clean_title(std::string_view text, bool keep_versions);

// The inner text of a bracket says nothing about the song.
bool is_noise_bracket(std::string_view text);

// An uploader, channel or artist field that carries no artist.
bool is_noise_name(std::string_view text);

// The artist is consulted only for the tempo and the speed when the title
// names none.
TitleTags title_tags(std::string_view title, const std::optional<std::string>& artist);

// Adds the version tags found in the text. in_brackets is set for the inner
// text of a bracket and for the text after a dash ("live" counts only there).
void collect_version_tags(std::string_view text, bool in_brackets, TagSet& tags);

}  // namespace zevo::core::lyrics
