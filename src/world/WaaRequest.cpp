/*
 * Defines the shared empty request, whose missing area id makes isNone() true.
 */
#include "world/WaaRequest.h"

const WaaRequest WaaRequest::None{};
