#pragma once

#include <tuple>
#include <type_traits>

namespace tavri::test {

template <typename Function, auto* Slot, int Weight>
struct GlewCountedCall;

// The counting stand-in for one entry point: each call adds 1, or its argument number Weight
// (the n of a glGen call), and goes on to the entry point it replaced.
template <typename R, typename... A, auto* Slot, int Weight>
struct GlewCountedCall<R (*)(A...), Slot, Weight> {
  inline static int counted = 0;
  inline static R (*original)(A...) = nullptr;
  static R call(A... args) {
    if constexpr (Weight < 0) {
      ++counted;
    } else {
      counted += static_cast<int>(std::get<Weight>(std::tie(args...)));
    }
    return original(args...);
  }
};

/// Counts the calls to one of GLEW's entry points (`Slot`, the address of GLEW's pointer, which
/// every context calls through) while it lives, or the sum of their argument number `Weight`.
/// A new context's set-up reloads GLEW's entry points; `intact` tells whether the count still
/// sees every call.
template <auto* Slot, int Weight = -1>
class GlewCallCount {
  using Counted = GlewCountedCall<std::remove_pointer_t<decltype(Slot)>, Slot, Weight>;

public:
  GlewCallCount() {
    Counted::counted = 0;
    Counted::original = *Slot;
    *Slot = &Counted::call;
  }
  ~GlewCallCount() {
    if (intact()) *Slot = Counted::original;
  }
  GlewCallCount(const GlewCallCount&) = delete;
  GlewCallCount& operator=(const GlewCallCount&) = delete;

  static bool intact() { return *Slot == &Counted::call; }
  int count() const { return Counted::counted; }
};

}  // namespace tavri::test
