/*
 * Parses JSON text into an ordered value and words a value for error texts. The parser's events
 * drive a builder that keeps one frame per open container: a key event decides where the next
 * value goes, and the value event then puts it there. Opening a container places it empty in its
 * parent and pushes a frame, and closing pops that frame. A callback that returns false ends the
 * parse, and its message becomes the error.
 */
#include "core/json_text.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrune {
namespace {

using json = nlohmann::ordered_json;

// Builds the value like nlohmann's own DOM parser, with a depth limit and with repeated members
// found through a hash of the names of each open object (the object itself looks names up one
// by one, which makes thousands of repeats quadratic).
class BoundedBuilder : public nlohmann::json_sax<json> {
 public:
  BoundedBuilder(json& root, RepeatedMembers repeats) : root_(root), repeats_(repeats) {}

  bool null() override { return put(json(nullptr)); }
  bool boolean(bool v) override { return put(json(v)); }
  bool number_integer(number_integer_t v) override { return put(json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(json(v)); }
  bool string(string_t& v) override { return put(json(std::move(v))); }
  bool binary(binary_t& v) override { return put(json::binary(std::move(v))); }
  bool start_object(std::size_t) override { return open(json::object()); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  // Only decides the slot; `place` fills it when the value arrives. `replaces` is cleared first,
  // or a new member after a repeated one would overwrite the old slot again.
  bool key(string_t& name) override {
    Frame& frame = stack_.back();
    frame.replaces.reset();
    auto known = frame.positions.find(name);
    if (known == frame.positions.end()) {
      frame.pending_name = std::move(name);
    } else if (repeats_ == RepeatedMembers::last_wins) {
      frame.replaces = known->second;
    } else {
      frame.pending_name = marked_name(frame, name);
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    error_ = e.what();
    return false;
  }
  const std::string& error() const { return error_; }

 private:
  struct Frame {
    // Points into the parent container. It stays valid because a parent grows only after the
    // child's frame is popped.
    json* container;
    // Objects only: where each member name sits in the object, how often a name came again.
    std::unordered_map<std::string, size_t> positions;
    std::unordered_map<std::string, size_t> repeats;
    std::string pending_name;
    std::optional<size_t> replaces;
  };

  // With "a" given three times, the repeats get the mark + "a" and then the mark + "a'1". The
  // count is kept between calls so that each repeat resumes where the last stopped, and the loop
  // steps past a candidate that the text itself already used as a name.
  static std::string marked_name(Frame& frame, const std::string& name) {
    std::string marked = std::string(kRepeatedMemberMark) + name;
    size_t& seen = frame.repeats[name];
    while (true) {
      std::string candidate = seen == 0 ? marked : marked + "'" + std::to_string(seen);
      ++seen;
      if (!frame.positions.contains(candidate)) return candidate;
    }
  }

  // The check comes before the container is placed: with 512 open, the next one is refused, though
  // plain values may still sit in the innermost.
  bool open(json container) {
    if (stack_.size() >= kMaxJsonDepth) {
      error_ = "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels";
      return false;
    }
    json* made = place(std::move(container));
    stack_.push_back(Frame{made, {}, {}, {}, {}});
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
  bool put(json value) {
    place(std::move(value));
    return true;
  }

  json* place(json value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Frame& frame = stack_.back();
    json& parent = *frame.container;
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    auto& members = parent.get_ref<json::object_t&>();
    // The ordered object is a vector of name and value pairs, so a member's position is its index.
    // Under last_wins, {"a":1,"b":2,"a":3} finds "a" at 0 and ends as {"a":3,"b":2}.
    if (frame.replaces) {
      json& slot = (members.begin() + static_cast<std::ptrdiff_t>(*frame.replaces))->second;
      slot = std::move(value);
      return &slot;
    }
    // Has to precede the emplace_back, which moves the name away and changes the size recorded
    // here as the index.
    frame.positions.emplace(frame.pending_name, members.size());
    // The name is new (checked above), so the object's own linear look-up is skipped.
    members.emplace_back(std::move(frame.pending_name), std::move(value));
    return &members.back().second;
  }

  json& root_;
  RepeatedMembers repeats_;
  std::vector<Frame> stack_;
  std::string error_;
};

}  // namespace

Result<nlohmann::ordered_json> parse_json(std::string_view text, RepeatedMembers repeats) {
  json root;
  BoundedBuilder builder(root, repeats);
  bool ok = json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json,
                            /*strict=*/true, /*ignore_comments=*/false);
  if (!ok) return Error{builder.error().empty() ? "invalid JSON" : builder.error()};
  return root;
}

std::string describe(const json& value, OtherKinds others) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "boolean `" + value.dump() + "`";
    // The parser delivers 5 as unsigned and -5 as signed; an integer too large for 64 bits arrives
    // as floating point.
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case json::value_t::string:
      // dump() adds the quotes and escapes itself, so no backticks are needed.
      return "string " + value.dump();
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    default:
      return others == OtherKinds::map ? "map" : "value";
  }
}

}  // namespace kestrune
