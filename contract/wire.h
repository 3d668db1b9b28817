#pragma once
// The wire forms of the native API, shared by the core and the UI binding:
// little-endian numbers with no alignment, texts as an i32 byte count and
// UTF-8, optionals behind a presence byte, lists behind an i32 count, records
// as their fields in order (records.h). No tags, no field names.
//
// Decoding is bounds-checked before anything is allocated: a count or length
// that runs past the remaining bytes is a WireFault, never a big allocation.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "contract/records.h"

namespace zevo::core::wire {

static_assert(std::endian::native == std::endian::little, "the wire is little-endian");

// A malformed buffer. The text is what a fault report carries.
struct WireFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kShortBuffer = "failed to fill whole buffer";

// Where the longest valid UTF-8 prefix ends, or nullopt when all is valid.
struct Utf8Error {
  size_t valid_up_to;
  size_t error_len;  // 0: the input ends inside a sequence
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
inline std::optional<Utf8Error> check_utf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    // Eight ASCII bytes at a time: a synced document of a long playlist is
    // megabytes of mostly ASCII text, checked as its reply is read.
    if (n - i >= 8) {
      std::uint64_t w;
      std::memcpy(&w, s + i, 8);
      if ((w & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t width;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      width = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      width = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      width = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return Utf8Error{i, 1};
    }
    for (size_t k = 1; k < width; ++k) {
      if (i + k >= n) return Utf8Error{i, 0};
      unsigned char b = s[i + k];
      bool ok = (k == 1) ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
      if (!ok) return Utf8Error{i, k};
    }
    i += width;
  }
  return std::nullopt;
}

inline std::string describe(const Utf8Error& e) {
  if (e.error_len == 0)
    return "incomplete utf-8 byte sequence from index " + std::to_string(e.valid_up_to);
  return "invalid utf-8 sequence of " + std::to_string(e.error_len) + " bytes from index " +
         std::to_string(e.valid_up_to);
}

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t position() const { return pos_; }
  size_t remaining() const { return size_ - pos_; }

  const uint8_t* take(size_t n) {
    if (n > remaining()) {
      pos_ = size_;  // what could be read was consumed
      throw WireFault(kShortBuffer);
    }
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }

  template <class T>
  T fixed() {
    static_assert(std::is_trivially_copyable_v<T>);
    T v;
    std::memcpy(&v, take(sizeof(T)), sizeof(T));
    return v;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

template <class T>
struct Codec;

template <class T>
concept Record = requires(T& t) { t.fields(); };

// Every writer has put(const void*, size_t).
template <class W, class T>
void encode(W& w, const T& v) {
  Codec<T>::encode(w, v);
}
template <class T>
T decode(Reader& r) {
  return Codec<T>::decode(r);
}

template <class T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
struct Codec<T> {
  template <class W>
  static void encode(W& w, T v) {
    w.put(&v, sizeof v);
  }
  static T decode(Reader& r) { return r.fixed<T>(); }
};

template <>
struct Codec<bool> {
  template <class W>
  static void encode(W& w, bool v) {
    uint8_t b = v ? 1 : 0;
    w.put(&b, 1);
  }
  static bool decode(Reader& r) { return r.fixed<uint8_t>() != 0; }
};

// A text in its wire form, from any bytes (a row's column, a buffer).
template <class W>
void encode_text(W& w, std::string_view s) {
  if (s.size() > INT32_MAX) throw WireFault("text too long for the wire");
  int32_t n = static_cast<int32_t>(s.size());
  w.put(&n, sizeof n);
  w.put(s.data(), s.size());
}

template <>
struct Codec<std::string> {
  template <class W>
  static void encode(W& w, const std::string& s) {
    encode_text(w, s);
  }
  static std::string decode(Reader& r) {
    int32_t n = r.fixed<int32_t>();
    if (n <= 0) return {};
    const uint8_t* p = r.take(static_cast<size_t>(n));
    std::string s(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
    if (auto bad = check_utf8(s)) throw WireFault(describe(*bad));
    return s;
  }
};

template <class T>
struct Codec<std::optional<T>> {
  template <class W>
  static void encode(W& w, const std::optional<T>& v) {
    Codec<bool>::encode(w, v.has_value());
    if (v) Codec<T>::encode(w, *v);
  }
  static std::optional<T> decode(Reader& r) {
    if (!Codec<bool>::decode(r)) return std::nullopt;
    return Codec<T>::decode(r);
  }
};

template <class T>
struct Codec<std::vector<T>> {
  template <class W>
  static void encode(W& w, const std::vector<T>& v) {
    if (v.size() > INT32_MAX) throw WireFault("list too long for the wire");
    int32_t n = static_cast<int32_t>(v.size());
    w.put(&n, sizeof n);
    for (const auto& item : v) Codec<T>::encode(w, item);
  }
  static std::vector<T> decode(Reader& r) {
    int32_t n = r.fixed<int32_t>();
    std::vector<T> out;
    if (n <= 0) return out;
    // Every item takes at least one byte, so the remaining bytes bound the
    // count before anything is reserved.
    out.reserve(std::min<size_t>(static_cast<size_t>(n), r.remaining()));
    for (int32_t i = 0; i < n; ++i) out.push_back(Codec<T>::decode(r));
    return out;
  }
};

template <Record T>
struct Codec<T> {
  template <class W>
  static void encode(W& w, const T& v) {
    std::apply([&](const auto&... f) { (wire::encode(w, f), ...); }, v.fields());
  }
  static T decode(Reader& r) {
    T v;
    // Fields are read in declaration order (fold over the comma operator).
    std::apply([&](auto&... f) { ((f = Codec<std::remove_cvref_t<decltype(f)>>::decode(r)), ...); },
               v.fields());
    return v;
  }
};

// A growable heap buffer (malloc/realloc), handed over with release().
class HeapWriter {
 public:
  HeapWriter() = default;
  explicit HeapWriter(size_t capacity) { grow(capacity); }
  HeapWriter(const HeapWriter&) = delete;
  HeapWriter& operator=(const HeapWriter&) = delete;
  ~HeapWriter() { std::free(data_); }

  void put(const void* p, size_t n) {
    if (n == 0) return;
    if (size_ + n > capacity_) grow(std::max(capacity_ * 2, size_ + n));
    std::memcpy(data_ + size_, p, n);
    size_ += n;
  }
  void put_u8(uint8_t b) { put(&b, 1); }

  size_t size() const { return size_; }
  const uint8_t* data() const { return data_; }
  // Empty again, keeping the room.
  void clear() { size_ = 0; }
  // Back to the first `size` bytes written.
  void truncate(size_t size) { size_ = std::min(size, size_); }
  // Writes over bytes already written, from `at` on.
  void overwrite(size_t at, const void* p, size_t n) {
    if (at > size_ || n > size_ - at) throw std::out_of_range("overwrite past the written bytes");
    std::memcpy(data_ + at, p, n);
  }
  // Room for `n` more bytes at once.
  void reserve(size_t n) {
    if (size_ + n > capacity_) grow(size_ + n);
  }
  // `n` more bytes, counted as written: the caller fills them before the
  // next call on the writer.
  uint8_t* extend(size_t n) {
    if (size_ + n > capacity_) grow(std::max(capacity_ * 2, size_ + n));
    uint8_t* at = data_ + size_;
    size_ += n;
    return at;
  }

  // Gives up the buffer (free() it); the writer is empty afterwards.
  uint8_t* release() {
    capacity_ = size_ = 0;
    return std::exchange(data_, nullptr);
  }

 private:
  void grow(size_t capacity) {
    auto* p = static_cast<uint8_t*>(std::realloc(data_, capacity));
    if (!p) throw std::bad_alloc();
    data_ = p;
    capacity_ = capacity;
  }
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace zevo::core::wire
