#pragma once
// Registers the body components and the animator state behaviours of bodies by the names that
// templates and controller files use.

void RegisterBodyComponents();
