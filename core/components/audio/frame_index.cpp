/*
 * Recognises file types from their first bytes and measures ID3v2 tags. read_probe_chunk steps
 * over leading tags with id3v2_tag_length and returns the bytes behind them, which a caller can
 * hand to is_other_container. Reads use pread with explicit offsets, so no step depends on the
 * descriptor's position.
 */
#include "core/components/audio/frame_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zevo::core::audio {

namespace {

// Closes the descriptor on every path out.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Retries interrupted and partial reads. True with got below n means the file ended; false means
// an I/O error.
bool pread_all(int fd, uint8_t* buf, size_t n, uint64_t at, size_t& got) {
  got = 0;
  while (got < n) {
    ssize_t r = ::pread(fd, buf + got, n - got, static_cast<off_t>(at + got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return true;
}

}  // namespace

std::optional<uint64_t> id3v2_tag_length(std::span<const uint8_t> b) {
  if (b.size() < 10) return std::nullopt;
  if (b[0] != 'I' || b[1] != 'D' || b[2] != '3') return std::nullopt;
  if (b[3] == 0xFF || b[4] == 0xFF) return std::nullopt;
  if (b[6] >= 0x80 || b[7] >= 0x80 || b[8] >= 0x80 || b[9] >= 0x80) return std::nullopt;
  // The size has 7 bits per byte and leaves out the header. Size bytes 0, 0, 2, 1 give 2 * 128 + 1
  // = 257, so 267 with the header and 277 with a footer.
  uint64_t len = (uint64_t{b[6]} << 21 | uint64_t{b[7]} << 14 | uint64_t{b[8]} << 7 | b[9]) + 10;
  if (b[5] & 0x10) len += 10;
  return len;
}

std::optional<std::vector<uint8_t>> read_probe_chunk(const std::string& path) {
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return std::nullopt;
  uint64_t size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  uint64_t off = 0;
  for (int tags = 0; tags < 8 && size - off >= 10; ++tags) {
    uint8_t head[10];
    size_t got = 0;
    if (!pread_all(f.fd, head, 10, off, got)) return std::nullopt;
    if (got < 10) break;
    auto len = id3v2_tag_length(head);
    if (!len) break;
    // Keeps off below size, so the subtractions cannot wrap.
    if (*len >= size - off) return std::nullopt;
    off += *len;
  }
  size_t want = static_cast<size_t>(std::min<uint64_t>(size - off, 32768));
  std::vector<uint8_t> chunk(want);
  ssize_t r;
  do {
    r = ::pread(f.fd, chunk.data(), want, static_cast<off_t>(off));
  } while (r < 0 && errno == EINTR);
  if (r < 0) return std::nullopt;
  // The file may have shrunk since fstat, so the chunk keeps just the bytes that were read. An
  // empty file gives an empty chunk, not an error.
  chunk.resize(static_cast<size_t>(r));
  return chunk;
}

bool is_mp4_file(const std::string& path) {
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) return false;
  uint8_t head[12];
  size_t got = 0;
  if (!pread_all(f.fd, head, 12, 0, got) || got < 12) return false;
  return std::memcmp(head + 4, "ftyp", 4) == 0;
}

bool is_other_container(std::span<const uint8_t> h) {
  auto at = [&](size_t i, const char* s, size_t n) {
    // The size test comes first, so a short input fails to match instead of being read past its
    // end.
    return h.size() >= i + n && std::memcmp(h.data() + i, s, n) == 0;
  };
  if (at(4, "ftyp", 4)) return true;
  if (at(0, "fLaC", 4) || at(0, "OggS", 4) || at(0, "\x1A\x45\xDF\xA3", 4)) return true;
  return at(0, "RIFF", 4) && at(8, "WAVE", 4);
}

}  // namespace zevo::core::audio
