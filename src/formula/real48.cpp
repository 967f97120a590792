#include "formula/real48.h"

#include <bit>
#include <cmath>

double Real48::Round(double x) {
  if (!std::isfinite(x)) {
    overflow_ = true;
    return std::isnan(x) ? 0.0 : std::copysign(kMax, x);
  }
  // Round the 53-bit significand to 40 bits, to nearest with ties to even:
  // 13 bits go. A carry out of the significand moves into the exponent,
  // which is what rounding up to the next power of two means.
  auto bits = std::bit_cast<std::uint64_t>(x);
  bits += 0xFFF + ((bits >> 13) & 1);
  bits &= ~std::uint64_t{0x1FFF};
  const double r = std::bit_cast<double>(bits);
  const double magnitude = std::fabs(r);
  if (magnitude < kMin) return 0.0;
  if (magnitude > kMax) {
    overflow_ = true;
    return std::copysign(kMax, r);
  }
  return r;
}

Real48 operator/(Real48 a, Real48 b) {
  if (b.value_ == 0) {
    Real48::overflow_ = true;
    return Real48::FromExact(a.value_ < 0 ? -Real48::kMax : Real48::kMax);
  }
  return Real48(a.value_ / b.value_);
}

Real48 Ln(Real48 x) {
  if (x.value_ <= 0) {
    Real48::overflow_ = true;
    return Real48();
  }
  return Real48(std::log(x.value_));
}

Real48 Exp(Real48 x) {
  return Real48(std::exp(x.value_));
}

bool TruncateGuarded(Real48 x, std::int64_t& out) {
  // A value within four units in the last place of the 40-bit significand of
  // a whole number is that number; any other value is truncated.
  constexpr double kGuard = 0x1p-37;
  const double v = x.ToDouble();
  const double nearest = std::nearbyint(v);
  const double t = std::fabs(v - nearest) <= std::fabs(v) * kGuard ? nearest : std::trunc(v);
  // Every double in [-2^63, 2^63) converts exactly.
  if (!(t >= -0x1p63 && t < 0x1p63)) return false;
  out = static_cast<std::int64_t>(t);
  return true;
}
