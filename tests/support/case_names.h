#pragma once
// Names for the cases of parameterised tests: CTest lists a case by its name, so a case reads as
// what it checks ("Cases/RenderResolutionTest.Computes/full_screen_phone_the_request_itself")
// instead of the printed bytes of its parameter, which change from build to build.
//
//   INSTANTIATE_TEST_SUITE_P(Cases, MyTest, ::testing::Values(...), testsupport::NameFrom(&MyCase::Name));

#include <cctype>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace testsupport {

// A test-name identifier from free text: letters and digits kept, every other run of characters
// one underscore (gtest takes only [A-Za-z0-9_]).
inline std::string CaseIdentifier(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c)) {
      out += static_cast<char>(c);
    } else if (!out.empty() && out.back() != '_') {
      out += '_';
    }
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out.empty() ? std::string("case") : out;
}

// A name generator reading a text member of the case.
template <class Case, class Text>
auto NameFrom(Text Case::*member) {
  return [member](const ::testing::TestParamInfo<Case>& info) { return CaseIdentifier(info.param.*member); };
}

}  // namespace testsupport
