#pragma once
// The scenario fixture lives in tests/support; this name stays for tests written against it.
#include "support/ScenarioFixture.h"
