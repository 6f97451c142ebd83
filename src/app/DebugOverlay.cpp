/*
 * Shows the developer console and interprets its commands. The static Show, Hide and
 * SetInteractable act on the one current overlay and do nothing without it; DebugOverlayState
 * calls them as it is pushed, entered, exited and popped. RunString takes a line of text and sends
 * it to the slash commands, the expression evaluator or the script commands. Update separately
 * watches a key that, with modifiers, opens save deletion or requests a teleport.
 */
#include "app/DebugOverlay.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <regex>

#include "app/Achievements.h"
#include "app/ClockState.h"
#include "app/input/Controls.h"
#include "app/states/DeleteSavesState.h"
#include "app/states/DeleteSavesUI.h"
#include "app/states/GameStateMachine.h"
#include "app/Gulchward.h"
#include "data/log/MLog.h"
#include "data/player/MPlayer.h"
#include "data/saves/SavedGame.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "script/MCommand.h"
#include "script/MExpression.h"
#include "script/ScriptContext.h"
#include "world/WaaServices.h"

namespace {

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  // Text with nothing but blanks ends here, so the search from the back below is sure to find a
  // character.
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}
// Splits at every blank and every tab: two in a row give an empty word.
std::vector<std::string> Words(const std::string& s) {
  // Starts with one empty word, so the result is never empty and callers may read the first word
  // unchecked.
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == ' ' || c == '\t')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}
// Exact comparison: the callers list each accepted abbreviation themselves.
bool OneOf(const std::string& w, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return w == n; });
}

}  // namespace

// --- Visibility --------------------------------------------------------------------------------

bool DebugOverlay::visible() const {
  engine::CanvasGroup* g = consoleGroup.get();
  // Visibility is read from the alpha that SetVisible writes, and a missing group counts as
  // hidden.
  return g && g->alpha > 0;
}

void DebugOverlay::SetVisible(bool visible) {
  engine::CanvasGroup* g = consoleGroup.get();
  if (!g) return;
  // The object is switched along with its alpha, and a hidden console must not block clicks meant
  // for what lies behind it.
  g->gameObject().SetActive(visible);
  g->alpha = visible ? 1.0f : 0.0f;
  g->blocksRaycasts = visible;
}

bool DebugOverlay::interactable() const {
  engine::CanvasGroup* g = consoleGroup.get();
  return g && g->interactable;
}

// Turning input on also focuses the command line and starts the caret fix; turning it off takes
// the focus away. Visibility is not touched.
void DebugOverlay::SetInteractableSelf(bool on) {
  if (engine::CanvasGroup* g = consoleGroup.get()) g->interactable = on;
  engine::InputField* line = commandLine.get();
  if (on) {
    if (line) line->ActivateInputField();
    StartCaretFix();
  } else if (line) {
    line->DeactivateInputField();
  }
}

void DebugOverlay::Show() {
  if (s_instance && !s_instance->visible()) s_instance->SetVisible(true);
}
void DebugOverlay::Hide() {
  if (s_instance && s_instance->visible()) s_instance->SetVisible(false);
}
void DebugOverlay::SetInteractable(bool on) {
  if (s_instance) s_instance->SetInteractableSelf(on);
}

void DebugOverlay::StartCaretFix() {
  m_fFixedCursor = false;
  // The overlay is passed to the routine as a parameter, not captured: a coroutine keeps its
  // parameters in its own frame, while captures would go with the temporary lambda. The Ref is
  // tested again after the wait, because the overlay may be destroyed by the next frame.
  engine::Ref<DebugOverlay> self(this);
  StartRoutine([](engine::Ref<DebugOverlay> me) -> engine::Routine {
    co_await engine::NextFrame{};
    if (DebugOverlay* d = me.get()) {
      // Done one frame after activation, to put the caret at the end of the text without selecting
      // it.
      if (engine::InputField* line = d->commandLine.get()) line->MoveTextEnd(false);
      d->m_fFixedCursor = true;
    }
  }(self));
}

// --- Life --------------------------------------------------------------------------------------

void DebugOverlay::Awake() {
  // The overlay that awakes last becomes the one the static calls act on.
  s_instance = this;
  // The command line accepts no character: nothing can be typed into it.
  if (engine::InputField* line = commandLine.get()) line->onValidateInput = [](const std::string&, int, char32_t) -> char32_t { return 0; };
  SetVisible(false);
  if (engine::CanvasGroup* g = consoleGroup.get()) g->interactable = false;
  if (engine::InputField* line = commandLine.get()) line->DeactivateInputField();
  for (auto* panel : {&playerPositionObject, &clutterInfoObject, &debugInfoObject, &bugAlertObject, &fpsInfoObject})
    if (engine::GameObject* go = panel->get()) go->SetActive(false);
}

void DebugOverlay::OnDestroy() {
  // Clears the pointer only if it is still this overlay, so destroying an old one does not
  // disconnect its successor.
  if (s_instance == this) s_instance = nullptr;
}
DebugOverlay::~DebugOverlay() {
  // Repeats the check of OnDestroy so that no dangling pointer is left if the object goes without
  // that call.
  if (s_instance == this) s_instance = nullptr;
}

void DebugOverlay::Update() {
  const Controls::InputProxy& dev = Controls::dev();
  if (!dev.GetKeycodeDown(TELEPORT_TO_TWILIGHT_ZONE_KEYCODE)) return;
  // Both shift keys must be held, but either control key is enough. With shifts and control
  // together the shifts win, and the key alone does nothing.
  bool shifts = dev.GetKeycode(engine::KeyCode::LeftShift) && dev.GetKeycode(engine::KeyCode::RightShift);
  bool control = dev.GetKeycode(engine::KeyCode::LeftControl) || dev.GetKeycode(engine::KeyCode::RightControl);
  if (shifts) {
    if (Gulchward::instance) Gulchward::instance->state_machine().Push(std::make_shared<DeleteSavesState>());
  } else if (control) {
    WaaServices::Instance().SetWaareqTeleport(WaaRequest(std::string("aaa_twilightzone"), WaaRequestFlags::None));
  }
}

void DebugOverlay::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  r.Ref("commandLine", commandLine);
  r.Ref("consoleGroup", consoleGroup);
  r.Ref("playerPositionObject", playerPositionObject);
  r.Ref("playerPositionText", playerPositionText);
  r.Ref("clutterInfoObject", clutterInfoObject);
  r.Ref("clutterInfoText", clutterInfoText);
  r.Ref("debugInfoObject", debugInfoObject);
  r.Ref("debugInfoText", debugInfoText);
  r.Ref("bugAlertObject", bugAlertObject);
  r.Ref("bugAlertImage", bugAlertImage);
  r.Ref("fpsInfoObject", fpsInfoObject);
}

// --- The interpreter ---------------------------------------------------------------------------

void DebugOverlay::RunString(const std::string& input) {
  std::string text = Trim(input);
  if (text.empty()) return;
  if (text[0] == '/') return RunSlashCommand(text.substr(1));
  if (text[0] == '?' || text[0] == '=') {
    (void)MExpression::Evaluate(text.substr(1));
    return;
  }
  // Static, so the patterns are compiled once and not for each line entered.
  static const std::regex reCommand(RE_COMMAND);
  static const std::regex reArgs(RE_ARGS);
  std::string name;
  std::optional<std::string> arg;
  std::smatch m;
  if (std::regex_search(text, m, reCommand)) {
    name = m[1].str();
    std::smatch a;
    // In this form an argument is always added, an empty one if the argument pattern does not
    // match; in the form below there may be none.
    arg = std::regex_search(text, a, reArgs) ? a[1].str() : std::string();
  } else {
    // Splits at the first blank only: "give sword 2" gives the name "give" and the argument "sword
    // 2". The text is trimmed, so the name cannot be empty here.
    size_t gap = text.find_first_of(" \t");
    name = text.substr(0, gap);
    if (gap != std::string::npos) arg = text.substr(gap + 1);
  }
  MCommand::Op op = MCommand::StringToOp(name);
  // An unknown name is dropped without a message.
  if (op == MCommand::Op::INVALID) return;
  MCommand cmd(op);
  if (arg) cmd.AddArg(*arg);
  ScriptContext::DebugRunOneCommand(cmd);
}

void DebugOverlay::RunSlashCommand(const std::string& text) {
  // The slash is already gone: "/clock 2" arrives as "clock 2". A lone "/" gives one empty word,
  // which matches no command.
  std::vector<std::string> words = Words(text);
  std::string first = Lower(words[0]);
  if (first == "cls") {
    MLog::Instance().Clear();
  } else if (first == "log") {
    // Alone, it logs the category settings; otherwise each following word, in upper case, toggles
    // one category.
    if (words.size() == 1)
      MLog::Instance().LogCategorySettings();
    else
      for (size_t i = 1; i < words.size(); ++i) MLog::Instance().ToggleCategorySetting(Upper(Trim(words[i])));
  } else if (OneOf(first, {"c", "cl", "clo", "cloc", "clock", "clockr", "clockra", "clockrat", "clockrati", "clockratio"})) {
    if (words.size() == 1) {
      // Without a number the ratio goes back to 1. World's rate includes Dialog's factor, so this
      // command speeds up or slows down both clocks.
      ClockState::SetClockRatio(1, ClockState::Clock::Dialog);
      return;
    }
    const std::string& w = words[1];
    double ratio = 0;
    auto r = std::from_chars(w.data(), w.data() + w.size(), ratio);
    // The whole word must be a number of 0 or more: "2x" stops the parser at the x and "-1" is
    // negative, so both leave the ratio unchanged. Two blanks after the command give an empty
    // word, refused too.
    if (w.empty() || r.ec != std::errc() || r.ptr != w.data() + w.size() || ratio < 0) return;
    // Large ratios are capped: 250 sets 100.
    ClockState::SetClockRatio(std::min(ratio, 100.0), ClockState::Clock::Dialog);
  } else if (OneOf(first, {"a", "ac", "ach", "achi", "achie", "achiev", "achieve", "achievem", "achieveme", "achievemen",
                           "achievement", "achievements"})) {
    // A missing subcommand becomes empty text, which counts as a request to list. Giving and
    // taking need a third word, the key, used exactly as typed.
    std::string sub = words.size() > 1 ? Lower(Trim(words[1])) : "";
    std::string key = words.size() > 2 ? words[2] : "";
    if (OneOf(sub, {"", "l", "li", "lis", "list", "lo", "log"}))
      Achievements::LogAchievements();
    else if (OneOf(sub, {"c", "cl", "cle", "clea", "clear"}))
      Achievements::ClearAchievements();
    else if (OneOf(sub, {"g", "gi", "giv", "give"}) && words.size() > 2)
      Achievements::GiveAchievement(key);
    else if (OneOf(sub, {"t", "ta", "tak", "take", "r", "re", "rem", "remo", "remov", "remove"}) && words.size() > 2)
      Achievements::TakeAchievement(key);
  } else if (OneOf(first, {"clearinventory", "clearinv", "robme"})) {
    MPlayer& player = MPlayer::instance();
    player.items.clear();
    // Gear slots keep their keys and are set to 0 rather than removed.
    for (const std::string& slot : player.gear.Keys()) player.gear.Set(slot, 0);
  } else if (first == "save") {
    (void)SavedGame::Save();
  } else if (first == "load") {
    if (words.size() > 1) {
      // Takes the rest of the line instead of the second word, so a name with blanks stays whole:
      // "load my save" loads "my save".
      std::string rest = Trim(text.substr(words[0].size() + 1));
      (void)SavedGame::LoadCharacter(rest);
    } else {
      (void)SavedGame::Load();
    }
  }
  // "logcache" and the remaining accepted words have no visible effect; anything else does nothing.
}

// --- The console's game state ------------------------------------------------------------------

DebugOverlayState::DebugOverlayState() : GameState(NAME, GameStateFlags::PauseDialog) {}

// The overlay is shown from push to pop but accepts input only between OnEnter and OnExit.
void DebugOverlayState::OnPush() {
  m_cFrame = 0;
  DebugOverlay::Show();
}
void DebugOverlayState::OnEnter() { DebugOverlay::SetInteractable(true); }
void DebugOverlayState::OnUpdate() {
  // Skips the first update after the push, so a toggle key press still reported in that frame does
  // not close the console at once.
  if (m_cFrame >= 1 && Controls::dev().GetKeycodeDown(DebugOverlay::TOGGLE_VISIBLE_KEY) && Gulchward::instance)
    Gulchward::instance->state_machine().Pop(NAME);
  ++m_cFrame;
}
void DebugOverlayState::OnExit() { DebugOverlay::SetInteractable(false); }
void DebugOverlayState::OnPop() { DebugOverlay::Hide(); }
