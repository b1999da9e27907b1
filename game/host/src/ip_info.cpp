/*
 * Turns geolocation replies into checked values, from two JSON shapes and one plain-text form. The
 * JSON parsers share ParseObject, which limits the nesting depth, and Filler, which copies the
 * fields; one field of the wrong type discards the whole reply. ParseLocationText first makes its
 * text valid UTF-8, then trims and measures it by code point instead of by byte. Failure is an
 * empty optional, with the reason in error if the caller passed one.
 */
#include "game/host/ip_info.h"

#include <nlohmann/json.hpp>

#include <cstdint>

#include "engine/services/json_limits.h"

namespace game {
namespace {

// Deep enough for any real reply; a deeper one is refused unparsed.
constexpr int GeoJsonMaxDepth = 16;

// Copies keys of a JSON object into fields and keeps the first type mismatch, so a parser can list
// its fields in a row and ask Ok once at the end. A missing or null key is no mismatch and leaves
// the field as it was. The document is held by reference and must outlive the Filler.
class Filler {
public:
  explicit Filler(const nlohmann::json& doc) : m_Doc(doc) {}

  void Text(const char* key, std::string& out) {
    const nlohmann::json* value = Find(key);
    if (!value) return;
    if (value->is_string())
      out = value->get<std::string>();
    else
      Wrong(key, "a string");
  }
  void Number(const char* key, double& out) {
    const nlohmann::json* value = Find(key);
    if (!value) return;
    if (value->is_number())
      out = value->get<double>();
    else
      Wrong(key, "a number");
  }
  bool Ok(std::string* error) const {
    if (!m_Error.empty() && error) *error = m_Error;
    return m_Error.empty();
  }

private:
  const nlohmann::json* Find(const char* key) const {
    auto it = m_Doc.find(key);
    if (it == m_Doc.end() || it->is_null()) return nullptr;
    return &*it;
  }
  void Wrong(const char* key, const char* type) {
    if (m_Error.empty()) m_Error = std::string("\"") + key + "\" is not " + type;
  }

  const nlohmann::json& m_Doc;
  std::string m_Error;
};

std::optional<nlohmann::json> ParseObject(std::string_view body, std::string* error) {
  std::optional<nlohmann::json> doc = engine::ParseJsonLimited(body, error, GeoJsonMaxDepth);
  if (!doc) return std::nullopt;
  if (!doc->is_object()) {
    if (error) *error = "reply is not a JSON object";
    return std::nullopt;
  }
  return doc;
}

// Length of the valid UTF-8 sequence at text[i], 0 when there is none.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  const auto b0 = static_cast<std::uint8_t>(text[i]);
  if (b0 < 0x80) return 1;
  std::size_t n = 0;
  std::uint32_t cp = 0;
  // The top bits of the first byte give the length and the mask keeps its payload: 0xE4 & 0xF0 is
  // 0xE0, so three bytes, with 0x04 as the start of the code point.
  if ((b0 & 0xE0) == 0xC0) {
    n = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid; this test also keeps text[i + k] below
  // in range.
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto b = static_cast<std::uint8_t>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    // Six more bits per byte: E4 BA AC goes from 0x04 to 0x13A to 0x4EAC.
    cp = (cp << 6) | (b & 0x3F);
  }
  // Refuses a code point written with more bytes than it needs: C0 AF decodes to 0x2F, below the
  // two-byte minimum of 0x80. Surrogates and values past 0x10FFFF are not valid in UTF-8 either.
  const bool overlong = (n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// Decodes without checking, so s must be exactly one sequence that Utf8Length accepted; an empty s
// would read past its end.
std::uint32_t CodePoint(std::string_view s) {
  const auto b0 = static_cast<std::uint8_t>(s[0]);
  if (s.size() == 1) return b0;
  std::uint32_t cp = s.size() == 2 ? (b0 & 0x1F) : s.size() == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (std::size_t k = 1; k < s.size(); ++k) cp = (cp << 6) | (static_cast<std::uint8_t>(s[k]) & 0x3F);
  return cp;
}

// Works on code points to catch white space outside ASCII, such as the no-break space 0xA0 and the
// ideographic space 0x3000.
bool IsWhiteSpace(std::uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

}  // namespace

std::optional<IpInfo> ParseIpInfo(std::string_view body, std::string* error) {
  std::optional<nlohmann::json> doc = ParseObject(body, error);
  if (!doc) return std::nullopt;
  IpInfo info;
  Filler fill(*doc);
  fill.Text("status", info.status);
  fill.Text("country", info.country);
  fill.Text("countryCode", info.countryCode);
  fill.Text("region", info.region);
  fill.Text("regionName", info.regionName);
  fill.Text("city", info.city);
  fill.Text("zip", info.zip);
  fill.Number("lat", info.lat);
  fill.Number("lon", info.lon);
  fill.Text("timezone", info.timezone);
  fill.Text("isp", info.isp);
  fill.Text("org", info.org);
  fill.Text("query", info.query);
  fill.Text("as", info.as);
  if (!fill.Ok(error)) return std::nullopt;
  return info;
}

std::optional<IpInfo1> ParseIpInfo1(std::string_view body, std::string* error) {
  std::optional<nlohmann::json> doc = ParseObject(body, error);
  if (!doc) return std::nullopt;
  IpInfo1 info;
  Filler fill(*doc);
  fill.Text("country", info.country);
  fill.Text("short_name", info.short_name);
  fill.Text("province", info.province);
  fill.Text("city", info.city);
  fill.Text("area", info.area);
  fill.Text("isp", info.isp);
  fill.Text("ip", info.ip);
  fill.Text("code", info.code);
  fill.Text("desc", info.desc);
  if (!fill.Ok(error)) return std::nullopt;
  return info;
}

// A byte that starts no valid sequence becomes U+FFFD and the scan resumes at the next byte, so
// good text after it is kept. The bytes 41 FF 42 come out as 41 EF BF BD 42, so the result can be
// longer than the input.
std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = Utf8Length(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string TrimWhiteSpace(std::string_view text) {
  // Steps one code point (or one invalid byte, which is never white space) at a time.
  auto step = [&](std::size_t i, bool& white) {
    std::size_t n = Utf8Length(text, i);
    white = n != 0 && IsWhiteSpace(CodePoint(text.substr(i, n)));
    return n == 0 ? std::size_t{1} : n;
  };
  std::size_t begin = 0;
  bool white = false;
  while (begin < text.size()) {
    std::size_t n = step(begin, white);
    if (!white) break;
    begin += n;
  }
  // Scans to the end and moves kept past each character that is not white, so inner spaces stay
  // and trailing ones go. For "  a b " begin is 2 and kept ends at 5, giving "a b"; text of white
  // space alone gives an empty string.
  std::size_t end = begin;
  std::size_t kept = begin;
  while (end < text.size()) {
    end += step(end, white);
    if (!white) kept = end;
  }
  return std::string(text.substr(begin, kept - begin));
}

std::optional<std::string> ParseLocationText(std::string_view body, std::string_view banCity, std::string* error) {
  const std::string text = ValidUtf8(body);
  if (text.find('<') != std::string::npos) {
    if (error) *error = "reply is markup, not a location";
    return std::nullopt;
  }
  // Returns the listed city itself and not the text around it, so the stored name matches the list
  // exactly, however long the reply is. An empty banCity is skipped because it would be found in
  // every reply.
  if (!banCity.empty() && text.find(banCity) != std::string::npos) return std::string(banCity);
  std::string trimmed = TrimWhiteSpace(text);
  if (trimmed.empty()) {
    if (error) *error = "reply is empty";
    return std::nullopt;
  }
  // A region name is a few words. Anything longer, or with control characters in it (a line
  // break inside, an escape), is some other page or a broken reply, and must not become the
  // stored name.
  std::size_t codePoints = 0;
  for (std::size_t i = 0; i < trimmed.size();) {
    const std::size_t n = Utf8Length(trimmed, i);  // never 0: ValidUtf8 replaced every stray byte
    const std::uint32_t cp = CodePoint(std::string_view(trimmed).substr(i, n));
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
      if (error) *error = "reply holds control characters, not a location";
      return std::nullopt;
    }
    ++codePoints;
    i += n;
  }
  // The limit counts characters, not bytes: ten characters of three bytes count as 10, not 30.
  if (codePoints > MaxLocationTextLength) {
    if (error) *error = "reply is too long for a location";
    return std::nullopt;
  }
  return trimmed;
}

}  // namespace game
