/*
 * Holds the float functions of DetMath to three demands: results within an ulp of the C library's
 * double ones, C's answers at the edge cases, and the same bits on every platform. Ordered and
 * Ulps measure distance for the accuracy tests, while Same compares bits for the exact ones.
 * UnaryCases pairs each one-argument function with its references and arguments, and both the
 * accuracy test and the final hash walk that table. Changing its entries, their order or the walk
 * in Arguments therefore changes the expected hash as well.
 */
#include "engine/core/det_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

namespace {

namespace dm = engine::DetMath;

constexpr float Inf = std::numeric_limits<float>::infinity();
// Also stands in for every NaN in the hash, because the sign and payload of a NaN result can
// differ between CPUs.
constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
constexpr float Max = std::numeric_limits<float>::max();
// The smallest positive float, 2^-149, whose bit pattern is 1.
constexpr float MinSub = std::numeric_limits<float>::denorm_min();

// Copying is the defined way to read a float's bits; a pointer cast would break the aliasing
// rules.
std::uint32_t Bits(float x) {
  std::uint32_t u = 0;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

// Floats in order as integers, so the distance between two is their distance in ulps.
std::int64_t Ordered(float x) {
  const std::uint32_t u = Bits(x);
  // Floats store sign and magnitude, so a negative one becomes its negated magnitude. Both zeros
  // map to 0, and MinSub and -MinSub are 2 apart. Infinity comes right after Max, so overflowing
  // one step too early counts as a single ulp.
  return (u >> 31) != 0 ? -static_cast<std::int64_t>(u & 0x7fffffffu) : static_cast<std::int64_t>(u);
}
// The distance between large floats of opposite sign does not fit in a signed 32-bit integer,
// hence 64 bits. The result means nothing when both arguments are NaN, so callers sort that case
// out first.
std::int64_t Ulps(float a, float b) {
  const std::int64_t d = Ordered(a) - Ordered(b);
  return d < 0 ? -d : d;
}

// The same value to the bit (NaN is NaN, and the sign of a zero counts).
bool Same(float a, float b) { return (std::isnan(a) && std::isnan(b)) || Bits(a) == Bits(b); }

// Arguments over a function's domain: hand-picked ones (near the quarter turns, where a reduction
// loses most; the ends of the ranges) and an even walk of bit patterns in [lo, hi].
std::vector<float> Arguments(float lo, float hi, std::vector<float> picked) {
  std::vector<float> out = std::move(picked);
  const std::int64_t a = Ordered(lo);
  const std::int64_t b = Ordered(hi);
  constexpr int Steps = 20000;
  for (int i = 0; i <= Steps; ++i) {
    // Walking bit patterns gives each power of two the same share of arguments, so tiny values are
    // tested as densely as large ones. Both ends are included: i = 0 gives lo and i = Steps gives
    // hi. The product reaches about 8.6e13, which needs the 64-bit type.
    const std::int64_t o = a + (b - a) * i / Steps;
    // Undoes Ordered: o = -1 becomes 0x80000001, the negative float nearest zero. An o of 0 gives
    // +0, so -0 is tested only where a caller picks it.
    const std::uint32_t u = o < 0 ? (static_cast<std::uint32_t>(-o) | 0x80000000u) : static_cast<std::uint32_t>(o);
    float x = 0.0f;
    std::memcpy(&x, &u, sizeof x);
    out.push_back(x);
  }
  return out;
}

// One row of the accuracy table. The function pointers are filled from lambdas without captures,
// whose parameter type selects the float or the double overload of the C library.
struct Unary {
  std::string Name;
  float (*Ours)(float);
  float (*Libm)(float);
  double (*Reference)(double);  // the C library's double function: nearly exact for a float
  std::vector<float> Args;
};

// 355 lies very close to 113 pi and -710 to -226 pi, so their sines are nearly zero and an inexact
// reduction would lose most of the digits. The first five are multiples of a quarter pi, rounded
// to float.
const std::vector<float> Angles = {0.7853982f, 1.5707964f, 3.1415927f, 4.712389f,   6.2831855f,  100.0f,
                                   355.0f,     -710.0f,    1e5f,       16777216.0f, 33554432.0f, 1e10f,
                                   1e30f,      Max,        -Max,       3e38f,       1e-30f,      MinSub};

// The ranges follow what a float can hold. Exp is walked from -104 to 88.7 because e^x passes Max
// just above 88.72 and rounds to zero just below -103.97. The logarithms are walked over all
// positive floats, from MinSub to Max.
std::vector<Unary> UnaryCases() {
  return {
      {"Sin", dm::Sin, [](float x) { return std::sin(x); }, [](double x) { return std::sin(x); },
       Arguments(-1e6f, 1e6f, Angles)},
      {"Cos", dm::Cos, [](float x) { return std::cos(x); }, [](double x) { return std::cos(x); },
       Arguments(-1e6f, 1e6f, Angles)},
      {"Tan", dm::Tan, [](float x) { return std::tan(x); }, [](double x) { return std::tan(x); },
       Arguments(-1e4f, 1e4f, Angles)},
      {"Asin", dm::Asin, [](float x) { return std::asin(x); }, [](double x) { return std::asin(x); },
       Arguments(-1.0f, 1.0f, {0.5f, 0.99999994f, -0.99999994f, 1e-20f})},
      {"Acos", dm::Acos, [](float x) { return std::acos(x); }, [](double x) { return std::acos(x); },
       Arguments(-1.0f, 1.0f, {0.5f, 0.99999994f, -0.99999994f, 1e-20f})},
      {"Atan", dm::Atan, [](float x) { return std::atan(x); }, [](double x) { return std::atan(x); },
       Arguments(-1e8f, 1e8f, {0.2679492f, 0.57735026f, 1.0f, -1.0f, 1e30f, Max})},
      {"Exp", dm::Exp, [](float x) { return std::exp(x); }, [](double x) { return std::exp(x); },
       Arguments(-104.0f, 88.7f, {0.5f, -0.5f, 88.72283f, -87.33654f, -103.97f, 1e-10f})},
      {"Exp2", dm::Exp2, [](float x) { return std::exp2(x); }, [](double x) { return std::exp2(x); },
       Arguments(-150.0f, 127.99f, {0.5f, -126.5f, -149.5f, 127.999f})},
      {"Log", dm::Log, [](float x) { return std::log(x); }, [](double x) { return std::log(x); },
       Arguments(MinSub, Max, {1.0f, 0.99999994f, 1.0000001f, 2.0f, 0.70710677f, 1.4142135f})},
      {"Log2", dm::Log2, [](float x) { return std::log2(x); }, [](double x) { return std::log2(x); },
       Arguments(MinSub, Max, {0.99999994f, 1.0000001f, 3.0f})},
      {"Log10", dm::Log10, [](float x) { return std::log10(x); }, [](double x) { return std::log10(x); },
       Arguments(MinSub, Max, {0.99999994f, 1.0000001f, 0.1f, 1e-30f})},
  };
}

TEST(DetMath, EveryFunctionIsWithinAnUlpOfTheTrueValueAndTwoOfTheCLibrary) {
  for (const Unary& f : UnaryCases()) {
    std::int64_t worst = 0;
    std::int64_t worstLibm = 0;
    float at = 0.0f;
    for (float x : f.Args) {
      const float ours = f.Ours(x);
      // The double result is rounded once to float, which gives the nearest float in nearly every
      // case.
      const float truth = static_cast<float>(f.Reference(x));
      // NaN has no place in the ulp order, so it is checked by kind and kept out of the worst
      // distance.
      if (std::isnan(truth)) {
        EXPECT_TRUE(std::isnan(ours)) << f.Name << "(" << x << ")";
        continue;
      }
      const std::int64_t e = Ulps(ours, truth);
      // Only the worst argument is kept, so a bad function reports one line instead of thousands.
      if (e > worst) {
        worst = e;
        at = x;
      }
      worstLibm = std::max(worstLibm, Ulps(ours, f.Libm(x)));
    }
    EXPECT_LE(worst, 1) << f.Name << " at " << at;
    // Two results that are each within an ulp of the truth can lie two apart, one on either side
    // of it.
    EXPECT_LE(worstLibm, 2) << f.Name;
  }
}

TEST(DetMath, TwoArgumentFunctionsAreWithinAnUlpOfTheTrueValue) {
  // 20007 values of x against 11 of y, about 220000 pairs for each function.
  const std::vector<float> xs = Arguments(-50.0f, 50.0f, {0.0f, -0.0f, 1.0f, -1.0f, 1e-30f, 1e30f});
  const std::vector<float> ys = {0.0f, -0.0f, 0.5f, -0.5f, 1.0f, -2.0f, 3.0f, 0.1f, 1e-20f, 7.25f, -1e20f};
  std::int64_t worstAtan2 = 0;
  std::int64_t worstPow = 0;
  for (float x : xs) {
    for (float y : ys) {
      // The arguments go in as y, x, as in C. Ulps sees both zeros as equal, so the sign of a zero
      // result is left to the edge cases below.
      worstAtan2 = std::max(worstAtan2, Ulps(dm::Atan2(y, x), static_cast<float>(std::atan2(double{y}, double{x}))));
      // The absolute value is taken because a negative base with a fractional exponent such as 0.5
      // gives NaN.
      const float base = std::fabs(x) * 0.2f;  // up to 10, so most powers stay finite
      const auto truth = static_cast<float>(std::pow(double{base}, double{y}));
      // Skips powers that overflow and zero raised to a negative exponent; the edge cases below
      // check infinite results by name.
      if (std::isfinite(truth)) worstPow = std::max(worstPow, Ulps(dm::Pow(base, y), truth));
    }
  }
  EXPECT_LE(worstAtan2, 1);
  EXPECT_LE(worstPow, 1);
}

TEST(DetMath, EdgeCasesAreWhatCSays) {
  struct Case {
    std::string What;
    float Got;
    float Want;
  };
  // The literals round to the floats nearest pi and half pi, and those exact bits are expected.
  const float pi = 3.14159265f;
  const float halfPi = 1.57079633f;
  // The less obvious rules: Pow gives 1 for an exponent of 0 or a base of 1 even when the other
  // argument is NaN. A negative base, -0 included, passes its sign on only for odd whole
  // exponents, so Pow(-0, -1) is -Inf but Pow(-0, -2) is Inf. The sign survives overflow too, as
  // in Pow(-10, 39). Results beyond Max, about 3.4e38, become Inf, and 1e-46 is less than half of
  // MinSub and becomes 0.
  const std::vector<Case> cases = {
      {"Sin(0)", dm::Sin(0.0f), 0.0f},
      {"Sin(-0)", dm::Sin(-0.0f), -0.0f},
      {"Sin(inf)", dm::Sin(Inf), Nan},
      {"Sin(nan)", dm::Sin(Nan), Nan},
      {"Sin(tiny)", dm::Sin(1e-30f), 1e-30f},
      {"Cos(0)", dm::Cos(0.0f), 1.0f},
      {"Cos(-inf)", dm::Cos(-Inf), Nan},
      {"Tan(-0)", dm::Tan(-0.0f), -0.0f},
      {"Tan(inf)", dm::Tan(Inf), Nan},
      {"Asin(1)", dm::Asin(1.0f), halfPi},
      {"Asin(-0)", dm::Asin(-0.0f), -0.0f},
      {"Asin(1.0000001)", dm::Asin(1.0000001f), Nan},
      {"Acos(1)", dm::Acos(1.0f), 0.0f},
      {"Acos(-1)", dm::Acos(-1.0f), pi},
      {"Acos(-2)", dm::Acos(-2.0f), Nan},
      {"Atan(inf)", dm::Atan(Inf), halfPi},
      {"Atan(-inf)", dm::Atan(-Inf), -halfPi},
      {"Atan(-0)", dm::Atan(-0.0f), -0.0f},
      {"Atan2(0, 0)", dm::Atan2(0.0f, 0.0f), 0.0f},
      {"Atan2(-0, 0)", dm::Atan2(-0.0f, 0.0f), -0.0f},
      {"Atan2(0, -0)", dm::Atan2(0.0f, -0.0f), pi},
      {"Atan2(-0, -0)", dm::Atan2(-0.0f, -0.0f), -pi},
      {"Atan2(0, -1)", dm::Atan2(0.0f, -1.0f), pi},
      {"Atan2(1, 0)", dm::Atan2(1.0f, 0.0f), halfPi},
      {"Atan2(-1, -0)", dm::Atan2(-1.0f, -0.0f), -halfPi},
      {"Atan2(1, -inf)", dm::Atan2(1.0f, -Inf), pi},
      {"Atan2(-1, inf)", dm::Atan2(-1.0f, Inf), -0.0f},
      {"Atan2(inf, inf)", dm::Atan2(Inf, Inf), 0.785398163f},
      {"Atan2(inf, -inf)", dm::Atan2(Inf, -Inf), 2.35619449f},
      {"Atan2(nan, 1)", dm::Atan2(Nan, 1.0f), Nan},
      {"Exp(0)", dm::Exp(0.0f), 1.0f},
      {"Exp(-0)", dm::Exp(-0.0f), 1.0f},
      {"Exp(inf)", dm::Exp(Inf), Inf},
      {"Exp(-inf)", dm::Exp(-Inf), 0.0f},
      {"Exp(89)", dm::Exp(89.0f), Inf},
      {"Exp(-200)", dm::Exp(-200.0f), 0.0f},
      {"Exp(nan)", dm::Exp(Nan), Nan},
      {"Exp2(3)", dm::Exp2(3.0f), 8.0f},
      {"Exp2(-149)", dm::Exp2(-149.0f), MinSub},
      {"Exp2(128)", dm::Exp2(128.0f), Inf},
      {"Exp2(-inf)", dm::Exp2(-Inf), 0.0f},
      {"Log(1)", dm::Log(1.0f), 0.0f},
      {"Log(0)", dm::Log(0.0f), -Inf},
      {"Log(-0)", dm::Log(-0.0f), -Inf},
      {"Log(-1)", dm::Log(-1.0f), Nan},
      {"Log(inf)", dm::Log(Inf), Inf},
      {"Log(-inf)", dm::Log(-Inf), Nan},
      {"Log2(1024)", dm::Log2(1024.0f), 10.0f},
      {"Log2(2^-149)", dm::Log2(MinSub), -149.0f},
      {"Log10(1000)", dm::Log10(1000.0f), 3.0f},
      {"Log10(1e-10)", dm::Log10(1e-10f), -10.0f},
      {"Pow(nan, 0)", dm::Pow(Nan, 0.0f), 1.0f},
      {"Pow(1, nan)", dm::Pow(1.0f, Nan), 1.0f},
      {"Pow(2, nan)", dm::Pow(2.0f, Nan), Nan},
      {"Pow(-1, inf)", dm::Pow(-1.0f, Inf), 1.0f},
      {"Pow(0.5, inf)", dm::Pow(0.5f, Inf), 0.0f},
      {"Pow(0.5, -inf)", dm::Pow(0.5f, -Inf), Inf},
      {"Pow(2, inf)", dm::Pow(2.0f, Inf), Inf},
      {"Pow(2, -inf)", dm::Pow(2.0f, -Inf), 0.0f},
      {"Pow(2, 10)", dm::Pow(2.0f, 10.0f), 1024.0f},
      {"Pow(-2, 3)", dm::Pow(-2.0f, 3.0f), -8.0f},
      {"Pow(-2, 2)", dm::Pow(-2.0f, 2.0f), 4.0f},
      {"Pow(-2, 0.5)", dm::Pow(-2.0f, 0.5f), Nan},
      {"Pow(-2, 2^30)", dm::Pow(-2.0f, 1073741824.0f), Inf},
      {"Pow(9, 0.5)", dm::Pow(9.0f, 0.5f), 3.0f},
      {"Pow(0, -1)", dm::Pow(0.0f, -1.0f), Inf},
      {"Pow(-0, -1)", dm::Pow(-0.0f, -1.0f), -Inf},
      {"Pow(-0, -2)", dm::Pow(-0.0f, -2.0f), Inf},
      {"Pow(-0, 3)", dm::Pow(-0.0f, 3.0f), -0.0f},
      {"Pow(-0, 0.5)", dm::Pow(-0.0f, 0.5f), 0.0f},
      {"Pow(inf, -1)", dm::Pow(Inf, -1.0f), 0.0f},
      {"Pow(-inf, 3)", dm::Pow(-Inf, 3.0f), -Inf},
      {"Pow(-inf, -3)", dm::Pow(-Inf, -3.0f), -0.0f},
      {"Pow(10, 39)", dm::Pow(10.0f, 39.0f), Inf},
      {"Pow(10, -46)", dm::Pow(10.0f, -46.0f), 0.0f},
      {"Pow(-10, 39)", dm::Pow(-10.0f, 39.0f), -Inf},
  };
  // Compared with Same instead of ==, which would take 0 for -0 and fail every NaN.
  for (const Case& c : cases) EXPECT_TRUE(Same(c.Got, c.Want)) << c.What << " = " << c.Got << ", not " << c.Want;
}

TEST(DetMath, HugeAnglesGiveTheSineOfTheFloatItself) {
  // A float that large is a whole number; its sine is still that of the exact value, as the C
  // library's (which reduce exactly too) within an ulp, and the pair stays on the unit circle.
  for (float x : {1e8f, -3e9f, 1e20f, 1e30f, -1e38f, Max}) {
    // Widening to double is exact, so the reference gets the very same angle.
    EXPECT_LE(Ulps(dm::Sin(x), static_cast<float>(std::sin(double{x}))), 1) << x;
    EXPECT_LE(Ulps(dm::Cos(x), static_cast<float>(std::cos(double{x}))), 1) << x;
    const dm::SineCosine sc = dm::SinCos(x);
    // A pair taken from the wrong quadrant would still lie on the circle; the next test rules that
    // out by matching SinCos to Sin and Cos.
    EXPECT_NEAR(sc.Sin * sc.Sin + sc.Cos * sc.Cos, 1.0f, 1e-6f) << x;
  }
}

TEST(DetMath, SinCosAndAngleAxisAgreeWithTheirParts) {
  for (float x : Arguments(-100.0f, 100.0f, {-0.0f, 1e30f})) {
    const dm::SineCosine sc = dm::SinCos(x);
    // Equal to the bit, so replacing two separate calls with one SinCos changes no result. ASSERT
    // stops at the first mismatch among some 20000 arguments.
    ASSERT_TRUE(Same(sc.Sin, dm::Sin(x)) && Same(sc.Cos, dm::Cos(x))) << x;
  }
  // Both functions build a unit quaternion only from an axis of length 1.
  const glm::vec3 axis = glm::normalize(glm::vec3(1.0f, 2.0f, -0.5f));
  for (float a : {0.0f, 0.3f, -2.0f, 3.1415927f, 10.0f}) {
    const glm::quat ours = dm::AngleAxis(a, axis);
    const glm::quat theirs = glm::angleAxis(a, axis);
    // The dot product of two unit quaternions is 1 only when they are equal. The negated
    // quaternion, although it is the same rotation, would give -1 and fail.
    EXPECT_NEAR(glm::dot(ours, theirs), 1.0f, 1e-6f) << a;
  }
}

// The fingerprint of every function over a fixed set of arguments. The same bits come out on
// every CPU and C library (this runs on arm64 under qemu too); a change of the code that moves
// one bit moves every game's run, so it changes this on purpose or not at all.
TEST(DetMath, TheSameBitsOnEveryPlatform) {
  std::uint64_t hash = 1469598103934665603ull;
  // Each result is folded in by an exclusive or and a multiplication that wraps modulo 2^64, so
  // the hash depends on the order of the calls as well as on their bits.
  auto mix = [&hash](float v) {
    hash ^= Bits(std::isnan(v) ? Nan : v);
    hash *= 1099511628211ull;
  };
  // Covers the table in its own order, hand-picked arguments first and then the walk. SinCos is
  // held to the same bits through its match with Sin and Cos above.
  for (const Unary& f : UnaryCases())
    for (float x : f.Args) mix(f.Ours(x));
  for (float x : Arguments(-20.0f, 20.0f, {})) {
    mix(dm::Atan2(x, 0.75f));
    mix(dm::Atan2(-1.5f, x));
    // The absolute value keeps the base from being negative, which would turn the power 1.7 into
    // NaN and hide the bits under test.
    mix(dm::Pow(std::fabs(x), 1.7f));
    mix(dm::Pow(0.3f, x));
  }
  // A mismatch prints the new hash in hexadecimal, the form of the constant here.
  EXPECT_EQ(hash, 0x6c5222c007c80ddbull) << std::hex << hash;
}

}  // namespace
