#pragma once
// The statistics reporter: a component on an object named "tracking", made on first use, that
// sends queued report addresses at most once a second. This game has no network connection:
// nothing is ever sent, and nothing queues addresses.

#include <deque>
#include <string>

#include "engine/core/Component.h"

class Tracking : public engine::Component {
 public:
  static constexpr double MIN_TRACKING_INTERVAL = 1.0;
  static constexpr const char* OBJECT_NAME = "tracking";

  static Tracking* s_tracking;

  double m_tLastTrack = -1;
  std::deque<std::string> m_aryStrLog;

  // A report on its way; without a network none is ever started.
  struct Request {
    bool finished = false;
    bool succeeded = false;
  };
  bool m_fRequestInFlight = false;
  Request m_request;

  // Makes the reporter when missing; reports nothing.
  static void Log(const std::string& strFlag, int nValue);
  static Tracking& Instance();
  static void Reset();

  void Update() override;
  void OnDestroy() override;

 private:
  // Sending needs a network connection, which this game never opens.
  bool FStartRequest(const std::string&) { return false; }
};
