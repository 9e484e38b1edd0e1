/*
 * Splits a command's arguments into options, looked up in the command's table of TOptionSpec, and
 * positionals kept in order, raising EUsageError for anything that does not fit. Each argument is
 * classed once, from left to right, so an option that takes a separate value consumes the argument
 * after it. Later lookups go through the map filled here, where a flag's value is empty.
 * ParseTagChoice then reads an INDEX positional.
 */
#include "CommandLine.h"

#include "base/SWFErrors.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace {

const TOptionSpec* FindOption(std::span<const TOptionSpec> options, std::string_view name)
{
  // Linear search over the command's table: the first spec with that name wins, and a name that is
  // not there gives nullptr.
  const auto found = std::find_if(options.begin(), options.end(),
                                  [&](const TOptionSpec& spec) { return spec.Name == name; });
  return found == options.end() ? nullptr : &*found;
}

// "-1" is a (bad) tag number rather than an option, and "-" a file name.
bool LooksLikeOption(const std::string& argument)
{
  return argument.size() > 1 && argument[0] == '-' && !(argument[1] >= '0' && argument[1] <= '9');
}

} // namespace

TCommandLine::TCommandLine(std::span<const std::string> arguments, std::span<const TOptionSpec> options)
{
  // Set by a bare "--". From then on even "--help" is taken as a positional.
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || !LooksLikeOption(argument)) {
      FPositionals.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "--help" || argument == "-h") {
      FHelp = true;
      continue;
    }
    const size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const TOptionSpec* spec = FindOption(options, name);
    // "-j4" as "-j 4", for short options that take a value.
    const TOptionSpec* attached = argument[1] != '-' ? FindOption(options, argument.substr(0, 2)) : nullptr;
    // This applies only when the whole text, e.g. "-j4", is not itself a known option, because a
    // spec named "-j4" wins over "-j" with the value "4". If "-j" takes no value, "-j4" is an
    // unknown option.
    if (!spec && attached && attached->TakesValue) {
      FOptions[argument.substr(0, 2)] = argument.substr(2);
      continue;
    }
    if (!spec)
      throw EUsageError(Format("unknown option '%s'", argument.c_str()));
    if (!spec->TakesValue) {
      if (equals != std::string::npos)
        throw EUsageError(Format("option '%s' takes no value", name.c_str()));
      // Inserting an empty value is what makes Has true for a flag. A repeated option keeps its
      // last value.
      FOptions[name];
    } else if (equals != std::string::npos) {
      FOptions[name] = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken even when it starts with '-', so "-o -x" gives "-o" the value
      // "-x".
      FOptions[name] = arguments[++i];
    } else {
      throw EUsageError(Format("option '%s' needs a value", name.c_str()));
    }
  }
}

std::optional<std::string> TCommandLine::Value(std::string_view option) const
{
  const auto found = FOptions.find(std::string(option));
  // A flag is stored with an empty string, so Value returns "" for it rather than none.
  if (found == FOptions.end())
    return std::nullopt;
  return found->second;
}

void TCommandLine::RequirePositionals(std::span<const std::string_view> names) const
{
  // With too few positionals, the first absent name is reported: {"a.swf"} against {"FILE",
  // "INDEX"} gives "missing INDEX". %.*s prints the name by its length, because a string_view need
  // not end in a null.
  if (FPositionals.size() < names.size())
    throw EUsageError(Format("missing %.*s", static_cast<int>(names[FPositionals.size()].size()),
                             names[FPositionals.size()].data()));
  if (FPositionals.size() > names.size())
    throw EUsageError(Format("unexpected argument '%s'", FPositionals[names.size()].c_str()));
}

TTagChoice ParseTagChoice(const std::string& text)
{
  const bool byCharacter = !text.empty() && text[0] == '@';
  const std::string_view digits = std::string_view(text).substr(byCharacter ? 1 : 0);
  uint64_t value = 0;
  const char* const end = digits.data() + digits.size();
  // from_chars reads digits only, so a sign, a space or a trailing letter leaves stop short of end
  // and the text is not whole. On overflow it still consumes every digit.
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  const bool whole = !digits.empty() && stop == end;
  if (byCharacter) {
    // A character id must fit in 16 bits: "@65536" raises, and so does an id whose digits overflow
    // uint64_t.
    if (!whole || error != std::errc() || value > UINT16_MAX)
      throw EUsageError(Format("@ must be followed by a character id (0 to 65535), not '%s'", text.c_str()));
    return {true, static_cast<size_t>(value)};
  }
  // Too many digits is a number still, just of no tag there is.
  if (whole && error == std::errc::result_out_of_range)
    return {false, SIZE_MAX};
  if (!whole || error != std::errc())
    throw EUsageError(
        Format("INDEX must be a tag number (0, 1, 2, ...) or @ and a character id (@12), not '%s'", text.c_str()));
  return {false, static_cast<size_t>(value)};
}
