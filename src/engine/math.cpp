#include "engine/math.h"

#include <cmath>
#include <cstdint>
#include <limits>

// The game's trigonometry in plain double arithmetic (no C library calls but the exact
// ones: floor, ldexp, sqrt), so that it gives the same bits on every platform: C libraries'
// sinf, cosf, atan2f and expf differ in the last bit for some arguments, and a game that
// steers by them plays out differently in a browser than on the desktop.
namespace lf {
namespace {

constexpr double kPi = 3.14159265358979311600e+00;
// pi/2 in three parts whose products with a whole number of quarter turns are exact.
constexpr double kHalfPi1 = 1.57079632673412561417e+00;
constexpr double kHalfPi2 = 6.07710050650619224932e-11;
constexpr double kHalfPi3 = 2.02226624879595063154e-21;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;

// sin and cos on [-pi/4, pi/4]: Taylor series far past float precision.
double SinKernel(double r) {
  const double r2 = r * r;
  double p = -1.0 / 1307674368000.0;  // -1/15!
  p = p * r2 + 1.0 / 6227020800.0;    // 1/13!
  p = p * r2 - 1.0 / 39916800.0;      // 1/11!
  p = p * r2 + 1.0 / 362880.0;        // 1/9!
  p = p * r2 - 1.0 / 5040.0;          // 1/7!
  p = p * r2 + 1.0 / 120.0;           // 1/5!
  p = p * r2 - 1.0 / 6.0;             // 1/3!
  return r + r * r2 * p;
}

double CosKernel(double r) {
  const double r2 = r * r;
  double p = 1.0 / 20922789888000.0;  // 1/16!
  p = p * r2 - 1.0 / 87178291200.0;   // 1/14!
  p = p * r2 + 1.0 / 479001600.0;     // 1/12!
  p = p * r2 - 1.0 / 3628800.0;       // 1/10!
  p = p * r2 + 1.0 / 40320.0;         // 1/8!
  p = p * r2 - 1.0 / 720.0;           // 1/6!
  p = p * r2 + 1.0 / 24.0;            // 1/4!
  p = p * r2 - 0.5;                   // 1/2!
  return 1.0 + r2 * p;
}

// Quarter turns in x and the rest, in [-pi/4, pi/4] (to double precision for |x| < 2^20).
int Reduce(double x, double& r) {
  const double k = std::floor(x * kTwoOverPi + 0.5);
  r = ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
  // The quarter count modulo 4, exact for any whole k (a float past 2^63, or infinite, has no
  // 64-bit integer: sin and cos of those are NaN or meaningless, but never undefined).
  if (!std::isfinite(k)) return 0;
  const int q = int(std::fmod(k, 4.0));
  return q < 0 ? q + 4 : q;
}

double SinCos(float v, bool cosine) {
  double r;
  int quadrant = Reduce(double(v), r) + (cosine ? 1 : 0);
  switch (quadrant & 3) {
    case 0: return SinKernel(r);
    case 1: return CosKernel(r);
    case 2: return -SinKernel(r);
    default: return -CosKernel(r);
  }
}

// Both from one reduction: each is what SinCos gives for it.
void SinAndCos(float v, double& sine, double& cosine) {
  double r;
  const int quadrant = Reduce(double(v), r);
  const double s = SinKernel(r), c = CosKernel(r);
  switch (quadrant & 3) {
    case 0:
      sine = s;
      cosine = c;
      break;
    case 1:
      sine = c;
      cosine = -s;
      break;
    case 2:
      sine = -s;
      cosine = -c;
      break;
    default:
      sine = -c;
      cosine = s;
      break;
  }
}

// atan on [0, 1].
double AtanUnit(double a) {
  // Above tan(pi/8): atan(a) = pi/4 + atan((a - 1) / (a + 1)), leaving |t| <= 0.4143.
  double base = 0, t = a;
  if (a > 0.41421356237309503) {
    base = kPi / 4;
    t = (a - 1.0) / (a + 1.0);
  }
  // Halve the angle once: atan(t) = 2 atan(t / (1 + sqrt(1 + t^2))), |u| <= 0.2.
  const double u = t / (1.0 + std::sqrt(1.0 + t * t));
  const double u2 = u * u;
  double p = 0;
  for (int n = 12; n >= 1; n--) p = p * u2 + ((n & 1) ? -1.0 : 1.0) / double(2 * n + 1);
  return base + 2.0 * (u + u * u2 * p);
}

}  // namespace

float Sin(float radians) {
  if (!std::isfinite(radians)) return std::numeric_limits<float>::quiet_NaN();
  return float(SinCos(radians, false));
}

float Cos(float radians) {
  if (!std::isfinite(radians)) return std::numeric_limits<float>::quiet_NaN();
  return float(SinCos(radians, true));
}

void SinCos(float radians, float& sine, float& cosine) {
  if (!std::isfinite(radians)) {
    sine = cosine = std::numeric_limits<float>::quiet_NaN();
    return;
  }
  double s, c;
  SinAndCos(radians, s, c);
  sine = float(s);
  cosine = float(c);
}

float Atan2(float y, float x) {
  if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<float>::quiet_NaN();
  const double ax = std::fabs(double(x)), ay = std::fabs(double(y));
  double a;
  if (ax == 0 && ay == 0) a = 0;
  else if (std::isinf(ax) || std::isinf(ay)) a = std::isinf(ax) ? (std::isinf(ay) ? kPi / 4 : 0) : kPi / 2;
  else if (ay <= ax) a = AtanUnit(ay / ax);
  else a = kPi / 2 - AtanUnit(ax / ay);
  if (std::signbit(x)) a = kPi - a;
  return float(std::signbit(y) ? -a : a);
}

float Exp(float v) {
  if (std::isnan(v)) return v;
  if (v > 88.8f) return std::numeric_limits<float>::infinity();
  if (v < -104.0f) return 0.0f;
  constexpr double kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10;
  constexpr double kInvLn2 = 1.44269504088896338700e+00;
  const double x = double(v);
  const double k = std::floor(x * kInvLn2 + 0.5);
  const double r = (x - k * kLn2Hi) - k * kLn2Lo;  // |r| <= 0.35
  // Taylor series to r^12/12!, Horner from the top: 1/n! built up as 1/(n+1)! * (n+1).
  double inverse = 1.0 / 479001600.0;  // 1/12!
  double p = inverse;
  for (int n = 11; n >= 0; n--) {
    inverse *= double(n + 1);
    p = p * r + inverse;
  }
  return float(std::ldexp(p, int(k)));
}

}  // namespace lf
