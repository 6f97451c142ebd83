// The display commands of the dialog window and the page layout they build: blocks with picture
// columns, the separators between visible blocks, and the rule that joins a new line to the
// block above it.

#include <regex>

#include "app/assets/SpriteLoader.h"
#include "app/states/GameStateMachine.h"
#include "app/Gulchward.h"
#include "engine/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "script/ScriptContext.h"
#include "ui/dialog/Dialog.h"
#include "ui/dialog/OptionButton.h"
#include "ui/dialog/OptionSay.h"
#include "ui/dialog/OptionSayColumns.h"
#include "ui/dialog/OptionsIconAndSay.h"
#include "ui/prompt/DialInputState.h"
#include "ui/prompt/PromptState.h"

using engine::CanvasGroup;
using engine::GameObject;
using engine::Transform;
using Side = OptionsContentBlock::Side;

namespace {

// EnsureInvisibleSeparatorIfPreviousPortrait gives its spacers this name and EnsureSeparator
// recognises them by it, so both must go on using the same constant.
constexpr const char* INVISIBLE_SEPARATOR = "invisible_separator";

std::string Lower(std::string text) {
  // The inner cast matters: std::tolower is undefined for a negative value, which a plain char can
  // hold for non-ASCII bytes.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Null for a missing parent as well as for an empty one, so the result can go straight into
// BlockOf.
Transform* LastChild(engine::RectTransform* parent) {
  if (!parent) return nullptr;
  const auto& children = parent->gameObject().transform().children();
  return children.empty() ? nullptr : children.back();
}

// Null both for a null transform and for an object that is no content block, such as a separator.
// Callers take null as "nothing here to join or measure".
OptionsContentBlock* BlockOf(Transform* xfm) { return xfm ? xfm->gameObject().GetComponent<OptionsContentBlock>() : nullptr; }

// A missing rectangle counts as height 0, so a missing picture column yields no overhang in
// EnsureSeparator.
float HeightOf(engine::RectTransform* rt) { return rt ? rt->rect().height : 0.0f; }

}  // namespace

// Returns whether the command belongs to the dialog, not whether it succeeded: a command with bad
// arguments logs its error and still counts as taken. The debug labels are refreshed before the
// switch, so they also change for commands that are declined.
bool Dialog::OnCommand(MEvalContext& ectx, MCommand& cmd) {
  bool fTaken = true;
  if (debugScriptName) debugScriptName->SetText(ectx.strScriptContext);
  if (debugStateName) debugStateName->SetText(ectx.stateContext ? ectx.stateContext->id : std::string("<unknown>"));
  switch (cmd.op) {
    case MCommand::NOGUTTERS:
      // Without an argument the flag turns on; an argument of 0 turns it off. OcbAddBlock reads
      // the flag when it makes a block, so blocks already on the page keep their layout.
      m_fNoGutters = cmd.argCount() == 0 || cmd.NArg(0) != 0;
      break;
    case MCommand::OPTION: case MCommand::SAYOPTION: case MCommand::GREYOPTION: case MCommand::GRAYOPTION:
    case MCommand::GREYSAYOPTION: case MCommand::GRAYSAYOPTION: case MCommand::ANYKEYOPTION:
      CmdOption(ectx, cmd);
      break;
    case MCommand::SAY: case MCommand::SAYCENTER: case MCommand::SAYCENTERED:
    case MCommand::LEFTSAY: case MCommand::RIGHTSAY: case MCommand::SAYLEFT: case MCommand::SAYRIGHT:
    case MCommand::LEFTSPEAK: case MCommand::RIGHTSPEAK: case MCommand::SPEAKLEFT: case MCommand::SPEAKRIGHT:
      CmdSay(cmd);
      break;
    case MCommand::SAYCOLUMN: case MCommand::SAYCOLUMNS:
      CmdSayColumns(cmd);
      break;
    case MCommand::PICTURE: case MCommand::LEFTPICTURE: case MCommand::RIGHTPICTURE: case MCommand::PICTURELEFT:
    case MCommand::PICTURERIGHT:
      CmdPicture(cmd);
      break;
    case MCommand::LEFTPORTRAIT: case MCommand::RIGHTPORTRAIT:
      CmdPortrait(cmd);
      break;
    case MCommand::CLEAR: case MCommand::CLS:
      Cls();
      break;
    case MCommand::PROMPT:
      CmdPrompt(cmd);
      break;
    case MCommand::PROMPTDIALS:
      CmdPromptDials(cmd);
      break;
    // The result of Show is dropped on purpose: a reward command that shows no line is still
    // taken.
    case MCommand::ADDEFFECT: case MCommand::ADDITEM: case MCommand::ADDSKILL: case MCommand::LEVELSKILL:
    case MCommand::PROGRESSSKILL: case MCommand::REMOVESKILL: case MCommand::ADDXP: case MCommand::ADDMUSXP:
    case MCommand::ADDMYSXP: case MCommand::ADDMYSTXP: case MCommand::ADDMOXXP: case MCommand::ADDMEAT:
    case MCommand::MAPUNLOCK: case MCommand::ADDJOURNAL:
      (void)m_rewardLines.Show(*this, ectx, cmd);
      break;
    default:
      fTaken = false;
      break;
  }
  // Published after every command, declined ones included, so a script that reads the key sees the
  // number of buttons as the last command left it.
  MEvalContext::SetInt(MCommand::KEY_NUM_OPTIONS_FULL, static_cast<int32_t>(m_aryBtnCur.size()));
  return fTaken;
}

// ---- options ----

void Dialog::CmdOption(MEvalContext& ectx, MCommand& cmd) {
  if (cmd.argCount() == 0) {
    MEvalContext::LogErrorStatic("Command [" + cmd.ToString() + "]: requires arguments and a string, like [" + Lower(MCommand::OpName(cmd.op)) + " (label) Go to a label]");
    return;
  }
  std::string target = cmd.StrArg(0).value_or("");
  std::string label = cmd.StrArgSay();
  // The placeholder is set before the reason is split off. It survives the pattern below, which
  // needs at least one non-space character in front of the bracket.
  if (label.empty()) label = "[blank button]";
  std::string why;
  // Splits a trailing bracket off the label as the reason. "Open the safe [needs dynamite]" gives
  // the label "Open the safe" and the reason "[needs dynamite]", brackets kept. The first group is
  // greedy, so "Go [north] [locked]" loses just "[locked]". The pattern is static because building
  // a std::regex is costly.
  static const std::regex s_reReason(R"(^(.*[^ ]+)\s*(\[[^\]]*\])\s*$)");
  std::smatch match;
  if (std::regex_match(label, match, s_reReason)) {
    why = match[2].str();
    label = match[1].str();
  }
  // Taken after the reason is cut off but before the say format is applied, so scripts read back
  // the plain label and not its decorated form.
  const std::string lastoption = label;
  const engine::TemplateHandle* prefab = &optionPrefab;
  bool fSay = false;
  switch (cmd.op) {
    case MCommand::SAYOPTION: prefab = &sayOptionPrefab; fSay = true; break;
    case MCommand::GREYOPTION: case MCommand::GRAYOPTION: prefab = &greyOptionPrefab; break;
    case MCommand::GREYSAYOPTION: case MCommand::GRAYSAYOPTION: prefab = &greySayOptionPrefab; fSay = true; break;
    case MCommand::ANYKEYOPTION: prefab = &anyKeyOptionPrefab; break;
    default: break;
  }
  // Say options show their label through the window's format; the other kinds show it as written.
  if (fSay) label = OptionsIconAndSay::StrFormat(sayOptionFormat, {label});
  // The namespace of the context that ran the command receives the picked label.
  MData* dialogState = ectx.GetNamespace(std::string_view("dialog_state"));
  // dialogState is a raw pointer obtained from this context. The callback holds a shared reference
  // so that the context is still alive when the button is pressed, which can be long after the
  // command has run.
  std::shared_ptr<MEvalContext> keep = ectx.shared_from_this();
  engine::Ref<Dialog> self(this);
  AddButton(*prefab, target, [self, keep, dialogState, lastoption, target]() {
    // The label is stored before OnButton runs, so whatever the target runs can already read which
    // option was picked.
    if (dialogState) dialogState->SetString(MCommand::KEY_LAST_OPTION, lastoption);
    if (Dialog* dialog = self.get()) dialog->OnButton(target);
  }, label, why, cmd.op == MCommand::ANYKEYOPTION);
}

// ---- lines ----

GameObject* Dialog::MakeLine(const engine::TemplateHandle& prefab) {
  // The new object has no parent yet. The caller hands it to AddContent, which either places it in
  // a block or destroys it.
  if (!prefab) return nullptr;
  return engine::Instantiate(*prefab);
}

// The command picks two things: the template, and the side that AddContent compares with the last
// block. Centered lines keep side None and can therefore share a block with plain ones.
void Dialog::CmdSay(MCommand& cmd) {
  const engine::TemplateHandle* prefab = &sayPrefab;
  Side side = Side::None;
  switch (cmd.op) {
    case MCommand::SAYCENTER: case MCommand::SAYCENTERED: prefab = &sayCenteredPrefab; break;
    case MCommand::LEFTSAY: case MCommand::SAYLEFT: case MCommand::LEFTSPEAK: case MCommand::SPEAKLEFT:
      prefab = &sayLeftPrefab;
      side = Side::Left;
      break;
    case MCommand::RIGHTSAY: case MCommand::SAYRIGHT: case MCommand::RIGHTSPEAK: case MCommand::SPEAKRIGHT:
      prefab = &sayRightPrefab;
      side = Side::Right;
      break;
    default: break;
  }
  EnsureTriggered();
  GameObject* line = MakeLine(*prefab);
  if (!line) return;
  // A template without the component or its text field is still added, with its own content
  // unchanged.
  if (auto* say = line->GetComponent<OptionSay>(); say && say->text) say->text->SetText(cmd.StrArgSay(" "));
  AddContent(*line, side);
}

// Column text has side None, so it can stack in one block with plain say lines and reward lines.
void Dialog::CmdSayColumns(MCommand& cmd) {
  EnsureTriggered();
  GameObject* line = MakeLine(sayColumnsPrefab);
  if (!line) return;
  if (auto* columns = line->GetComponent<OptionSayColumns>()) columns->SetText(cmd.StrArgSay(" "));
  AddContent(*line, Side::None);
}

// Takes charge of the line: it ends up in a block's column, or is destroyed when no block can be
// made. A caller must not count on the line existing afterwards if block creation can fail.
void Dialog::AddContent(GameObject& line, Side side) {
  EnsureTriggered();
  OptionsContentBlock* block = BlockOf(LastChild(contentParent.get()));
  // A line joins the last block if that block has the same side and is still fully transparent.
  // Two say commands in a row share a block, while a say followed by a leftsay opens a second one.
  // Once a block has begun to fade in it takes no more lines, so text does not pop into something
  // the player is already reading. A separator as last child also forces a new block.
  if (!block || block->side() != side || block->alpha() != 0.0f) {
    block = OcbAddBlock();
    if (!block) {
      // The line has no parent at this point, so nothing else would clean it up.
      engine::Destroy(&line);
      return;
    }
    block->SetSide(side);
    // A new sided block repeats the picture last used on that side, so a speaker stays visible
    // across blocks. A remembered portrait takes precedence over a remembered picture; with
    // neither, the column is left alone.
    if (side == Side::Right) {
      if (m_strRightPortraitLast) block->SetRightPortrait(*m_strRightPortraitLast);
      else if (m_sprRightLast) block->SetRightPicture(m_sprRightLast);
    } else if (side == Side::Left) {
      if (m_strLeftPortraitLast) block->SetLeftPortrait(*m_strLeftPortraitLast);
      else if (m_sprLeftLast) block->SetLeftPicture(m_sprLeftLast);
    }
  }
  // A block without a separate content column holds its lines directly.
  Transform* column = block->contentParent ? &block->contentParent->gameObject().transform() : &block->gameObject().transform();
  // Must run before SetParent: afterwards the last child would be this very line. A say line is
  // first when the column is empty or the child above it is something else, such as a reward line.
  if (auto* say = line.GetComponent<OptionSay>()) {
    Transform* last = column->children().empty() ? nullptr : column->children().back();
    say->SetIsFirst(!last || !last->gameObject().GetComponent<OptionSay>());
  }
  line.transform().SetParent(column);
  // The first line fades in together with its block. Later lines get a group of their own, so that
  // they can appear one by one inside it.
  if (CanvasGroup* group = block->canvasGroup()) {
    // The line is already in the column here, so a count of 1 means it is alone.
    if (column->childCount() == 1) {
      group->alpha = 0;
      engine::Ref<CanvasGroup> ref(group);
      // OcbAddBlock has usually queued this group already; a second entry would put the same block
      // into the fade list twice.
      if (std::find(m_aryCgroupFadeIn.begin(), m_aryCgroupFadeIn.end(), ref) == m_aryCgroupFadeIn.end())
        m_aryCgroupFadeIn.push_back(ref);
    } else {
      CanvasGroup* own = line.GetComponent<CanvasGroup>();
      if (!own) own = line.AddComponent<CanvasGroup>();
      own->alpha = 0;
      m_aryCgroupFadeIn.emplace_back(own);
    }
  }
  ScaleTexts(line);
}

// Appends an empty, transparent block at the end of the page. Null means that the template, its
// block component or the content parent is missing, and each caller has to check for it.
OptionsContentBlock* Dialog::OcbAddBlock() {
  EnsureTriggered();
  // The separator goes in first because children are appended in order, and because
  // EnsureSeparator judges the last child, which must still be the previous block.
  EnsureSeparator();
  const engine::TemplateHandle& prefab = m_fNoGutters ? contentBlockNoGuttersPrefab : contentBlockPrefab;
  if (!prefab || !contentParent) return nullptr;
  GameObject* go = engine::Instantiate(*prefab, &contentParent->gameObject().transform());
  OptionsContentBlock* block = go ? go->GetComponent<OptionsContentBlock>() : nullptr;
  if (!block) {
    // An instance without the block component is removed again, or it would stay on the page as a
    // stray child.
    if (go) engine::Destroy(go);
    return nullptr;
  }
  block->ScaleGutters(SWITCH_TEXT_SCALE);
  if (CanvasGroup* group = block->canvasGroup()) {
    // Alpha 0 hides the block until its turn in the fade list, and it is also what lets AddContent
    // put further lines into it.
    group->alpha = 0;
    m_aryCgroupFadeIn.emplace_back(group);
  }
  return block;
}

// Divides new content from what the player can already see. Nothing is added on an empty page or
// after a block that is still transparent, so blocks built together before any fade get no
// separator between them.
void Dialog::EnsureSeparator() {
  if (!separatorPrefab || !contentParent) return;
  const auto& children = contentParent->gameObject().transform().children();
  if (children.empty()) return;
  Transform* reference = children.back();
  bool fBehindInvisible = false;
  // A spacer may sit between the last block and the end of the page. Looking one child further
  // back finds the block it belongs to; the size test keeps that index valid.
  if (!BlockOf(reference) && reference->gameObject().name() == INVISIBLE_SEPARATOR && children.size() > 1) {
    reference = children[children.size() - 2];
    fBehindInvisible = true;
  }
  OptionsContentBlock* block = BlockOf(reference);
  if (!block || block->alpha() == 0.0f) return;
  GameObject* separator = engine::Instantiate(*separatorPrefab, &contentParent->gameObject().transform());
  // Behind a spacer the separator keeps its template height, since the spacer already makes room
  // for the overhanging picture.
  if (!separator || fBehindInvisible) return;
  auto* le = separator->GetComponent<engine::LayoutElement>();
  if (!le) return;
  // Heights are stale until the layout has been rebuilt, and the children may have changed since
  // the last frame.
  engine::Canvas::ForceUpdateCanvases();
  float hBlock = HeightOf(block->gameObject().GetComponent<engine::RectTransform>());
  // A picture can be taller than the text beside it and would hang into the next block. With a
  // block of 120, a left column of 200 and a right one of 150, the overhangs are 80 and 30, so a
  // minimum height of 10 grows to 80. The height is raised here, not lowered.
  for (engine::RectTransform* column : {block->leftPictureParent.get(), block->rightPictureParent.get()}) {
    float overhang = HeightOf(column) - hBlock;
    if (overhang > 0 && overhang > le->minHeight()) le->SetMinHeight(overhang);
  }
}

// Keeps a new picture from overlapping one that hangs below the last block on the same side. Call
// it before OcbAddBlock, while that block is still the last child. A block 100 high with a picture
// column of 180 gets a spacer of 80; a picture that fits gets none.
void Dialog::EnsureInvisibleSeparatorIfPreviousPortrait(bool fRight) {
  OptionsContentBlock* block = BlockOf(LastChild(contentParent.get()));
  if (!block) return;
  engine::Canvas::ForceUpdateCanvases();
  engine::RectTransform* column = (fRight ? block->rightPictureParent : block->leftPictureParent).get();
  if (!column) return;
  float overhang = HeightOf(column) - HeightOf(block->gameObject().GetComponent<engine::RectTransform>());
  if (overhang <= 0) return;
  // The spacer draws nothing: it has a rectangle and a minimum height, and its name marks it for
  // EnsureSeparator.
  GameObject* spacer = GameObject::Create(INVISIBLE_SEPARATOR, &contentParent->gameObject().transform());
  spacer->AddComponent<engine::RectTransform>();
  spacer->AddComponent<engine::LayoutElement>()->SetMinHeight(overhang);
}

// ---- pictures and portraits ----

void Dialog::CmdPicture(MCommand& cmd) {
  if (cmd.argCount() == 0) {
    cmd.LogError("expects at least an image name as an argument, got nothing.");
    return;
  }
  // The side comes from the command itself or from a second argument that is exactly "right".
  // Anything else, including no second argument, means left.
  bool fRight = cmd.op == MCommand::RIGHTPICTURE || cmd.op == MCommand::PICTURERIGHT ||
                (cmd.argCount() > 1 && cmd.StrArg(1).value_or("") == "right");
  EnsureTriggered();
  // The order counts: the spacer is measured against the previous block, then OcbAddBlock appends
  // the new one below it.
  EnsureInvisibleSeparatorIfPreviousPortrait(fRight);
  auto sprite = SpriteLoader::SpriteForNameLocalFallback(cmd.StrArg(0), -1);
  OptionsContentBlock* block = OcbAddBlock();
  (fRight ? m_sprRightLast : m_sprLeftLast) = sprite;
  // The sprite is remembered before this check, so later lines on that side can still show it when
  // no block could be made.
  if (!block) return;
  if (fRight)
    block->SetRightPicture(sprite);
  else
    block->SetLeftPicture(sprite);
}

// Works like CmdPicture, but remembers the element's name instead of a sprite; AddContent passes
// that name to later blocks on the same side.
void Dialog::CmdPortrait(MCommand& cmd) {
  if (cmd.argCount() == 0) {
    MEvalContext::LogErrorStatic("Command [" + cmd.ToString() + "]: expect one argument, the name of the element to show in this portrait");
    return;
  }
  bool fRight = cmd.op == MCommand::RIGHTPORTRAIT;
  std::string element = cmd.StrArg(0).value_or("");
  EnsureTriggered();
  EnsureInvisibleSeparatorIfPreviousPortrait(fRight);
  OptionsContentBlock* block = OcbAddBlock();
  (fRight ? m_strRightPortraitLast : m_strLeftPortraitLast) = element;
  if (!block) return;
  if (fRight)
    block->SetRightPortrait(element);
  else
    block->SetLeftPortrait(element);
}

// ---- the text prompt and the dials ----

namespace {

// The evaluation context of the script that asks. The answer comes frames later: by then the
// conversation may have been closed and its context dropped, and the answer then goes nowhere.
std::weak_ptr<MEvalContext> AskingContext() {
  // With no current script the empty pointer becomes an expired weak reference: the response is
  // then not stored, but the target is still run.
  return ScriptContext::current ? ScriptContext::current->m_ectx : std::shared_ptr<MEvalContext>();
}

// The lock ends on return, so use the result at once and do not keep it.
MData* DialogStateOf(const std::weak_ptr<MEvalContext>& asking) {
  std::shared_ptr<MEvalContext> ectx = asking.lock();
  return ectx ? ectx->GetNamespace(std::string_view("dialog_state")) : nullptr;
}

}  // namespace

void Dialog::CmdPrompt(MCommand& cmd) {
  GameStateMachine* stack = Gulchward::instance ? &Gulchward::instance->state_machine() : nullptr;
  // One text prompt at a time. The check comes before anything is changed, so a refused command
  // leaves the page and the waiting prompt as they were.
  if (stack && stack->HasState("prompt")) {
    MEvalContext::LogErrorStatic("Got a second prompt while still waiting on the first one!");
    return;
  }
  int count = cmd.argCount();
  // Extra arguments are reported but the prompt still opens; with fewer than three it does not.
  if (count != 3) {
    cmd.LogError("requires three arguments, plus following text, but got [" + cmd.argChunk().value_or("") + "]");
    if (count < 3) return;
  }
  EnsureTriggered();
  std::string style = cmd.StrArg(0).value_or("");
  std::string target = cmd.StrArg(1).value_or("");
  std::string strDefault = cmd.StrArgRestSay(2);
  std::string question = cmd.StrArgSay(" ");
  std::weak_ptr<MEvalContext> asking = AskingContext();
  engine::Ref<Dialog> self(this);
  // The response is stored before OnButton so that the target can read it. Unlike an option
  // button, the callback holds the context weakly and does not prolong its life.
  PushPrompt(style, strDefault, question, [self, asking, target](const std::string& text) {
    if (MData* dialogState = DialogStateOf(asking)) dialogState->SetString(MCommand::KEY_PROMPT_RESPONSE, text);
    if (Dialog* dialog = self.get()) dialog->OnButton(target);
  });
}

void Dialog::CmdPromptDials(MCommand& cmd) {
  GameStateMachine* stack = Gulchward::instance ? &Gulchward::instance->state_machine() : nullptr;
  // The dials have a state name of their own, so this check does not look for an open text prompt.
  if (stack && stack->HasState("dialinput")) {
    MEvalContext::LogErrorStatic("Got a second promptdials while still waiting for the first one!");
    return;
  }
  int count = cmd.argCount();
  if (count < 3 || count > 4) {
    cmd.LogError("requires three arguments (a bucket name, a dial count, and a target label), an optional default "
                 "settings string, plus following descriptive text, but got [" + cmd.argChunk().value_or("") + "]");
    // Without a target state the answer would run nothing: too few arguments push no dials.
    if (count < 3) return;
  }
  int dials = cmd.NArg(1);
  // Both limits are allowed. A count outside them ends the command before the page is touched.
  if (dials < 1 || dials > 20) {
    cmd.LogError("expects an integer count between 1 and about 20, got [" + cmd.StrArg(1).value_or("") + "]");
    return;
  }
  EnsureTriggered();
  std::string bucket = cmd.StrArg(0).value_or("");
  std::string target = cmd.StrArg(2).value_or("");
  // Without a fourth argument the defaults stay unset, and PushDials passes them on as an empty
  // string.
  std::optional<std::string> defaults = count >= 4 ? cmd.StrArg(3) : std::nullopt;
  std::string description = cmd.StrArgSay(" ");
  std::weak_ptr<MEvalContext> asking = AskingContext();
  engine::Ref<Dialog> self(this);
  PushDials(bucket, dials, defaults, description,
            [self, asking, target](const std::string& text, const std::vector<int>& chosen) {
              if (MData* dialogState = DialogStateOf(asking)) {
                dialogState->SetString(MCommand::KEY_PROMPT_RESPONSE, text);
                // Dial numbers and choices both count from 1 for scripts. A choice of {2, 0}
                // stores 3 under the key ending in 1, and 1 under the key ending in 2.
                for (size_t i = 0; i < chosen.size(); ++i)
                  dialogState->SetInt(std::string(MCommand::KEY_PROMPT_RESPONSE_INDEX) + std::to_string(i + 1),
                                      chosen[i] + 1);
              }
              if (Dialog* dialog = self.get()) dialog->OnButton(target);
            });
}

void Dialog::PushPrompt(const std::string& style, const std::string& strDefault, const std::string& question,
                        std::function<void(const std::string&)> answer) {
  // Without a running main component the callback is dropped, so the target is not run.
  if (!Gulchward::instance) return;
  Gulchward::instance->state_machine().Push(std::make_shared<PromptState>(style, strDefault, question, std::move(answer)));
}

void Dialog::PushDials(const std::string& bucket, int count, const std::optional<std::string>& defaults,
                       const std::string& description,
                       std::function<void(const std::string&, const std::vector<int>&)> submit) {
  if (!Gulchward::instance) return;
  Gulchward::instance->state_machine().Push(
      std::make_shared<DialInputState>(bucket, count, defaults.value_or(""), description, std::move(submit)));
}
