/*
 * Compares the GL constants and entry-point types the renderer declares itself with those of the
 * system's headers, by name, through maps filled in another source file.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeinfo>

#include "gl_api.h"
#include "gl_constant_names.h"

// Only plain strings and numbers cross between the files, so the two sets of declarations never
// clash.
std::map<std::string, unsigned long long> ReferenceGlConstants();
std::map<std::string, std::string> ReferenceGlFunctionTypes();

namespace {

TEST(GlDeclarations, EveryConstantHasTheSystemHeadersValue) {
  const std::map<std::string, unsigned long long> reference = ReferenceGlConstants();
  std::map<std::string, unsigned long long> ours;
#define BURRAK_GL_VALUE(name) ours[#name] = static_cast<unsigned long long>(name);
  BURRAK_GL_CONSTANT_NAMES(BURRAK_GL_VALUE)
#undef BURRAK_GL_VALUE
  ASSERT_EQ(ours.size(), reference.size());
  for (const auto& [name, value] : ours) EXPECT_EQ(value, reference.at(name)) << name;
}

TEST(GlDeclarations, EveryEntryPointHasTheSystemHeadersSignature) {
  const std::map<std::string, std::string> reference = ReferenceGlFunctionTypes();
  std::size_t count = 0;
// Types are compared by their typeid names; count also catches an entry listed twice, which the
// map would fold into one.
#define BURRAK_GL_TYPE(pfn, entry)                               \
  EXPECT_EQ(typeid(pfn).name(), reference.at(#entry)) << #entry; \
  ++count;
  BURRAK_GL_FUNCTIONS(BURRAK_GL_TYPE)
#undef BURRAK_GL_TYPE
  EXPECT_EQ(count, reference.size());
}

}  // namespace
