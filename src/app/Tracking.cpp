/*
 * Works through a queue of reports, one request at a time. Update first settles the running
 * request and then, if the interval allows, starts the front entry. FStartRequest returns false,
 * so Update leaves the queue as it is.
 */
#include "app/Tracking.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Resets.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&Tracking::Reset);
}  // namespace

Tracking* Tracking::s_tracking = nullptr;

Tracking& Tracking::Instance() {
  if (!s_tracking) s_tracking = engine::GameObject::Create(OBJECT_NAME)->AddComponent<Tracking>();
  return *s_tracking;
}

void Tracking::Log(const std::string&, int) { Instance(); }

void Tracking::Reset() {
  if (s_tracking) engine::Destroy(&s_tracking->gameObject());
  s_tracking = nullptr;
}

void Tracking::Update() {
  if (m_fRequestInFlight && m_request.finished) {
    // Only a success removes the entry; a failed one stays in front for another try.
    if (m_request.succeeded && !m_aryStrLog.empty()) m_aryStrLog.pop_front();
    m_fRequestInFlight = false;
  }
  double now = engine::Time::unscaledTime();
  // A negative time means no attempt yet, so the first goes without waiting.
  if (!m_fRequestInFlight && !m_aryStrLog.empty() && (m_tLastTrack < 0 || now - m_tLastTrack >= MIN_TRACKING_INTERVAL)) {
    m_tLastTrack = now;
    m_request = Request{};
    m_fRequestInFlight = FStartRequest(m_aryStrLog.front());
  }
}

void Tracking::OnDestroy() {
  // A late destroy must not clear the pointer to a newer reporter.
  if (s_tracking == this) s_tracking = nullptr;
}
