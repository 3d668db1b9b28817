/*
 * Turns a byte stream into a BLAKE3 hash of any length, keyed or not. Input fills 64-byte blocks,
 * blocks chain into 1024-byte chunks, and finished chunks merge in pairs into a binary tree whose
 * waiting left halves sit on a stack. A full block or chunk is closed only when more input
 * arrives, because the last one needs other flags. Finalising folds the stack into a single Output
 * without touching the hasher, and that Output yields as many bytes as asked.
 */
#include "core/components/lyrics/blake3.h"

#include <algorithm>
#include <cstring>

namespace zevo::core::lyrics {

namespace {

// Separate bits, so one compression can have several roles: a 10-byte message is start, end and
// root at once, 1 + 2 + 8 = 11.
constexpr std::uint32_t kChunkStart = 1 << 0;
constexpr std::uint32_t kChunkEnd = 1 << 1;
constexpr std::uint32_t kParent = 1 << 2;
constexpr std::uint32_t kRoot = 1 << 3;
constexpr std::uint32_t kKeyedHash = 1 << 4;
constexpr std::size_t kBlockLen = 64;
constexpr std::size_t kChunkLen = 1024;

constexpr std::array<std::uint32_t, 8> kIv = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                              0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};
// Entry i names the old position: new word 0 is old word 2. Each index occurs once, so no message
// word is lost.
constexpr std::array<std::size_t, 16> kPermutation = {2, 6,  3,  10, 7, 0,  4,  13,
                                                      1, 11, 12, 5,  9, 14, 15, 8};

// n must lie within 1 to 31, as a shift by 32 is undefined here.
constexpr std::uint32_t rotr(std::uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

inline void g(std::array<std::uint32_t, 16>& s, int a, int b, int c, int d, std::uint32_t mx,
              std::uint32_t my) {
  s[a] = s[a] + s[b] + mx;
  s[d] = rotr(s[d] ^ s[a], 16);
  s[c] = s[c] + s[d];
  s[b] = rotr(s[b] ^ s[c], 12);
  s[a] = s[a] + s[b] + my;
  s[d] = rotr(s[d] ^ s[a], 8);
  s[c] = s[c] + s[d];
  s[b] = rotr(s[b] ^ s[c], 7);
}

// The first four calls mix the columns of the 4x4 state, the last four its diagonals, which
// spreads a change beyond its column.
inline void round_fn(std::array<std::uint32_t, 16>& s, const std::array<std::uint32_t, 16>& m) {
  g(s, 0, 4, 8, 12, m[0], m[1]);
  g(s, 1, 5, 9, 13, m[2], m[3]);
  g(s, 2, 6, 10, 14, m[4], m[5]);
  g(s, 3, 7, 11, 15, m[6], m[7]);
  g(s, 0, 5, 10, 15, m[8], m[9]);
  g(s, 1, 6, 11, 12, m[10], m[11]);
  g(s, 2, 7, 8, 13, m[12], m[13]);
  g(s, 3, 4, 9, 14, m[14], m[15]);
}

// Returns all 16 words: tree nodes keep the first eight, root output uses the lot. block_len
// counts the real bytes and so tells zero padding from zeros in the data.
std::array<std::uint32_t, 16> compress(const std::array<std::uint32_t, 8>& cv,
                                       const std::array<std::uint32_t, 16>& block,
                                       std::uint64_t counter, std::uint32_t block_len,
                                       std::uint32_t flags) {
  std::array<std::uint32_t, 16> s = {cv[0],
                                     cv[1],
                                     cv[2],
                                     cv[3],
                                     cv[4],
                                     cv[5],
                                     cv[6],
                                     cv[7],
                                     kIv[0],
                                     kIv[1],
                                     kIv[2],
                                     kIv[3],
                                     static_cast<std::uint32_t>(counter),
                                     static_cast<std::uint32_t>(counter >> 32),
                                     block_len,
                                     flags};
  std::array<std::uint32_t, 16> m = block;
  for (int r = 0; r < 7; ++r) {
    round_fn(s, m);
    if (r == 6) break;
    // A second array is needed, since permuting in place would overwrite words still to be read.
    std::array<std::uint32_t, 16> p;
    for (std::size_t i = 0; i < 16; ++i) p[i] = m[kPermutation[i]];
    m = p;
  }
  for (std::size_t i = 0; i < 8; ++i) {
    // This must run before the next line, which changes s[i + 8].
    s[i] ^= s[i + 8];
    s[i + 8] ^= cv[i];
  }
  return s;
}

// Reads exactly 64 bytes, little-endian on any host: 01 02 03 04 becomes 0x04030201.
std::array<std::uint32_t, 16> words_of(const std::uint8_t* bytes) {
  std::array<std::uint32_t, 16> w;
  for (std::size_t i = 0; i < 16; ++i)
    w[i] = std::uint32_t{bytes[4 * i]} | std::uint32_t{bytes[4 * i + 1]} << 8 |
           std::uint32_t{bytes[4 * i + 2]} << 16 | std::uint32_t{bytes[4 * i + 3]} << 24;
  return w;
}

std::array<std::uint32_t, 8> first8(const std::array<std::uint32_t, 16>& s) {
  std::array<std::uint32_t, 8> out;
  std::copy_n(s.begin(), 8, out.begin());
  return out;
}

}  // namespace

std::array<std::uint32_t, 8> Blake3::Output::chaining_value() const {
  return first8(compress(cv, block, counter, block_len, flags));
}

// Compresses the same node again with a rising counter, 64 bytes a time: 100 bytes take two runs,
// the second cut off after 36.
void Blake3::Output::root_bytes(std::span<std::uint8_t> out) const {
  std::uint64_t block_counter = 0;
  std::size_t pos = 0;
  while (pos < out.size()) {
    const auto words = compress(cv, block, block_counter++, block_len, flags | kRoot);
    for (std::size_t i = 0; i < 16 && pos < out.size(); ++i)
      for (int b = 0; b < 4 && pos < out.size(); ++b)
        out[pos++] = static_cast<std::uint8_t>(words[i] >> (8 * b));
  }
}

Blake3::Blake3() {
  init(kIv, 0);
}

// words_of reads 64 bytes, so the key is padded first; its 32 bytes then fill the eight words
// kept.
Blake3::Blake3(const std::array<std::uint8_t, kKeyLen>& key) {
  std::array<std::uint8_t, 64> padded{};
  std::copy(key.begin(), key.end(), padded.begin());
  init(first8(words_of(padded.data())), kKeyedHash);
}

void Blake3::init(const std::array<std::uint32_t, 8>& key, std::uint32_t flags) {
  key_ = key;
  flags_ = flags;
  cv_stack_len_ = 0;
  reset_chunk(chunk_, key_, 0, flags_);
}

// The zero fill matters: a short last block is compressed at full width and needs zeros behind its
// data.
void Blake3::reset_chunk(ChunkState& c, const std::array<std::uint32_t, 8>& key,
                         std::uint64_t counter, std::uint32_t flags) {
  c.cv = key;
  c.counter = counter;
  c.block.fill(0);
  c.block_len = 0;
  c.blocks_compressed = 0;
  c.flags = flags;
}

// n must fit into the rest of the chunk; update() sees to that.
void Blake3::chunk_update(ChunkState& c, const std::uint8_t* in, std::size_t n) {
  while (n > 0) {
    if (c.block_len == kBlockLen) {
      // A full block is only compressed once more input follows: the last
      // block of a chunk carries the end flag.
      const std::uint32_t start = c.blocks_compressed == 0 ? kChunkStart : 0;
      c.cv =
          first8(compress(c.cv, words_of(c.block.data()), c.counter, kBlockLen, c.flags | start));
      ++c.blocks_compressed;
      c.block.fill(0);
      c.block_len = 0;
    }
    const std::size_t take = std::min(kBlockLen - c.block_len, n);
    std::memcpy(c.block.data() + c.block_len, in, take);
    c.block_len = static_cast<std::uint8_t>(c.block_len + take);
    in += take;
    n -= take;
  }
}

// Describes the last block without compressing it, so the caller can still choose between chaining
// value and root. Empty input gives a zero block of length 0.
Blake3::Output Blake3::chunk_output(const ChunkState& c) {
  const std::uint32_t start = c.blocks_compressed == 0 ? kChunkStart : 0;
  return Output{c.cv, words_of(c.block.data()), c.counter, c.block_len,
                c.flags | start | kChunkEnd};
}

Blake3::Output Blake3::parent_output(const std::array<std::uint32_t, 8>& left,
                                     const std::array<std::uint32_t, 8>& right) const {
  std::array<std::uint32_t, 16> block;
  std::copy(left.begin(), left.end(), block.begin());
  std::copy(right.begin(), right.end(), block.begin() + 8);
  return Output{key_, block, 0, kBlockLen, flags_ | kParent};
}

// total_chunks includes the new chunk and must not be 0, which has no set bit to stop the loop. At
// 4 (binary 100) the value merges twice and one entry remains; at 5 it is just pushed.
void Blake3::push_chunk_cv(std::array<std::uint32_t, 8> cv, std::uint64_t total_chunks) {
  // Merge completed subtrees: one merge per trailing zero bit of the count.
  while ((total_chunks & 1) == 0) {
    cv = parent_output(cv_stack_[--cv_stack_len_], cv).chaining_value();
    total_chunks >>= 1;
  }
  cv_stack_[cv_stack_len_++] = cv;
}

// Exactly 1024 bytes stay in chunk_, so finalize() can still make them the root. When a chunk
// closes, total is both the number of finished chunks and the index of the next.
void Blake3::update(std::span<const std::uint8_t> input) {
  const std::uint8_t* in = input.data();
  std::size_t n = input.size();
  while (n > 0) {
    if (chunk_.len() == kChunkLen) {
      const auto cv = chunk_output(chunk_).chaining_value();
      const std::uint64_t total = chunk_.counter + 1;
      push_chunk_cv(cv, total);
      reset_chunk(chunk_, key_, total, flags_);
    }
    const std::size_t take = std::min(kChunkLen - chunk_.len(), n);
    chunk_update(chunk_, in, take);
    in += take;
    n -= take;
  }
}

void Blake3::update(std::string_view input) {
  update(std::span(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()));
}

// Folds from the top, the latest and smallest subtree; each stack entry is the left child. With an
// empty stack the chunk itself is the root.
void Blake3::finalize(std::span<std::uint8_t> out) const {
  Output output = chunk_output(chunk_);
  for (std::size_t i = cv_stack_len_; i-- > 0;)
    output = parent_output(cv_stack_[i], output.chaining_value());
  output.root_bytes(out);
}

std::array<std::uint8_t, Blake3::kOutLen> Blake3::digest() const {
  std::array<std::uint8_t, kOutLen> out;
  finalize(out);
  return out;
}

std::string blake3_hex(std::string_view input) {
  Blake3 h;
  h.update(input);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : h.digest()) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

}  // namespace zevo::core::lyrics
