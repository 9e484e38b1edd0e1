// The arguments of one command: options by name, the rest in order.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Arguments that do not fit the command: exit status 2 and a hint to --help.
class EUsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct TOptionSpec {
  std::string_view Name;  // "--json", "-o"
  bool TakesValue = false;
};

class TCommandLine {
public:
  // Options may stand anywhere; "--name=value" and "--name value" are alike,
  // and so are "-j4" and "-j 4" for a short option that takes a value;
  // after "--" every argument is positional. "--help" and "-h" set Help.
  // Unknown options and options without their value raise EUsageError.
  TCommandLine(std::span<const std::string> arguments, std::span<const TOptionSpec> options);

  bool Help() const { return FHelp; }
  bool Has(std::string_view option) const { return FOptions.count(std::string(option)) > 0; }
  // The value of an option that takes one; none when it was not given.
  std::optional<std::string> Value(std::string_view option) const;

  const std::vector<std::string>& Positionals() const { return FPositionals; }
  // Raises EUsageError unless there is exactly one positional argument for
  // each of names, e.g. {"FILE", "INDEX"}, which the message names.
  void RequirePositionals(std::span<const std::string_view> names) const;

private:
  bool FHelp = false;
  std::map<std::string, std::string> FOptions;
  std::vector<std::string> FPositionals;
};

// An INDEX argument: a tag number from 0 on, in decimal ("12"), or a
// character id behind an at sign ("@12").
struct TTagChoice {
  bool ByCharacter = false;
  // The tag number (SIZE_MAX for one too large for any movie), or the
  // character id.
  size_t Value = 0;
};
TTagChoice ParseTagChoice(const std::string& text);
