#include "engine/core/det_math.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// Everything below is double arithmetic and integer bit work: no call into the C library but
// sqrt, which IEEE 754 rounds exactly. The series are Taylor's (or atanh's) carried far enough
// that the first term left out is below a double's last bit, so the only errors are a few
// roundings of a double, far under a float's half ulp.

namespace engine::DetMath {
namespace {

constexpr double Pi = 0x1.921fb54442d18p+1;
constexpr double HalfPi = 0x1.921fb54442d18p+0;
constexpr double QuarterPi = 0x1.921fb54442d18p-1;
constexpr double SixthPi = 0x1.0c152382d7366p-1;
constexpr double TwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 in three parts; the first two have 28 significant bits, so a whole number of quarter
// turns under 2^25 times either is exact.
constexpr double HalfPi1 = 0x1.921fb54p+0;
constexpr double HalfPi2 = 0x1.10b461p-30;
constexpr double HalfPi3 = 0x1.a62633145c06ep-58;
// ln 2 in two parts; the first has 32 significant bits, so any exponent times it is exact.
constexpr double Ln2Hi = 0x1.62e42feep-1;
constexpr double Ln2Lo = 0x1.a39ef35793c76p-33;
constexpr double InvLn2 = 0x1.71547652b82fep+0;
constexpr double InvLn10 = 0x1.bcb7b1526e50ep-2;
constexpr double Sqrt2 = 0x1.6a09e667f3bcdp+0;
constexpr double Sqrt3 = 0x1.bb67ae8584caap+0;
constexpr double TanTwelfthPi = 0x1.126145e9ecd58p-2;  // 2 - sqrt(3)
// The bits of 2/pi after the point, 32 at a time: enough to reduce the largest float.
constexpr std::uint32_t TwoOverPiBits[] = {0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0,
                                           0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561};

// Below this a float's sine, tangent, arcsine and arctangent round to the float itself.
constexpr float Tiny = 0x1p-12f;

float Nan() { return std::numeric_limits<float>::quiet_NaN(); }
float Inf() { return std::numeric_limits<float>::infinity(); }

std::uint32_t Bits(float x) {
  std::uint32_t u = 0;
  std::memcpy(&u, &x, sizeof u);
  return u;
}
std::uint64_t Bits(double x) {
  std::uint64_t u = 0;
  std::memcpy(&u, &x, sizeof u);
  return u;
}
double FromBits(std::uint64_t u) {
  double x = 0.0;
  std::memcpy(&x, &u, sizeof x);
  return x;
}

bool IsNan(float x) { return (Bits(x) & 0x7fffffffu) > 0x7f800000u; }
bool IsInf(float x) { return (Bits(x) & 0x7fffffffu) == 0x7f800000u; }
bool IsFinite(float x) { return (Bits(x) & 0x7f800000u) != 0x7f800000u; }
bool SignBit(float x) { return (Bits(x) >> 31) != 0; }
float Abs(float x) {
  const std::uint32_t u = Bits(x) & 0x7fffffffu;
  float a = 0.0f;
  std::memcpy(&a, &u, sizeof a);
  return a;
}
// |magnitude| with the sign of `sign`.
double WithSignOf(double magnitude, float sign) { return SignBit(sign) ? -magnitude : magnitude; }

// 2^k for k in [-1022, 1023].
double Pow2(int k) { return FromBits(static_cast<std::uint64_t>(k + 1023) << 52); }

// The whole number nearest t (|t| < 2^51), ties to even.
double Nearest(double t) {
  constexpr double Shift = 0x1.8p52;
  return (t + Shift) - Shift;
}

// sin r and cos r for |r| <= pi/4: Taylor series to r^19 and r^20 (the next terms are below 1e-20).
double SinKernel(double r) {
  const double z = r * r;
  double p = -1.0 / 121645100408832000.0;
  p = p * z + 1.0 / 355687428096000.0;
  p = p * z - 1.0 / 1307674368000.0;
  p = p * z + 1.0 / 6227020800.0;
  p = p * z - 1.0 / 39916800.0;
  p = p * z + 1.0 / 362880.0;
  p = p * z - 1.0 / 5040.0;
  p = p * z + 1.0 / 120.0;
  p = p * z - 1.0 / 6.0;
  return r + r * z * p;
}

double CosKernel(double r) {
  const double z = r * r;
  double p = 1.0 / 2432902008176640000.0;
  p = p * z - 1.0 / 6402373705728000.0;
  p = p * z + 1.0 / 20922789888000.0;
  p = p * z - 1.0 / 87178291200.0;
  p = p * z + 1.0 / 479001600.0;
  p = p * z - 1.0 / 3628800.0;
  p = p * z + 1.0 / 40320.0;
  p = p * z - 1.0 / 720.0;
  p = p * z + 1.0 / 24.0;
  return 1.0 - 0.5 * z + z * z * p;
}

// |x| >= 2^25 as whole quarter turns (mod 4, returned) plus r radians, |r| <= pi/4. With
// |x| = m 2^s, x 2/pi mod 4 needs only the bits of 2/pi from the one worth 2^(1-s): 96 of them
// times m leave 62 bits of the fraction, more than any float's nearness to a quarter turn needs.
int ReduceLarge(float x, double& r) {
  const std::uint32_t u = Bits(x) & 0x7fffffffu;
  const int s = static_cast<int>(u >> 23) - 150;  // >= 2
  const std::uint64_t m = (u & 0x7fffffu) | 0x800000u;
  const int first = s - 2;  // that bit's index, 0 being the one worth 1/2
  const int word = first / 32;
  const int offset = first % 32;
  const std::uint64_t a = (std::uint64_t{TwoOverPiBits[word]} << 32) | TwoOverPiBits[word + 1];
  const std::uint64_t b = (std::uint64_t{TwoOverPiBits[word + 2]} << 32) | TwoOverPiBits[word + 3];
  const std::uint64_t high96 = offset != 0 ? (a << offset) | (b >> (64 - offset)) : a;
  const std::uint64_t w0 = high96 >> 32;
  const std::uint64_t w1 = high96 & 0xffffffffu;
  const std::uint64_t w2 = (b << offset) >> 32;
  // m W = p0 2^64 + p1 2^32 + p2, and x 2/pi mod 4 = m W 2^-94: keep its bits 2^95 to 2^32.
  const std::uint64_t p0 = m * w0;
  const std::uint64_t p1 = m * w1;
  const std::uint64_t p2 = m * w2;
  const std::uint64_t low = p2 + (p1 << 32);
  const std::uint64_t carry = low < p2 ? 1u : 0u;
  const std::uint64_t high = p0 + (p1 >> 32) + carry;
  const std::uint64_t top = (high << 32) | (low >> 32);
  // Two bits of quarter turns, then the fraction; a fraction of one half or more rounds up.
  const auto fraction = static_cast<std::int64_t>(top << 2);
  const int quarters = static_cast<int>(top >> 62) + (fraction < 0 ? 1 : 0);
  r = static_cast<double>(fraction) * 0x1p-64 * HalfPi;
  return quarters & 3;
}

// Finite x as whole quarter turns (mod 4, returned) plus r radians, |r| <= pi/4 (a hair over
// from rounding, which the kernels do not mind).
int Reduce(float x, double& r) {
  if (Abs(x) < 0x1p25f) {
    const double d = x;
    const double k = Nearest(d * TwoOverPi);
    r = ((d - k * HalfPi1) - k * HalfPi2) - k * HalfPi3;
    return static_cast<int>(static_cast<std::int64_t>(k) & 3);
  }
  const int quarters = ReduceLarge(Abs(x), r);
  if (!SignBit(x)) return quarters;
  r = -r;
  return (4 - quarters) & 3;
}

// atan v for |v| <= 2 - sqrt(3): the series to v^31.
double AtanSeries(double v) {
  const double z = v * v;
  double p = -1.0 / 31.0;
  p = p * z + 1.0 / 29.0;
  p = p * z - 1.0 / 27.0;
  p = p * z + 1.0 / 25.0;
  p = p * z - 1.0 / 23.0;
  p = p * z + 1.0 / 21.0;
  p = p * z - 1.0 / 19.0;
  p = p * z + 1.0 / 17.0;
  p = p * z - 1.0 / 15.0;
  p = p * z + 1.0 / 13.0;
  p = p * z - 1.0 / 11.0;
  p = p * z + 1.0 / 9.0;
  p = p * z - 1.0 / 7.0;
  p = p * z + 1.0 / 5.0;
  p = p * z - 1.0 / 3.0;
  return v + v * z * p;
}

// atan t for t >= 0 (inf too): atan t = pi/2 - atan(1/t) above 1, and
// atan t = pi/6 + atan((t sqrt3 - 1) / (sqrt3 + t)) above tan(pi/12).
double AtanD(double t) {
  const bool inverted = t > 1.0;
  if (inverted) t = 1.0 / t;
  const double a = t > TanTwelfthPi ? SixthPi + AtanSeries((t * Sqrt3 - 1.0) / (Sqrt3 + t)) : AtanSeries(t);
  return inverted ? HalfPi - a : a;
}

// e^x for |x| < 700: x = k ln2 + r with |r| <= ln2/2, e^r by its series to r^14.
double ExpD(double x) {
  const double k = Nearest(x * InvLn2);
  const double r = (x - k * Ln2Hi) - k * Ln2Lo;
  double p = 1.0 / 87178291200.0;
  p = p * r + 1.0 / 6227020800.0;
  p = p * r + 1.0 / 479001600.0;
  p = p * r + 1.0 / 39916800.0;
  p = p * r + 1.0 / 3628800.0;
  p = p * r + 1.0 / 362880.0;
  p = p * r + 1.0 / 40320.0;
  p = p * r + 1.0 / 5040.0;
  p = p * r + 1.0 / 720.0;
  p = p * r + 1.0 / 120.0;
  p = p * r + 1.0 / 24.0;
  p = p * r + 1.0 / 6.0;
  p = p * r + 0.5;
  return (1.0 + r + r * r * p) * Pow2(static_cast<int>(k));
}

// ln x for a positive normal double, as exponent e and ln m, with x = m 2^e and
// m in [sqrt(1/2), sqrt(2)]: ln m = 2 atanh((m - 1) / (m + 1)), its series to s^25.
double LogMantissa(double x, int& exponent) {
  std::uint64_t u = Bits(x);
  int e = static_cast<int>(u >> 52) - 1023;
  u = (u & 0x000fffffffffffffull) | 0x3ff0000000000000ull;
  double m = FromBits(u);
  if (m > Sqrt2) {
    m *= 0.5;
    ++e;
  }
  exponent = e;
  const double s = (m - 1.0) / (m + 1.0);
  const double z = s * s;
  double p = 1.0 / 25.0;
  p = p * z + 1.0 / 23.0;
  p = p * z + 1.0 / 21.0;
  p = p * z + 1.0 / 19.0;
  p = p * z + 1.0 / 17.0;
  p = p * z + 1.0 / 15.0;
  p = p * z + 1.0 / 13.0;
  p = p * z + 1.0 / 11.0;
  p = p * z + 1.0 / 9.0;
  p = p * z + 1.0 / 7.0;
  p = p * z + 1.0 / 5.0;
  p = p * z + 1.0 / 3.0;
  return 2.0 * s + 2.0 * s * z * p;
}

// ln x for a positive finite float.
double LogD(float x) {
  int e = 0;
  const double lm = LogMantissa(x, e);
  return e * Ln2Hi + (lm + e * Ln2Lo);
}

// NaN for NaN or below zero, -inf at zero, inf at inf; otherwise 0 and the caller goes on.
bool LogSpecial(float x, float& out) {
  if (IsNan(x) || x < 0.0f) {
    out = Nan();
  } else if (x == 0.0f) {
    out = -Inf();
  } else if (IsInf(x)) {
    out = x;
  } else {
    return false;
  }
  return true;
}

}  // namespace

float Sin(float x) {
  if (!IsFinite(x)) return Nan();
  if (Abs(x) < Tiny) return x;
  double r = 0.0;
  switch (Reduce(x, r)) {
    case 0:
      return static_cast<float>(SinKernel(r));
    case 1:
      return static_cast<float>(CosKernel(r));
    case 2:
      return static_cast<float>(-SinKernel(r));
    default:
      return static_cast<float>(-CosKernel(r));
  }
}

float Cos(float x) {
  if (!IsFinite(x)) return Nan();
  double r = 0.0;
  switch (Reduce(x, r)) {
    case 0:
      return static_cast<float>(CosKernel(r));
    case 1:
      return static_cast<float>(-SinKernel(r));
    case 2:
      return static_cast<float>(-CosKernel(r));
    default:
      return static_cast<float>(SinKernel(r));
  }
}

SineCosine SinCos(float x) {
  if (!IsFinite(x)) return {Nan(), Nan()};
  double r = 0.0;
  const int quarters = Reduce(x, r);
  const double s = SinKernel(r);
  const double c = CosKernel(r);
  const float sine = Abs(x) < Tiny ? x : static_cast<float>((quarters & 1) != 0 ? c : s);
  const float cosine = static_cast<float>((quarters & 1) != 0 ? s : c);
  switch (quarters) {
    case 0:
      return {sine, cosine};
    case 1:
      return {sine, -cosine};
    case 2:
      return {-sine, -cosine};
    default:
      return {-sine, cosine};
  }
}

float Tan(float x) {
  if (!IsFinite(x)) return Nan();
  if (Abs(x) < Tiny) return x;
  double r = 0.0;
  const int quarters = Reduce(x, r);
  const double s = SinKernel(r);
  const double c = CosKernel(r);
  return static_cast<float>((quarters & 1) != 0 ? -c / s : s / c);
}

float Asin(float x) {
  if (IsNan(x) || Abs(x) > 1.0f) return Nan();
  if (Abs(x) < Tiny) return x;
  const double a = Abs(x);
  return static_cast<float>(WithSignOf(AtanD(a / std::sqrt(1.0 - a * a)), x));
}

float Acos(float x) {
  if (IsNan(x) || Abs(x) > 1.0f) return Nan();
  const double d = x;
  const double a = AtanD(std::sqrt(1.0 - d * d) / (d < 0.0 ? -d : d));
  return static_cast<float>(d < 0.0 ? Pi - a : a);
}

float Atan(float x) {
  if (IsNan(x)) return Nan();
  if (Abs(x) < Tiny) return x;
  return static_cast<float>(WithSignOf(AtanD(Abs(x)), x));
}

float Atan2(float y, float x) {
  if (IsNan(x) || IsNan(y)) return Nan();
  const double ay = Abs(y);
  const double ax = Abs(x);
  double a = 0.0;
  if (IsInf(x) && IsInf(y)) {
    a = QuarterPi;
  } else if (ay != 0.0) {
    a = AtanD(ay / ax);  // x = 0: inf, so pi/2
  }
  if (SignBit(x)) a = Pi - a;
  return static_cast<float>(WithSignOf(a, y));
}

float Exp(float x) {
  if (IsNan(x)) return Nan();
  if (x > 89.0f) return Inf();
  if (x < -104.0f) return 0.0f;
  return static_cast<float>(ExpD(x));
}

float Exp2(float x) {
  if (IsNan(x)) return Nan();
  if (x >= 128.0f) return Inf();
  if (x < -150.0f) return 0.0f;
  const double k = Nearest(x);
  const double f = static_cast<double>(x) - k;  // exact, |f| <= 1/2
  const double ln2 = Ln2Hi + Ln2Lo;
  return static_cast<float>(ExpD(f * ln2) * Pow2(static_cast<int>(k)));
}

float Log(float x) {
  float special = 0.0f;
  if (LogSpecial(x, special)) return special;
  return static_cast<float>(LogD(x));
}

float Log2(float x) {
  float special = 0.0f;
  if (LogSpecial(x, special)) return special;
  int e = 0;
  const double lm = LogMantissa(x, e);
  return static_cast<float>(e + lm * InvLn2);
}

float Log10(float x) {
  float special = 0.0f;
  if (LogSpecial(x, special)) return special;
  return static_cast<float>(LogD(x) * InvLn10);
}

float Pow(float x, float y) {
  if (y == 0.0f || x == 1.0f) return 1.0f;
  if (IsNan(x) || IsNan(y)) return Nan();
  const float ax = Abs(x);
  if (IsInf(y)) {
    if (ax == 1.0f) return 1.0f;  // (-1)^inf
    return (ax < 1.0f) == (y < 0.0f) ? Inf() : 0.0f;
  }
  const float ay = Abs(y);
  bool whole = true;  // every float from 2^24 up is an even whole number
  bool odd = false;
  if (ay < 0x1p24f) {
    const auto i = static_cast<std::int32_t>(ay);
    whole = static_cast<float>(i) == ay;
    odd = whole && (i & 1) != 0;
  }
  if (x < 0.0f && !whole) return Nan();
  const bool negative = SignBit(x) && odd;
  const float sign = negative ? -1.0f : 1.0f;
  if (ax == 0.0f) return sign * (y < 0.0f ? Inf() : 0.0f);
  if (IsInf(ax)) return sign * (y < 0.0f ? 0.0f : Inf());
  const double t = static_cast<double>(y) * LogD(ax);
  if (t > 89.0) return sign * Inf();
  if (t < -104.0) return sign * 0.0f;
  return sign * static_cast<float>(ExpD(t));
}

glm::quat AngleAxis(float radians, glm::vec3 axis) {
  const SineCosine half = SinCos(radians * 0.5f);
  return glm::quat(half.Cos, axis.x * half.Sin, axis.y * half.Sin, axis.z * half.Sin);
}

}  // namespace engine::DetMath
