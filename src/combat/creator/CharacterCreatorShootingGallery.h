#pragma once
// The character creator: a fairground shooting gallery whose buttons and targets are named
// shapes. Hits pick the gender ("male", "female"), an animal's name set (its id), roll everything
// again ("dice"), open a prompt to type a name ("firstname", "lastname"), open the character form
// ("form"), add Meat ("duck", "bullseye", or any integer id), finish ("play") or leave ("back"). It keeps the choices, shows
// the names and the Meat, slides the area's camera between the title and the gallery, and puts
// the notification targets on their rail once the Meat passes a threshold.

#include <optional>
#include <string>
#include <vector>

#include "combat/creator/ShootingGalleryTargetRail.h"
#include "data/player/Gender.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Text;
class Transform;
}  // namespace engine

class CharacterCreatorShootingGallery : public engine::Component {
 public:
  static constexpr const char* PROMPT_STYLE = "prompt_charactername";

  // An animal name set; entry 0 is the default set with no animal.
  struct AnimalInfo {
    std::string animal;  // the animal's id and the hit id of its target
    std::string girlNames, boyNames;  // substitution texts that each give one first name
  };
  // Controller navigation between the gallery's buttons.
  struct MenuButton {
    engine::Ref<engine::Transform> button, up, right, down, left, autoTransform;
  };

  std::vector<AnimalInfo> animalNames;
  std::string lastNameBucket = "%cc_cowboylastname%";
  int minMeatReward = 500, maxMeatReward = 1250;  // upper bound excluded
  std::string firstNamePrompt, lastNamePrompt;
  std::string promptPrefab;  // not used: the prompt comes with its state
  engine::Ref<engine::Text> firstNameText, lastNameText;
  // The Meat display: bound in the template to a digit display's SetNumber.
  engine::Event<int> reward;
  // The portrait: bound in the template to a portrait builder, given the gender to show.
  engine::Event<int> portrait;
  int minDuckReward = 1, maxDuckReward = 15;
  int minBullseyeReward = 10, maxBullseyeReward = 30;
  float minCameraMoveSpeed = 1;
  int meatRewardNotificationThreshold = 2000;
  engine::Ref<ShootingGalleryTargetRail> railRewardNotification;
  std::vector<ShootingGalleryTargetRail::Target> rewardNotificationTargets;
  engine::Ref<engine::Transform> playButtonNavTransform, backButtonNavTransform;  // not used
  std::vector<MenuButton> menuButtons;
  engine::Event<bool> onFinished;  // true from "play", false from "back"

  bool isCowgirl() const { return m_gender == Gender::Cowgirl; }
  std::string firstName() const;
  std::string lastName() const;
  std::string fullName() const { return firstName() + " " + lastName(); }
  std::optional<std::string> animal() const;
  int meatReward() const { return m_meatReward; }
  int duckReward() const;
  int bullseyeReward() const;
  bool isActivated() const { return m_fActivated; }
  void SetActivated(bool fActivated);
  Gender gender() const { return m_gender; }
  int animalIndex() const { return m_iAnimal; }

  void Activate();
  void GoBack();
  void Randomize();
  void RandomizeName();
  void OnHitShootable(const std::string& id);
  // The answer of the name prompt.
  void OnNameTyped(bool fFirst, const std::string& name);
  // A character made on the form: taken as the gallery's own (no animal), then finished as "play".
  void PlayAs(bool fCowgirl, const std::string& firstName, const std::string& lastName, int meatReward);

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void ChooseNewRandomNames();
  void UpdateInfo();
  void PromptForName(bool fFirst);
  void OpenForm();
  void MoveCamera(float xGoal);
  engine::Routine IenMoveCamera(float xGoal);
  engine::GameObject* AreaObject() const;

  engine::RoutineHandle m_ienMoveCamera;
  int m_iAnimal = 0;
  Gender m_gender = Gender::Cowboy;
  std::vector<std::string> m_aStrNameGirl, m_aStrNameBoy;
  std::string m_strNameLastCowgirl, m_strNameLastCowboy;
  int m_meatReward = 0;
  bool m_fPortraitNeedsUpdating = true;
  bool m_fActivated = false;
};
