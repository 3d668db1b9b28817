/*
 * Writes values as a type byte followed by their content, and reads them back. Lists and maps
 * recurse through write_value and read_value, while ByteWriter and ByteReader handle sizes,
 * padding and bounds. Both directions must agree on each size form and each padding step, since
 * one differing byte shifts all that follows. Reading reports bad input as a CodecError, passed up
 * unchanged through the nested reads, and checks each count against the bytes left before it
 * allocates.
 */
#include "toolkit/channel/standard_message_codec.h"

#include <fmt/format.h>

#include <cstring>

namespace zevo::kit {

namespace {

// These numbers are the wire format, so changing one breaks every peer that uses the old value.
// They are independent of the order of alternatives in EncodableVariant.
enum Type : uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kLargeInt = 5,
  kFloat64 = 6,
  kString = 7,
  kUint8List = 8,
  kInt32List = 9,
  kInt64List = 10,
  kFloat64List = 11,
  kList = 12,
  kMap = 13,
  kFloat32List = 14,
};

std::unexpected<CodecError> fail(std::string message) {
  return std::unexpected(CodecError{std::move(message)});
}

// Layout is count, padding, then the raw elements. The padding is written even for an empty array,
// because read_array skips it before it looks at the count: an empty int64 list at the start of a
// buffer takes a type byte, a size byte and six zeros.
template <class T>
void write_array(ByteWriter& w, const std::vector<T>& v, size_t alignment) {
  w.put_size(v.size());
  if (alignment > 1) w.align(alignment);
  if (!v.empty()) w.put_bytes(v.data(), v.size() * sizeof(T));
}

// Padding is skipped before the count is checked, so it is not mistaken for element bytes.
// Dividing the remaining bytes, rather than multiplying the count, cannot overflow: with 20 bytes
// left, at most 20 / 8 = 2 doubles are accepted.
template <class T>
std::expected<EncodableValue, CodecError> read_array(ByteReader& r, size_t alignment) {
  auto count = r.get_size();
  if (!count) return std::unexpected(count.error());
  if (alignment > 1) {
    if (auto a = r.align(alignment); !a) return std::unexpected(a.error());
  }
  // Check before allocating: a forged count must not reserve gigabytes.
  if (*count > r.remaining() / sizeof(T)) return fail("array longer than the message");
  std::vector<T> v(*count);
  if (*count) {
    if (auto b = r.get_bytes(v.data(), *count * sizeof(T)); !b) return std::unexpected(b.error());
  }
  return EncodableValue(std::move(v));
}

}  // namespace

void ByteWriter::put_bytes(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  out_.insert(out_.end(), p, p + size);
}

// Sizes up to 253 take one byte; 254 and 255 are markers for a 16-bit or 32-bit size that follows.
// So 253 is one byte, 254 and 65535 take three, and 65536 takes five.
void ByteWriter::put_size(size_t size) {
  if (size < 254) {
    put_u8(static_cast<uint8_t>(size));
  } else if (size <= 0xffff) {
    put_u8(254);
    put_le(static_cast<uint16_t>(size));
  } else {
    put_u8(255);
    put_le(static_cast<uint32_t>(size));
  }
}

// Pads with zeros to a multiple of `width`, counted from the start of the whole output buffer, not
// of the current value. At size 10 and width 8 the remainder is 2, so six zeros bring it to 16.
void ByteWriter::align(size_t width) {
  size_t mod = out_.size() % width;
  if (mod) out_.insert(out_.end(), width - mod, 0);
}

std::expected<uint8_t, CodecError> ByteReader::get_u8() {
  if (pos_ >= data_.size()) return fail("message ended early");
  return data_[pos_++];
}

// The bounds check comes before the copy, and a failed read leaves the position where it was.
// Copying with memcpy lets numbers be read from any offset, which matters because int32 and int64
// values are written without padding.
std::expected<void, CodecError> ByteReader::get_bytes(void* out, size_t size) {
  if (size > remaining()) return fail("message ended early");
  std::memcpy(out, data_.data() + pos_, size);
  pos_ += size;
  return {};
}

// Mirrors put_size: a first byte below 254 is the size itself, 254 announces two more bytes and
// 255 four. A longer form than needed is accepted too, so 254 followed by a 16-bit 5 gives 5.
std::expected<size_t, CodecError> ByteReader::get_size() {
  auto first = get_u8();
  if (!first) return std::unexpected(first.error());
  if (*first < 254) return *first;
  if (*first == 254) {
    uint16_t v;
    if (auto b = get_bytes(&v, sizeof v); !b) return std::unexpected(b.error());
    return v;
  }
  uint32_t v;
  if (auto b = get_bytes(&v, sizeof v); !b) return std::unexpected(b.error());
  return v;
}

// Skips the same padding that ByteWriter::align wrote, so the position must count from the same
// origin as the writer's buffer. The skipped bytes are not inspected.
std::expected<void, CodecError> ByteReader::align(size_t width) {
  size_t mod = pos_ % width;
  if (mod) {
    if (width - mod > remaining()) return fail("message ended early");
    pos_ += width - mod;
  }
  return {};
}

const StandardMessageCodec& StandardMessageCodec::instance() {
  static const StandardMessageCodec codec;
  return codec;
}

std::vector<uint8_t> StandardMessageCodec::encode(const EncodableValue& value) const {
  std::vector<uint8_t> out;
  ByteWriter w(out);
  write_value(w, value);
  return out;
}

std::expected<EncodableValue, CodecError> StandardMessageCodec::decode(
    std::span<const uint8_t> bytes) const {
  ByteReader r(bytes);
  auto v = read_value(r);
  if (!v) return v;
  // A message is exactly one value; leftover bytes mean that the two sides disagree on the layout.
  if (!r.at_end()) return fail("bytes left after the value");
  return v;
}

void StandardMessageCodec::write_value(ByteWriter& w, const EncodableValue& value) const {
  struct Visitor {
    const StandardMessageCodec& codec;
    ByteWriter& w;
    void operator()(std::monostate) const { w.put_u8(kNull); }
    void operator()(bool b) const { w.put_u8(b ? kTrue : kFalse); }
    void operator()(int32_t i) const {
      w.put_u8(kInt32);
      w.put_le(i);
    }
    void operator()(int64_t i) const {
      w.put_u8(kInt64);
      w.put_le(i);
    }
    void operator()(double d) const {
      w.put_u8(kFloat64);
      // The type byte comes first and the padding after it. A double alone in a buffer is one type
      // byte, seven zeros and eight data bytes, 16 in all.
      w.align(8);
      w.put_le(d);
    }
    void operator()(const std::string& s) const {
      w.put_u8(kString);
      w.put_size(s.size());
      w.put_bytes(s.data(), s.size());
    }
    void operator()(const std::vector<uint8_t>& v) const {
      w.put_u8(kUint8List);
      write_array(w, v, 1);
    }
    void operator()(const std::vector<int32_t>& v) const {
      w.put_u8(kInt32List);
      write_array(w, v, 4);
    }
    void operator()(const std::vector<int64_t>& v) const {
      w.put_u8(kInt64List);
      write_array(w, v, 8);
    }
    void operator()(const std::vector<double>& v) const {
      w.put_u8(kFloat64List);
      write_array(w, v, 8);
    }
    void operator()(const std::vector<float>& v) const {
      w.put_u8(kFloat32List);
      write_array(w, v, 4);
    }
    void operator()(const EncodableList& l) const {
      w.put_u8(kList);
      w.put_size(l.size());
      for (const auto& e : l) codec.write_value(w, e);
    }
    void operator()(const EncodableMap& m) const {
      w.put_u8(kMap);
      w.put_size(m.size());
      for (const auto& [k, v] : m) {
        codec.write_value(w, k);
        codec.write_value(w, v);
      }
    }
  };
  std::visit(Visitor{*this, w}, static_cast<const EncodableVariant&>(value));
}

std::expected<EncodableValue, CodecError> StandardMessageCodec::read_value(ByteReader& r,
                                                                           int depth) const {
  auto type = r.get_u8();
  if (!type) return std::unexpected(type.error());
  switch (*type) {
    case kNull:
      return EncodableValue();
    case kTrue:
      return EncodableValue(true);
    case kFalse:
      return EncodableValue(false);
    case kInt32: {
      int32_t v;
      if (auto b = r.get_bytes(&v, sizeof v); !b) return std::unexpected(b.error());
      return EncodableValue(v);
    }
    case kInt64: {
      int64_t v;
      if (auto b = r.get_bytes(&v, sizeof v); !b) return std::unexpected(b.error());
      return EncodableValue(v);
    }
    case kFloat64: {
      if (auto a = r.align(8); !a) return std::unexpected(a.error());
      double v;
      if (auto b = r.get_bytes(&v, sizeof v); !b) return std::unexpected(b.error());
      return EncodableValue(v);
    }
    // Both forms carry a size and text bytes, so a large integer arrives as a string. No writer
    // branch emits kLargeInt, so encoding that value again gives kString.
    case kLargeInt:
    case kString: {
      auto size = r.get_size();
      if (!size) return std::unexpected(size.error());
      if (*size > r.remaining()) return fail("text longer than the message");
      std::string s(*size, '\0');
      if (auto b = r.get_bytes(s.data(), *size); !b) return std::unexpected(b.error());
      return EncodableValue(std::move(s));
    }
    case kUint8List:
      return read_array<uint8_t>(r, 1);
    case kInt32List:
      return read_array<int32_t>(r, 4);
    case kInt64List:
      return read_array<int64_t>(r, 8);
    case kFloat64List:
      return read_array<double>(r, 8);
    case kFloat32List:
      return read_array<float>(r, 4);
    case kList: {
      // Bounds the recursion, so deeply nested input ends in an error instead of exhausting the
      // stack. Only lists and maps are refused at the limit; a plain value at that depth is still
      // read.
      if (depth >= kMaxDepth) return fail("values nested too deeply");
      auto count = r.get_size();
      if (!count) return std::unexpected(count.error());
      // Every element takes at least one byte.
      if (*count > r.remaining()) return fail("list longer than the message");
      EncodableList list;
      list.reserve(*count);
      for (size_t i = 0; i < *count; ++i) {
        auto e = read_value(r, depth + 1);
        if (!e) return e;
        list.push_back(std::move(*e));
      }
      return EncodableValue(std::move(list));
    }
    case kMap: {
      if (depth >= kMaxDepth) return fail("values nested too deeply");
      auto count = r.get_size();
      if (!count) return std::unexpected(count.error());
      // Each entry needs at least one byte for its key and one for its value, so nine remaining
      // bytes allow at most four entries.
      if (*count > r.remaining() / 2) return fail("map longer than the message");
      EncodableMap map;
      for (size_t i = 0; i < *count; ++i) {
        auto k = read_value(r, depth + 1);
        if (!k) return k;
        auto v = read_value(r, depth + 1);
        if (!v) return v;
        // append() keeps repeated keys as separate entries, so the decoded map has as many entries
        // as the count said, in wire order.
        map.append(std::move(*k), std::move(*v));
      }
      return EncodableValue(std::move(map));
    }
    default:
      return fail(fmt::format("unknown value type {}", *type));
  }
}

}  // namespace zevo::kit
