#pragma once
// Numbers to text and back in the shortest form that reads back to the same value, the
// form std::to_chars and std::from_chars give. Where the standard library lacks their
// floating-point forms (the web build's), a portable equivalent gives the same text.
#include <charconv>
#include <type_traits>

namespace lf {

/// Writes `v` into [first, last) as std::to_chars(first, last, v) would; returns the end.
char* FloatToChars(char* first, char* last, float v);

std::from_chars_result FromChars(const char* first, const char* last, float& v);
std::from_chars_result FromChars(const char* first, const char* last, double& v);
template <class T>
requires std::is_integral_v<T> std::from_chars_result FromChars(const char* first, const char* last, T& v) {
  return std::from_chars(first, last, v);
}

/// The portable forms, on every platform, so that they can be checked against the standard ones.
namespace portable {
char* FloatToChars(char* first, char* last, float v);
std::from_chars_result FromChars(const char* first, const char* last, float& v);
std::from_chars_result FromChars(const char* first, const char* last, double& v);
}  // namespace portable

}  // namespace lf
