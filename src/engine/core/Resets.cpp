#include "engine/core/Resets.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

struct Entry {
  Resets::Fn reset;
  Resets::Order order;
};

// Built on first use, so that registrations from any file's static constants find it.
std::vector<Entry>& Registered() {
  static std::vector<Entry> resets;
  return resets;
}

}  // namespace

bool Resets::Register(Fn reset, Order order) {
  if (reset) Registered().push_back(Entry{reset, order});
  return true;
}

void Resets::RunAll() {
  std::vector<Entry> resets = Registered();
  std::stable_sort(resets.begin(), resets.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
  for (const Entry& entry : resets) entry.reset();
}

}  // namespace engine
