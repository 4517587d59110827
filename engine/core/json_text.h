// JSON text from people and tools, read strictly: no key twice, bounded nesting, short messages.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// Far deeper than any file of the game; a deep value would overflow the stack when copied.
inline constexpr int kMaxJsonDepth = 64;

// Text from the input goes into messages; keep it short and printable.
inline std::string JsonShown(std::string_view text, size_t limit = 60) {
  std::string out;
  for (size_t i = 0; i < text.size() && i < limit; ++i) {
    const char c = text[i];
    out += (c >= ' ' && c <= '~') ? c : '?';
  }
  if (text.size() > limit) out += "...";
  return out;
}

template <class Json>
struct JsonText {
  std::optional<Json> value;
  std::string error;         // one bounded line, without the source's name
  std::string duplicateKey;  // set when the fault is a key given twice in one object
};

// Builds the value as nlohmann's own reader does and notes what the strict reading refuses. A
// reader of events rather than a parse that throws: the browser build pays for every call a
// thrown exception could cross, and this one is read before the first frame.
template <class Json>
class StrictJsonEvents {
 public:
  explicit StrictJsonEvents(Json& out) : dom_(out, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(typename Json::number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(typename Json::number_unsigned_t value) {
    return dom_.number_unsigned(value);
  }
  bool number_float(typename Json::number_float_t value, const typename Json::string_t& text) {
    return dom_.number_float(value, text);
  }
  bool string(typename Json::string_t& value) { return dom_.string(value); }
  bool binary(typename Json::binary_t& value) { return dom_.binary(value); }
  bool start_object(std::size_t size) {
    if (depth_ == openObjects_.size()) openObjects_.emplace_back();
    OpenObject& object = openObjects_[depth_++];
    object.few.clear();
    object.many.clear();
    return dom_.start_object(size);
  }
  bool key(typename Json::string_t& name) {
    lastKey = name;
    if (depth_ > 0 && !openObjects_[depth_ - 1].Add(name) && duplicateKey.empty())
      duplicateKey = name;
    return dom_.key(name);
  }
  bool end_object() {
    if (depth_ > 0) --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t size) { return dom_.start_array(size); }
  bool end_array() { return dom_.end_array(); }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& e) {
    error = e.what();
    return false;
  }

  std::string error;  // nlohmann's message, when the text is not JSON
  std::string duplicateKey;
  std::string lastKey;

 private:
  // The keys of one object seen so far. Objects of the game's files hold a handful of keys, and a
  // look through a list kept per depth costs no allocation per object (a set per object cost the
  // level file a third of its reading in the browser); a big object is looked up in a set.
  struct OpenObject {
    static constexpr size_t kFew = 16;
    std::vector<std::string> few;
    std::set<std::string> many;

    bool Add(const std::string& name) {
      if (!many.empty()) return many.insert(name).second;
      for (const std::string& seen : few)
        if (seen == name) return false;
      if (few.size() < kFew) {
        few.push_back(name);
      } else {
        many.insert(few.begin(), few.end());
        many.insert(name);
      }
      return true;
    }
  };

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  // Reused from object to object: only the first [depth_] are open.
  std::vector<OpenObject> openObjects_;
  size_t depth_ = 0;
};

template <class Json>
JsonText<Json> ParseJsonStrict(std::string_view text) {
  JsonText<Json> result;
  // Nesting is measured before parsing, outside strings.
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) {
        result.error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at byte " +
                       std::to_string(i);
        return result;
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  Json value;
  StrictJsonEvents<Json> events(value);
  const bool parsed = Json::sax_parse(text.begin(), text.end(), &events);
  result.duplicateKey = events.duplicateKey;
  if (!parsed) {
    std::string what = events.error;
    // Drop nlohmann's "[json.exception.parse_error.101] " tag; the position and cause stay.
    if (const auto close = what.find("] ");
        what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
      what = what.substr(close + 2);
    result.error = JsonShown(what, 160);
    if (!events.lastKey.empty() && what.find("number overflow") != std::string::npos)
      result.error += " (the value of \"" + JsonShown(events.lastKey) + "\")";
    return result;
  }
  if (!events.duplicateKey.empty()) {
    result.error = "key \"" + JsonShown(events.duplicateKey) + "\" appears twice in one object";
    return result;
  }
  result.value = std::move(value);
  return result;
}

}  // namespace engine
