#pragma once
// A ripple definition of the screen ripple effect: rings, each with a delay, speed, width and
// lifetime, read from a bucket named after the ripple.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class MRipple {
 public:
  struct Ring {
    float delay = 0.0f;  // seconds before the ring starts
    float speed = 100.0f;
    float width = 20.0f;
    float lifetime = 1.0f;
  };

  std::vector<Ring> rings;

  static inline std::map<std::string, std::shared_ptr<MRipple>> s_mpStrRipple;
  static inline int32_t s_loadcount = 0;

  // The definition from the bucket of that name, kept until the data are reloaded; none when the
  // bucket is missing.
  static std::shared_ptr<MRipple> RippleFind(const std::string& name);

  void AddRing();
  // Each setter changes the last ring, adding one with the new-ring values when there is none.
  void SetDelay(float t);
  void SetSpeed(float v);
  void SetWidth(float w);
  void SetLifetime(float t);

  // Reads bucket lines ("key: value") into this definition.
  void ReadLines(const std::vector<std::string>& lines);

  static void Reset();

 private:
  Ring& LastRing();
};
