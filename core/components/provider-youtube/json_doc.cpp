/*
 * Parses JSON by recursive descent into flat arrays and reads it back through small handles made
 * of a document pointer and an index. Nodes refer to their children by ranges in the element or
 * member array, and to strings by offset into the source text or, if they had escapes, into a
 * scratch buffer. Indexes and offsets are used throughout because these buffers may move as they
 * grow. Object members are stored sorted and without repeats, which is what lets a key lookup use
 * binary search.
 */
#include "core/components/provider-youtube/json_doc.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/components/provider-youtube/bounded_json.h"

namespace zevo::core::youtube {

using Type = JsonRef::Type;

// Fills one JsonDoc in a single run. It keeps raw pointers into the document's text_, so that
// string must be in its final place before construction and must not change during the run.
class JsonDocParser {
 public:
  explicit JsonDocParser(JsonDoc& doc) : doc_(doc), p_(doc.text_.data()), end_(p_ + doc.text_.size()) {}

  // Empty on success, else the reason.
  std::string run() {
    // Only a starting guess of one node per 8 bytes: 8000 bytes of text reserve 1016 nodes, and
    // the vector still grows if there are more.
    doc_.nodes_.reserve(doc_.text_.size() / 8 + 16);
    skip_ws();
    if (!value(0)) return error_;
    skip_ws();
    // One value is the whole document, so anything but whitespace after it, as in "{} 1", is an
    // error.
    if (p_ != end_) return "malformed JSON";
    return {};
  }

 private:
  // Returns false so that callers can write "return fail()". The first reason recorded is the one
  // reported.
  bool fail(const char* why = "malformed JSON") {
    if (error_.empty()) error_ = why;
    return false;
  }

  void skip_ws() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  uint32_t new_node(Type t) {
    doc_.nodes_.push_back({t});
    return static_cast<uint32_t>(doc_.nodes_.size() - 1);
  }

  // Checks just the word itself. In "truex" the x is left over, and the caller rejects it because
  // it expects a separator, a closing bracket or the end.
  bool literal(const char* word, size_t n, Type t) {
    if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return fail();
    p_ += n;
    new_node(t);
    return true;
  }

  // A value's own node is added before the nodes of anything inside it. array() and object()
  // depend on this: they note nodes_.size() before calling value() and use it as the child's
  // index.
  bool value(int depth) {
    if (p_ >= end_) return fail();
    switch (*p_) {
      case '{': return object(depth + 1);
      case '[': return array(depth + 1);
      case '"': {
        uint32_t idx = new_node(Type::String);
        uint32_t off, len;
        bool scratch;
        if (!string(off, len, scratch)) return false;
        auto& n = doc_.nodes_[idx];
        n.a = off;
        n.b = len;
        n.in_scratch = scratch;
        return true;
      }
      case 't': return literal("true", 4, Type::True);
      case 'f': return literal("false", 5, Type::False);
      case 'n': return literal("null", 4, Type::Null);
      default: return number();
    }
  }

  bool number() {
    // The JSON grammar is checked by hand because from_chars alone is laxer and would take "inf"
    // or "01". Here "01" ends after the 0, and the caller then rejects the 1.
    const char* start = p_;
    const char* q = p_;
    if (q < end_ && *q == '-') ++q;
    if (q >= end_) return fail();
    if (*q == '0') {
      ++q;
    } else if (*q >= '1' && *q <= '9') {
      while (q < end_ && *q >= '0' && *q <= '9') ++q;
    } else {
      return fail();
    }
    if (q < end_ && *q == '.') {
      ++q;
      if (q >= end_ || *q < '0' || *q > '9') return fail();
      while (q < end_ && *q >= '0' && *q <= '9') ++q;
    }
    if (q < end_ && (*q == 'e' || *q == 'E')) {
      ++q;
      if (q < end_ && (*q == '+' || *q == '-')) ++q;
      if (q >= end_ || *q < '0' || *q > '9') return fail();
      while (q < end_ && *q >= '0' && *q <= '9') ++q;
    }
    double d = 0;
    auto [ptr, ec] = std::from_chars(start, q, d);
    if (ptr != q) return fail();
    // A number such as 1e999 is therefore stored as 0 and parsing goes on.
    if (ec == std::errc::result_out_of_range) d = 0;  // keeps the document readable
    p_ = q;
    doc_.nodes_[new_node(Type::Number)].number = d;
    return true;
  }

  static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Expects p_ just past the "u" and advances only if all four digits are valid: "00E9" gives 233.
  bool hex4(uint32_t& out) {
    if (end_ - p_ < 4) return fail();
    out = 0;
    for (int i = 0; i < 4; ++i) {
      int h = hex_digit(p_[i]);
      if (h < 0) return fail();
      out = out * 16 + static_cast<uint32_t>(h);
    }
    p_ += 4;
    return true;
  }

  // Writes one to four bytes depending on the size of cp. U+00E9 takes the second branch: 0xC0 | 3
  // and 0x80 | 0x29 give C3 A9.
  static void put_utf8(std::string& s, uint32_t cp) {
    if (cp < 0x80) {
      s += static_cast<char>(cp);
    } else if (cp < 0x800) {
      s += static_cast<char>(0xC0 | (cp >> 6));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += static_cast<char>(0xE0 | (cp >> 12));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      s += static_cast<char>(0xF0 | (cp >> 18));
      s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // At the opening quote. Gives the string's place in text_ or scratch_.
  bool string(uint32_t& off, uint32_t& len, bool& scratch) {
    ++p_;
    // Strings without escapes are not copied; the node just points into text_. The 32-bit offsets
    // suffice because parse() limits the text to kMaxJsonBytes.
    const char* start = p_;
    while (p_ < end_) {
      unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        off = static_cast<uint32_t>(start - doc_.text_.data());
        len = static_cast<uint32_t>(p_ - start);
        scratch = false;
        ++p_;
        return true;
      }
      if (c == '\\') break;
      if (c < 0x20) return fail();
      ++p_;
    }
    if (p_ >= end_) return fail();
    // Escapes: the string is rebuilt in scratch_.
    std::string& out = doc_.scratch_;
    // Earlier strings stay in scratch_, so this one is the part from begin on. The stretch before
    // the first backslash is copied as it stands.
    size_t begin = out.size();
    out.append(start, p_);
    while (p_ < end_) {
      char c = *p_;
      if (c == '"') {
        ++p_;
        off = static_cast<uint32_t>(begin);
        len = static_cast<uint32_t>(out.size() - begin);
        scratch = true;
        return true;
      }
      if (static_cast<unsigned char>(c) < 0x20) return fail();
      if (c != '\\') {
        out += c;
        ++p_;
        continue;
      }
      if (++p_ >= end_) return fail();
      char e = *p_++;
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          uint32_t cp;
          if (!hex4(cp)) return false;
          // Characters above U+FFFF arrive as two escapes. D83D followed by DE00 gives 0x10000 +
          // (0x3D << 10) + 0x200 = 0x1F600.
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low = 0;
            if (end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
              p_ += 2;
              if (!hex4(low)) return false;
            }
            if (low >= 0xDC00 && low <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
              put_utf8(out, 0xFFFD);
              if (low == 0) break;
              cp = (low >= 0xD800 && low <= 0xDFFF) ? 0xFFFD : low;
            }
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = 0xFFFD;
          }
          put_utf8(out, cp);
          break;
        }
        default: return fail();
      }
    }
    return fail();
  }

  bool array(int depth) {
    if (depth > kMaxJsonDepth) return fail("answer nested too deeply");
    ++p_;
    uint32_t idx = new_node(Type::Array);
    // Children are gathered on stack_ above base, because nested arrays append to elements_ while
    // this one is still open. Copying them at the end keeps each array's range contiguous. For
    // [[1,2],3], elements_ becomes 2, 3, 1, 4: the inner array owns the first two entries, the
    // outer the last two.
    size_t base = stack_.size();
    skip_ws();
    if (p_ < end_ && *p_ == ']') {
      ++p_;
    } else {
      for (;;) {
        skip_ws();
        stack_.push_back(static_cast<uint32_t>(doc_.nodes_.size()));
        // After a comma a value is required, so "[1,]" fails here: the bracket falls through to
        // number(). stack_ is not unwound on failure, as the whole parse is given up.
        if (!value(depth)) return false;
        skip_ws();
        if (p_ >= end_) return fail();
        if (*p_ == ',') {
          ++p_;
          continue;
        }
        if (*p_ == ']') {
          ++p_;
          break;
        }
        return fail();
      }
    }
    // Looked up only now, since a reference taken before the children were parsed could dangle
    // once nodes_ grew.
    auto& n = doc_.nodes_[idx];
    n.a = static_cast<uint32_t>(doc_.elements_.size());
    n.b = static_cast<uint32_t>(stack_.size() - base);
    doc_.elements_.insert(doc_.elements_.end(), stack_.begin() + static_cast<ptrdiff_t>(base), stack_.end());
    stack_.resize(base);
    return true;
  }

  std::string_view key_of(const JsonDoc::Member& m) const {
    return doc_.bytes(m.key_in_scratch, m.key_offset, m.key_length);
  }

  bool object(int depth) {
    if (depth > kMaxJsonDepth) return fail("answer nested too deeply");
    ++p_;
    uint32_t idx = new_node(Type::Object);
    size_t base = mstack_.size();
    skip_ws();
    if (p_ < end_ && *p_ == '}') {
      ++p_;
    } else {
      for (;;) {
        skip_ws();
        if (p_ >= end_ || *p_ != '"') return fail();
        JsonDoc::Member m{};
        if (!string(m.key_offset, m.key_length, m.key_in_scratch)) return false;
        skip_ws();
        if (p_ >= end_ || *p_ != ':') return fail();
        ++p_;
        skip_ws();
        m.value = static_cast<uint32_t>(doc_.nodes_.size());
        if (!value(depth)) return false;
        // Pushed after its value is complete, by which time nested objects have removed their own
        // members. What lies above base is thus just this object's members, in document order.
        mstack_.push_back(m);
        skip_ws();
        if (p_ >= end_) return fail();
        if (*p_ == ',') {
          ++p_;
          continue;
        }
        if (*p_ == '}') {
          ++p_;
          break;
        }
        return fail();
      }
    }
    // Taken after the last push, as growth of mstack_ would invalidate it.
    auto first = mstack_.begin() + static_cast<ptrdiff_t>(base);
    // Key order; of equal keys the later stays (stable sort, keep the last).
    auto less = [this](const JsonDoc::Member& x, const JsonDoc::Member& y) { return key_of(x) < key_of(y); };
    if (mstack_.end() - first <= 24) {
      // Insertion sort: stable, and no allocation for the usual small objects.
      for (auto it = first + (first != mstack_.end() ? 1 : 0); it < mstack_.end(); ++it) {
        JsonDoc::Member m = *it;
        auto hole = it;
        while (hole != first && less(m, *(hole - 1))) {
          *hole = *(hole - 1);
          --hole;
        }
        *hole = m;
      }
    } else {
      std::stable_sort(first, mstack_.end(), less);
    }
    auto& members = doc_.members_;
    // Marks where this object's range begins, so its first key is never merged with the last key
    // of another object. Members a:1, b:2, a:3 sort to a:1, a:3, b:2 and are stored as a:3, b:2,
    // giving a size of 2.
    size_t start = members.size();
    for (auto it = first; it != mstack_.end(); ++it) {
      if (members.size() > start && key_of(members.back()) == key_of(*it)) {
        members.back() = *it;
      } else {
        members.push_back(*it);
      }
    }
    auto& n = doc_.nodes_[idx];
    n.a = static_cast<uint32_t>(start);
    n.b = static_cast<uint32_t>(members.size() - start);
    mstack_.resize(base);
    return true;
  }

  JsonDoc& doc_;
  const char* p_;
  const char* end_;
  std::string error_;
  // Both stacks are shared by all nesting levels; each level remembers its base and shrinks back
  // to it when it succeeds.
  std::vector<uint32_t> stack_;
  std::vector<JsonDoc::Member> mstack_;
};

std::expected<std::unique_ptr<JsonDoc>, std::string> JsonDoc::parse(std::string text) {
  if (text.size() > kMaxJsonBytes) return std::unexpected(std::string("answer too large"));
  std::unique_ptr<JsonDoc> doc(new JsonDoc);
  // Must come before the parser is built, because its constructor takes pointers into text_.
  doc->text_ = std::move(text);
  JsonDocParser parser(*doc);
  if (auto err = parser.run(); !err.empty()) return std::unexpected(std::move(err));
  return doc;
}

JsonRef::Type JsonRef::type() const { return doc_->nodes_[index_].type; }

std::string_view JsonRef::str() const {
  if (!is_string()) return {};
  const auto& n = doc_->nodes_[index_];
  return doc_->bytes(n.in_scratch, n.a, n.b);
}

// Other types also give 0, so a caller that must tell them from a real zero has to check the type.
double JsonRef::number() const { return is_number() ? doc_->nodes_[index_].number : 0; }

// The type check matters because b is a byte length in string nodes.
size_t JsonRef::size() const { return is_structured() ? doc_->nodes_[index_].b : 0; }

// i is not checked and must be below size(). The node must be an array: in an object, a is an
// index into members_ instead.
JsonRef JsonRef::element(size_t i) const {
  return JsonRef(doc_, doc_->elements_[doc_->nodes_[index_].a + i]);
}

std::string_view JsonRef::key_at(size_t i) const {
  const auto& m = doc_->members_[doc_->nodes_[index_].a + i];
  return doc_->bytes(m.key_in_scratch, m.key_offset, m.key_length);
}

JsonRef JsonRef::value_at(size_t i) const { return JsonRef(doc_, doc_->members_[doc_->nodes_[index_].a + i].value); }

// Relies on object() having stored the members in byte-wise key order without repeats, and
// compares the same way. With five members it tries index 2 first, then halves the rest; an empty
// object skips the loop and gives the empty handle.
JsonRef JsonRef::find(std::string_view key) const {
  if (!is_object()) return {};
  const auto& n = doc_->nodes_[index_];
  size_t lo = 0, hi = n.b;
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    auto k = key_at(mid);
    if (k < key) {
      lo = mid + 1;
    } else if (key < k) {
      hi = mid;
    } else {
      return value_at(mid);
    }
  }
  return {};
}

}  // namespace zevo::core::youtube
