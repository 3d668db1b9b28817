/*
 * Declares a hasher that keeps its whole state inside the object, so its memory use does not grow
 * with the input. ChunkState gathers the open chunk, while Output holds the arguments of a
 * compression not yet run, which lets one node end either as a chaining value or as the root. Both
 * constructors leave the object ready for update(), and more input may follow a finalize().
 */
#pragma once
// BLAKE3 (portable form): the unkeyed hash, the keyed hash and extendable
// output. Incremental: update() any number of times, then finalize().

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zevo::core::lyrics {

class Blake3 {
 public:
  static constexpr std::size_t kOutLen = 32;
  static constexpr std::size_t kKeyLen = 32;

  Blake3();
  explicit Blake3(const std::array<std::uint8_t, kKeyLen>& key);

  void update(std::span<const std::uint8_t> input);
  void update(std::string_view input);
  // Writes out.size() bytes of output; the hasher may be finalised again.
  void finalize(std::span<std::uint8_t> out) const;
  std::array<std::uint8_t, kOutLen> digest() const;

 private:
  struct ChunkState {
    std::array<std::uint32_t, 8> cv;
    std::uint64_t counter;
    std::array<std::uint8_t, 64> block;
    std::uint8_t block_len;
    std::uint8_t blocks_compressed;
    std::uint32_t flags;
    // Reaches at most 1024: 15 compressed blocks and a full one still held back.
    std::size_t len() const { return 64 * std::size_t{blocks_compressed} + block_len; }
  };
  struct Output {
    std::array<std::uint32_t, 8> cv;
    std::array<std::uint32_t, 16> block;
    std::uint64_t counter;
    std::uint32_t block_len;
    std::uint32_t flags;
    std::array<std::uint32_t, 8> chaining_value() const;
    void root_bytes(std::span<std::uint8_t> out) const;
  };

  void init(const std::array<std::uint32_t, 8>& key, std::uint32_t flags);
  static void reset_chunk(ChunkState& c, const std::array<std::uint32_t, 8>& key,
                          std::uint64_t counter, std::uint32_t flags);
  static void chunk_update(ChunkState& c, const std::uint8_t* in, std::size_t n);
  static Output chunk_output(const ChunkState& c);
  Output parent_output(const std::array<std::uint32_t, 8>& left,
                       const std::array<std::uint32_t, 8>& right) const;
  void push_chunk_cv(std::array<std::uint32_t, 8> cv, std::uint64_t total_chunks);

  // The start value of every chunk and parent: the key words, or the fixed constants when unkeyed.
  std::array<std::uint32_t, 8> key_;
  ChunkState chunk_;
  // Holds one entry per finished subtree size; 2^54 chunks of 2^10 bytes make 2^64 bytes, so 54
  // entries suffice.
  std::array<std::array<std::uint32_t, 8>, 54> cv_stack_;
  std::uint8_t cv_stack_len_ = 0;
  std::uint32_t flags_ = 0;
};

// Lower-case hexadecimal of the 32-byte unkeyed hash.
std::string blake3_hex(std::string_view input);

}  // namespace zevo::core::lyrics
