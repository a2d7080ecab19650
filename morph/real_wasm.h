// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine's Real where the machine has no x87 (wasm): a 64-bit significand, every operation
// rounded to nearest with ties to even as the x87 rounds in its extended precision.
#include <boost/multiprecision/cpp_bin_float.hpp>

#include <cmath>
#include <concepts>
#include <cstdint>

// The value is kept in a long double, wasm's 113-bit type, which holds every 64-bit value
// exactly; each result is computed by Boost's cpp_bin_float<64>, which rounds once, correctly.
// Computing in the 113 bits and rounding again would round twice, and differ now and then.
class X87Real {
 public:
  using Float = boost::multiprecision::number<
      boost::multiprecision::cpp_bin_float<64, boost::multiprecision::digit_base_2, void, std::int32_t, -16382, 16383>,
      boost::multiprecision::et_off>;

  constexpr X87Real() = default;
  // Integers up to 64 bits and doubles fit as they are; a long double (a literal) is rounded to
  // 64 bits as the compiler rounds an x87 literal.
  template <std::integral T>
  constexpr X87Real(T x) : value_(static_cast<long double>(x)) {}
  constexpr X87Real(float x) : value_(x) {}
  constexpr X87Real(double x) : value_(x) {}
  constexpr X87Real(long double x) : value_(Round64(x)) {}

  template <typename T>
    requires std::is_arithmetic_v<T>
  constexpr explicit operator T() const {
    return static_cast<T>(value_);
  }
  // The exact value, for code that works on long double bits (frexp, ldexp, rounding).
  constexpr long double Exact() const { return value_; }
  static X87Real FromFloat(const Float& f) {
    X87Real r;
    r.value_ = f.convert_to<long double>();
    return r;
  }
  Float ToFloat() const { return Float(value_); }

  friend X87Real operator+(X87Real a, X87Real b) { return FromFloat(a.ToFloat() + b.ToFloat()); }
  friend X87Real operator-(X87Real a, X87Real b) { return FromFloat(a.ToFloat() - b.ToFloat()); }
  friend X87Real operator*(X87Real a, X87Real b) { return FromFloat(a.ToFloat() * b.ToFloat()); }
  friend X87Real operator/(X87Real a, X87Real b) { return FromFloat(a.ToFloat() / b.ToFloat()); }
  friend constexpr X87Real operator-(X87Real a) { return Raw(-a.value_); }
  friend constexpr X87Real operator+(X87Real a) { return a; }
  X87Real& operator+=(X87Real b) { return *this = *this + b; }
  X87Real& operator-=(X87Real b) { return *this = *this - b; }
  X87Real& operator*=(X87Real b) { return *this = *this * b; }
  X87Real& operator/=(X87Real b) { return *this = *this / b; }

  friend constexpr bool operator==(X87Real a, X87Real b) { return a.value_ == b.value_; }
  friend constexpr bool operator!=(X87Real a, X87Real b) { return a.value_ != b.value_; }
  friend constexpr bool operator<(X87Real a, X87Real b) { return a.value_ < b.value_; }
  friend constexpr bool operator>(X87Real a, X87Real b) { return a.value_ > b.value_; }
  friend constexpr bool operator<=(X87Real a, X87Real b) { return a.value_ <= b.value_; }
  friend constexpr bool operator>=(X87Real a, X87Real b) { return a.value_ >= b.value_; }

  static constexpr X87Real Raw(long double exact) {
    X87Real r;
    r.value_ = exact;
    return r;
  }

 private:
  // Rounds a 113-bit value to 64 bits (Veltkamp's split: exact in the wider type, to nearest).
  // Only literals and other long doubles come here, none of them halfway between two values.
  static constexpr long double Round64(long double x) {
    constexpr long double Splitter = 0x1p49L + 1;  // 2^(113 - 64) + 1
    if (!(x == x) || x - x != 0) return x;        // NaN and infinity stay what they are
    const long double c = Splitter * x;
    return c - (c - x);
  }

  long double value_ = 0;
};

// The standard functions the engine calls on its reals, for this type.
namespace std {
inline X87Real fabs(X87Real x) { return x < 0 ? -x : x; }
inline bool isnan(X87Real x) { return x != x; }
inline bool isfinite(X87Real x) { return std::isfinite(x.Exact()); }
inline X87Real sqrt(X87Real x) { return X87Real::FromFloat(boost::multiprecision::sqrt(x.ToFloat())); }
}  // namespace std
