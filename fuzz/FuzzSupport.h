// What every fuzz target shares: the rule that decides whether an outcome is
// a fault. A reader may succeed or raise ESWFError with a message for the
// user; anything else (another exception, an empty message, a sanitizer
// report, a broken promise about our own output) stops the run.
#pragma once

#include "base/SWFErrors.h"

#include <cstdio>
#include <cstdlib>

// Runs step; an ESWFError with a message is a clean refusal. Returns whether
// step succeeded.
template <typename Step>
bool Attempt(Step&& step)
{
  try {
    step();
    return true;
  } catch (const ESWFError& error) {
    if (error.what()[0] == '\0') {
      std::fprintf(stderr, "ESWFError without a message\n");
      std::abort();
    }
    return false;
  }
}

// A promise about our own output that does not hold.
[[noreturn]] inline void Broken(const char* what)
{
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}
