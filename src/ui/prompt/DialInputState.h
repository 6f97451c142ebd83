#pragma once
// The dials' game state: shows the dials window under the dialog parent with one dial per count
// over the bucket's lines, and on submit pops itself and hands the callback the dials' entries
// joined without separator and their indexes. Without the bucket no dial is made.

#include <functional>
#include <string>
#include <vector>

#include "app/states/GameState.h"
#include "engine/core/Ref.h"

class Dials;

class DialInputState : public GameState {
 public:
  static constexpr const char* NAME = "dialinput";
  static constexpr const char* PREFAB_NAME = "prefabs/ui/dials_ui";

  using OnSubmitFn = std::function<void(const std::string& strCombined, const std::vector<int>& indexes)>;

  DialInputState(std::string strBucket, int cStrOut, std::string strDefault, std::string strText, OnSubmitFn onSubmit);

  ~DialInputState() override;

  void OnPush() override;
  void OnUpdate() override;
  void OnPop() override;
  void OnSubmit();

  Dials* dials() const;

 private:
  std::string m_strBucket;
  int m_cStrOut;
  std::string m_strDefault;
  std::string m_strText;
  OnSubmitFn m_onSubmit;
  engine::Ref<Dials> m_dials;
  int m_token = 0;
};
