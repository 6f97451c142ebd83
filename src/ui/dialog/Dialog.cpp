/*
 * Drives the dialog window from opening to fade-out. EnsureTriggered opens it for the current
 * script context, PostRunScript then numbers the buttons and either keeps the conversation waiting
 * or ends it, and a picked option goes through OnButton and RunScript into the next state. Closing
 * has two stages: EndDialog releases the pause, blur and key locks at once, while Update goes on
 * fading the window and only then clears the page and returns the legend group. m_fTriggered
 * separates the two stages, and m_context is the conversation that the next pick will continue.
 */
#include "ui/dialog/Dialog.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "app/ClockState.h"
#include "app/Gulchward.h"
#include "app/input/ControlLegend.h"
#include "app/input/ControlLegendGroup.h"
#include "app/input/Controls.h"
#include "app/sound/SoundPlayer.h"
#include "data/records/MData.h"
#include "data/player/MPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "render/RenderServices.h"
#include "script/ScriptContext.h"
#include "ui/DialogServices.h"
#include "ui/GulText.h"
#include "ui/dialog/OptionButton.h"

using engine::CanvasGroup;
using engine::GameObject;
using engine::Transform;
using Clock = ClockState::Clock;

// ---- life ----

void Dialog::Awake() {
  // Each variant keeps its own instance; this one is the main window's.
  if (typeid(*this) == typeid(Dialog)) instance = this;
  m_clg = engine::Ref<ControlLegendGroup>(gameObject().GetComponent<ControlLegendGroup>());
  m_cgroupFadeDialog = engine::Ref<CanvasGroup>(gameObject().GetComponent<CanvasGroup>());
  if (optionParent) m_cgroupOptionParent = engine::Ref<CanvasGroup>(optionParent->gameObject().GetComponent<CanvasGroup>());
  // Starting transparent lets the first opening fade in; the object then stays inactive until
  // EnsureTriggered activates it.
  if (m_cgroupFadeDialog) m_cgroupFadeDialog->alpha = 0;
  if (debugObjectsRoot) debugObjectsRoot->SetActive(false);
  gameObject().SetActive(false);
}

void Dialog::OnDestroy() {
  // The comparison keeps a variant that is destroyed from clearing the main window's pointer.
  if (instance == this) instance = nullptr;
}

Dialog::~Dialog() {
  if (instance == this) instance = nullptr;
}

bool Dialog::FIsScriptTriggered(const std::string& strScript) {
  return instance && instance->FIsScriptTriggeredInternal(strScript);
}

bool Dialog::FIsScriptTriggeredInternal(const std::string& strScript) const {
  return m_fTriggered && m_context && m_context->m_strScript == strScript;
}

bool Dialog::hasOptions() const {
  if (Gulchward::instance) {
    GameStateMachine& stack = Gulchward::instance->state_machine();
    if (stack.HasState("prompt") || stack.HasState("dialinput")) return true;
  }
  for (const auto& btn : m_aryBtnCur)
    if (btn && btn->interactable) return true;
  return false;
}

// ---- opening and closing ----

void Dialog::EnsureTriggered() {
  ScriptContext* current = ScriptContext::current;
  // If the current context is the one this window already owns, a picked option is running in it
  // and it must be kept. Any other context, or none, replaces it.
  if (current != m_ctxOwned.get()) RetireOwnedContext();
  m_context = current;
  if (m_context) m_strScriptLast = m_context->m_strScript;
  bool fWasOpen = m_fTriggered;
  // This must come before m_fTriggered is set, because OnTrigger does nothing on a window already
  // marked open.
  OnTrigger();
  // A window that was already open keeps its page and its legend group; only the context has been
  // switched.
  if (fWasOpen) return;
  // A window reopened during its fade-out still holds the old page, which is cleared here before
  // new lines arrive.
  Depopulate();
  m_fTriggered = true;
  gameObject().SetActive(true);

  // A window still holding the group of its last opening gives it back first; the popup listens
  // in the group that is active and pushes none.
  if (m_fPopup) {
    m_ctrlgrp = ControlLegend::activeGroup();
  } else {
    if (m_ctrlgrp != 0) ControlLegend::NGroupPop(m_ctrlgrp);
    m_ctrlgrp = ControlLegend::NGroupPush();
  }
  if (m_clg) m_clg->SetGroup(m_ctrlgrp);
  for (ControlLegend* cl : {scrollAvailableIndicator.get(), multipleOptionsAvailableIndicator.get(),
                            anyControlsAvailableIndicator.get()}) {
    if (!cl) continue;
    cl->SetGroup(m_ctrlgrp);
    cl->UpdateEnabled();
  }
}

void Dialog::OnTrigger() {
  if (m_fTriggered) return;
  // The World pause, the blur and the key lock pushed here are popped in OnUntrigger. Both methods
  // test m_fTriggered so that the pushes and pops stay paired.
  ClockState::PushPause(Clock::World);
  RenderServices::Instance().PushBlur();
  Controls::PushDisableUIKeys();
  DialogServices::Instance().ForceUntrigger(DialogServices::Window::Popup);
  m_rdT = MPlayer::instance().dialogSpeed();
  // Written as a negation so that NaN falls back to 1 along with zero and negative speeds.
  if (!(m_rdT > 0)) m_rdT = 1.0f;
  m_fIsInstant = m_rdT >= 9.9f;
  // A negative bottom tells StepScroll that this page has not been positioned yet and must start
  // at its top.
  m_yBottomPrev = -1;
  m_hPrev = 0;
}

void Dialog::EndDialog() {
  // This has to run while m_fTriggered is still true, since OnUntrigger would otherwise return
  // without popping anything.
  OnUntrigger();
  if (m_context) {
    ScriptContext* ctx = m_context;
    // The member is cleared before the script is told to exit, so code reached from that call
    // finds no context to exit a second time.
    m_context = nullptr;
    ctx->ForceExitScript();
    RetireOwnedContext();
  }
  if (m_fTriggered) {
    // The object stays active here, because StepWindowFade needs further updates to fade it out
    // and finish the close.
    m_fTriggered = false;
    if (debugObjectsRoot) debugObjectsRoot->SetActive(false);
  }
}

void Dialog::OnUntrigger() {
  if (!m_fTriggered) return;
  m_fNoGutters = false;
  ClockState::PopPause(Clock::World);
  RenderServices::Instance().PopBlur();
  Controls::PopDisableUIKeys();
}

void Dialog::ForceUntrigger() {
  if (m_fTriggered) EndDialog();
}

void Dialog::AdoptContext() {
  ScriptContext* ctx = m_context;
  // There is nothing to take over when no context is set, when it is already owned, when it has
  // exited, or when it has no evaluation context left.
  if (!ctx || ctx == m_ctxOwned.get() || ctx->isExited || !ctx->m_ectx) return;
  RetireOwnedContext();
  // Taking the evaluation context over resets its dialog counts: they are carried across.
  MData* state = ctx->m_ectx->GetNamespace(std::string_view("dialog_state"));
  int32_t numOptions = state ? state->GetInt(MCommand::KEY_NUM_OPTIONS) : 0;
  int32_t sizeOfRandom = state ? state->GetInt(MCommand::KEY_SIZEOFRANDOM) : 0;
  auto owned = std::make_unique<ScriptContext>(ctx->m_strScript, ctx->m_ectx);
  if (state) {
    state->SetInt(MCommand::KEY_NUM_OPTIONS, numOptions);
    state->SetInt(MCommand::KEY_SIZEOFRANDOM, sizeOfRandom);
  }
  owned->m_strStateEntryPoint = ctx->m_strStateEntryPoint;
  owned->isError = ctx->isError;
  owned->hasRun = ctx->hasRun;
  owned->type = ctx->type;
  owned->dontIncrementScriptsRunCount = ctx->dontIncrementScriptsRunCount;
  // The caller's context ends with its scope without exiting the conversation.
  ctx->m_ectx.reset();
  ctx->isExited = true;
  m_ctxOwned = std::move(owned);
  // Until this point m_context referred to the caller's object, which may end as soon as the run
  // returns.
  m_context = m_ctxOwned.get();
}

void Dialog::RetireOwnedContext() {
  // The context is moved aside instead of destroyed because its RunState may still be on the call
  // stack, as when a picked option closes the window. Update frees it later.
  if (m_ctxOwned) m_aryCtxRetired.push_back(std::move(m_ctxOwned));
}

// ---- after a run ----

void Dialog::PostRunScript() {
  // Adoption comes first so that everything below, including a forced exit, acts on the context
  // that outlives the run.
  AdoptContext();
  m_iStrNextAddStuffSound = 0;
  m_rewardLines.OnPostRun();
  int i = 0;
  bool fPopupMode = m_fPopup && m_aryBtnCur.size() < 2;
  for (const auto& ref : m_aryBtnCur) {
    OptionButton* btn = ref.get();
    if (!btn) continue;
    bool fInteractable = btn->interactable;
    btn->SetPopup(fPopupMode);
    // Only buttons that can be picked use up a number. For a grey button followed by two live ones
    // the hotkeys become -1, 0, 1 and the gamepad indices 0, 0, 1. The grey one shares index 0
    // with the first live one, which is why the focus search in StepOpen also tests interactable.
    btn->SetHotkeyIndex(fInteractable ? i : -1);
    btn->SetGamepadIndex(i);
    if (fInteractable) ++i;
  }
  OnPostRunScript();
}

void Dialog::OnPostRunScript() {
  bool fOptions = hasOptions();
  // With nothing to pick or answer the conversation cannot go on, so the script is told to exit
  // before the test below decides whether the window stays.
  if (!fOptions && m_context) m_context->ForceExitScript();
  if (m_context && !m_context->isExited) {
    m_fShouldAutoScroll = true;
    if (fOptions && m_cgroupOptionParent) {
      // The options start hidden and locked and join the end of the fade queue, so they appear
      // after the groups already waiting. StepOpen ignores option keys until the group becomes
      // interactable.
      m_cgroupOptionParent->alpha = 0;
      m_cgroupOptionParent->interactable = false;
      if (std::find(m_aryCgroupFadeIn.begin(), m_aryCgroupFadeIn.end(), m_cgroupOptionParent) == m_aryCgroupFadeIn.end())
        m_aryCgroupFadeIn.push_back(m_cgroupOptionParent);
    }
  } else if (m_fTriggered) {
    EndDialog();
  }
}

// ---- options ----

OptionButton* Dialog::AddButton(const engine::TemplateHandle& btnPrefab, const std::string& strName,
                                std::function<void()> onClick, const std::string& strLabel, const std::string& strWhy,
                                bool fAnyKey) {
  // The window opens even if the template turns out to be missing and no button is made.
  EnsureTriggered();
  if (!btnPrefab) return nullptr;
  GameObject* go = engine::Instantiate(*btnPrefab);
  OptionButton* btn = go ? go->GetComponent<OptionButton>() : nullptr;
  if (!btn) {
    if (go) engine::Destroy(go);
    return nullptr;
  }
  if (m_fPopup) btn->SetPopup(true);
  go->SetName(strName);
  m_aryBtnCur.emplace_back(btn);
  btn->onClick.Subscribe(std::move(onClick));
  btn->SetLabel(strLabel);
  btn->SetWhy(strWhy);
  btn->anyKey = fAnyKey;
  AddOption(*btn);
  return btn;
}

void Dialog::AddOption(OptionButton& option) {
  if (!optionParent) return;
  option.gameObject().transform().SetParent(&optionParent->gameObject().transform());
  optionParent->gameObject().SetActive(true);
  // Scaling happens once, when the button is first added. Calling AddOption again for the same
  // button would enlarge its texts again.
  ScaleTexts(option.gameObject());
}

void Dialog::OnButton(const std::string& strOption) {
  SoundPlayer::ButtonDialog();
  RunScript(strOption);
}

void Dialog::RunScript(const std::string& strState) {
  // The old buttons are put aside, not destroyed, because the outcome of the run decides their
  // fate. The state then fills an empty option area.
  StashButtons();
  if (m_context)
    m_context->RunState(strState);
  else if (m_fTriggered)
    EndDialog();
  // If the window is still open or something awaits an answer, the old buttons are obsolete. If
  // the run closed the window they are put back, so that they remain visible while it fades out.
  if (hasOptions() || m_fTriggered)
    DestroyStashedButtons();
  else
    UnstashButtons();
}

// ---- clearing ----

void Dialog::DestroyChildren(Transform* container) {
  if (!container) return;
  // SetParent changes the container's list of children, so the loop walks a copy.
  std::vector<Transform*> children = container->children();
  for (Transform* child : children) {
    // Detaching first leaves the container empty when this returns, whenever the destruction
    // itself takes effect.
    child->SetParent(nullptr);
    engine::Destroy(&child->gameObject());
  }
}

void Dialog::Depopulate() {
  // Cls empties the page but keeps the last portraits and sprites; a full Depopulate forgets those
  // too, so a new conversation starts without them.
  Cls();
  m_sprLeftLast.reset();
  m_sprRightLast.reset();
  m_strLeftPortraitLast.reset();
  m_strRightPortraitLast.reset();
}

void Dialog::Cls() {
  m_aryBtnCur.clear();
  if (contentParent) DestroyChildren(&contentParent->gameObject().transform());
  if (optionParent) {
    DestroyChildren(&optionParent->gameObject().transform());
    optionParent->gameObject().SetActive(false);
  }
  m_aryCgroupFadeIn.clear();
}

void Dialog::RemoveButtons() {
  m_aryBtnCur.clear();
  if (optionParent) {
    DestroyChildren(&optionParent->gameObject().transform());
    optionParent->gameObject().SetActive(false);
  }
  // Only the option group leaves the fade queue, so page content that is still appearing continues
  // to do so. Cls, by contrast, drops the whole queue.
  std::erase(m_aryCgroupFadeIn, m_cgroupOptionParent);
}

void Dialog::StashButtons() {
  // Buttons left from an earlier stash are destroyed first, so the stash holds one set at a time.
  DestroyStashedButtons();
  if (optionParent) {
    std::vector<Transform*> children = optionParent->gameObject().transform().children();
    for (Transform* child : children) {
      // The buttons must leave optionParent before RemoveButtons runs, because that call destroys
      // whatever is still under it.
      child->SetParent(&gameObject().transform());
      child->gameObject().SetActive(false);
      m_aryXfmStash.emplace_back(child);
    }
  }
  RemoveButtons();
}

void Dialog::UnstashButtons() {
  for (const auto& ref : m_aryXfmStash) {
    Transform* xfm = ref.get();
    if (!xfm || !optionParent) continue;
    // Reparenting directly instead of calling AddOption avoids scaling the texts a second time.
    xfm->SetParent(&optionParent->gameObject().transform());
    xfm->gameObject().SetActive(true);
    // RemoveButtons emptied the list, so it is rebuilt here in the stashed order.
    if (auto* btn = xfm->gameObject().GetComponent<OptionButton>()) m_aryBtnCur.emplace_back(btn);
  }
  m_aryXfmStash.clear();
  if (optionParent) {
    optionParent->gameObject().SetActive(true);
    if (m_cgroupOptionParent) m_cgroupOptionParent->alpha = 1;
  }
}

void Dialog::DestroyStashedButtons() {
  for (const auto& ref : m_aryXfmStash)
    if (Transform* xfm = ref.get()) {
      xfm->SetParent(nullptr);
      engine::Destroy(&xfm->gameObject());
    }
  m_aryXfmStash.clear();
}

void Dialog::ScaleTexts(GameObject& go) {
  // Inner cast truncates after scaling: size 20 becomes 25, and a second pass would give 31 from
  // 31.25.
  for (GulText* text : go.GetComponentsInChildren<GulText>(true))
    text->SetFontSize(static_cast<int>(static_cast<float>(text->fontSize()) * SWITCH_TEXT_SCALE));
}

// ---- the per-frame step ----

void Dialog::Update() {
  // Contexts put aside during a run are dropped here, outside any run.
  m_aryCtxRetired.clear();
  float dt = ClockState::Dt(Clock::Dialog);
  // The fade runs before the open test because a closed window needs it to complete its close.
  StepWindowFade(dt);
  if (!m_fTriggered || ClockState::IsPaused(Clock::Dialog)) return;
  StepOpen(dt);
}

void Dialog::StepWindowFade(float dt) {
  CanvasGroup* group = m_cgroupFadeDialog.get();
  if (m_fTriggered) {
    if (group) {
      group->interactable = true;
      group->blocksRaycasts = true;
      // Alpha gains dt / 0.1 per step, so steps of 0.02 take about five updates to reach full
      // opacity.
      if (group->alpha < 1) group->alpha = std::min(1.0f, group->alpha + dt / DIALOG_FADE_TIME);
    }
    return;
  }
  if (group) {
    // Input is cut on the first step of the close, while the window is still visible.
    group->interactable = false;
    group->blocksRaycasts = false;
    // A window closed before it faded in at all still finishes its close and gives its
    // control-legend group back; a finished one is inactive and takes no more steps.
    if (group->alpha > 0) {
      group->alpha -= dt / DIALOG_FADE_TIME;
      if (group->alpha > 0) return;
    }
    group->alpha = 0;
  }
  // Deactivation, clearing and the return of the legend group happen together, since an inactive
  // window gets no later update to do the rest.
  gameObject().SetActive(false);
  Depopulate();
  // The popup merely borrowed the id of the active group, so popping it here would take away a
  // group that belongs to something else.
  if (!m_fPopup && m_ctrlgrp != 0) ControlLegend::NGroupPop(m_ctrlgrp);
  m_ctrlgrp = 0;
  if (m_clg) m_clg->SetGroup(0);
}

void Dialog::StepOpen(float dt) {
  // Another group on top, such as one pushed over this window, silences the keys here, while
  // scrolling and fading carry on.
  bool fKeys = m_ctrlgrp == ControlLegend::activeGroup();
  bool fMultipleOptions = false;
  float s = 0;
  if (fKeys) {
    const Controls::InputProxy& keys = Controls::dialog();
    // Down gives 1, Up gives -1 and both together cancel out.
    int d = m_fPopup ? 0 : (keys.GetKeyDown(Key::Dialog_OptionDown) ? 1 : 0) - (keys.GetKeyDown(Key::Dialog_OptionUp) ? 1 : 0);
    // While more than 5 units of the page lie below the view, a key resumes the automatic scroll
    // instead of picking an option. With the bottom at 700 and a height of 900, 700 is below 895,
    // so no button can fire yet.
    if (m_yBottomPrev < m_hPrev - 5) {
      if (d != 0 || keys.GetKeyDown(Key::Dialog_Button_1)) m_fShouldAutoScroll = true;
    } else if (!m_cgroupOptionParent || m_cgroupOptionParent->interactable) {
      // Copies: a click runs a state that replaces the buttons.
      std::vector<OptionButton*> btns;
      // Dead references stay in the copy as null, which is why each use below checks the pointer
      // first.
      for (const auto& ref : m_aryBtnCur) btns.push_back(ref.get());
      int count = static_cast<int>(btns.size());
      auto interactable = [&](int k) { return btns[static_cast<size_t>(k)] && btns[static_cast<size_t>(k)]->interactable; };
      if (d != 0 && count > 0) {
        // Going back one is the same as going forward count - 1, which keeps positions from
        // turning negative. With four buttons and focus on 1, d is 3 and the positions 4, 7, 10
        // wrap to 0, 3, 2.
        if (d < 0) d = count - 1;
        int focused = -1;
        for (int k = 0; k < count; ++k)
          if (interactable(k) && btns[static_cast<size_t>(k)]->gamepadIndex() == 0) {
            focused = k;
            break;
          }
        if (focused >= 0) {
          int pos = focused + d;
          for (int tries = 0; tries < count - 1; ++tries, pos += d) {
            int k = ((pos % count) + count) % count;
            if (k != focused && interactable(k)) {
              // Index 0 marks the focused button, so the new one takes it and the old one gives it
              // up. If no other button can be picked, the loop ends with the focus unchanged.
              btns[static_cast<size_t>(k)]->SetGamepadIndex(0);
              btns[static_cast<size_t>(focused)]->SetGamepadIndex(-1);
              break;
            }
          }
        }
      }
      bool fSubmit = keys.GetKeycodeDown(engine::KeyCode::Return) || keys.GetKeycodeDown(engine::KeyCode::KeypadEnter) ||
                     keys.GetKeycodeDown(engine::KeyCode::Space) || keys.GetKeyDown(Key::Interact);
      int seen = 0;
      OptionButton* fired = nullptr;
      for (int k = 0; k < count; ++k) {
        OptionButton* btn = btns[static_cast<size_t>(k)];
        if (!btn || !btn->interactable) continue;
        ++seen;
        // A general submit key counts only when the list holds a single button and popup mode is
        // off; with several buttons each one answers to its own hotkey.
        bool fFire = btn->anyKey ? keys.anyKeyDown()
                                 : (btn->wasHotkeyPressed() || (count == 1 && !OptionButton::popup() && fSubmit));
        if (fFire) {
          // The scan stops at the first hit, so one frame clicks at most one button.
          fired = btn;
          break;
        }
      }
      fMultipleOptions = seen > 1;
      if (fired) fired->Click();
      // The click may have run a state that closed the window, and an ended page must not be
      // scrolled or faded in further.
      if (!m_fTriggered) return;
    }
    s = (keys.GetKey(Key::Dialog_ScrollUp) ? 1.0f : 0.0f) - (keys.GetKey(Key::Dialog_ScrollDown) ? 1.0f : 0.0f);
  }
  bool fScrollable = false;
  if (dialogScroll) {
    StepScroll(dt, s);
    // StepScroll has just stored the new content height in m_hPrev, so this compares the height of
    // the current frame.
    fScrollable = m_hPrev > 0 && dialogScroll->viewRect() && m_hPrev > dialogScroll->viewRect()->rect().height;
  }
  bool fScrollShown = fKeys && fScrollable;
  bool fMultipleShown = fKeys && fMultipleOptions;
  if (scrollAvailableIndicator) scrollAvailableIndicator->SetEnableSelf(fScrollShown);
  if (multipleOptionsAvailableIndicator) multipleOptionsAvailableIndicator->SetEnableSelf(fMultipleShown);
  if (anyControlsAvailableIndicator) anyControlsAvailableIndicator->SetEnableSelf(fScrollShown || fMultipleShown);
  StepContentFadeIn(dt);
}

void Dialog::StepScroll(float dt, float s) {
  engine::ScrollRect* scroll = dialogScroll.get();
  engine::RectTransform* view = scroll->viewRect();
  engine::RectTransform* content = scroll->content.get();
  if (!view || !content) return;
  // Lines added since the last layout would otherwise be missing from the heights read below.
  engine::Canvas::ForceUpdateCanvases();
  float v = view->rect().height;
  float h = content->rect().height;
  float r = h - v;
  // A page that exactly fits (or is shorter) has nothing to scroll: no position divides by r.
  bool fFits = r <= 0;
  float p = scroll->normalizedPosition().y;
  // y is the distance from the top of the page to the bottom of the view. With h 1000 and v 400, r
  // is 600: position 1 (the top) gives 400 and position 0 (the end) gives 1000.
  float y = fFits ? v : h - r * p;
  auto setPosition = [&](float pos) { scroll->SetNormalizedPosition(fFits ? 0.0f : pos, 1); };
  if (s != 0) {
    // Scrolling by hand takes over from the automatic scroll until something requests it again.
    m_fShouldAutoScroll = false;
    y -= dt * m_rdT * gamepadScrollSpeed * s;
    // Content shorter than the view makes h smaller than v, and std::clamp requires its bounds in
    // order.
    y = std::clamp(y, std::min(v, h), std::max(v, h));
    m_yBottomPrev = y;
    setPosition(fFits ? 0.0f : (h - y) / r);
  } else if (m_fShouldAutoScroll) {
    if (m_yBottomPrev < 0) {
      // The first step on a new page shows its top: for h 1000 and v 400 the position is (1000 -
      // 400) / 600 = 1.
      m_yBottomPrev = std::min(h, v);
      setPosition(fFits ? 0.0f : (h - std::min(h, v)) / r);
    } else if (fFits) {
      m_yBottomPrev = v;
      setPosition(0);
    } else if (h == m_hPrev && std::floor(std::abs(y - m_yBottomPrev)) > 1) {
      m_fShouldAutoScroll = false;
    } else if (m_fIsInstant) {
      m_yBottomPrev = h;
      setPosition(0);
    } else {
      float f = (h - m_yBottomPrev) / r;
      // The step is a share of the remaining way, at least autoScrollOffset units and at most the
      // speed limit. With the default settings, speed 1, r 600, f 1 and dt 0.02, the share 0.1 is
      // capped at 0.0167, so the bottom moves from 400 to about 410.
      float step = std::min(std::max(f * (1 - autoScrollSmooth), autoScrollOffset / r), dt * m_rdT * autoScrollMaxSpeed / r);
      f = std::max(f - step, 0.0f);
      m_yBottomPrev = h - r * f;
      setPosition(f);
    }
  } else {
    m_yBottomPrev = y;
  }
  // Stored last, because the test above needs the height of the previous step.
  m_hPrev = h;
}

void Dialog::StepContentFadeIn(float dt) {
  // Groups destroyed since the last step are dropped first, as the loop below uses the front entry
  // without a null check.
  std::erase_if(m_aryCgroupFadeIn, [](const engine::Ref<CanvasGroup>& g) { return !g; });
  // One unit of budget takes one group from hidden to full. In instant mode the budget exceeds the
  // number of groups, so the whole queue finishes in this step; otherwise dt 0.03 at speed 1 with
  // a fade time of 0.3 gives 0.1.
  float budget = (m_fIsInstant || contentFadeTime < 0.000001f) ? static_cast<float>(m_aryCgroupFadeIn.size() + 1)
                                                               : dt * m_rdT / contentFadeTime;
  while (budget > 0 && !m_aryCgroupFadeIn.empty()) {
    CanvasGroup* group = m_aryCgroupFadeIn.front().get();
    if (budget + group->alpha < 1) {
      group->alpha += budget;
      // A group accepts input shortly before it is fully visible, which also unlocks the option
      // keys in StepOpen.
      if (group->alpha > 0.8f) group->interactable = true;
      return;
    }
    float before = group->alpha;
    group->alpha = 1;
    group->interactable = true;
    m_aryCgroupFadeIn.erase(m_aryCgroupFadeIn.begin());
    // Groups fade one after another and the unused part moves on: a front group at 0.95 uses 0.05
    // of a 0.1 budget and the next one gets the other 0.05.
    budget -= 1 - before;
  }
}

// ---- templates ----

void Dialog::Reflect(engine::Reflector& r) {
  // The reflector is given the string, not the member's identifier, so renaming a member leaves
  // its key as it was, while editing the string changes the key.
  r.Ref("contentParent", contentParent);
  r.Ref("optionParent", optionParent);
  r.Ref("dialogScroll", dialogScroll);
  r.Field("autoScrollSmooth", autoScrollSmooth);
  r.Field("autoScrollOffset", autoScrollOffset);
  r.Field("autoScrollMaxSpeed", autoScrollMaxSpeed);
  r.Field("gamepadScrollSpeed", gamepadScrollSpeed);
  r.Field("contentFadeTime", contentFadeTime);
  r.Ref("scrollAvailableIndicator", scrollAvailableIndicator);
  r.Ref("multipleOptionsAvailableIndicator", multipleOptionsAvailableIndicator);
  r.Ref("anyControlsAvailableIndicator", anyControlsAvailableIndicator);
  r.Asset("contentBlockPrefab", contentBlockPrefab);
  r.Asset("contentBlockNoGuttersPrefab", contentBlockNoGuttersPrefab);
  r.Asset("separatorPrefab", separatorPrefab);
  r.Asset("sayPrefab", sayPrefab);
  r.Asset("sayCenteredPrefab", sayCenteredPrefab);
  r.Asset("sayLeftPrefab", sayLeftPrefab);
  r.Asset("sayRightPrefab", sayRightPrefab);
  r.Asset("sayColumnsPrefab", sayColumnsPrefab);
  r.Asset("addStatPrefab", addStatPrefab);
  r.Asset("addSkillPrefab", addSkillPrefab);
  r.Asset("removeSkillPrefab", removeSkillPrefab);
  r.Asset("progressSkillPrefab", progressSkillPrefab);
  r.Asset("levelSkillPrefab", levelSkillPrefab);
  r.Asset("addPerkPrefab", addPerkPrefab);
  r.Asset("removePerkPrefab", removePerkPrefab);
  r.Asset("addItemPrefab", addItemPrefab);
  r.Asset("addMeatPrefab", addMeatPrefab);
  r.Asset("loseMeatPrefab", loseMeatPrefab);
  r.Asset("addXpPrefab", addXpPrefab);
  r.Asset("mapUnlockPrefab", mapUnlockPrefab);
  r.Asset("addEffectPrefab", addEffectPrefab);
  r.Asset("addJournalPrefab", addJournalPrefab);
  r.Asset("optionPrefab", optionPrefab);
  r.Asset("greyOptionPrefab", greyOptionPrefab);
  r.Asset("sayOptionPrefab", sayOptionPrefab);
  r.Asset("greySayOptionPrefab", greySayOptionPrefab);
  r.Field("sayOptionFormat", sayOptionFormat);
  r.Asset("anyKeyOptionPrefab", anyKeyOptionPrefab);
  r.Asset("leftpicturePrefab", leftpicturePrefab);
  r.Asset("rightpicturePrefab", rightpicturePrefab);
  r.Asset("pictureOnTheLeftPrefab", pictureOnTheLeftPrefab);
  r.Asset("pictureOnTheRightPrefab", pictureOnTheRightPrefab);
  r.Ref("debugObjectsRoot", debugObjectsRoot);
  r.Ref("debugScriptName", debugScriptName);
  r.Ref("debugStateName", debugStateName);
}
