// Names for the cases of parameterised tests: readable in the test list, and
// made of letters, digits and underscores as GoogleTest requires.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// "one byte short (alpha)" -> "one_byte_short_alpha": every run of other
// characters becomes one underscore, none at either end.
std::string CaseName(std::string_view text);

// A name generator for INSTANTIATE_TEST_SUITE_P that names each case by the
// text describe gives for it: a field, NamedBy(&TCase::Name), or a function.
template <typename Describe>
auto NamedBy(Describe describe)
{
  return [describe](const auto& info) { return CaseName(std::invoke(describe, info.param)); };
}
