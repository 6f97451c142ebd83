#pragma once
// A full-screen cover: an interface image on a canvas group whose opacity moves between 0 (off,
// content visible) and 1 (on, content hidden) in fadeTime seconds of the Realtime clock. Push and
// pop count fade requests; FadeForTicks holds the cover on for some frames. While either count
// is above zero the cover fades on, otherwise off.

#include "engine/core/Component.h"

namespace engine {
class CanvasGroup;
class Graphic;
}  // namespace engine

class Fader : public engine::Component {
 public:
  enum class State { Nil = 0, Off = 1, OffToOn = 2, On = 3, OnToOff = 4 };

  float fadeTime = 0.1f;
  bool startOn = false;

  bool isOn();
  bool isOff();
  void Push() { ++m_cFade; }
  void Pop();
  void FadeForTicks(int n);
  void HideImmediately();
  void ShowImmediately();
  void FadeOn();
  void FadeOff();

  State state() const { return m_state; }
  int fadeCount() const { return m_cFade; }
  // The cover's opacity now (0 without a canvas group).
  float opacity() const;
  // Whether the cover is drawn fully opaque this frame, hiding everything drawn before it.
  bool coversFully() const;
  engine::Graphic* graphic() const { return m_graphic; }

  void Awake() override;
  // The per-frame step on the Realtime clock.
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void EnsureSetUp();
  void SetState(State s);
  // Enters the reversed fade, continuing from the opacity reached.
  void Reverse(State s);
  double Elapsed() const;

  engine::CanvasGroup* m_cgroup = nullptr;
  engine::Graphic* m_graphic = nullptr;
  State m_state = State::Nil;
  double m_tState = 0;
  bool m_fSettled = false;
  int m_cFade = 0;
  int m_cTickFade = 0;
};

// The holder of the world fader (over the world picture, under the interface) and the interface
// fader (over everything).
class FadeState : public engine::Component {
 public:
  Fader* worldFader = nullptr;
  Fader* uiFader = nullptr;

  static FadeState* s_fs;
  static FadeState* instance() { return s_fs; }

  static bool isWorldVisible();
  static bool isFading() { return !isWorldVisible(); }
  static void HideUIImmediately() { s_fs->uiFader->HideImmediately(); }
  static void ShowUIImmediately() { s_fs->uiFader->ShowImmediately(); }
  static void PushFadeUI() { s_fs->uiFader->Push(); }
  static void PopFadeUI() { s_fs->uiFader->Pop(); }
  static void FadeUIForTicks(int n) { s_fs->uiFader->FadeForTicks(n); }
  static void HideWorldImmediately() { s_fs->worldFader->HideImmediately(); }
  static void ShowWorldImmediately() { s_fs->worldFader->ShowImmediately(); }
  static void PushFadeWorld() { s_fs->worldFader->Push(); }
  static void PopFadeWorld() { s_fs->worldFader->Pop(); }
  static void FadeWorldForTicks(int n) { s_fs->worldFader->FadeForTicks(n); }

  ~FadeState() override {
    if (s_fs == this) s_fs = nullptr;
  }
  void Awake() override { s_fs = this; }
  void OnDestroy() override {
    if (s_fs == this) s_fs = nullptr;
  }
};
