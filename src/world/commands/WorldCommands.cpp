/*
 * Carries out script commands in the world: FPerform finds the command's op in a table, lets the
 * command table check the arguments, and runs one step function. A step receives an Op, which
 * pairs the evaluation context with the command and holds the shared lookups of area, element and
 * record, reporting on the command when an area or element is not there. The steps keep no state
 * of their own; they read arguments and pass them to the loaded area, its elements, the records or
 * the combat, sound, dialog and render services. Queue differs in that it performs nothing itself:
 * it hands a delay and the block's commands to the script queue.
 */
#include "world/commands/WorldCommands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/input/Controls.h"
#include "app/sound/SoundPlayer.h"
#include "combat/CombatServices.h"
#include "data/player/MPlayer.h"
#include "data/records/MWaa.h"
#include "data/store/ModelManager.h"
#include "engine/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "render/RenderServices.h"
#include "script/CommandTable.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "script/MScript.h"
#include "script/ScriptContext.h"
#include "script/ScriptQueue.h"
#include "ui/DialogServices.h"
#include "world/areas/Waa.h"
#include "world/areas/WaaPlayer.h"
#include "world/elements/Element.h"

namespace {

// InitFight uses this area both when the command names none and when the named one isn't in the
// data.
constexpr const char* DEFAULT_COMBAT_WAA = "c_desert";
constexpr int32_t MAX_DISABLE_PLAYER_INPUT_MS = 20000;

// One command being performed: its context, its arguments and the reports it makes.
class Op {
 public:
  Op(MEvalContext& ctx, MCommand& cmd) : ctx(ctx), cmd(cmd) {}

  MEvalContext& ctx;
  MCommand& cmd;

  void Report(const std::string& text) const { cmd.LogError(text); }
  int Count() { return cmd.argCount(); }
  // A missing argument reads as an empty string, so a step that must tell "left out" from "empty"
  // has to ask Count() first.
  std::string Str(int i) { return cmd.StrArg(i).value_or(""); }
  std::string Chunk() const { return cmd.argChunk().value_or(""); }
  bool fQueued() const { return cmd.isQueuified; }

  // The loaded area, or none after a report.
  Waa* Area() const {
    // An instance that exists but isn't loaded counts as no area, so callers have a single null
    // test to make.
    Waa* waa = Waa::instance;
    if (!waa || !waa->isLoaded()) {
      Report("needs a WAA to be loaded, but one isn't.");
      return nullptr;
    }
    return waa;
  }
  // The element named by argument 0 in the loaded area, or none after a report.
  Element* El() {
    Waa* waa = Area();
    if (!waa) return nullptr;
    const std::string id = Str(0);
    Element* element = waa->ElementForId(id);
    if (!element) Report("wants element [" + id + "], which wasn't found in the WAA.");
    return element;
  }

  // The record the script runs for ("script_context_data"), and the area record it has.
  MData* ObjectRecord() const { return ctx.GetNamespace(std::string_view(ScriptContext::KEY_SCRIPT_CONTEXT_DATA)); }
  // Null both when the context has no such namespace and when it holds another kind of record;
  // callers treat the two alike.
  MWaa* ScriptWaa() const {
    return dynamic_cast<MWaa*>(ctx.GetNamespace(std::string_view(ScriptContext::KEY_SCRIPT_CONTEXT_WAA)));
  }
};

// The sound steps pass this on as the pause flag. Element::PlaySoundPositional turns false into a
// source that ignores the listener's pause.
bool FPauseWithWorld() { return ScriptContext::current && ScriptContext::current->type == ScriptType::Popup; }

// The name, volume and pitch of a sound command after its rules; none when nothing is to play.
struct SoundArgs {
  std::string name;
  float volume = 1, pitch = 1;
};
// The arguments are name, volume, pitch and number of variants, with all but the name optional. A
// value outside its range is reported but not clamped, so a volume of 1.5 is passed on as it is.
std::optional<SoundArgs> ReadSound(Op& op) {
  SoundArgs s;
  s.name = op.Str(0);
  if (op.Count() > 1) {
    s.volume = op.cmd.GArg(1);
    if (s.volume < 0 || s.volume > 1) op.Report("has a volume [" + std::to_string(s.volume) + "] outside 0..1");
  }
  if (op.Count() > 2) {
    s.pitch = op.cmd.GArg(2);
    if (s.pitch < 0) op.Report("has a pitch [" + std::to_string(s.pitch) + "] below 0");
  }
  if (op.Count() > 3) {
    // The fourth argument is a count of numbered variants, and the chosen number is added to the
    // name with at least two digits: "step" with a draw of 7 becomes "step07", with 12 "step12". A
    // count below 2 skips the draw and gives "step01".
    const int32_t n = op.cmd.NArg(3);
    const int variant = n < 2 ? 1 : engine::Random::Range(1, n + 1);
    s.name += (variant < 10 ? "0" : "") + std::to_string(variant);
  }
  // Inaudible sounds end here without a report. Negative values end here too, after the report
  // above.
  if (s.volume < 0.00001f || s.pitch < 0.0001f) return std::nullopt;
  return s;
}

void Sound(Op& op) {
  std::optional<SoundArgs> s = ReadSound(op);
  if (!s) return;
  if (SoundPlayer* sp = SoundPlayer::instance()) sp->PlaySound(s->name, s->volume, s->pitch, FPauseWithWorld());
}

void SoundLocal(Op& op) {
  std::optional<SoundArgs> s = ReadSound(op);
  if (!s) return;
  Waa* waa = Waa::instance;
  if (!waa || !waa->isLoaded()) {
    op.Report("There's no current WAA, I can't find any elements like this!");
    return;
  }
  // The place of the sound comes from the record the script runs for, so a script run for anything
  // other than an element stops here.
  auto* record = dynamic_cast<MWaa::MElement*>(op.ObjectRecord());
  if (!record) {
    op.Report("Not currently running \"from\" any element, I don't know where to play the sound!");
    return;
  }
  // The record is only data; the sound needs the live element, which is found by the record's id
  // in the loaded area.
  Element* element = waa->ElementForId(record->id);
  if (!element) {
    op.Report("Element [" + record->id + "] is the context for this command, but wasn't found in the world.");
    return;
  }
  element->PlaySoundPositional(s->name, s->volume, s->pitch, FPauseWithWorld());
}

void Sounds(Op& op) {
  const std::string prefix = op.Str(0);
  const float offset = op.cmd.GArg(1);
  std::vector<std::string> names;
  for (int i = 2; i < op.Count(); ++i) {
    const std::string list = op.Str(i);
    size_t start = 0;
    // Splits the list at blanks and puts the prefix before each name: prefix "v_" with "a  b"
    // gives "v_a" and "v_b". At the doubled blank the found position equals start, so no empty
    // name is added. The last name has no blank after it, so the end of the text stands in for one
    // and start then passes the size, which ends the loop.
    while (start <= list.size()) {
      size_t blank = list.find(' ', start);
      if (blank == std::string::npos) blank = list.size();
      if (blank > start) names.push_back(prefix + list.substr(start, blank - start));
      start = blank + 1;
    }
  }
  if (SoundPlayer* sp = SoundPlayer::instance()) sp->PlaySoundSequence(names, offset, FPauseWithWorld());
}

void ScreenShake(Op& op) {
  // These defaults hold for arguments left out; direction 2 is the one for "anywhere", and it also
  // stays in place when the text is not recognised.
  float scale = 20, duration = 0.5f;
  int32_t direction = 2;
  if (op.Count() > 0) scale = op.cmd.GArg(0);
  if (op.Count() > 1) duration = op.cmd.DtArg(1);
  if (op.Count() > 2) {
    std::string text = op.Str(2);
    // For text of blanks alone the search finds nothing and the erase empties the string. The next
    // search then returns npos, and npos + 1 wraps to 0, which is still a valid start for erase.
    text.erase(0, text.find_first_not_of(" \t"));
    text.erase(text.find_last_not_of(" \t") + 1);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char above 127 can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text == "horizontal" || text == "horiz")
      direction = 0;
    else if (text == "vertical" || text == "vert")
      direction = 1;
    else if (text != "anywhere" && text != "any")
      op.Report("has a direction [" + text + "] that is none of horizontal, vertical or anywhere");
  }
  // The area is checked after the arguments are read, so a bad direction is reported even when
  // none is loaded. The shake itself uses nothing from the area.
  if (!op.Area()) return;
  CombatServices::Instance().Shake(scale, duration, direction);
}

void DisablePlayerInput(Op& op) {
  int32_t ms = op.cmd.NArg(0);
  // Zero and negative times do nothing and are not reported, whereas too long a time is reported
  // and cut: 25000 becomes 20000, which pushes a block of 20 seconds.
  if (ms < 1) return;
  if (ms > MAX_DISABLE_PLAYER_INPUT_MS) {
    op.Report("blocks the player's keys for [" + std::to_string(ms) + "] ms; the most is " +
              std::to_string(MAX_DISABLE_PLAYER_INPUT_MS));
    ms = MAX_DISABLE_PLAYER_INPUT_MS;
  }
  Controls::PushDisablePlayerKeys(static_cast<float>(ms) * 0.001f);
}

void ChangeElementProperty(Op& op, bool fRemove) {
  MWaa* waa = op.ScriptWaa();
  // Setting a property may fall back to the loaded area's record when the script has none;
  // removing one works on the script's own area record alone.
  if (!waa && !fRemove && Waa::instance) waa = Waa::instance->waa();
  if (!waa) {
    op.Report("has no area record to change");
    return;
  }
  const std::string id = op.Str(0);
  MWaa::MElement* record = waa->ElementForId(id);
  if (!record) {
    op.Report("wants element record [" + id + "], which isn't in area [" + waa->id + "]");
    return;
  }
  if (fRemove)
    record->RemoveKey(op.Str(1));
  else
    record->SetString(op.Str(1), op.cmd.StrArgRest(2));
  // The step edits the record and calls nothing on the live Element, whose FInit compares the
  // record's version to decide whether to rebuild.
  record->Touch();
}

void MoveElement(Op& op, bool fTeleport) {
  Element* element = op.El();
  if (!element) return;
  // Both numbers are in the record's units. Element multiplies the second by 1.5 to get world
  // depth, so 100 here ends at z 150.
  const engine::Vec2 pos{static_cast<float>(op.cmd.NArg(1)), static_cast<float>(op.cmd.NArg(2))};
  if (fTeleport) {
    // The script may give a speed as it would for a move; it is read, but a teleport has no use
    // for the value.
    if (op.Count() > 3) (void)op.cmd.NArg(3);
    if (op.Count() > 4) op.Report("has an animation [" + op.Str(4) + "], which a teleport has no use for");
    element->TeleportTo(pos, op.fQueued());
    return;
  }
  const float speed = op.Count() > 3 ? static_cast<float>(op.cmd.NArg(3)) : 100.0f;
  std::optional<std::string> anim;
  // An empty animation name counts as none, so a script can leave it blank.
  if (op.Count() > 4 && !op.Str(4).empty()) anim = op.Str(4);
  element->MoveTo(pos, speed, anim, op.fQueued());
}

// The running script at a state of that name, else the label as a script from its entry.
void SetFightScript(Op& op, void (CombatServices::*set)(const std::string&, const std::optional<std::string>&)) {
  const std::string label = op.Str(0);
  CombatServices& combat = CombatServices::Instance();
  // A state of the running script wins over a script of the same name. With label "won" inside
  // script "duel", the call gets ("duel", "won") if duel has that state, else ("won", none). The
  // member pointer lets the win, lose and runaway commands share this rule.
  if (op.ctx.scriptContext && op.ctx.scriptContext->FHasState(label))
    (combat.*set)(op.ctx.strScriptContext, label);
  else
    (combat.*set)(label, std::nullopt);
}

void Bubble(Op& op, bool fThought) {
  const std::string text = op.cmd.StrArgSay();
  // A bubble without text, area or element is dropped silently, which is why this step does its
  // own lookups instead of using El(), which would report.
  if (text.empty()) return;
  Waa* waa = Waa::instance;
  if (!waa || !waa->isLoaded()) return;
  Element* element = waa->ElementForId(op.Str(0));
  if (!element) return;
  const float dx = op.Count() > 1 ? op.cmd.GArg(1) : 0;
  const float dy = op.Count() > 2 ? op.cmd.GArg(2) : 0;
  const float time = op.Count() > 3 ? op.cmd.DtArg(3) : 2.0f;
  CombatServices::Instance().TriggerSpeechBubble(fThought, element->gameObject(), text, {dx, dy, 0}, time);
}

void Teleport(Op& op, bool fForce) {
  const std::string id = op.Str(0);
  if (!ModelManager::GetWaa(id)) op.Report("waaid [" + id + "] wasn't found!");
  // A landing point needs both coordinates, so any count other than three goes to the area without
  // one.
  if (op.Count() == 3)
    Waa::TeleportWithPoint(id, op.cmd.NArg(1), op.cmd.NArg(2), true);
  else
    Waa::TeleportToWaa(id, true);
  if (fForce) Waa::ForceNextTeleport();
}

void TeleportPlayer(Op& op) {
  WaaPlayer* player = WaaPlayer::instance();
  if (!player) return;
  // The depth argument is scaled by 1.5 as in Element::Place: arguments 200 and 100 put the player
  // at x 200, z 150.
  player->SetPosition({static_cast<float>(op.cmd.NArg(0)), 0, static_cast<float>(op.cmd.NArg(1)) * 1.5f});
  // The player faces left when a third argument is given and is 0; leaving it out faces right.
  player->FaceLeft(op.Count() > 2 && op.cmd.NArg(2) == 0);
}

void Queue(Op& op, bool fAside) {
  // Queued commands may run after this step has returned, so the queue needs shared ownership of
  // the context. A context not held by a shared_ptr yields null here and is reported.
  std::shared_ptr<MEvalContext> target = op.ctx.weak_from_this().lock();
  if (!target) {
    op.Report("runs in a context that no queue can keep");
    return;
  }
  if (fAside) target = target->CloneAside();
  // The delay goes in ahead of the block so that the block waits behind it. Without an argument,
  // or with a time of zero or less, the block is queued directly.
  if (op.Count() > 0 && op.cmd.DtArg(0) > 0) {
    MCommand delay(MCommand::DELAY, std::vector<std::string>{op.Str(0)});
    ScriptQueue::StartOrAppendQueue(delay.CmdQueuify(), target);
  }
  for (int i = 0; i < op.cmd.blockSize(); ++i)
    if (MCommand* c = op.cmd.CmdBlock(i)) ScriptQueue::StartOrAppendQueue(c->CmdQueuify(), target);
}

void Ripple(Op& op) {
  Element* element = op.El();
  if (!element) return;
  // centerSprite() is an offset from the element, so the command's offsets are added in local
  // space before the change to world space. A flipped element has a negative x scale, so there a
  // positive x offset points the other way.
  const engine::Vec3 local = element->centerSprite() + engine::Vec3{op.Count() > 2 ? op.cmd.GArg(2) : 0,
                                                                    op.Count() > 3 ? op.cmd.GArg(3) : 0,
                                                                    op.Count() > 4 ? op.cmd.GArg(4) : 0};
  RenderServices::Instance().TriggerRipple(element->transform().TransformPoint(local), op.Str(1));
}

void ElementProp(Op& op, bool fDecal) {
  Element* element = op.El();
  // An element whose condition() is false is passed over without a report. Going on would make
  // bodybuilderEnsure create an object for it when it has no visual.
  if (!element || !element->condition()) return;
  if (fDecal)
    element->AddDecal(op.Str(1), op.cmd.StrArgRest(2));
  else
    element->AddProp(op.Str(1), op.cmd.StrArgRest(2));
}

void ClosePopup(Op&) { DialogServices::Instance().CloseAnyPopup(); }

void Consume(Op& op) {
  if (MData* object = op.ObjectRecord()) MPlayer::instance().RemoveItem(object->id, 1);
}

void MarkUsed(Op& op) {
  if (MData* object = op.ObjectRecord()) {
    MData* waa = op.ctx.GetNamespace(std::string_view(ScriptContext::KEY_SCRIPT_CONTEXT_WAA));
    // The key has the form area.object, the same that Element::FInit asks IsUsed for, so a marked
    // element switches to its used visual and script at its next FInit. Without an area record the
    // bare object id is the key.
    MPlayer::instance().MarkUsed(waa ? waa->id + "." + object->id : object->id);
  }
}

void Animate(Op& op) {
  Element* element = op.El();
  if (!element) return;
  const std::string anim = op.Str(1);
  // ANIMATE and ANIMATESNAP share this step, and the command's own op decides whether to snap.
  if (!element->FTryTriggerAnimation(anim, op.fQueued(), op.cmd.op == MCommand::ANIMATESNAP))
    op.Report("couldn't play animation [" + anim + "] on element [" + op.Str(0) + "]");
}

void Idle(Op& op) {
  Element* element = op.El();
  if (!element) return;
  std::optional<std::string> anim;
  // With no second argument the element gets no name at all, which is kept distinct from an empty
  // one.
  if (op.Count() > 1) anim = op.Str(1);
  if (!element->FTryIdle(anim)) op.Report("couldn't set the idle of element [" + op.Str(0) + "]");
}

void ResetAnimation(Op& op) {
  if (Element* element = op.El()) element->ResetAnimationState(op.fQueued());
}

void PlayerExpression(Op& op) {
  WaaPlayer* player = WaaPlayer::instance();
  if (!player) {
    op.Report("expects <expression>,<duration> and a player, got [" + op.Chunk() + "]");
    return;
  }
  player->RequestFace(op.Str(0), op.cmd.DtArg(1));
}

void RefreshWaa(Op& op) {
  if (Waa* waa = op.Area()) waa->UpdateElementsAfterScript();
}

void ChangeWaaProperty(Op& op) {
  MWaa* waa = op.ScriptWaa();
  if (!waa) {
    op.Report("has no area record to change");
    return;
  }
  waa->SetString(op.Str(0), op.cmd.StrArgRest(1));
}

void InitFight(Op& op) {
  CombatServices& combat = CombatServices::Instance();
  std::string id = op.Count() > 0 ? op.Str(0) : DEFAULT_COMBAT_WAA;
  if (!ModelManager::GetWaa(id)) {
    op.Report("names area [" + id + "], which isn't in the data; fighting in [" + DEFAULT_COMBAT_WAA + "]");
    id = DEFAULT_COMBAT_WAA;
  }
  combat.InitFight(id);
  // The three outcomes start out as the states win, lose and runaway of the running script. Unlike
  // SetFightScript, this does not ask whether the script has those states.
  combat.SetWinScript(op.ctx.strScriptContext, std::string("win"));
  combat.SetLoseScript(op.ctx.strScriptContext, std::string("lose"));
  combat.SetRunawayScript(op.ctx.strScriptContext, std::string("runaway"));
}

void AddCombatant(Op& op) { CombatServices::Instance().AddCombatant(op.Str(1), op.cmd.NArg(0)); }
void AddCombatantProperty(Op& op) {
  CombatServices::Instance().AddCombatantProperty(op.cmd.NArg(0), op.Str(1), op.Str(2));
}
void RemoveCombatantProperty(Op& op) { CombatServices::Instance().RemoveCombatantProperty(op.cmd.NArg(0), op.Str(1)); }
void RemoveCombatant(Op& op) { CombatServices::Instance().RemoveCombatant(op.Str(0)); }
void StartFight(Op&) { CombatServices::Instance().StartFight(); }

void PushState(const char* name) { AppServices::Instance().PushStateByName(name); }

void ParticleBurstWaa(Op& op) {
  // The emitter text begins at argument 1 as well, so its first piece also serves as the emitter's
  // name.
  if (Element* element = op.El()) element->AddParticleEmitter(op.Str(1), op.cmd.StrArgRest(1), true);
}

void RemoveElementProp(Op& op) {
  // Serves both props and decals, which the body removes through the same call by key.
  if (Element* element = op.El()) element->RemoveProp(op.Str(1));
}

// The world side's step of each op it performs; the counts each checks first are the command
// table's (script/CommandTable.h).
using Step = void (*)(Op&);
struct WorldStep {
  MCommand::Op op;
  Step step;
};

using enum MCommand::Op;
// The order of entries has no effect, since kByOp is filled by op. The lambdas capture nothing, so
// they convert to plain function pointers while fixing the flag that a shared step needs.
constexpr WorldStep kSteps[] = {
    {CLOSEPOPUP, ClosePopup},
    {CONSUME, Consume},
    {MARKUSED, MarkUsed},
    {ANIMATE, Animate},
    {ANIMATESNAP, Animate},
    {IDLE, Idle},
    {RESETANIMATION, ResetAnimation},
    {RESETANIMATIONS, ResetAnimation},
    {SOUND, Sound},
    {PLAYSOUND, Sound},
    {PLAYSOUNDLOCAL, SoundLocal},
    {PLAYSOUNDS, Sounds},
    {PLAYEREXPRESSION, PlayerExpression},
    {SCREENSHAKE, ScreenShake},
    {DISABLEPLAYERINPUT, DisablePlayerInput},
    {REFRESHWAA, RefreshWaa},
    {CHANGEWAAPROPERTY, ChangeWaaProperty},
    {CHANGEELEMENTPROPERTY, [](Op& op) { ChangeElementProperty(op, false); }},
    {REMOVEELEMENTPROPERTY, [](Op& op) { ChangeElementProperty(op, true); }},
    {MOVEELEMENT, [](Op& op) { MoveElement(op, false); }},
    {TELEPORTELEMENT, [](Op& op) { MoveElement(op, true); }},
    {INITFIGHT, InitFight},
    {WINFIGHT, [](Op& op) { SetFightScript(op, &CombatServices::SetWinScript); }},
    {LOSEFIGHT, [](Op& op) { SetFightScript(op, &CombatServices::SetLoseScript); }},
    {RUNAWAYFIGHT, [](Op& op) { SetFightScript(op, &CombatServices::SetRunawayScript); }},
    {ADDCOMBATANT, AddCombatant},
    {ADDCOMBATANTPROPERTY, AddCombatantProperty},
    {REMOVECOMBATANTPROPERTY, RemoveCombatantProperty},
    {REMOVECOMBATANT, RemoveCombatant},
    {STARTFIGHT, StartFight},
    {SPEECHBUBBLE, [](Op& op) { Bubble(op, false); }},
    {THOUGHTBUBBLE, [](Op& op) { Bubble(op, true); }},
    {WAA, [](Op& op) { Teleport(op, false); }},
    {WAAFORCE, [](Op& op) { Teleport(op, true); }},
    {SHOWCLASSCHOOSER, [](Op&) { PushState("choose_class"); }},
    {NPCSTORE, [](Op&) { PushState("store"); }},
    // The stock was added on the model side; nothing more happens here.
    {ADDNPCSTOREITEM, [](Op&) {}},
    {TELEPORTPLAYER, TeleportPlayer},
    {QUEUE, [](Op& op) { Queue(op, false); }},
    {ASIDE, [](Op& op) { Queue(op, true); }},
    {PARTICLEBURSTWAA, ParticleBurstWaa},
    {RIPPLE, Ripple},
    {ADDELEMENTPROP, [](Op& op) { ElementProp(op, false); }},
    {ADDELEMENTDECAL, [](Op& op) { ElementProp(op, true); }},
    {REMOVEELEMENTPROP, RemoveElementProp},
    {REMOVEELEMENTDECAL, RemoveElementProp},
    {WINSOUND, [](Op& op) { CombatServices::Instance().SetWinSound(op.Str(0)); }},
    {LOSESOUND, [](Op& op) { CombatServices::Instance().SetLoseSound(op.Str(0)); }},
};

// The steps by op; an op listed twice does not compile.
constexpr std::array<Step, MCommand::OP_COUNT> kByOp = [] {
  // Starts with all entries null, and a null entry is how FPerforms knows that an op has no step
  // here.
  std::array<Step, MCommand::OP_COUNT> byOp{};
  for (const WorldStep& s : kSteps) {
    if (byOp[s.op]) throw "an op has two world steps";
    byOp[s.op] = s.step;
  }
  return byOp;
}();

}  // namespace

// The range test must come first, because it keeps OP_COUNT and larger values from indexing past
// the array.
bool WorldCommands::FPerforms(MCommand::Op op) { return op < MCommand::OP_COUNT && kByOp[op]; }

bool WorldCommands::FPerform(MEvalContext& ctx, MCommand& cmd) {
  if (!FPerforms(cmd.op)) return false;
  Op op(ctx, cmd);
  // With rejected arguments the step is skipped but the result is still true, because false means
  // that the op is not one of the world's.
  if (CommandTable::FWorldArgsAccepted(cmd)) kByOp[cmd.op](op);
  return true;
}
