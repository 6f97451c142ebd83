#pragma once
// Something drawn as a whole on a sorting layer at a sorting order, other than a renderer (a
// canvas): a component that implements this lets sorters place it among the renderers.

#include <string>

namespace engine {

class SortingTarget {
 public:
  virtual ~SortingTarget() = default;
  virtual void SetSortingLayerName(const std::string& name) = 0;
  virtual void SetSortingOrder(int order) = 0;
};

}  // namespace engine
