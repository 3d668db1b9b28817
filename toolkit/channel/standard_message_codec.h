#pragma once
// The standard message codec: the toolkit's binary encoding of
// EncodableValue, byte for byte the format the UI toolkit's channels use.
//
// Each value is a type byte followed by its payload, little-endian:
//   0 null · 1 true · 2 false · 3 int32 · 4 int64 · 5 large int (legacy,
//   decoded as its decimal text) · 6 float64 · 7 UTF-8 text · 8 uint8 array ·
//   9 int32 array · 10 int64 array · 11 float64 array · 12 list · 13 map ·
//   14 float32 array.
// Sizes (text bytes, element counts) are one byte below 254, else 254 and a
// uint16, else 255 and a uint32. Float64 values and the elements of the
// 4- and 8-byte arrays are aligned to their width, counted from the start
// of the message, with zero padding.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "toolkit/channel/encodable_value.h"

namespace zevo::kit {

// Why bytes could not be decoded.
struct CodecError {
  std::string message;
};

// Appends encoded bytes to a buffer, keeping track of alignment.
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
  void put_u8(uint8_t b) { out_.push_back(b); }
  void put_bytes(const void* data, size_t size);
  void put_size(size_t size);
  void align(size_t width);
  template <class T>
  void put_le(T v) {
    put_bytes(&v, sizeof v);  // x86-64 is little-endian
  }

 private:
  std::vector<uint8_t>& out_;
};

// Reads encoded bytes; every read checks the bounds.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}
  bool at_end() const { return pos_ == data_.size(); }
  size_t remaining() const { return data_.size() - pos_; }
  std::expected<uint8_t, CodecError> get_u8();
  std::expected<size_t, CodecError> get_size();
  std::expected<void, CodecError> get_bytes(void* out, size_t size);
  std::expected<void, CodecError> align(size_t width);

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

class StandardMessageCodec {
 public:
  // Nesting limit for lists and maps in decoded bytes, so hostile input
  // cannot exhaust the stack.
  static constexpr int kMaxDepth = 256;

  static const StandardMessageCodec& instance();

  std::vector<uint8_t> encode(const EncodableValue& value) const;
  // The whole input must be one value.
  std::expected<EncodableValue, CodecError> decode(std::span<const uint8_t> bytes) const;

  // Building blocks for the method codec, which writes several values in a row.
  void write_value(ByteWriter& writer, const EncodableValue& value) const;
  std::expected<EncodableValue, CodecError> read_value(ByteReader& reader, int depth = 0) const;
};

}  // namespace zevo::kit
