#pragma once
// The replies of the IP geolocation services and how they are read.
//   IpInfo       the first JSON service's record
//   IpInfo1      the second JSON service's record
//   ParseIpInfo / ParseIpInfo1   fill a record from a reply body
//   ParseLocationText            read the plain-text service's reply
//
// A record is filled by field name: keys the reply lacks (or sends as null) leave the field at
// its default, other keys are ignored. A reply that is not a JSON object (an HTML page from a
// captive portal, say), that nests too deep, or that sends one of the record's fields with the
// wrong type fails the filling as a whole: a broken reply never yields a made-up name.

#include <optional>
#include <string>
#include <string_view>

namespace game {

struct IpInfo {
  std::string status;
  std::string country;
  std::string countryCode;
  std::string region;
  std::string regionName;
  std::string city;
  std::string zip;
  double lat = 0.0;
  double lon = 0.0;
  std::string timezone;
  std::string isp;
  std::string org;
  std::string query;
  std::string as;
};

struct IpInfo1 {
  std::string country;
  std::string short_name;
  std::string province;
  std::string city;
  std::string area;
  std::string isp;
  std::string ip;
  std::string code;
  std::string desc;
};

std::optional<IpInfo> ParseIpInfo(std::string_view body, std::string* error = nullptr);
std::optional<IpInfo1> ParseIpInfo1(std::string_view body, std::string* error = nullptr);

// The longest region name the plain-text reply may give, in code points after trimming.
inline constexpr std::size_t MaxLocationTextLength = 64;

// The plain-text reply as a region name: banCity when the text contains it, else the text with
// white space trimmed at both ends. Bytes that are not UTF-8 become U+FFFD. Nothing (with error
// set) for an empty reply, one that is markup rather than text (a captive portal's page), one
// longer than MaxLocationTextLength or one holding control characters.
std::optional<std::string> ParseLocationText(std::string_view body, std::string_view banCity,
                                             std::string* error = nullptr);

// Text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);
// Text without Unicode white space at either end.
std::string TrimWhiteSpace(std::string_view text);

}  // namespace game
