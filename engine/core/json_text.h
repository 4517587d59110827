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
  std::vector<std::set<std::string>> openObjects;
  std::string lastKey;
  const typename Json::parser_callback_t watch = [&](int, typename Json::parse_event_t event,
                                                     Json& parsed) {
    using Event = typename Json::parse_event_t;
    if (event == Event::object_start) openObjects.emplace_back();
    if (event == Event::object_end && !openObjects.empty()) openObjects.pop_back();
    if (event == Event::key) {
      lastKey = parsed.template get<std::string>();
      if (!openObjects.empty() && !openObjects.back().insert(lastKey).second &&
          result.duplicateKey.empty())
        result.duplicateKey = lastKey;
    }
    return true;
  };
  try {
    Json value = Json::parse(text.begin(), text.end(), watch);
    if (!result.duplicateKey.empty()) {
      result.error = "key \"" + JsonShown(result.duplicateKey) + "\" appears twice in one object";
      return result;
    }
    result.value = std::move(value);
  } catch (const typename Json::exception& e) {
    std::string what = e.what();
    // Drop nlohmann's "[json.exception.parse_error.101] " tag; the position and cause stay.
    if (const auto close = what.find("] ");
        what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
      what = what.substr(close + 2);
    result.error = JsonShown(what, 160);
    if (!lastKey.empty() && what.find("number overflow") != std::string::npos)
      result.error += " (the value of \"" + JsonShown(lastKey) + "\")";
  }
  return result;
}

}  // namespace engine
