/*
 * Maps type names to factories in one process-wide table, from which Create makes a new instance
 * on each call.
 */
#include "engine/anim/StateMachineBehaviour.h"

#include <map>

namespace engine {

namespace {
// Built on first use, so registrations made during static initialisation find it ready;
// std::less<> lets find take a string_view directly.
std::map<std::string, StateMachineBehaviourRegistry::Factory, std::less<>>& Factories() {
  static std::map<std::string, StateMachineBehaviourRegistry::Factory, std::less<>> factories;
  return factories;
}
}  // namespace

void StateMachineBehaviourRegistry::RegisterFactory(std::string name, Factory factory) {
  // Registering a name again replaces its factory.
  Factories()[std::move(name)] = std::move(factory);
}

std::unique_ptr<StateMachineBehaviour> StateMachineBehaviourRegistry::Create(std::string_view name) {
  auto it = Factories().find(name);
  return it == Factories().end() ? nullptr : it->second();
}

std::vector<std::string> StateMachineBehaviourRegistry::Names() {
  std::vector<std::string> names;
  for (const auto& [name, factory] : Factories()) names.push_back(name);
  return names;
}

}  // namespace engine
