#pragma once
// The form-style character creator: cowboy or cowgirl (each keeping its own names), first and
// last names typed or drawn from the game data, sliders whose positions make the starting Meat
// reward on a wanted poster, and a short "rendering" overlay while the portrait catches up. Its
// play and back buttons raise two callbacks.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "ui/Widgets.h"

class CharacterCreator : public engine::Component {
 public:
  // The object view that films the portrait's figure; it takes the chosen gender and its face.
  engine::Ref<engine::GameObject> portraitView;
  engine::Ref<engine::GameObject> renderingOverlay;
  engine::Ref<engine::RectTransform> renderingSpinner;
  // Degrees per second of the World clock.
  float spinnerSpeed = 360;
  // Seconds of the World clock the overlay shows after a change.
  float renderTime = 1.5f;
  engine::Ref<engine::Text> posterName;
  engine::Ref<DigitSprites> posterReward;
  // Range of the reward curve's control values.
  engine::Vec2 rewardBezier{0, 1};
  engine::Ref<engine::Image> cowboySelected;
  engine::Ref<engine::Image> cowgirlSelected;
  engine::Ref<engine::InputField> firstNameInput;
  engine::Ref<engine::InputField> lastNameInput;
  engine::Ref<engine::Text> firstNameText;
  engine::Ref<engine::Text> lastNameText;
  std::vector<engine::Ref<engine::Text>> sliderLabels;
  std::vector<engine::Ref<engine::Slider>> sliders;
  engine::Event<> onPlayButton;
  engine::Event<> onBackButton;

  bool isCowgirl = false;
  int meatReward = 0;

  const std::string& firstName() const { return isCowgirl ? m_strNameFirstCowgirl : m_strNameFirstCowboy; }
  const std::string& lastName() const { return isCowgirl ? m_strNameLastCowgirl : m_strNameLastCowboy; }
  std::string fullname() const { return firstName() + " " + lastName(); }
  bool isRendering() const;
  // A refresh of the portrait's figure is still waiting for the view's object.
  bool portraitPending() const { return m_fPortraitNeedsUpdating; }

  void OnCowboyButton();
  void OnCowgirlButton();
  void OnFirstNameInputChanged();
  void OnLastNameInputChanged();
  void OnPlayButton() { onPlayButton.Invoke(); }
  void OnBackButton() { onBackButton.Invoke(); }
  void RandomizeGender();
  void RandomizeName();
  void RandomizeSliders();
  void RandomizeFirstName(bool fCowgirl);
  void RandomizeLastName(bool fCowgirl);
  void OnSliderChanged();
  // p0 (1 − u²) + 2 p1 u (1 − u) + p2 u².
  static float Bezier(float u, float p0, float p1, float p2);

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void UpdateGenderUI();
  void ShowFirstName();
  void ShowLastName();
  void ShowPosterName();
  void RestartOverlay();

  std::string m_strNameFirstCowboy = "Bob";
  std::string m_strNameLastCowboy = "Earp";
  std::string m_strNameFirstCowgirl = "Alice";
  std::string m_strNameLastCowgirl = "Calhoun";
  std::vector<float> m_aG;
  bool m_fPortraitNeedsUpdating = false;
  bool m_fRerender = false;
  double m_tPortraitUpdateDone = 0;
};
