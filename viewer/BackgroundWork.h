// Long work of the window on a thread of its own. The caller waits for it in
// an event loop of its own, so that the window goes on repainting and its
// timers fire, and then gets the work's result, or its failure thrown again,
// as if the work had run in place.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class TBackgroundWork {
public:
  // The work must touch nothing that the caller's thread reads meanwhile:
  // what it is given, it has to itself until it returns.
  template <class TWork>
  static std::invoke_result_t<TWork&> Run(TWork work)
  {
    using TResult = std::invoke_result_t<TWork&>;
    std::exception_ptr failure;
    if constexpr (std::is_void_v<TResult>) {
      RunAndWait([&] {
        try {
          work();
        } catch (...) {
          failure = std::current_exception();
        }
      });
      if (failure)
        std::rethrow_exception(failure);
    } else {
      std::optional<TResult> result;
      RunAndWait([&] {
        try {
          result.emplace(work());
        } catch (...) {
          failure = std::current_exception();
        }
      });
      if (failure)
        std::rethrow_exception(failure);
      return std::move(*result);
    }
  }

private:
  // Starts a thread for the function and returns once it has ended; the
  // function throws nothing.
  static void RunAndWait(const std::function<void()>& work);
};
