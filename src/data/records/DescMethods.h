#pragma once
// Tests on the description flags of items.

#include "data/records/MItem.h"

namespace DescMethods {

// True when every bit of flags is set in desc.
inline bool F(MItem::DescFlags desc, MItem::DescFlags flags) {
  return (static_cast<int32_t>(desc) & static_cast<int32_t>(flags)) == static_cast<int32_t>(flags);
}

}  // namespace DescMethods
