/*
 * Answers a lyrics request from the cache or, failing that, from LRCLIB. The public lookups all
 * end in lookup_impl, which repairs the input, derives the cache key, tries the cache unless told
 * to refresh, then searches, stores and picks a variant. Two further functions stand beside that
 * path: one finds a private base folder for the cache, the other decides whether a candidate is
 * the wanted track.
 */
#include "core/components/lyrics/lookup.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/components/lyrics/cache.h"
#include "core/components/lyrics/normalize.h"
#include "core/components/lyrics/text.h"
#include "core/components/shared/private_dir.h"

namespace zevo::core::lyrics {

namespace {

// An empty artist counts as none, so both forms lead to the same cache key and the same search.
std::optional<std::string> valid_artist(const std::optional<std::string>& artist) {
  if (!artist || artist->empty()) return std::nullopt;
  return make_valid_utf8(*artist);
}

// Zero, negative and NaN durations all fail the comparison and count as unknown.
std::optional<double> usable_duration(std::optional<double> d) {
  if (d && *d > 0) return d;
  return std::nullopt;
}

// The variant number wraps around: variant 5 of 3 candidates is index 2. The empty list has to
// leave first, since the remainder by zero is undefined.
std::optional<Lyrics> pick(const std::vector<Lyrics>& list, unsigned variant) {
  if (list.empty()) return std::nullopt;
  return list[variant % list.size()];
}

// An absolute folder we own (created 0700 when missing), or nothing.
std::optional<std::filesystem::path> own_dir(const std::filesystem::path& dir) {
  // The absolute check comes first, so a relative path never causes a folder to be created under
  // the working directory.
  if (!dir.is_absolute() || !ensure_own_dir(dir)) return std::nullopt;
  return dir;
}

// An unset, empty or relative variable counts as absent, which lets the caller go on to its next
// choice.
std::optional<std::filesystem::path> env_path(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  std::filesystem::path p(v);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

}  // namespace

namespace {

Result<std::optional<Lyrics>> lookup_impl(const LrclibEndpoint* endpoint,
                                          const std::filesystem::path& base,
                                          std::string_view raw_title,
                                          const std::optional<std::string>& raw_artist,
                                          std::optional<double> raw_duration, unsigned variant,
                                          bool refresh);

}  // namespace

std::filesystem::path private_lyrics_base() {
  std::optional<std::filesystem::path> cache = env_path("XDG_CACHE_HOME");
  if (!cache) {
    std::optional<std::filesystem::path> home = env_path("HOME");
    if (!home) {
      // getpwuid_r: lookups run on several threads at once.
      passwd pw{};
      passwd* found = nullptr;
      char buf[4096];
      // A zero result can still come with a null found, when the user has no entry. The name
      // strings live in buf, so the path must be copied out before this block ends.
      if (::getpwuid_r(::geteuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
          *found->pw_dir)
        home = found->pw_dir;
    }
    if (home && home->is_absolute()) cache = *home / ".cache";
  }
  // A cache folder that cannot be had does not end the search; the runtime folder is tried next.
  if (cache)
    if (auto dir = own_dir(*cache / "zevo_music")) return *dir;
  if (auto runtime = env_path("XDG_RUNTIME_DIR"))
    if (auto dir = own_dir(*runtime / "zevo_music")) return *dir;
  return {};
}

bool same_track(std::string_view title_key, std::string_view artist_key,
                std::string_view candidate_title,
                const std::optional<std::string>& candidate_artist) {
  // The candidate goes through normalisation before its keys are made; title_key and artist_key
  // must already be compact keys. The pair holds the artist first, then the title.
  const auto [ca, ct] = normalize_title_artist(candidate_title, candidate_artist);
  if (compact_key(ct) != title_key) return false;
  if (artist_key.empty()) return true;
  return compact_key(ca) == artist_key;
}

namespace {

Result<std::optional<Lyrics>> lookup_impl(const LrclibEndpoint* endpoint,
                                          const std::filesystem::path& base,
                                          std::string_view raw_title,
                                          const std::optional<std::string>& raw_artist,
                                          std::optional<double> raw_duration, unsigned variant,
                                          bool refresh) {
  // Repair comes before the key is built, so the cache and the search see the same text.
  const std::string title = make_valid_utf8(raw_title);
  const std::optional<std::string> artist = valid_artist(raw_artist);
  const std::optional<double> duration = usable_duration(raw_duration);

  const std::string key = lyrics_cache_key(title, artist, duration);
  if (!refresh) {
    if (auto entry = read_lyrics_cache(base, key)) {
      // Variant 0 takes the stored main answer, other variants index the alternates. An entry
      // without alternates gives its main answer for any variant, without a new search.
      if (variant != 0 && !entry->alternates.empty()) return pick(entry->alternates, variant);
      return std::move(entry->lyrics);
    }
  }
  // A null endpoint selects the overload that takes none.
  auto found = endpoint ? fetch_lrclib(*endpoint, title, artist, duration, variant)
                        : fetch_lrclib(title, artist, duration, variant);
  // Leaves before the write, so a failed search does not replace an entry stored earlier.
  if (!found) return fail(std::move(found.error()));
  if (!found->lyrics.empty() || found->complete) write_lyrics_cache(base, key, found->lyrics);
  // An empty list is a success without lyrics, distinct from the error above.
  return pick(found->lyrics, variant);
}

}  // namespace

Result<std::optional<Lyrics>> find_lyrics_variant(const std::filesystem::path& base,
                                                  std::string_view title,
                                                  const std::optional<std::string>& artist,
                                                  std::optional<double> duration_sec,
                                                  unsigned variant, bool refresh) {
  return lookup_impl(nullptr, base, title, artist, duration_sec, variant, refresh);
}

Result<std::optional<Lyrics>> find_lyrics_variant(const LrclibEndpoint& endpoint,
                                                  const std::filesystem::path& base,
                                                  std::string_view title,
                                                  const std::optional<std::string>& artist,
                                                  std::optional<double> duration_sec,
                                                  unsigned variant, bool refresh) {
  return lookup_impl(&endpoint, base, title, artist, duration_sec, variant, refresh);
}

Result<std::optional<Lyrics>> find_lyrics(const std::filesystem::path& base, std::string_view title,
                                          const std::optional<std::string>& artist,
                                          std::optional<double> duration_sec) {
  return find_lyrics_variant(base, title, artist, duration_sec, 0, false);
}

}  // namespace zevo::core::lyrics
