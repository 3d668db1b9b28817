/*
 * Turns text into a JSON tree under limits on size and nesting, in two ways. One checks the
 * length, scans the brackets, then runs the general parser. The other lets the parser feed events
 * to a builder whose stack of frames mirrors the open containers being kept: key() decides the
 * fate of a member, and the value event after it obeys, paying from the tree budget before it
 * attaches anything. An event returning false ends the parse.
 */
#include "toolkit/json/bounded_json.h"

#include <algorithm>
#include <utility>

namespace zevo::kit {

// Counts brackets in one flat loop, without recursion or a check that they match; a stray closer
// at depth 0 is ignored. With limit 2, [{"a":"]"}] gives 2, as the bracket in the string is
// skipped, and [[[ gives -1 at the third bracket.
int json_nesting_depth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    char c = *p++;
    if (c == '"') {
      while (p < end) {
        char s = *p++;
        if (s == '\\') {
          // The escaped character is stepped over, so \" does not end the string; a backslash
          // ending the text has nothing after it to skip.
          if (p < end) ++p;
        } else if (s == '"') {
          break;
        }
      }
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return -1;
      if (depth > deepest) deepest = depth;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

std::expected<nlohmann::json, std::string> parse_bounded_json(std::string_view text,
                                                              size_t max_bytes, int max_depth) {
  if (text.size() > max_bytes) return std::unexpected(std::string(kAnswerTooLargeReason));
  if (json_nesting_depth(text, max_depth) < 0)
    return std::unexpected(std::string("answer nested too deeply"));
  auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::unexpected(std::string("malformed JSON"));
  return value;
}

}  // namespace zevo::kit

namespace zevo::kit {
namespace {

using nlohmann::json;

// Bytes malloc hands out for a request of n (glibc: 16-byte steps, a
// 32-byte least chunk, 8 bytes of header).
size_t heap(size_t n) {
  return n == 0 ? 0 : std::max<size_t>(32, (n + 8 + 15) & ~size_t(15));
}

// What one value of nlohmann's tree costs on libstdc++: objects are maps
// with a node per member, lists vectors that grow by doubling, strings a
// heap string behind a pointer.
constexpr size_t kObjectBytes = 64, kArrayBytes = 32, kMemberBytes = 96, kElementBytes = 32;
// Up to 15 characters fit inside the string object, costing heap(32) = 48 bytes; 16 characters add
// heap(17) = 32, making 80.
size_t stringBytes(size_t length) {
  return heap(32) + (length > 15 ? heap(length + 1) : 0);
}

// Builds the tree of the kept members from the parser's events; members
// not kept are read past without a value being made.
class PrunedBuilder {
 public:
  PrunedBuilder(json& root, const JsonReadLimits& limits) : root_(root), limits_(limits) {}

  bool null() { return scalar(json(nullptr), 0); }
  bool boolean(bool v) { return scalar(json(v), 0); }
  bool number_integer(json::number_integer_t v) { return scalar(json(v), 0); }
  bool number_unsigned(json::number_unsigned_t v) { return scalar(json(v), 0); }
  bool number_float(json::number_float_t v, const json::string_t&) { return scalar(json(v), 0); }
  bool string(json::string_t& v) {
    const size_t cost = stringBytes(v.size());
    return scalar(json(std::move(v)), cost);
  }
  bool binary(json::binary_t&) { return scalar(json(nullptr), 0); }

  bool start_object(std::size_t) { return open(json::value_t::object, kObjectBytes); }
  bool start_array(std::size_t) { return open(json::value_t::array, kArrayBytes); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(json::string_t& k) {
    if (skipping_ > 0) return true;
    Frame& f = frames_.back();
    const JsonFields* field = nullptr;
    f.skipNext = false;
    if (f.fields) {
      for (const JsonFields& candidate : *f.fields) {
        // An exact name replaces a "*" found earlier, and a "*" found later does not replace it,
        // so it does not matter which of the two is listed first.
        if (candidate.name == k || (candidate.name == "*" && !field)) field = &candidate;
      }
      if (!field) {
        f.skipNext = true;
        return true;
      }
    }
    f.childFields = field && !field->fields.empty() ? &field->fields : nullptr;
    f.key = std::move(k);
    return charge(kMemberBytes + (f.key.size() > 15 ? heap(f.key.size() + 1) : 0));
  }

  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception&) {
    if (failure_.empty()) failure_ = "malformed JSON";
    return false;
  }

  const std::string& failure() const { return failure_; }

 private:
  struct Frame {
    json* node;
    const std::vector<JsonFields>* fields;  // for the members (or elements' members); null: all
    const std::vector<JsonFields>* childFields = nullptr;
    std::string key;
    bool skipNext = false;
  };

  bool charge(size_t bytes) {
    // The total only grows: a repeated key pays again although its value replaces the earlier one.
    // A list element {"a":0} costs 32 + 64 + 96 = 192 bytes, so 20000 of them, about 3.8 MB,
    // exceed a limit of 1 MiB but not one of 8 MiB.
    spent_ += bytes;
    if (spent_ <= limits_.max_tree_bytes) return true;
    failure_ = kAnswerTooLargeReason;
    return false;
  }

  // Whether the value now starting is read past; a container read past is
  // walked with `skipping_` counting its depth.
  bool skipsNext() {
    if (skipping_ > 0) return true;
    if (frames_.empty() || !frames_.back().node->is_object()) return false;
    // Reading the flag clears it, so this must run just once for each value that starts.
    return std::exchange(frames_.back().skipNext, false);
  }

  json* place(json v) {
    if (frames_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& f = frames_.back();
    if (f.node->is_array()) {
      // The returned pointer stays good while the child is open, since the parent list takes no
      // further element until the child closes.
      f.node->get_ref<json::array_t&>().push_back(std::move(v));
      return &f.node->get_ref<json::array_t&>().back();
    }
    json& slot = (*f.node)[f.key];
    slot = std::move(v);
    return &slot;
  }

  const std::vector<JsonFields>* fieldsOfNext() const {
    if (frames_.empty()) return limits_.keep ? &limits_.keep->fields : nullptr;
    const Frame& f = frames_.back();
    return f.node->is_array() ? f.fields : f.childFields;
  }

  bool scalar(json v, size_t cost) {
    if (skipsNext()) return true;
    // A member's slot was charged by key(), so only list elements add one here; a lone scalar at
    // the top is not charged.
    if (!frames_.empty() && !charge(frames_.back().node->is_array() ? kElementBytes + cost : cost))
      return false;
    place(std::move(v));
    return true;
  }

  bool open(json::value_t type, size_t cost) {
    if (++depth_ > limits_.max_depth) {
      failure_ = "answer nested too deeply";
      return false;
    }
    if (skipsNext()) {
      ++skipping_;
      return true;
    }
    if (!frames_.empty() && frames_.back().node->is_array()) cost += kElementBytes;
    if (!charge(cost)) return false;
    const std::vector<JsonFields>* fields = fieldsOfNext();
    if (fields && fields->empty()) fields = nullptr;
    // fieldsOfNext() and place() read the parent from frames_.back(), so both must run before the
    // new frame is pushed.
    frames_.push_back(Frame{place(json(type)), fields});
    return true;
  }

  bool close() {
    --depth_;
    // A container read past pushed no frame, so it must not pop one; for a skipped [[1]] the
    // counter goes 1, 2, 1, 0.
    if (skipping_ > 0) {
      --skipping_;
      return true;
    }
    frames_.pop_back();
    return true;
  }

  json& root_;
  const JsonReadLimits& limits_;
  std::vector<Frame> frames_;
  // After each successful event frames_.size() equals depth_ - skipping_.
  int depth_ = 0;
  int skipping_ = 0;
  size_t spent_ = 0;
  std::string failure_;
};

}  // namespace

std::expected<nlohmann::json, std::string> parse_bounded_json(std::string_view text,
                                                              const JsonReadLimits& limits) {
  if (text.size() > limits.max_bytes) return std::unexpected(std::string(kAnswerTooLargeReason));
  json root;
  PrunedBuilder builder(root, limits);
  const bool ok = json::sax_parse(text.begin(), text.end(), &builder);
  if (!ok) {
    return std::unexpected(builder.failure().empty() ? std::string("malformed JSON")
                                                     : builder.failure());
  }
  return root;
}

}  // namespace zevo::kit
