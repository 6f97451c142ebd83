#include "engine/core/Resets.h"

#include <cstddef>
#include <vector>

namespace engine {

namespace {

// Built on first use, so that registrations from any file's static constants find it.
std::vector<Resets::Fn>& Registered() {
  static std::vector<Resets::Fn> resets;
  return resets;
}

}  // namespace

bool Resets::Register(Fn reset) {
  if (reset) Registered().push_back(reset);
  return true;
}

void Resets::RunAll() {
  // A reset may register another piece of state's reset as it runs; index, do not iterate.
  for (std::size_t i = 0; i < Registered().size(); ++i) Registered()[i]();
}

}  // namespace engine
