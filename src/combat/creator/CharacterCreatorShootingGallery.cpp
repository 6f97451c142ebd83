/*
 * Runs the gallery in which the player puts a character together by shooting targets. Start
 * subscribes one handler to single targets and rails, and OnHitShootable turns each hit's id into
 * a choice of gender, animal, name or Meat, or into a move to another screen. UpdateInfo then
 * shows the names and the reward, while the portrait waits for a flag that Update consumes.
 * SetActivated slides the camera between title and gallery. The outcome goes out through
 * onFinished, true to play and false to go back, and the getters hold the choice by then.
 */
#include "combat/creator/CharacterCreatorShootingGallery.h"

#include <cmath>
#include <memory>

#include "app/ClockState.h"
#include "app/input/Controls.h"
#include "app/states/CharacterFormState.h"
#include "app/states/CreateCharacterStateWaa.h"
#include "app/states/DelayState.h"
#include "app/states/GameStateMachine.h"
#include "app/Gulchward.h"
#include "combat/shooting/NamedShootable.h"
#include "data/text/NumberText.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "script/MCommand.h"
#include "ui/DialogServices.h"
#include "world/WaaServices.h"

namespace {

// The world x positions the camera slides to when the gallery is activated and when it is left.
constexpr float X_GALLERY = 1024;
constexpr float X_TITLE = 256;

const std::string& Entry(const std::vector<std::string>& names, int i) {
  // Static, because a reference to it is returned for an index out of range, as before the name
  // lists are filled.
  static const std::string s_none;
  return i >= 0 && static_cast<size_t>(i) < names.size() ? names[static_cast<size_t>(i)] : s_none;
}

}  // namespace

// ------------------------------------------------------------------------------------------------
// What the creation state reads

std::string CharacterCreatorShootingGallery::firstName() const {
  return Entry(isCowgirl() ? m_aStrNameGirl : m_aStrNameBoy, m_iAnimal);
}

std::string CharacterCreatorShootingGallery::lastName() const {
  return isCowgirl() ? m_strNameLastCowgirl : m_strNameLastCowboy;
}

std::optional<std::string> CharacterCreatorShootingGallery::animal() const {
  // Entry 0 is the choice without an animal. Its name lists are still used, so only this getter
  // treats it apart.
  if (m_iAnimal < 1 || static_cast<size_t>(m_iAnimal) >= animalNames.size()) return std::nullopt;
  return animalNames[static_cast<size_t>(m_iAnimal)].animal;
}

// Rolled anew on each call, so a caller that needs the same number twice has to keep it.
int CharacterCreatorShootingGallery::duckReward() const { return engine::Random::Range(minDuckReward, maxDuckReward); }

int CharacterCreatorShootingGallery::bullseyeReward() const {
  return engine::Random::Range(minBullseyeReward, maxBullseyeReward);
}

void CharacterCreatorShootingGallery::SetActivated(bool fActivated) {
  if (fActivated == m_fActivated) return;
  m_fActivated = fActivated;
  MoveCamera(fActivated ? X_GALLERY : X_TITLE);
}

void CharacterCreatorShootingGallery::Activate() {
  if (!m_fActivated) SetActivated(true);
}

void CharacterCreatorShootingGallery::GoBack() {
  if (m_fActivated) SetActivated(false);
  // Sent even if the gallery was not active; only the camera slide depends on the flag.
  onFinished.Invoke(false);
}

// ------------------------------------------------------------------------------------------------
// Names and Meat

void CharacterCreatorShootingGallery::ChooseNewRandomNames() {
  // Rolls names for both genders and every entry, index for index with animalNames, so that the
  // getters only look them up. Names the player typed live in the same places and are replaced.
  const size_t n = animalNames.size();
  m_aStrNameBoy.resize(n);
  m_aStrNameGirl.resize(n);
  for (size_t j = 0; j < n; ++j) {
    m_aStrNameBoy[j] = MCommand::MadlibString(animalNames[j].boyNames);
    m_aStrNameGirl[j] = MCommand::MadlibString(animalNames[j].girlNames);
  }
  m_strNameLastCowgirl = MCommand::MadlibString(lastNameBucket);
  m_strNameLastCowboy = MCommand::MadlibString(lastNameBucket);
}

// The animal stays as chosen. Meat is set and not added to, so rewards shot so far are lost.
void CharacterCreatorShootingGallery::Randomize() {
  ChooseNewRandomNames();
  m_gender = engine::Random::Range(0, 2) == 0 ? Gender::Cowgirl : Gender::Cowboy;
  m_meatReward = engine::Random::Range(minMeatReward, maxMeatReward);
  UpdateInfo();
}

void CharacterCreatorShootingGallery::RandomizeName() {
  ChooseNewRandomNames();
  UpdateInfo();
}

void CharacterCreatorShootingGallery::UpdateInfo() {
  if (engine::Text* t = firstNameText.get()) t->SetText(firstName());
  if (engine::Text* t = lastNameText.get()) t->SetText(lastName());
  reward.Invoke(m_meatReward);
}

// ------------------------------------------------------------------------------------------------
// Hits

void CharacterCreatorShootingGallery::OnHitShootable(const std::string& id) {
  engine::Log::Info("Shootable [" + id + "] hit");
  auto chooseGender = [this](Gender gender) {
    m_iAnimal = 0;
    m_gender = gender;
    // The portrait event carries the gender alone, which is why the flag is set here and after the
    // dice but not after an animal.
    m_fPortraitNeedsUpdating = true;
    ChooseNewRandomNames();
    UpdateInfo();
  };
  if (id == "dice") {
    Randomize();
    m_fPortraitNeedsUpdating = true;
  } else if (id == "back") {
    GoBack();
  } else if (id == "firstname" || id == "lastname") {
    PromptForName(id == "firstname");
  } else if (id == "form") {
    OpenForm();
  } else if (id == "female") {
    chooseGender(Gender::Cowgirl);
  } else if (id == "male") {
    chooseGender(Gender::Cowboy);
  } else if (id == "bullseye") {
    m_meatReward += bullseyeReward();
  } else if (id == "duck") {
    m_meatReward += duckReward();
  } else if (id == "play") {
    onFinished.Invoke(true);
  } else {
    // An id that is no command is tried as an animal and then as a whole number of Meat: a target
    // with the id 50 adds 50. One that fits neither changes no choice.
    bool fAnimal = false;
    for (size_t i = 0; i < animalNames.size(); ++i) {
      if (animalNames[i].animal != id) continue;
      m_iAnimal = static_cast<int>(i);
      ChooseNewRandomNames();
      UpdateInfo();
      fAnimal = true;
      break;
    }
    if (!fAnimal)
      if (std::optional<int32_t> meat = NumberText::ParseInt(id)) m_meatReward += *meat;
  }

  if (ShootingGalleryTargetRail* rail = railRewardNotification.get()) {
    // The rail's own sequence serves as the memory of whether the notice is up, so it is forced
    // once per crossing. With a threshold of 100, going from 90 to 115 installs the targets, a
    // later 130 leaves the rail alone, and a reroll to 40 takes them off.
    const bool fOnRail = rail->specialTargetSequence == rewardNotificationTargets;
    if (m_meatReward >= meatRewardNotificationThreshold && !fOnRail) {
      rail->specialTargetSequence = rewardNotificationTargets;
      rail->ForceSpecialTargetNext();
    } else if (m_meatReward < meatRewardNotificationThreshold && fOnRail) {
      rail->specialTargetSequence.clear();
    }
  }
  UpdateInfo();
}

void CharacterCreatorShootingGallery::PromptForName(bool fFirst) {
  const std::string strDefault = fFirst ? firstName() : lastName();
  const std::string text = fFirst ? firstNamePrompt : lastNamePrompt;
  // The prompt answers long after this call has returned, so the closures own copies of the
  // strings and hold the gallery by Ref, in case it is gone by then.
  engine::Ref<CharacterCreatorShootingGallery> self = this;
  auto push = [self, fFirst, strDefault, text] {
    DialogServices::Instance().PushPrompt(PROMPT_STYLE, strDefault, text, [self, fFirst](const std::string& name) {
      if (CharacterCreatorShootingGallery* g = self.get()) g->OnNameTyped(fFirst, name);
    });
  };
  // Without the main component there is no state machine to hold the delay, so the prompt opens at
  // once.
  if (Gulchward::instance)
    Gulchward::instance->state_machine().Push(std::make_shared<DelayState>(push, 0.1f, false));
  else
    push();
}

// Only while the gallery itself is on top: not over the name prompt, the question or the form.
void CharacterCreatorShootingGallery::OpenForm() {
  if (!m_fActivated || !Gulchward::instance) return;
  GameStateMachine& machine = Gulchward::instance->state_machine();
  if (!machine.IsState(CreateCharacterStateWaa::NAME)) return;
  machine.Push(std::make_shared<CharacterFormState>());
}

// Takes a complete choice in one call, as if it had been shot together. Everything is stored
// before onFinished, whose listeners may read the getters. The first name goes into entry 0, the
// one without an animal, and the resize makes room for it when no names have been rolled yet.
void CharacterCreatorShootingGallery::PlayAs(bool fCowgirl, const std::string& firstName, const std::string& lastName,
                                             int meatReward) {
  m_iAnimal = 0;
  m_gender = fCowgirl ? Gender::Cowgirl : Gender::Cowboy;
  std::vector<std::string>& names = fCowgirl ? m_aStrNameGirl : m_aStrNameBoy;
  if (names.empty()) names.resize(1);
  names[0] = firstName;
  (fCowgirl ? m_strNameLastCowgirl : m_strNameLastCowboy) = lastName;
  m_meatReward = meatReward;
  m_fPortraitNeedsUpdating = true;
  UpdateInfo();
  onFinished.Invoke(true);
}

void CharacterCreatorShootingGallery::OnNameTyped(bool fFirst, const std::string& name) {
  if (fFirst) {
    // Writes to the place the getters read for the current gender and animal, so the name shows at
    // once but lasts only until the next roll.
    std::vector<std::string>& names = isCowgirl() ? m_aStrNameGirl : m_aStrNameBoy;
    if (m_iAnimal >= 0 && static_cast<size_t>(m_iAnimal) < names.size()) names[static_cast<size_t>(m_iAnimal)] = name;
  } else if (m_gender == Gender::Cowboy) {
    m_strNameLastCowboy = name;
  } else {
    m_strNameLastCowgirl = name;
  }
  UpdateInfo();
}

// ------------------------------------------------------------------------------------------------
// Frame

engine::GameObject* CharacterCreatorShootingGallery::AreaObject() const {
  if (engine::GameObject* area = WaaServices::Instance().AreaObject()) return area;
  // With no area object to search, the top of the gallery's own hierarchy stands in for it.
  return &const_cast<engine::Transform&>(transform()).root()->gameObject();
}

// A rail forwards the hits of its own targets; its targets are therefore not subscribed to
// directly, so each hit reaches the gallery once.
void CharacterCreatorShootingGallery::Start() {
  engine::GameObject* area = AreaObject();
  engine::Ref<CharacterCreatorShootingGallery> self = this;
  auto handler = [self](const std::string& id) {
    if (CharacterCreatorShootingGallery* g = self.get()) g->OnHitShootable(id);
  };
  for (NamedShootable* named : area->GetComponentsInChildren<NamedShootable>(true))
    if (!named->GetComponentInParent<ShootingGalleryTargetRail>(true)) named->onHit.Subscribe(handler);
  for (ShootingGalleryTargetRail* rail : area->GetComponentsInChildren<ShootingGalleryTargetRail>(true))
    rail->onHitTarget.Subscribe(handler);
  // The first roll gives the name texts and the reward their contents before anything is shot.
  Randomize();
}

void CharacterCreatorShootingGallery::Update() {
  if (!m_fActivated || ClockState::IsPaused(ClockState::Clock::World)) return;
  // Escape on the form closes the form only.
  const bool fFormOpen = Gulchward::instance && Gulchward::instance->state_machine().IsState(CharacterFormState::NAME);
  if (!fFormOpen && Controls::ui().GetKeycodeDown(engine::KeyCode::Escape)) GoBack();
  if (m_fPortraitNeedsUpdating) {
    // Changes made while the gallery is inactive or paused wait in the flag, and several in one
    // frame give one event. It is cleared first so that a request made during the event survives
    // to the next frame.
    m_fPortraitNeedsUpdating = false;
    portrait.Invoke(static_cast<int>(m_gender));
  }
}

void CharacterCreatorShootingGallery::MoveCamera(float xGoal) {
  // Two slides at once would pull the camera toward opposite ends, so the old one stops first. A
  // disabled gallery starts none and the camera stays where it is.
  StopRoutine(m_ienMoveCamera);
  if (!isActiveAndEnabled()) return;
  m_ienMoveCamera = StartRoutine(IenMoveCamera(xGoal));
}

// The remaining distance shrinks to a tenth per second, and by at least minCameraMoveSpeed a frame.
engine::Routine CharacterCreatorShootingGallery::IenMoveCamera(float xGoal) {
  engine::Camera* camera = AreaObject()->GetComponentInChildren<engine::Camera>(true);
  if (!camera) co_return;  // the area has no camera to slide
  engine::Ref<engine::Camera> cam = camera;
  // Read once and then carried along by the loop, so a move of the camera by other code during the
  // slide is overwritten.
  engine::Vec3 p = camera->transform().position();
  // The same value is the smallest step and the distance at which the loop ends, so a smallest
  // step toward the goal cannot overshoot it.
  while (std::fabs(p.x - xGoal) > minCameraMoveSpeed) {
    co_await engine::EndOfFrame{};
    // Fetched again after each wait, since the camera can be destroyed while the routine sleeps.
    engine::Camera* c = cam.get();
    if (!c) co_return;
    const float dt = ClockState::Dt(ClockState::Clock::World);
    // From 256 toward 1024 with a dt of 0.1, the gap of 768 is multiplied by 0.794 to give 610,
    // which puts the camera at 414.
    const float e = xGoal + std::pow(0.1f, dt) * (p.x - xGoal);
    if (std::fabs(p.x - e) < minCameraMoveSpeed)
      p.x += e - p.x < 0 ? -minCameraMoveSpeed : minCameraMoveSpeed;
    else
      p.x = e;
    c->transform().SetPosition(p);
  }
  // Closes the last gap, so the camera ends exactly on the goal.
  p.x = xGoal;
  if (engine::Camera* c = cam.get()) c->transform().SetPosition(p);
}

void CharacterCreatorShootingGallery::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  r.List("animalNames", animalNames, [](engine::Reflector& r, AnimalInfo& a) {
    r.Field("animal", a.animal);
    r.Field("girlNames", a.girlNames);
    r.Field("boyNames", a.boyNames);
  });
  r.Field("lastNameBucket", lastNameBucket);
  r.Field("minMeatReward", minMeatReward);
  r.Field("maxMeatReward", maxMeatReward);
  r.Field("firstNamePrompt", firstNamePrompt);
  r.Field("lastNamePrompt", lastNamePrompt);
  r.Field("promptPrefab", promptPrefab);
  r.Ref("firstNameText", firstNameText);
  r.Ref("lastNameText", lastNameText);
  r.Event("reward", reward);
  r.Event("portrait", portrait);
  r.Field("minDuckReward", minDuckReward);
  r.Field("maxDuckReward", maxDuckReward);
  r.Field("minBullseyeReward", minBullseyeReward);
  r.Field("maxBullseyeReward", maxBullseyeReward);
  r.Field("minCameraMoveSpeed", minCameraMoveSpeed);
  r.Field("meatRewardNotificationThreshold", meatRewardNotificationThreshold);
  r.Ref("railRewardNotification", railRewardNotification);
  r.List("rewardNotificationTargets", rewardNotificationTargets,
         [](engine::Reflector& r, ShootingGalleryTargetRail::Target& t) {
           r.Field("prefab", t.prefab);
           r.Field("hitId", t.hitId);
         });
  r.Ref("playButtonNavTransform", playButtonNavTransform);
  r.Ref("backButtonNavTransform", backButtonNavTransform);
  r.List("menuButtons", menuButtons, [](engine::Reflector& r, MenuButton& b) {
    r.Ref("button", b.button);
    r.Ref("up", b.up);
    r.Ref("right", b.right);
    r.Ref("down", b.down);
    r.Ref("left", b.left);
    // The stored name is a C++ keyword, so the member has to be called something else.
    r.Ref("auto", b.autoTransform);
  });
  r.Event("onFinished", onFinished);
}
