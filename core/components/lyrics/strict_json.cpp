/*
 * Builds a JSON tree from parser events, using a stack of the containers still open. open pushes a
 * frame, put hands a finished value to the top frame or to root when the stack is empty, and close
 * pops a frame and puts its value into the one below. A callback that returns false ends the
 * parse, and the caller then gets no value.
 */
#include "core/components/lyrics/strict_json.h"

#include <set>
#include <string>
#include <vector>

namespace zevo::core::lyrics {

namespace {

using json = nlohmann::ordered_json;

// Builds the value itself so it can refuse duplicate keys and deep nesting
// (returning false stops the parser at once).
class StrictSax : public nlohmann::json_sax<json> {
 public:
  json root;

  bool null() override { return put(json(nullptr)); }
  bool boolean(bool v) override { return put(json(v)); }
  bool number_integer(number_integer_t v) override { return put(json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(json(v)); }
  bool string(string_t& v) override { return put(json(std::move(v))); }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override { return open(json::object()); }
  bool key(string_t& k) override {
    Frame& f = stack_.back();
    // insert copies k, which leaves it free to be moved into the frame, where it waits for put to
    // attach its value.
    if (!f.keys.insert(k).second) return false;
    f.key = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  // For an array, keys and key stay empty.
  struct Frame {
    json value;
    std::set<std::string> keys;
    std::string key;
  };

  bool put(json v) {
    if (stack_.empty()) {
      root = std::move(v);
      return true;
    }
    Frame& f = stack_.back();
    if (f.value.is_object())
      // Keys are known to be new: append without the map's linear search.
      f.value.get_ref<json::object_t&>().emplace_back(std::move(f.key), std::move(v));
    else
      f.value.push_back(std::move(v));
    return true;
  }
  bool open(json v) {
    // The 64th nested container still opens; the 65th stops the parser.
    if (stack_.size() >= kMaxJsonDepth) return false;
    stack_.push_back({std::move(v), {}, {}});
    return true;
  }
  bool close() {
    // The value must leave the frame before pop_back destroys it, and put must run after that to
    // see the parent on top.
    json v = std::move(stack_.back().value);
    stack_.pop_back();
    return put(std::move(v));
  }

  std::vector<Frame> stack_;
};

}  // namespace

std::optional<nlohmann::ordered_json> parse_strict_json(std::string_view text) {
  StrictSax sax;
  bool ok = false;
  try {
    // The final true makes any text after the value an error.
    ok = json::sax_parse(text.begin(), text.end(), &sax, json::input_format_t::json, true);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!ok) return std::nullopt;
  return std::move(sax.root);
}

}  // namespace zevo::core::lyrics
