// Command arguments: splitting, the say text, the argument functions, the typed accessors with
// their per-execution caches, and the frozen copy that goes into the command queue.

#include <algorithm>
#include <climits>
#include <cmath>

#include "data/text/CommaSplit.h"
#include "data/records/MData.h"
#include "data/text/NumberText.h"
#include "engine/Random.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "script/MExpression.h"
#include "script/ScriptModel.h"
#include "script/ScriptText.h"

namespace {

// Ops whose single chunk is taken whole as say text, so a comma in it separates nothing and
// argCount gives 0. The range test relies on the order of MCOMMAND_OPS: an op inserted between SAY
// and SPEAKRIGHT becomes say-only too.
bool FIsSayOnlyOp(MCommand::Op op) {
  switch (op) {
    case MCommand::LOG:
    case MCommand::DISABLESKILL:
    case MCommand::SUPERDISABLESKILL:
    case MCommand::SPEECHBUBBLE:
    case MCommand::THOUGHTBUBBLE:
      return true;
    default:
      return op >= MCommand::SAY && op <= MCommand::SPEAKRIGHT;
  }
}

// Steps by decoded code point rather than by byte, so a white character of several bytes is
// skipped whole. The result is a view into s, empty when s is all white.
std::string_view SkipWhite(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    char32_t cp;
    size_t n = ScriptText::Decode(s, i, cp);
    if (!ScriptText::IsWhite(cp)) break;
    i += n;
  }
  return s.substr(i);
}

// A decimal text with a '.', read as seconds; none for anything else.
std::optional<float> SecondsFromDecimalText(const std::string& text) {
  // The '.' is what tells seconds from milliseconds: "2.0" is read here as two seconds, while "2"
  // gives none and is left to the caller to evaluate.
  if (text.find('.') == std::string::npos) return std::nullopt;
  return NumberText::ParseFloat(ScriptText::Trim(text));
}

// Whether an argument starts with one of the argument functions (pickone, poprandom, translate),
// whose result changes from run to run; any other argument comes out of them as it went in.
bool FHasArgFunction(std::string_view text) {
  // The test may be looser than the functions themselves: "pickone" without a parenthesis counts
  // here though it is returned unchanged, which merely costs the caching. Missing a real call
  // would be worse, since one random result would be kept for later executions.
  std::string_view rest = SkipWhite(text);
  return rest.starts_with("pickone") || rest.starts_with("poprandom") || rest.starts_with("translate(");
}

}  // namespace

// The part of a command's arguments that stays the same between executions. The vectors pieces,
// text and expression run in parallel, one entry per argument; an empty entry in text or
// expression sends the accessor back to the split text.
struct MCommand::CompiledArgs {
  // What it was made from: a command whose op or chunks changed since is read afresh.
  Op op = NOP;
  MCommandChunks source;

  bool fSplit = false;
  // One argument with an argument function is enough to have the whole first chunk split again by
  // SplitArgs on the next execution.
  bool fAnyArgFunction = false;
  // The split of the first chunk, as SplitArgs gives it when no argument holds an argument function.
  std::vector<std::string> pieces;
  // StrArg's text, for an argument whose substitution does not depend on the run.
  std::vector<std::optional<std::string>> text;
  // NArg's evaluation, made ready, for an argument whose substitution does not depend on the run.
  std::vector<std::shared_ptr<const MExpression::Prepared>> expression;

  bool fSay = false;
  std::string sayText;             // the say chunk with its paragraph marks resolved
  std::optional<std::string> say;  // StrSay's text when it does not depend on the run
  std::shared_ptr<const MadlibPlan> sayPlan;  // its substitution, read once, when it does

  bool Matches(const MCommand& cmd) const { return op == cmd.op && source == cmd.m_aryStrArg; }
};

// Reads the chunks once and reuses the result while op and chunks still match. With two or more
// chunks the first is split and the second is the say text; a lone chunk is one or the other,
// depending on FIsSayOnlyOp.
const MCommand::CompiledArgs& MCommand::Compiled() {
  RunState& r = Run();
  if (r.compiled && r.compiled->Matches(*this)) return *r.compiled;
  auto c = std::make_shared<CompiledArgs>();
  c->op = op;
  c->source = m_aryStrArg;
  std::optional<size_t> sayChunk;
  if (m_aryStrArg.size() >= 2) {
    c->fSplit = true;
    sayChunk = 1;
  } else if (!m_aryStrArg.empty()) {
    if (FIsSayOnlyOp(op))
      sayChunk = 0;
    else
      c->fSplit = true;
  }
  if (c->fSplit) {
    std::vector<std::string_view> pieces = ScriptText::SplitTopLevel(m_aryStrArg[0], false).pieces;
    // Has to drop the empty last piece exactly as SplitArgs does, because ResolveArgs takes its
    // split from either place and the indices of text and expression must fit both.
    if (pieces.back().empty()) pieces.pop_back();
    for (std::string_view piece : pieces) {
      std::string raw(piece);
      bool dynamic = FHasArgFunction(raw);
      c->fAnyArgFunction = c->fAnyArgFunction || dynamic;
      c->text.push_back(dynamic ? std::nullopt : StrMadlibStatic(raw));
      c->expression.push_back(dynamic ? nullptr : MExpression::Prepare(raw));
      c->pieces.push_back(std::move(raw));
    }
  }
  if (sayChunk) {
    c->fSay = true;
    std::string out(m_aryStrArg[*sayChunk]);
    // A leading mark is dropped and later ones become newlines, so "<p>Hi<p>there" turns into two
    // lines without a blank one before them. StrSay applies the same steps, and the two must stay
    // alike.
    if (out.starts_with("<p>")) out.erase(0, 3);
    c->sayText = MData::ReplaceAll(out, "<p>", "\n");
    c->say = StrMadlibStatic(c->sayText);
    // The plan is made even when say holds a fixed text: once substitutions nest too deeply,
    // ResolveArgs bypasses the fixed text and runs the plan, so that the recursion error still
    // appears.
    c->sayPlan = PlanMadlib(c->sayText);
  }
  // The finished reading is const and shared, so a copy of the command can use it without parsing
  // again. Matches catches a copy whose op or chunks have since become different.
  r.compiled = std::move(c);
  return *r.compiled;
}

// Fills the caches for the present execution, and does nothing when they are already filled. The
// accessors reach it through argCount or sayArg, so the first one called pays for the split and
// later ones see the same values.
void MCommand::ResolveArgs() {
  RunState& r = Run();
  if (r.fSplitKept) {
    // The split of the last execution stays when it cannot have changed: refill the rest.
    r.fSplitKept = false;
    // The kept split has its value caches already emptied by UnresolveArgs, so just the say text
    // needs making again; its substitution can depend on game state that changed since the last
    // run.
    if (r.compiled && r.compiled->Matches(*this) && r.argSplit) {
      r.fCompiledChecked = true;
      if (r.compiled->fSay) {
        r.sayArg = r.compiled->say && !FMadlibNestingFull() ? *r.compiled->say : MadlibString(*r.compiled->sayPlan);
      }
      return;
    }
    // The command was altered after its last execution, so the split and the caches sized for it
    // are dropped together and read afresh below.
    r.argSplit.reset();
    r.sayArg.reset();
    r.argResolved.reset();
    r.nArgResolved.reset();
  }
  if (r.argSplit || r.sayArg) return;
  if (m_aryStrArg.empty()) return;
  const CompiledArgs& c = Compiled();
  r.fCompiledChecked = true;
  // When an argument function is present, SplitArgs runs it here and the outcome stays in
  // argSplit. Repeated reads in one execution therefore start from the same random pick.
  if (c.fSplit) r.argSplit = c.fAnyArgFunction ? SplitArgs(std::string(m_aryStrArg[0])) : c.pieces;
  if (c.fSay) r.sayArg = c.say && !FMadlibNestingFull() ? *c.say : MadlibString(*c.sayPlan);
  if (r.argSplit && !r.argSplit->empty()) {
    // Both caches get one slot per argument, which lets ArgRef and NArg index them after checking
    // the index against argSplit alone. An empty split gets no caches, and no index passes that
    // check.
    r.argResolved.emplace(r.argSplit->size());
    r.nArgResolved.emplace(r.argSplit->size(), NARG_UNRESOLVED);
  }
}

// Ends one execution's view of the arguments. Without it the next run would see texts and numbers
// computed from old state.
void MCommand::UnresolveArgs() {
  if (!m_run) return;  // never ran: nothing to empty
  RunState& r = *m_run;
  // If this execution already matched compiled against the command, the comparison of op and
  // chunks below can be skipped.
  const bool fChecked = r.fCompiledChecked;
  r.fCompiledChecked = false;
  // A split without argument functions is the same on the next execution: it stays, and only the
  // values read from it are emptied.
  if (r.compiled && !r.compiled->fAnyArgFunction && r.argSplit && (fChecked || r.compiled->Matches(*this)) &&
      r.argResolved && r.nArgResolved && r.argResolved->size() == r.argSplit->size() &&
      r.nArgResolved->size() == r.argSplit->size()) {
    // The elements are emptied while the vectors keep their size and storage, so a command run
    // repeatedly does not allocate them again.
    for (std::optional<std::string>& text : *r.argResolved) text.reset();
    std::fill(r.nArgResolved->begin(), r.nArgResolved->end(), NARG_UNRESOLVED);
    r.sayArg.reset();
    r.fSplitKept = true;
    return;
  }
  r.fSplitKept = false;
  r.argSplit.reset();
  r.sayArg.reset();
  r.argResolved.reset();
  r.nArgResolved.reset();
}

// The reference points into the run state, so its content lasts until UnresolveArgs or ClearArgs;
// a caller that needs it longer must copy it.
const std::optional<std::vector<std::string>>& MCommand::argsSplit() {
  ResolveArgs();
  return Run().argSplit;
}

int MCommand::argCount() {
  RunState& r = Run();
  ResolveArgs();
  return r.argSplit ? static_cast<int>(r.argSplit->size()) : 0;
}

const std::optional<std::string>& MCommand::sayArg() {
  ResolveArgs();
  return Run().sayArg;
}

// A say text that is present but empty counts as missing and gives def as well.
std::string MCommand::StrArgSay(const std::string& def) {
  const std::optional<std::string>& say = sayArg();
  return (say && !say->empty()) ? *say : def;
}

std::string MCommand::StrSay(const std::string& text) {
  std::string out = text;
  if (out.starts_with("<p>")) out.erase(0, 3);
  out = MData::ReplaceAll(out, "<p>", "\n");
  return MadlibString(out);
}

// Splits at commas outside parentheses and runs the argument functions on the pieces:
// "pickone(a,b),c" gives two arguments. An empty piece in the middle stays, so "a,,b" gives three,
// while "a,b," gives two.
std::vector<std::string> MCommand::SplitArgs(const std::string& text) {
  std::vector<std::string_view> pieces = ScriptText::SplitTopLevel(text, false).pieces;
  // A trailing comma (or no text at all) adds no empty argument.
  if (pieces.back().empty()) pieces.pop_back();
  std::vector<std::string> args;
  args.reserve(pieces.size());
  for (std::string_view piece : pieces) args.push_back(StrProcessArgFunctions(std::string(piece)));
  return args;
}

std::string MCommand::StrProcessPickOne(const std::string& text) {
  std::string_view rest = SkipWhite(text);
  if (!rest.starts_with("pickone")) return text;
  rest = SkipWhite(rest.substr(7));
  if (rest.empty() || rest.front() != '(') return text;
  rest.remove_prefix(1);
  // Items are split at commas outside nested parentheses; the list ends at its closing ')'.
  // An empty last item is no choice.
  std::vector<std::string_view> items = ScriptText::SplitTopLevel(rest, true).pieces;
  if (items.back().empty()) items.pop_back();
  std::optional<std::string> choice;
  int k = 0;
  // Chooses in a single pass without knowing the number of items: item k replaces the choice when
  // a draw from the range 0 to k gives 0. The first item is thus taken at first, the second
  // displaces it half the time, the third a third of the time. An empty list leaves no choice and
  // yields empty text.
  for (std::string_view item : items) {
    ++k;
    if (engine::Random::Range(0, k) == 0) choice = std::string(item);
  }
  return choice.value_or(std::string());
}

// Takes a random entry out of the running context's queue. The bare word and the form with empty
// parentheses are accepted, with white space between the parts; other text is returned as it came.
std::string MCommand::StrProcessPopRandom(const std::string& text) {
  std::string_view rest = SkipWhite(text);
  if (!rest.starts_with("poprandom")) return text;
  rest = SkipWhite(rest.substr(9));
  if (!rest.empty()) {
    if (rest.front() != '(') return text;
    rest = SkipWhite(rest.substr(1));
    if (rest.empty() || rest.front() != ')') return text;
    rest = SkipWhite(rest.substr(1));
    if (!rest.empty()) return text;
  }
  std::vector<std::string>* list = MEvalContext::RandomQueue();
  // With no queue or an empty one, the script receives the literal word "none", and the size
  // variable is not written.
  if (!list || list->empty()) return "none";
  size_t pick = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(std::min<size_t>(list->size(), INT32_MAX))));
  std::string chosen = std::move((*list)[pick]);
  // The last entry fills the gap, which avoids shifting the rest but changes their order. When the
  // pick is itself the last entry, the test prevents moving a string onto itself.
  if (pick + 1 != list->size()) (*list)[pick] = std::move(list->back());
  list->pop_back();
  // Keeps the count that scripts can read in step with the queue: popping from three entries
  // writes 2.
  MEvalContext::SetInt(KEY_SIZEOFRANDOM_FULL, static_cast<int32_t>(list->size()));
  return chosen;
}

// Reads the language up to the first comma and the body up to the next ')', so
// "translate(fr,Hello)" looks up "Hello" for "fr". The language is trimmed, the body is not.
// Without a translation the body itself is the result; an incomplete call is returned unchanged.
std::string MCommand::StrProcessTranslate(const std::string& text) {
  std::string_view rest = SkipWhite(text);
  if (!rest.starts_with("translate(")) return text;
  rest.remove_prefix(10);
  size_t comma = rest.find(',');
  if (comma == std::string_view::npos) return text;
  size_t close = rest.find(')', comma + 1);
  if (close == std::string_view::npos) return text;
  std::string language(ScriptText::Trim(rest.substr(0, comma)));
  std::string body(rest.substr(comma + 1, close - comma - 1));
  return ScriptModel::Instance().Translate(body, language).value_or(body);
}

void MCommand::LogError(const std::string& text) const {
  MEvalContext::LogErrorStatic("Command [" + ToString() + "] " + text);
}

// Besides checking the index, the call to argCount fills the caches. The accessors dereference
// argSplit, argResolved and nArgResolved right after a true result, so this check has to come
// first.
bool MCommand::FArgIndex(int i) {
  int count = argCount();
  if (i >= 0 && i < count) return true;
  MEvalContext::LogErrorStatic("tried to get argument " + ScriptText::FormatInt(i) + " from [" + ToString() +
                               "], which has " + ScriptText::FormatInt(count) + " arguments");
  return false;
}

// The text as split, with argument functions already run but substitution tokens left in place.
std::optional<std::string> MCommand::StrArgRaw(int i) {
  if (!FArgIndex(i)) return std::nullopt;
  return (*Run().argSplit)[static_cast<size_t>(i)];
}

// The pointer leads into argResolved and is good until the caches are emptied. The text is
// computed on the first read and then kept, so a token is substituted once per argument and
// execution.
const std::string* MCommand::ArgRef(int i) {
  if (!FArgIndex(i)) return nullptr;
  RunState& r = Run();
  std::optional<std::string>& cached = (*r.argResolved)[static_cast<size_t>(i)];
  if (!cached) {
    const std::optional<std::string>* fixed = nullptr;
    if (r.compiled && r.fCompiledChecked && static_cast<size_t>(i) < r.compiled->text.size())
      fixed = &r.compiled->text[static_cast<size_t>(i)];
    // A fixed text skips the substitution, except when nesting is full: then MadlibString must run
    // to give its recursion error. The other branch runs the argument functions on the split text
    // again, which resolves a nested choice: "pickone(pickone(a,b),c)" may leave "pickone(a,b)"
    // after the split.
    if (fixed && *fixed && !FMadlibNestingFull())
      cached = **fixed;
    else
      cached = MadlibString(StrProcessArgFunctions((*r.argSplit)[static_cast<size_t>(i)]));
  }
  return &*cached;
}

std::optional<std::string> MCommand::StrArg(int i) {
  const std::string* text = ArgRef(i);
  if (!text) return std::nullopt;
  return *text;
}

// Evaluates the argument as an expression, once per execution, starting from the split text rather
// than from StrArg's result. A missing argument is reported and reads as 0.
int32_t MCommand::NArg(int i) {
  if (!FArgIndex(i)) return 0;
  RunState& r = Run();
  int32_t& cached = (*r.nArgResolved)[static_cast<size_t>(i)];
  if (cached == NARG_UNRESOLVED) {
    const MExpression::Prepared* prepared = nullptr;
    if (r.compiled && r.fCompiledChecked && static_cast<size_t>(i) < r.compiled->expression.size())
      prepared = r.compiled->expression[static_cast<size_t>(i)].get();
    cached = prepared ? MExpression::Evaluate(*prepared)
                      : MExpression::Evaluate(StrProcessArgFunctions((*r.argSplit)[static_cast<size_t>(i)]));
  }
  return cached;
}

// Gives seconds. The test for a '.' is made on the substituted text, so a token that yields "0.5"
// means half a second; without a '.', NArg evaluates the argument as milliseconds.
float MCommand::DtArg(int i) {
  std::optional<std::string> text = StrArg(i);
  if (!text) return 0;
  if (std::optional<float> seconds = SecondsFromDecimalText(*text)) return *seconds;
  // Divided, not multiplied by 0.001f, so that 1500 gives exactly the 1.5 that "1.5" gives.
  return static_cast<float>(NArg(i)) / 1000.0f;
}

// Reads the substituted text directly as a number, without the expression evaluation that NArg
// does. Infinity and NaN are refused like text that is no number: reported, with 0 as the result.
float MCommand::GArg(int i) {
  // A missing argument reads as the empty text, which is reported as not a number too.
  std::string text = StrArg(i).value_or("");
  if (std::optional<float> value = NumberText::ParseFloat(ScriptText::Trim(text)); value && std::isfinite(*value))
    return *value;
  LogError("tried to read argument [" + text + "] as a number, didn't work");
  return 0;
}

// Joins the substituted arguments from i on with bare commas. An i at or past the count gives
// empty text without a report, as the loop does not run.
std::string MCommand::StrArgRest(int i) {
  std::string out;
  int count = argCount();
  for (int k = i; k < count; ++k) {
    if (k > i) out += ",";
    out += StrArg(k).value_or("");
  }
  return out;
}

std::string MCommand::StrArgRestRaw(int i) {
  std::string out;
  int count = argCount();
  for (int k = i; k < count; ++k) {
    if (k > i) out += ",";
    out += StrArgRaw(k).value_or("");
  }
  return out;
}

// Works on the raw chunk instead of the split, so spacing and empty parts survive and the rest is
// substituted as one text: for i = 1, "a, b,c" gives " b,c". Too few commas give empty text.
std::string MCommand::StrArgRestSay(int i) {
  if (m_aryStrArg.empty()) return "";
  std::string_view chunk = m_aryStrArg[0];
  size_t start = 0;
  for (int k = 0; k < i; ++k) {
    size_t comma = chunk.find(',', start);
    if (comma == std::string::npos) return "";
    start = comma + 1;
  }
  return MadlibString(StrProcessArgFunctions(std::string(chunk.substr(start))));
}

// Reads an optional part name followed by up to three whole numbers: "head,3,4" gives part "head"
// and offset (3, 4, 0), while "3,4" gives no part and the same offset. False means that argument i
// does not exist.
bool MCommand::FTryParsePartAndOffset(int i, std::optional<std::string>& part, engine::Vec3& offset) {
  RunState& r = Run();
  part.reset();
  offset = engine::Vec3{0, 0, 0};
  int count = argCount();
  if (i < 0 || i >= count) return false;
  int next = i;
  // The split text is tested before substitution, so a token or an expression in first place is
  // taken as the part and not as a coordinate.
  if (!NumberText::ParseInt((*r.argSplit)[static_cast<size_t>(i)])) {
    part = StrArg(i);
    next = i + 1;
  }
  float* axes[3] = {&offset.x, &offset.y, &offset.z};
  for (int k = 0; k < 3 && next + k < count; ++k) {
    const std::string& text = (*r.argSplit)[static_cast<size_t>(next + k)];
    std::optional<int32_t> n = NumberText::ParseInt(text);
    if (!n) {
      // A coordinate that is no integer ends the reading: it and the later axes stay 0, and the
      // method still returns true.
      MEvalContext::LogErrorStatic("Command [" + ToString() + "]: parameter " + ScriptText::FormatInt(next + k) +
                                   " should be an integer, but is [" + text + "].");
      break;
    }
    *axes[k] = static_cast<float>(*n);
  }
  return true;
}

// A comma separates the signatures of successive chunks, and a letter stands for one argument,
// read by FreezeArg; '*' repeats the letter before it. "ss,s" thus covers two arguments of the
// first chunk and one of the second. An op without a signature keeps its text unevaluated in the
// queue.
std::optional<std::string> MCommand::StrArgInfo() const {
  switch (op) {
    case EXIT: case RUNSCRIPT: case LEFTSAY: case RIGHTSAY: case SAYLEFT: case SAYRIGHT: case LEFTSPEAK:
    case RIGHTSPEAK: case SPEAKLEFT: case SPEAKRIGHT: case LEFTPORTRAIT: case RIGHTPORTRAIT: case DELFLAG:
    case DELDAILYFLAG: case DELPERMAFLAG: case ADDEFFECT: case REMOVEEFFECT: case ADDSKILL: case RESETANIMATION:
    case RESETANIMATIONS: case PUSHRANDOM: case WINFIGHT: case LOSEFIGHT: case RUNAWAYFIGHT: case REMOVECOMBATANT:
    case TARGET: case TARGETFRIENDLY: case REPLACEME: case NPCSTORE: case FIREPROJECTILE: case LOOPOVERTARGETS:
    case WINSOUND: case LOSESOUND:
      return "s";
    case GOTO:
      return "g";
    case NOGUTTERS: case ADDMUSXP: case ADDMYSXP: case ADDMYSTXP: case ADDMOXXP: case ADDMEAT:
    case DISABLEPLAYERINPUT: case MOVETOSPACE: case TELEPORTTOSPACE:
      return "e";
    case LOG: case SAY: case SAYCENTER: case SAYCENTERED: case SAYCOLUMN: case SAYCOLUMNS: case DISABLESKILL:
    case SUPERDISABLESKILL:
      return "s,s";
    case OPTION: case SAYOPTION: case GREYOPTION: case GRAYOPTION: case GREYSAYOPTION: case GRAYSAYOPTION:
    case ANYKEYOPTION:
      return "ss,s";
    case SPEECHBUBBLE: case THOUGHTBUBBLE:
      // The signature depends on whether combat is going on at the time of queueing, not when the
      // queued command runs.
      return isCombatGoingOn ? "ss,s" : "sees,s";
    case PICTURE: case LEFTPICTURE: case RIGHTPICTURE: case PICTURELEFT: case PICTURERIGHT: case ADDSTATE:
    case ANIMATE: case ANIMATESNAP: case IDLE: case POPTEXT: case REMOVEACTORPROP: case REMOVEELEMENTPROP:
    case REMOVEELEMENTDECAL:
      return "ss";
    case PROMPT:
      return "sss,s";
    case PROMPTDIALS: case ADDFLAG: case INCFLAG: case ADDDAILYFLAG: case INCDAILYFLAG: case ADDPERMAFLAG:
    case INCPERMAFLAG: case INCSTATE: case REMOVEITEM:
      return "se";
    case PLAYEREXPRESSION:
      // 'd': a duration, frozen so that a decimal text such as "0.5" keeps its value.
      return "sd";
    case ADDITEM:
      return "sec";
    case ADDPROPERTY:
      return "sssssssss";
    case SOUND: case PLAYSOUND: case PLAYSOUNDLOCAL:
      return "ssse";
    case PLAYSOUNDS:
      return "s*";
    case SCREENSHAKE:
      return "eds";
    case CHANGEWAAPROPERTY: case CHANGEELEMENTPROPERTY: case REMOVEELEMENTPROPERTY: case ADDACTORPROP:
      return "sss";
    case MOVEELEMENT: case TELEPORTELEMENT:
      return "seees";
    case ADDCOMBATANT:
      return "es";
    case ADDCOMBATANTPROPERTY: case REMOVECOMBATANTPROPERTY: case DAMAGETARGET: case DAMAGESELF:
      return "ess";
    case WAA: case WAAFORCE:
      return "see";
    case ADDNPCSTOREITEM:
      return "ssee";
    case REMOVENPCSTOREITEM:
      return "sse";
    case TELEPORTPLAYER:
      return "eee";
    case MOVETO: case TELEPORTTO:
      return "ee";
    case PARTICLEBURST: case PARTICLEBURSTWAA: case ADDELEMENTPROP: case ADDELEMENTDECAL:
      return "ssseee";
    case RIPPLE:
      return "sseee";
    case SWAPSPRITE: case SWAMPSPRITE:
      return "sssee";
    default:
      return std::nullopt;
  }
}

namespace {

// The frozen text of one argument under its signature letter.
std::string FreezeArg(char letter, const std::string& arg) {
  switch (letter) {
    case 's':
      return MCommand::MadlibString(arg);
    case 'e':
      return ScriptText::FormatInt(MExpression::Evaluate(arg));
    case 'c':
      // Reduces the value to a yes or no: 5 freezes as "1".
      return MExpression::Evaluate(arg) != 0 ? "1" : "0";
    case 'd': {
      // A duration: a decimal text stays seconds; anything else is evaluated (milliseconds).
      std::string text = MCommand::MadlibString(arg);
      if (SecondsFromDecimalText(text)) return text;
      return ScriptText::FormatInt(MExpression::Evaluate(arg));
    }
    case 'g': {
      // Puts the present script context before the target, since another context may be on top
      // when the queued jump runs: target "end" in context "intro" becomes "intro,end". With no
      // context, the target is frozen alone.
      MEvalContext* top = MEvalContext::instance();
      if (!top) return MCommand::MadlibString(arg);
      return top->strScriptContext + "," + MCommand::MadlibString(arg);
    }
    default:
      return arg;
  }
}

}  // namespace

// Builds a separate command for later running; this command's own chunks stay unfrozen, so it can
// be queued again with newer values.
MCommand MCommand::CmdQueuify() {
  std::vector<std::string> chunks = m_aryStrArg.ToVector();
  if (std::optional<std::string> info = StrArgInfo()) {
    std::vector<std::string_view> sigs = CommaPieces(*info);
    size_t n = std::min(sigs.size(), chunks.size());
    for (size_t c = 0; c < n; ++c) {
      std::vector<std::string> args = SplitArgs(chunks[c]);
      std::string sig(sigs[c]);
      if (!sig.empty() && sig.back() == '*') {
        char repeat = sig.size() >= 2 ? sig[sig.size() - 2] : 's';
        // Stretches the signature to the number of arguments: "s*" with four arguments becomes
        // "ssss".
        sig.pop_back();
        while (sig.size() < args.size()) sig.push_back(repeat);
      }
      std::string joined;
      for (size_t a = 0; a < args.size(); ++a) {
        if (a > 0) joined += ",";
        // Arguments beyond the signature are joined as SplitArgs gave them, with argument
        // functions run but tokens still open.
        joined += a < sig.size() ? FreezeArg(sig[a], args[a]) : args[a];
      }
      chunks[c] = std::move(joined);
    }
  }
  MCommand copy(op, chunks);
  copy.isQueuified = true;
  // Nested commands are frozen now as well, not when their block is reached. IF has no signature,
  // so its condition is still evaluated at run time while its branches already carry the values
  // from queueing.
  if (m_aryCmdBlock)
    for (MCommand& cmd : *m_aryCmdBlock) copy.AddCommand(cmd.CmdQueuify());
  if (m_aryCmdElseBlock)
    for (MCommand& cmd : *m_aryCmdElseBlock) copy.AddCommandElse(cmd.CmdQueuify());
  return copy;
}
