#pragma once
// Components that, when created, instantiate one of several object templates: by the player's
// gender, by the number of saved games, or at random.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TemplateHandle.h"

class ConditionalPrefabGender : public engine::Component {
 public:
  engine::TemplateHandle femalePrefab, malePrefab;
  void Awake() override;
  void Reflect(engine::Reflector& r) override;
};

class ConditionalPrefabNewOrContinue : public engine::Component {
 public:
  engine::TemplateHandle newGamePrefab, continueGamePrefab, loadOrContinueGamePrefab, demoPrefab;
  // The choice for a number of saved games and the main component's switches; none when empty.
  static const engine::TemplateHandle* Choose(const ConditionalPrefabNewOrContinue& c, int cSaves, bool showfloorDemo,
                                              bool allowContinueOnTitleScreen);
  void Awake() override;
  void Reflect(engine::Reflector& r) override;
};

class ConditionalPrefabRandom : public engine::Component {
 public:
  std::vector<std::string> prefabs;  // template names
  void Awake() override;
  void Reflect(engine::Reflector& r) override;
};
