#pragma once
// The float functions the game's results go through, the same to the bit on every CPU and C
// library. The C library's sin, exp, pow... differ in their last bits between platforms (glibc,
// the phone's bionic, the browser's musl), and one such bit in a look angle or a blast radius
// grows into a different run. These are computed in double with +, -, *, / and sqrt alone
// (exactly rounded by IEEE 754 everywhere; the tree builds without fused multiply-adds) and
// rounded to float once, so they are within an ulp of the true value and identical everywhere.
//   Sin, Cos, SinCos, Tan   radians; any finite argument (exact reduction); NaN for inf or NaN
//   Asin, Acos              NaN outside [-1, 1]
//   Atan, Atan2             C's quadrants and signed zeros (Atan2(0, -0) = pi)
//   Exp, Exp2               overflow to inf, underflow to 0
//   Log, Log2, Log10        -inf at 0, NaN below; Log2 of a power of two is exact
//   Pow                     C's special cases (Pow(x, 0) = 1, negative bases with whole exponents)
//   AngleAxis               glm::angleAxis through Sin and Cos
// sqrt, fmod, remainder, floor, round and the like are exact operations in every C library and
// need no copy here. Every NaN these return is the same quiet NaN.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine::DetMath {

float Sin(float x);
float Cos(float x);
struct SineCosine {
  float Sin;
  float Cos;
};
SineCosine SinCos(float x);
float Tan(float x);
float Asin(float x);
float Acos(float x);
float Atan(float x);
float Atan2(float y, float x);
float Exp(float x);
float Exp2(float x);
float Log(float x);
float Log2(float x);
float Log10(float x);
float Pow(float x, float y);

// The rotation of `radians` about the unit `axis`, as glm::angleAxis.
glm::quat AngleAxis(float radians, glm::vec3 axis);

}  // namespace engine::DetMath
