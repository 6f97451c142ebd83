#pragma once
// The main dialog window: it turns the display commands of a running script into a scrolling
// page of blocks, pictures, portraits and option buttons, lets the player pick an option by
// pointer, digit key or controller, and runs the picked option's state in the same script
// context. While open it pauses the World clock, asks for the blur, disables interface keys and
// listens in a control-legend group of its own; every push is paired with a pop on close.
// The popup variants derive from it and override the four hooks (Update, OnTrigger,
// OnUntrigger, OnPostRunScript).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TemplateHandle.h"
#include "engine/ui/Canvas.h"
#include "script/ScriptContext.h"
#include "ui/dialog/DialogRewardLines.h"
#include "ui/dialog/OptionsContentBlock.h"

namespace engine {
class GameObject;
class RectTransform;
class ScrollRect;
class Sprite;
class Text;
class Transform;
}  // namespace engine
class ControlLegend;
class ControlLegendGroup;
class MCommand;
class MData;
class MEvalContext;
class OptionButton;

class Dialog : public engine::Component {
 public:
  static constexpr float DIALOG_FADE_TIME = 0.1f;
  static constexpr float SWITCH_TEXT_SCALE = 1.25f;

  engine::Ref<engine::RectTransform> contentParent;
  engine::Ref<engine::RectTransform> optionParent;
  engine::Ref<engine::ScrollRect> dialogScroll;
  float autoScrollSmooth = 0.9f;
  float autoScrollOffset = 1;
  float autoScrollMaxSpeed = 500;
  float gamepadScrollSpeed = 500;
  float contentFadeTime = 0.3f;
  engine::Ref<ControlLegend> scrollAvailableIndicator;
  engine::Ref<ControlLegend> multipleOptionsAvailableIndicator;
  engine::Ref<ControlLegend> anyControlsAvailableIndicator;
  engine::TemplateHandle contentBlockPrefab, contentBlockNoGuttersPrefab;
  engine::TemplateHandle separatorPrefab;
  engine::TemplateHandle sayPrefab, sayCenteredPrefab, sayLeftPrefab, sayRightPrefab;
  engine::TemplateHandle sayColumnsPrefab;
  engine::TemplateHandle addStatPrefab;
  engine::TemplateHandle addSkillPrefab, removeSkillPrefab, progressSkillPrefab;
  engine::TemplateHandle levelSkillPrefab;
  engine::TemplateHandle addPerkPrefab, removePerkPrefab, addItemPrefab, addMeatPrefab, loseMeatPrefab, addXpPrefab,
      mapUnlockPrefab, addEffectPrefab, addJournalPrefab;
  engine::TemplateHandle optionPrefab, greyOptionPrefab, sayOptionPrefab, greySayOptionPrefab;
  std::string sayOptionFormat = "\"{0}\"";
  engine::TemplateHandle anyKeyOptionPrefab;
  engine::TemplateHandle leftpicturePrefab, rightpicturePrefab, pictureOnTheLeftPrefab, pictureOnTheRightPrefab;
  engine::Ref<engine::GameObject> debugObjectsRoot;
  engine::Ref<engine::Text> debugScriptName;
  engine::Ref<engine::Text> debugStateName;

  static inline Dialog* instance = nullptr;

  bool isTriggered() const { return m_fTriggered; }
  ScriptContext* scriptContext() const { return m_context; }
  // A prompt or dials wait for their answer, or some option button can be picked.
  bool hasOptions() const;
  const std::vector<engine::Ref<OptionButton>>& buttons() const { return m_aryBtnCur; }
  float rdT() const { return m_rdT; }
  bool isInstant() const { return m_fIsInstant; }
  int ctrlgrp() const { return m_ctrlgrp; }
  float yBottomPrev() const { return m_yBottomPrev; }
  bool fShouldAutoScroll() const { return m_fShouldAutoScroll; }
  bool fNoGutters() const { return m_fNoGutters; }
  size_t fadeInCount() const { return m_aryCgroupFadeIn.size(); }
  engine::CanvasGroup* windowGroup() const { return m_cgroupFadeDialog.get(); }
  const std::shared_ptr<engine::Sprite>& sprLeftLast() const { return m_sprLeftLast; }
  const std::shared_ptr<engine::Sprite>& sprRightLast() const { return m_sprRightLast; }

  static bool FIsScriptTriggered(const std::string& strScript);
  bool FIsScriptTriggeredInternal(const std::string& strScript) const;

  bool HandleCommand(MEvalContext& ectx, MCommand& cmd) { return OnCommand(ectx, cmd); }
  // The display and reward commands (true for those, also when their arguments were wrong);
  // "dialog_state.numoptions" is written in every case.
  virtual bool OnCommand(MEvalContext& ectx, MCommand& cmd);
  void ForceUntrigger();
  void PostRunScript();
  void EnsureTriggered();
  void EndDialog();
  void RunScript(const std::string& strState);
  void OnButton(const std::string& strOption);
  OptionButton* AddButton(const engine::TemplateHandle& btnPrefab, const std::string& strName,
                          std::function<void()> onClick, const std::string& strLabel, const std::string& strWhy,
                          bool fAnyKey);
  void AddOption(OptionButton& option);
  void Depopulate();
  void Cls();
  void RemoveButtons();
  static void DestroyChildren(engine::Transform* container);
  void StashButtons();
  void UnstashButtons();
  void DestroyStashedButtons();

  // The page layout the display commands build.
  void AddContent(engine::GameObject& line, OptionsContentBlock::Side side);
  OptionsContentBlock* OcbAddBlock();
  void EnsureSeparator();
  void EnsureInvisibleSeparatorIfPreviousPortrait(bool fRight);
  // Multiplies the font size of every rich text under the object by SWITCH_TEXT_SCALE.
  static void ScaleTexts(engine::GameObject& go);

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;
  ~Dialog() override;

 protected:
  virtual void OnTrigger();
  virtual void OnUntrigger();
  virtual void OnPostRunScript();
  // The text prompt and the dials: game states pushed over the window that answer through the
  // callback. Without those states the request is logged and nothing is pushed.
  virtual void PushPrompt(const std::string& style, const std::string& strDefault, const std::string& question,
                          std::function<void(const std::string&)> answer);
  virtual void PushDials(const std::string& bucket, int count, const std::optional<std::string>& defaults,
                         const std::string& description,
                         std::function<void(const std::string&, const std::vector<int>&)> submit);

  // The window fade, then keys, scrolling and the content fade-in.
  void StepWindowFade(float dt);
  void StepOpen(float dt);
  void StepScroll(float dt, float s);
  void StepContentFadeIn(float dt);

  // Page commands.
  void CmdOption(MEvalContext& ectx, MCommand& cmd);
  void CmdSay(MCommand& cmd);
  void CmdSayColumns(MCommand& cmd);
  void CmdPicture(MCommand& cmd);
  void CmdPortrait(MCommand& cmd);
  void CmdPrompt(MCommand& cmd);
  void CmdPromptDials(MCommand& cmd);
  engine::GameObject* MakeLine(const engine::TemplateHandle& prefab);

  // Set by the popup variant when it is created.
  bool m_fPopup = false;
  ScriptContext* m_context = nullptr;
  std::vector<engine::Ref<OptionButton>> m_aryBtnCur;
  std::shared_ptr<engine::Sprite> m_sprLeftLast, m_sprRightLast;
  std::optional<std::string> m_strLeftPortraitLast, m_strRightPortraitLast;
  bool m_fNoGutters = false;
  bool m_fShouldAutoScroll = false;
  float m_yBottomPrev = -1;
  float m_hPrev = 0;
  float m_rdT = 1;
  bool m_fIsInstant = false;
  engine::Ref<ControlLegendGroup> m_clg;
  int m_ctrlgrp = 0;
  std::vector<engine::Ref<engine::CanvasGroup>> m_aryCgroupFadeIn;
  engine::Ref<engine::CanvasGroup> m_cgroupOptionParent;
  engine::Ref<engine::CanvasGroup> m_cgroupFadeDialog;
  int m_iStrNextAddStuffSound = 0;
  std::string m_strScriptLast;
  std::vector<engine::Ref<engine::Transform>> m_aryXfmStash;
  bool m_fTriggered = false;
  DialogRewardLines m_rewardLines;

 private:
  // Script contexts live on their caller's stack; a window that stays open after a run keeps the
  // conversation in a context of its own, and drops replaced ones only between runs.
  void AdoptContext();
  void RetireOwnedContext();
  std::unique_ptr<ScriptContext> m_ctxOwned;
  std::vector<std::unique_ptr<ScriptContext>> m_aryCtxRetired;
};
