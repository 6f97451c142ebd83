#pragma once
// One registry of the resets of every piece of static state (single instances, caches, installed
// services). Each registers its reset once, where it is defined; the test entry point runs them
// all before each test, so that no test inherits another's state.

namespace engine {

class Resets {
 public:
  using Fn = void (*)();

  // When a reset runs: the objects go first (their components may still reach single
  // instances as they are destroyed), the platform layers below everything last.
  enum class Order { Objects = 0, State = 1, Platform = 2 };

  // Adds a reset; true, so that a namespace-scope constant can hold the registration:
  //   const bool s_reset = engine::Resets::Register(&MyClass::Reset);
  static bool Register(Fn reset, Order order = Order::State);
  // Runs every registered reset: by order, then in the order they were registered.
  static void RunAll();
};

}  // namespace engine
