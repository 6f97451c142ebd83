/*
 * Stands in for combat without running any: queries answer from public fields the test sets, and
 * most actions only append a line of text to calls. Nothing links the two sides, so StartFight
 * logs its line but leaves fight as it was. A test that needs a running fight sets the field
 * itself.
 */
#pragma once
// A combat service for tests: a fight that is running or not, a grid of actor records, and a log
// of the description calls it received.

#include <map>
#include <string>
#include <vector>

#include "combat/CombatServices.h"

class FakeCombatServices : public CombatServices {
 public:
  bool fight = false;
  std::map<int32_t, MData*> grid;
  // Reported only while fight is true; without a fight EmptySpace gives 0 whatever this holds.
  int32_t emptySpace = 7;
  std::vector<std::string> calls;
  bool stateActive = false;

  bool FHasFight() override { return fight; }
  // Looks up with find so that asking about an unknown cell gives null and adds no entry to grid.
  MData* ActorAtGridPosition(int32_t cell) override {
    auto it = grid.find(cell);
    return it == grid.end() ? nullptr : it->second;
  }
  int32_t EmptySpace(const std::string& column, const std::string& row) override {
    // Logged before the fight is checked, so the call shows up even when the answer is 0.
    calls.push_back("EmptySpace " + column + " " + row);
    return fight ? emptySpace : 0;
  }
  void InitFight(const std::string& waa) override { calls.push_back("InitFight " + waa); }
  // A missing second argument is logged as a dash: script "duel" without one gives "Win duel -".
  // The lose and runaway variants follow the same pattern.
  void SetWinScript(const std::string& s, const std::optional<std::string>& st) override { calls.push_back("Win " + s + " " + st.value_or("-")); }
  void SetLoseScript(const std::string& s, const std::optional<std::string>& st) override { calls.push_back("Lose " + s + " " + st.value_or("-")); }
  void SetRunawayScript(const std::string& s, const std::optional<std::string>& st) override { calls.push_back("Runaway " + s + " " + st.value_or("-")); }
  void SetWinSound(const std::string& s) override { calls.push_back("WinSound " + s); }
  void SetLoseSound(const std::string& s) override { calls.push_back("LoseSound " + s); }
  void AddCombatant(const std::string& a, int32_t cell) override { calls.push_back("Add " + a + " " + std::to_string(cell)); }
  void AddCombatantProperty(int32_t cell, const std::string& k, const std::string& v) override {
    calls.push_back("AddProp " + std::to_string(cell) + " " + k + " " + v);
  }
  void RemoveCombatantProperty(int32_t cell, const std::string& k) override { calls.push_back("RemoveProp " + std::to_string(cell) + " " + k); }
  void RemoveCombatant(const std::string& a) override { calls.push_back("Remove " + a); }
  void StartFight() override { calls.push_back("StartFight"); }
  // Refuses every command, while the two description handlers below accept every one; none of the
  // three leaves a line in calls.
  bool HandleCommand(MEvalContext&, MCommand&) override { return false; }
  bool HandleCommandButtonDescription(MEvalContext&, MCommand&) override { return true; }
  bool HandleCommandActionButtonDescription(MEvalContext&, MCommand&) override { return true; }
  bool FIsCombatStateActive() override { return stateActive; }
  void ForceSurrender() override { calls.push_back("ForceSurrender"); }
  // Only the direction reaches the log; the two float arguments are dropped.
  void Shake(float, float, int32_t direction) override { calls.push_back("Shake " + std::to_string(direction)); }
};
