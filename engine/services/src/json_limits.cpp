/*
 * Measures how deeply JSON arrays and objects nest in one pass, without recursion or parsing, and
 * ignores brackets inside strings: [{"a":"]]"}] gives 2. Surplus closing brackets leave the depth
 * at 0.
 */
#include "engine/services/json_limits.h"

namespace engine {

int JsonNestingDepth(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;  // skip the escaped character
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) deepest = depth;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

}  // namespace engine
