/*
 * Parses a call's argument text into JSON while keeping repeated object members, and words JSON
 * values for messages. `parse_args` feeds the text to a SAX builder that tracks the open
 * containers on a stack and renames a repeated key, so that the later value does not overwrite the
 * earlier one. `describe` works on its own, from a value's type.
 */
#include "dispatch/args.hpp"

#include <set>

namespace dispatch {
namespace {

// Builds the value like nlohmann's own DOM parser, but renames a repeated object member.
class DuplicateAwareBuilder : public nlohmann::json_sax<json> {
 public:
  // Keeps a reference to `root`, which must outlive the builder.
  explicit DuplicateAwareBuilder(json& root) : root_(root) {}

  bool null() override { return put(json(nullptr)); }
  bool boolean(bool v) override { return put(json(v)); }
  bool number_integer(number_integer_t v) override { return put(json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(json(v)); }
  bool string(string_t& v) override { return put(json(v)); }
  bool binary(binary_t& v) override { return put(json::binary(v)); }
  bool start_object(std::size_t) override {
    json* made = place(json::object());
    stack_.push_back({made, {}});
    return true;
  }
  bool key(string_t& k) override {
    auto& frame = stack_.back();
    // `keys` holds names as they stood in the text, so every repeat is noticed. With M for the
    // mark, the keys a, a, a are stored as a, Ma and Ma'.
    pending_key_ = frame.keys.insert(k).second ? k : std::string(kDuplicateMark) + k;
    // Mark every later repeat too, each under a distinct name.
    while (frame.object->contains(pending_key_)) pending_key_ += "'";
    return true;
  }
  bool end_object() override {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    json* made = place(json::array());
    stack_.push_back({made, {}});
    return true;
  }
  bool end_array() override {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    // Kept for `parse_args` to report; returning false ends the parse.
    error_ = e.what();
    return false;
  }
  const std::string& error() const { return error_; }

 private:
  struct Frame {
    // Points into the parent container. It stays valid because the parent gains no further element
    // until this frame is popped.
    json* object;
    std::set<std::string> keys;
  };

  // Stores a finished value or a new, empty container in the innermost open container, or as the
  // root when none is open, and returns where it now lives so that a container can be filled in
  // place.
  json* place(json value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    json& parent = *stack_.back().object;
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    // One pending key is enough for all depths: it is used here as soon as its value starts,
    // before a nested object can set its own.
    auto& slot = parent[pending_key_];
    slot = std::move(value);
    return &slot;
  }
  bool put(json value) {
    place(std::move(value));
    return true;
  }

  json& root_;
  std::vector<Frame> stack_;
  std::string pending_key_;
  std::string error_;
};

}  // namespace

kestrune::Result<json> parse_args(std::string_view text) {
  json root;
  DuplicateAwareBuilder builder(root);
  // Strict parsing refuses anything but whitespace after the value, and comments count as errors.
  bool ok = json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json,
                            /*strict=*/true, /*ignore_comments=*/false);
  if (!ok) return kestrune::Error{builder.error().empty() ? "invalid JSON" : builder.error()};
  return root;
}

// Gives the kind, and for scalars the value too: 5 reads as integer `5` and 1.5 as floating point
// `1.5`. Arrays and objects are only named, which keeps the message short.
std::string describe(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "integer `" + v.dump() + "`";
    case json::value_t::number_float:
      return "floating point `" + v.dump() + "`";
    case json::value_t::string:
      return "string " + v.dump();
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

}  // namespace dispatch
