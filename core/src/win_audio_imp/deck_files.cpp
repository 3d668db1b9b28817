/*
 * Finds a private folder for the deck files, purges old ones and chooses a file extension from a
 * stream's first bytes. deck_dir_in_use is the centre: it prefers the per-user folder of
 * deck_temp_dir, falls back to a mkdtemp folder when that one cannot be had, and keeps the choice
 * in one state under a mutex. Stale fallback folders are cleared before a new one is made, and
 * remove_deck_files_at_exit clears the deck files from the folder chosen last.
 */
#include "core/src/win_audio_imp/deck_files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace zevo::core::audio {

namespace {

BoxedError os_error(int err) {
  return error_from_io(std::error_code(err, std::generic_category()));
}

// Takes the length from the lead byte and then checks the continuation bytes: C3 A9 passes, a lone
// C3 fails because the text ends too early. An empty text passes.
bool valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// LOGNAME is asked only when USER is unset or not UTF-8; a USER that is set but empty gives an
// empty result. Dropping all other characters keeps the name a single path component: "dj/one"
// becomes "djone".
std::string user_part() {
  const char* v = std::getenv("USER");
  std::string raw;
  if (v && valid_utf8(v))
    raw = v;
  else if (const char* l = std::getenv("LOGNAME"))
    raw = l;
  std::string out;
  for (char c : raw)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_')
      out += c;
  return out;
}

// A directory that is ours and closed to others.
bool private_dir(const char* path) {
  struct stat st {};
  // lstat looks at the name itself, so a link to a private folder does not pass. Mode 0700 passes,
  // 0750 does not.
  return ::lstat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

std::string trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

}  // namespace

std::filesystem::path deck_temp_dir() {
  std::string user = user_part();
  std::string name = user.empty() ? "zevo-decks" : "zevo-decks-" + user;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/' && private_dir(runtime))
    return std::filesystem::path(runtime) / name;
  const char* tmp = std::getenv("TMPDIR");
  return std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / name;
}

Status ensure_deck_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir.parent_path(), ec);
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return fail(os_error(errno));
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return fail(os_error(errno));
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    return fail(fmt::format("deck directory {} is not a directory of this user", dir.string()));
  // A folder of our own that is too open is closed, not refused: 0755 becomes 0700.
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return fail(os_error(errno));
  return {};
}

namespace {
struct DeckDirState {
  std::mutex mu;
  std::filesystem::path preferred;  // guarded by mu
  std::filesystem::path in_use;     // guarded by mu
  bool made_by_mkdtemp = false;     // guarded by mu
};
DeckDirState& deck_dir_state() {
  static auto* state = new DeckDirState();  // outlives every static user
  return *state;
}
}  // namespace

namespace {
constexpr const char* kOwnerFile = "owner";

bool process_alive(pid_t pid) {
  // Signal 0 only asks whether the process exists; EPERM means that it does but may not be
  // signalled by us. Zero and negative numbers would address process groups, hence the first test.
  return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// The process that made a fallback folder, from its owner file.
std::optional<pid_t> owner_of(const std::filesystem::path& dir) {
  const int fd = ::open((dir / kOwnerFile).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char buf[24];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  ::close(fd);
  pid_t pid = 0;
  if (n <= 0 || std::from_chars(buf, buf + n, pid).ec != std::errc()) return std::nullopt;
  return pid;
}

// The files go first because rmdir removes only an empty folder; one that holds anything else
// stays.
void remove_fallback_dir(const std::filesystem::path& dir) {
  purge_deck_files(dir, 0, std::nullopt);
  purge_deck_files(dir, 1, std::nullopt);
  ::unlink((dir / kOwnerFile).c_str());
  ::rmdir(dir.c_str());
}

// Fallback folders beside `preferred` that earlier runs of this user made
// and never cleaned up (they died first): their deck files and the folder
// go; a folder whose owner still runs is left alone.
void remove_stale_fallback_dirs(const std::filesystem::path& preferred) {
  const std::string prefix = preferred.filename().string() + "-";
  std::error_code ec;
  std::filesystem::directory_iterator it(preferred.parent_path(), ec);
  if (ec) return;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix) || name.size() != prefix.size() + 6) continue;
    if (!private_dir(it->path().c_str())) continue;
    const auto owner = owner_of(it->path());
    if (owner && (*owner == ::getpid() || process_alive(*owner))) continue;
    remove_fallback_dir(it->path());
  }
}
}  // namespace

Result<std::filesystem::path> deck_dir_in_use() {
  const auto preferred = deck_temp_dir();
  auto& s = deck_dir_state();
  std::lock_guard lock(s.mu);
  // The folder is tested again on each call, as it may have been deleted or opened to others
  // since. A changed environment also leads to a new choice.
  if (!s.in_use.empty() && s.preferred == preferred && private_dir(s.in_use.c_str()))
    return s.in_use;
  auto ok = ensure_deck_dir(preferred);
  if (ok) {
    s.preferred = preferred;
    s.in_use = preferred;
    s.made_by_mkdtemp = false;
    return preferred;
  }
  remove_stale_fallback_dirs(preferred);
  std::string templ = preferred.string() + "-XXXXXX";
  // mkdtemp writes the new name into `templ`. If it fails too, the caller gets the first error,
  // which tells why the preferred folder could not be used.
  if (::mkdtemp(templ.data()) == nullptr) return fail(std::move(ok.error()));
  // Who made it, so that a later run can tell a stale folder from a live one.
  if (auto fd = create_private_file(std::filesystem::path(templ) / kOwnerFile)) {
    const std::string pid = std::to_string(::getpid());
    (void)!::write(*fd, pid.data(), pid.size());
    ::close(*fd);
  }
  // The wanted name is stored beside the one in use, so that the test above matches next time and
  // the fallback folder is kept.
  s.preferred = preferred;
  s.in_use = templ;
  s.made_by_mkdtemp = true;
  return s.in_use;
}

void remove_deck_files_at_exit() {
  auto& s = deck_dir_state();
  std::lock_guard lock(s.mu);
  if (s.in_use.empty()) return;
  if (s.made_by_mkdtemp) return remove_fallback_dir(s.in_use);
  purge_deck_files(s.in_use, 0, std::nullopt);
  purge_deck_files(s.in_use, 1, std::nullopt);
}

void purge_deck_files(const std::filesystem::path& dir, int deck, std::optional<uint64_t> keep) {
  const std::string prefix = fmt::format("deck_{}_", deck);
  // The dot ends the number: keeping generation 1 must not spare "deck_0_12.m4a".
  const std::string kept = keep ? fmt::format("deck_{}_{}.", deck, *keep) : std::string();
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) return;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    std::string name = it->path().filename().string();
    if (!valid_utf8(name) || !name.starts_with(prefix)) continue;
    if (keep && name.starts_with(kept)) continue;
    std::error_code rm;
    std::filesystem::remove(it->path(), rm);
  }
}

// The bytes are asked before the media type, which serves only when no signature fits or to settle
// an ID3 tag. With no match at all the answer is "m4a".
std::string_view extension_for_content(std::span<const uint8_t> b, std::string_view media_type) {
  std::string type = trim(media_type.substr(0, media_type.find(';')));
  const size_t n = b.size();
  auto is = [&](size_t at, const char* s, size_t len) {
    return n >= at + len && std::memcmp(b.data() + at, s, len) == 0;
  };
  auto has = [&](const char* s) { return type.find(s) != std::string::npos; };
  if (n >= 8 && is(4, "ftyp", 4)) return "m4a";
  if (is(0, "fLaC", 4)) return "flac";
  if (is(0, "OggS", 4)) return "ogg";
  if (n >= 12 && is(0, "RIFF", 4) && is(8, "WAVE", 4)) return "wav";
  if (is(0, "\x1A\x45\xDF\xA3", 4)) return "webm";
  // The bits under 0x06 part this test from the mp3 one below: FF F1 has them clear and is "aac",
  // FF FB has one set and is "mp3".
  if (n >= 2 && b[0] == 0xFF && (b[1] & 0xF6) == 0xF0) return "aac";
  if (is(0, "ID3", 3) && !has("aac")) return "mp3";
  if (n >= 2 && b[0] == 0xFF && b[1] >= 0xE0 && (b[1] & 0x06) != 0) return "mp3";
  if (has("aac")) return "aac";
  if (has("mpeg") || has("mp3")) return "mp3";
  if (has("flac")) return "flac";
  if (has("ogg") || has("vorbis")) return "ogg";
  if (has("wav")) return "wav";
  if (has("webm")) return "webm";
  return "m4a";
}

Result<int> create_private_file(const std::filesystem::path& path) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    // Only the first clash is cleared and tried again; a name that is taken once more is an error.
    if (errno != EEXIST || attempt > 0) return fail(os_error(errno));
    // A leftover of an earlier run: unlink never follows a link.
    if (::unlink(path.c_str()) != 0) return fail(os_error(errno));
  }
  return fail(os_error(EEXIST));
}

}  // namespace zevo::core::audio
