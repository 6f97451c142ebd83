#pragma once
// A three-valued truth: none, false or true.

#include <cstdint>

enum class TFN : int32_t { Nil = -1, False = 0, True = 1 };

namespace TFNMethods {

// fDefault for Nil, otherwise whether the value is non-zero.
inline bool Resolve(TFN tfn, bool fDefault) { return tfn == TFN::Nil ? fDefault : static_cast<int32_t>(tfn) != 0; }

}  // namespace TFNMethods
