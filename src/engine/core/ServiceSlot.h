#pragma once
// The slot through which a lower folder reaches a higher one's services interface. Each
// interface derives from ServiceSlot<Itself> and defines a static Null() (the service in force
// until one is installed: it answers as if the higher subsystem were absent). The composition
// root installs every real service at start-up; tests swap whole services with ServiceScope.
// Every slot goes back to its null service when the resets run.

#include "engine/core/Resets.h"

namespace engine {

template <class Interface>
class ServiceSlot {
 public:
  // The installed service, or the null one.
  static Interface& Instance() { return s_installed ? *s_installed : Interface::Null(); }
  // Installs a service (none restores the null one); returns the previous one. The service
  // must outlive its installation.
  static Interface* Set(Interface* services) {
    (void)s_resetRegistered;
    Interface* previous = s_installed;
    s_installed = services;
    return previous;
  }
  static bool FInstalled() { return s_installed != nullptr; }

 private:
  static void Reset() { s_installed = nullptr; }

  static inline Interface* s_installed = nullptr;
  static inline const bool s_resetRegistered = Resets::Register(&ServiceSlot::Reset);
};

// Installs a service for the lifetime of the scope and restores the previous one after it.
template <class Interface>
class ServiceScope {
 public:
  explicit ServiceScope(Interface* services) : m_previous(Interface::Set(services)) {}
  ~ServiceScope() { Interface::Set(m_previous); }
  ServiceScope(const ServiceScope&) = delete;
  ServiceScope& operator=(const ServiceScope&) = delete;

 private:
  Interface* m_previous;
};

}  // namespace engine
