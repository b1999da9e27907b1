#pragma once
// Guarded JSON parsing for anything read from outside (save files, data files, web replies).
// nlohmann's parser builds deep documents fine, but copying, dumping or destroying them
// recurses once per level; a reply nested a million levels deep would overflow the stack.
// So the nesting is measured on the raw text first and too deep a text is refused unparsed.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

constexpr int DefaultJsonMaxDepth = 64;

// Deepest nesting of arrays and objects in text, ignoring brackets inside strings.
int JsonNestingDepth(std::string_view text);

// The parsed document, or nothing (with error set) when the text is not JSON or nests deeper
// than maxDepth. Never throws.
template <class Json = nlohmann::json>
std::optional<Json> ParseJsonLimited(std::string_view text, std::string* error = nullptr,
                                     int maxDepth = DefaultJsonMaxDepth) {
  if (JsonNestingDepth(text) > maxDepth) {
    if (error) *error = "nested deeper than " + std::to_string(maxDepth) + " levels";
    return std::nullopt;
  }
  Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded()) {
    if (error) *error = "not valid JSON";
    return std::nullopt;
  }
  return parsed;
}

}  // namespace engine
