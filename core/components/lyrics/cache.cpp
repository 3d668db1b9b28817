/*
 * Keeps lyrics lookups on disk and finds them again through a hashed file name. Title, artist and
 * duration become a source text, then a key, then a path; a read loads, decodes and age-checks
 * that file, and a write encodes the candidates and swaps the file in by rename. The only state
 * kept between calls is a random generator per thread.
 */
#include "core/components/lyrics/cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>

#include "core/components/lyrics/blake3.h"
#include "core/components/lyrics/normalize.h"
#include "core/components/lyrics/numbers.h"
#include "core/components/lyrics/text.h"
#include "core/components/shared/private_dir.h"

namespace zevo::core::lyrics {

namespace {

constexpr std::size_t kMaxCacheFileBytes = 16u << 20;

// O_NOFOLLOW refuses a path whose last part is a symbolic link. The size test comes before each
// append, so data never exceeds 16 MiB.
std::optional<std::string> read_small_file(const std::filesystem::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::string data;
  char buf[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || data.size() + static_cast<std::size_t>(n) > kMaxCacheFileBytes) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

// write() may accept only part of the data, so the rest is offered again until none is left.
bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// One 64-bit draw gives 16 digits, lowest four bits first. The generator is per thread and needs
// no lock.
std::string random_suffix() {
  thread_local std::mt19937_64 rng{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::uint64_t v = rng();
  std::string out;
  for (int i = 0; i < 16; ++i, v >>= 4) out.push_back(kHex[v & 15]);
  return out;
}

}  // namespace

std::string lyrics_cache_key_source(std::string_view title,
                                    const std::optional<std::string>& artist,
                                    std::optional<double> duration_sec) {
  const LyricsQuery q = lyrics_query_variants(title, artist);
  std::string tags;
  for (const auto& t : q.tags) {  // a std::set iterates in byte order
    if (!tags.empty()) tags += ',';
    tags += t;
  }
  std::uint64_t bucket = 0;
  // 217 whole seconds give 217 / 5 = 43, the same bucket as 215 to 219. A missing duration shares
  // bucket 0 with those under five seconds.
  if (duration_sec && *duration_sec > 0) bucket = whole_seconds(*duration_sec) / 5;
  return "v2|" + compact_key(q.artist) + "|" + compact_key(q.title) + "|" +
         std::string(tempo_tag_text(q.tempo)) + "|" + tags + "|" + std::to_string(bucket);
}

std::string lyrics_cache_key(std::string_view title, const std::optional<std::string>& artist,
                             std::optional<double> duration_sec) {
  // 24 digits keep the first 96 bits of the hash.
  return "v2:" + blake3_hex(lyrics_cache_key_source(title, artist, duration_sec)).substr(0, 24);
}

std::filesystem::path lyrics_cache_path(const std::filesystem::path& base, std::string_view key) {
  std::string name(key);
  // The colon after the key's version becomes an underscore in the file name.
  for (char& c : name)
    if (c == ':') c = '_';
  return base / "lyrics" / (name + ".json");
}

std::uint64_t unix_now_sec() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  return secs > 0 ? static_cast<std::uint64_t>(secs) : 0;
}

bool cache_entry_fresh(const CacheEntry& e, std::uint64_t now_sec) {
  // Subtracts the smaller from the larger, as an unsigned difference would otherwise wrap to a
  // huge age.
  const std::uint64_t age =
      now_sec >= e.fetched_at ? now_sec - e.fetched_at : e.fetched_at - now_sec;
  // Must come first: the next test dereferences lyrics.
  if (!e.lyrics) return age <= kNegativeLifetimeSec;
  if (!e.lyrics->instrumental && e.lyrics->synced.empty()) return age <= kPlainOnlyLifetimeSec;
  return true;
}

std::optional<CacheEntry> read_lyrics_cache_at(const std::filesystem::path& base,
                                               std::string_view key, std::uint64_t now_sec) {
  if (base.empty()) return std::nullopt;
  const auto data = read_small_file(lyrics_cache_path(base, key));
  if (!data) return std::nullopt;
  auto entry = decode_cache_entry(*data);
  if (!entry || !cache_entry_fresh(*entry, now_sec)) return std::nullopt;
  return entry;
}

std::optional<CacheEntry> read_lyrics_cache(const std::filesystem::path& base,
                                            std::string_view key) {
  return read_lyrics_cache_at(base, key, unix_now_sec());
}

void write_lyrics_cache(const std::filesystem::path& base, std::string_view key,
                        const std::vector<Lyrics>& candidates) {
  if (base.empty()) return;
  const auto path = lyrics_cache_path(base, key);
  if (!ensure_own_dir(path.parent_path())) return;

  CacheEntry entry;
  if (!candidates.empty()) {
    entry.lyrics = candidates.front();
    entry.alternates.assign(
        candidates.begin(),
        candidates.begin() + static_cast<long>(std::min<std::size_t>(candidates.size(), 4)));
  }
  entry.fetched_at = unix_now_sec();
  const std::string data = encode_cache_entry(entry);

  // Lies beside the target, so the rename stays within one folder.
  const std::filesystem::path tmp = path.string() + "." + random_suffix() + ".tmp";
  // O_EXCL makes a name already taken fail, which drops this write instead of sharing the file.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  const bool ok = write_all(fd, data);
  // close() stands first so that the descriptor is released even after a failed write; any failure
  // removes the temporary file.
  if (::close(fd) != 0 || !ok || ::rename(tmp.c_str(), path.c_str()) != 0) ::unlink(tmp.c_str());
}

}  // namespace zevo::core::lyrics
