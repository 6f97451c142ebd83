/*
 * Keeps the text, enabled state and selection of a fight's skill and item buttons. Awake enters a
 * button in a shared list, UpdateAllStates refreshes the listed ones, and OnDestroy takes the
 * button out. A skill or item may carry a description script, which UpdateState runs to build the
 * text and FIsTargetOK runs to judge a target. The script's commands come back through
 * HandleCommandButtonDescription, which leaves its results in member fields that the two callers
 * read after the run. SetSelected holds one selection for the whole class.
 */
#include "combat/actions/CombatActionButton.h"

#include <algorithm>
#include <cmath>

#include "combat/fight/CombatManager.h"
#include "data/records/MActor.h"
#include "data/records/MItem.h"
#include "data/records/MSkill.h"
#include "data/text/NumberText.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resets.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "script/ScriptContext.h"

namespace {

// A function-local static exists from its first use, so other static initializers can reach the
// list whatever order they run in.
std::vector<engine::Ref<CombatActionButton>>& Buttons() {
  static std::vector<engine::Ref<CombatActionButton>> s_aryCab;
  return s_aryCab;
}
engine::Ref<CombatActionButton>& Selected() {
  static engine::Ref<CombatActionButton> s_selected;
  return s_selected;
}
const bool s_resetRegistered = engine::Resets::Register(&CombatActionButton::ResetStatics);

void ShowImage(engine::Image* image, bool f) {
  if (image) image->gameObject().SetActive(f);
}

}  // namespace

void CombatActionButton::ResetStatics() {
  Buttons().clear();
  Selected() = nullptr;
}

const std::vector<engine::Ref<CombatActionButton>>& CombatActionButton::all() { return Buttons(); }

CombatActionButton* CombatActionButton::selected() { return Selected().get(); }

// Unlike ResetStatics this keeps the selection. Cleared buttons do not return to the list by
// themselves, since only Awake adds one.
void CombatActionButton::ClearAll() { Buttons().clear(); }

void CombatActionButton::UpdateAllStates(MActor* actor, MData* target) {
  // A copy: a description script cannot add buttons, but a destroyed one reads as none.
  const std::vector<engine::Ref<CombatActionButton>> list = Buttons();
  for (const engine::Ref<CombatActionButton>& ref : list)
    if (CombatActionButton* cab = ref.get()) cab->UpdateState(actor, target);
}

void CombatActionButton::Awake() {
  (void)s_resetRegistered;
  Buttons().push_back(engine::Ref<CombatActionButton>(this));
  m_button = GetComponentInChildren<engine::Button>(true);
  if (engine::Button* b = m_button.get()) {
    // The click handler holds a reference and not the raw pointer, so a click after the button's
    // destruction finds null and does nothing.
    engine::Ref<CombatActionButton> self(this);
    b->onClick.Subscribe([self] {
      if (CombatActionButton* cab = self.get()) SetSelected(cab);
    });
  }
  ShowImage(selectionHighlight.get(), false);
  if (engine::GameObject* count = countObject.get()) count->SetActive(false);
}

void CombatActionButton::OnDestroy() {
  // Also sweeps out entries whose button is already gone.
  std::erase_if(Buttons(), [this](const engine::Ref<CombatActionButton>& ref) { return ref.get() == this || !ref; });
}

engine::Button* CombatActionButton::button() const { return m_button.get(); }

// The overlay's active flag is the only record of this state. A button without an overlay always
// reads as enabled, and the setter has no effect on it.
bool CombatActionButton::isEnabled() const {
  engine::Image* overlay = disabledOverlay.get();
  return !overlay || !overlay->gameObject().activeSelf();
}

void CombatActionButton::isEnabled(bool f) { ShowImage(disabledOverlay.get(), !f); }

// A null item shows a count of 0. The count object is switched on only when there is a text to
// fill.
void CombatActionButton::item(std::shared_ptr<MItem> it) {
  m_item = std::move(it);
  if (engine::Text* text = countText.get()) {
    text->SetText(NumberText::FormatInt(m_item ? m_item->quantity() : 0));
    if (engine::GameObject* count = countObject.get()) count->SetActive(true);
  }
}

// A skill wins over an item, and the level's enchantments win over the skill itself: with "A" on
// the level and "B" on the skill, "A" runs. An empty string on the level still counts as found, so
// it blocks the fallback and the result is false. ns can come back null for a skill whose level
// has no enchantments.
bool CombatActionButton::FFindScript(std::string& script, std::string& nsName, MData*& ns) {
  if (skill) {
    MSkill::MLevel* lvl = skill->Level(level);
    MData* ench = lvl && lvl->enchantments ? static_cast<MData*>(lvl->enchantments.get()) : nullptr;
    std::optional<std::string> s = ench ? ench->GetString("desc_script", std::nullopt) : std::nullopt;
    if (!s) s = skill->GetString("desc_script", std::nullopt);
    nsName = "skill";
    ns = ench;
    if (!s || s->empty()) return false;
    script = *s;
    return true;
  }
  if (m_item) {
    std::optional<std::string> s = m_item->GetString("desc_script", std::nullopt);
    nsName = "item";
    ns = m_item.get();
    if (!s || s->empty()) return false;
    script = *s;
    return true;
  }
  return false;
}

// Needs a running fight; without one it returns at once and the caller's fields stay as it
// prepared them.
void CombatActionButton::RunDescriptionScript(const std::string& script, const std::string& nsName, MData* ns,
                                              MActor* actor, MData* target) {
  CombatManager* cm = CombatManager::instance;
  if (!cm) return;
  engine::Ref<CombatActionButton> self(this);
  std::shared_ptr<MEvalContext> ectx = cm->EctxPrepare(actor, target, [self](MEvalContext& ctx, MCommand& cmd) {
    CombatActionButton* cab = self.get();
    // A destroyed button answers true, the same answer the live handler gives for every command.
    return !cab || cab->HandleCommandButtonDescription(ctx, cmd);
  });
  if (ns) ectx->AddNamespace(nsName, ns);
  ScriptContext ctx(script, ectx);
  if (!ctx.isError) ctx.Run();
  // Catches an error from constructing the context as well as one from Run. The message is added
  // only while text is being collected, so a target check drops it.
  if (ctx.isError && m_strbDescription) *m_strbDescription += "Error running [" + script + "]";
}

void CombatActionButton::UpdateState(MActor* actor, MData* target) {
  std::string script, nsName;
  MData* ns = nullptr;
  const bool fScript = FFindScript(script, nsName, ns);
  if (skill) {
    MSkill::MLevel* lvl = skill->Level(level);
    MData* ench = lvl && lvl->enchantments ? static_cast<MData*>(lvl->enchantments.get()) : nullptr;
    // Reads a key from the level's enchantments first and falls back to the skill's own value.
    auto fromLevel = [&](const char* key) {
      std::optional<std::string> v = ench ? ench->GetString(key, std::nullopt) : std::nullopt;
      return v ? v : skill->GetString(key, std::nullopt);
    };
    if (!fScript) description = fromLevel("description");
    buttonText = fromLevel("buttontext");
  } else if (m_item) {
    if (!fScript) description = m_item->GetString("description", std::nullopt);
    buttonText = m_item->GetString("buttontext", std::nullopt);
  } else {
    description.reset();
  }
  // Set before the script runs, because the script can only take the enabled state away, not grant
  // it.
  isEnabled(!forceDisabled);
  if (fScript) {
    // An engaged string, even an empty one, is what tells the command handler to collect text; the
    // reset after the run ends the collecting.
    m_strbDescription = std::string();
    m_fDisallowedByScript = false;
    RunDescriptionScript(script, nsName, ns, actor, target);
    description = *m_strbDescription;
    m_strbDescription.reset();
    // Only SUPERDISABLESKILL raises this flag. DISABLESKILL alone adds its text and makes
    // FIsTargetOK refuse the target.
    if (m_fDisabledByScript) isEnabled(false);
  }
}

// The answer is true unless a description script runs and disallows the target, so a button
// without a script, or a check outside a fight, accepts it.
bool CombatActionButton::FIsTargetOK(MActor* actor, MActor* target) {
  if (forceDisabled) return true;
  std::string script, nsName;
  MData* ns = nullptr;
  if (!FFindScript(script, nsName, ns)) return true;
  m_fDisallowedByScript = false;
  // With no string to collect into, the script's text is thrown away and the shown description
  // stays as it was.
  m_strbDescription.reset();
  RunDescriptionScript(script, nsName, ns, actor, target);
  return !m_fDisallowedByScript;
}

bool CombatActionButton::HandleCommandButtonDescription(MEvalContext& ectx, MCommand& cmd) {
  auto append = [&] {
    // Nothing is added once the script has disallowed the button. SAY "Hits all", DISABLESKILL "No
    // ammo", SAY "Extra" gives two lines, "Hits all" and "No ammo".
    if (m_fDisallowedByScript || !m_strbDescription) return;
    if (!m_strbDescription->empty()) *m_strbDescription += "\n";
    *m_strbDescription += cmd.StrArgSay(" ");
  };
  switch (cmd.op) {
    case MCommand::SAY:
      append();
      break;
    case MCommand::DISABLESKILL:
    case MCommand::SUPERDISABLESKILL:
      // Must come before the flag is set, or append would swallow the reason for the refusal.
      append();
      m_fDisallowedByScript = true;
      if (cmd.op == MCommand::SUPERDISABLESKILL) m_fDisabledByScript = true;
      break;
    default:
      ectx.LogError("Unhandled script command [" + MCommand::OpName(cmd.op) + "]!");
      break;
  }
  return true;
}

void CombatActionButton::SetSelected(CombatActionButton* button) {
  // Choosing the current button again does not fire actionSelect a second time, and null cannot be
  // used to clear the selection.
  if (!button || Selected().get() == button) return;
  if (CombatActionButton* prev = Selected().get()) ShowImage(prev->selectionHighlight.get(), false);
  Selected() = engine::Ref<CombatActionButton>(button);
  ShowImage(button->selectionHighlight.get(), true);

  // Scroll the button into view when its parent is the content of an enclosing scroll view.
  auto* rt = button->GetComponent<engine::RectTransform>();
  engine::Transform* parent = button->transform().parent();
  engine::ScrollRect* scroll = parent ? parent->gameObject().GetComponentInParent<engine::ScrollRect>(true) : nullptr;
  auto* content = parent ? parent->gameObject().GetComponent<engine::RectTransform>() : nullptr;
  if (rt && scroll && content && scroll->content.get() == content && scroll->viewRect()) {
    const engine::Rect rcContent = content->rect(), rcView = scroll->viewRect()->rect(), rc = rt->rect();
    const engine::Vec3 local = button->transform().localPosition();
    const float contentSize[2] = {rcContent.width, rcContent.height};
    const float viewSize[2] = {rcView.width, rcView.height};
    const float pos[2] = {local.x + rc.x, local.y + rc.y};
    const float size[2] = {rc.width, rc.height};
    for (int axis = 0; axis < 2; ++axis) {
      const float excess = contentSize[axis] - viewSize[axis];
      // Content that fits the view has nothing to scroll, and an excess of 0 would be a division
      // by zero below.
      if (excess <= 0) continue;
      // lo is the scroll value at which the button's far edge just shows, hi the one for its near
      // edge. With content 1000, view 400, pos 700 and size 100, excess is 600, lo is 400/600 =
      // 0.67 and hi is 1.17, so a position of 0.5 moves to 0.67. A button already in view leaves
      // the value alone; one larger than the view has lo above hi, and the second clamp wins.
      const float lo = (pos[axis] + size[axis] - viewSize[axis]) / excess, hi = pos[axis] / excess;
      float cur = axis == 0 ? scroll->horizontalNormalizedPosition() : scroll->verticalNormalizedPosition();
      if (cur < lo) cur = lo;
      if (cur > hi) cur = hi;
      scroll->SetNormalizedPosition(cur, axis);
    }
  }
  // Called last, so the listener already sees the new selection, highlight and scroll position.
  if (button->actionSelect) button->actionSelect(button);
}

void CombatActionButton::Reflect(engine::Reflector& r) {
  r.Ref("icon", icon);
  r.Ref("selectionHighlight", selectionHighlight);
  r.Ref("disabledOverlay", disabledOverlay);
  r.Ref("countObject", countObject);
  r.Ref("countText", countText);
}
