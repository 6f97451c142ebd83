// Text substitution: bucket, property, state and pass-through tokens with their modifiers.

#include <algorithm>

#include "data/records/MBucket.h"
#include "data/records/MData.h"
#include "script/MCommand.h"
#include "script/MEvalContext.h"
#include "script/MExpression.h"
#include "script/MRegEx.h"
#include "script/ScriptModel.h"
#include "script/ScriptText.h"

namespace {

constexpr const char* RECURSION_ERROR = "[MADLIB RECURSION ERROR]";
// Substitutions nested through modifiers deeper than this stop, so that the stack stays bounded.
constexpr int MAX_MADLIB_NESTING = 16;

bool FIsDelimiter(char c) { return c == '$' || c == '%' || c == '@' || c == '^'; }

// Nothing to substitute, unescape or trim: the text comes back as it is.
bool FIsPlain(const std::string& text) {
  if (text.empty()) return true;
  for (char c : text)
    if (FIsDelimiter(c) || c == '\\' || c == '<') return false;
  char32_t cp;
  size_t last = ScriptText::PrevStart(text, text.size());
  ScriptText::Decode(text, last, cp);
  if (ScriptText::IsWhite(cp)) return false;
  ScriptText::Decode(text, 0, cp);
  return !ScriptText::IsWhite(cp);
}

std::vector<std::string> SplitPieces(std::string_view key, bool slashToo) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t i = 0; i <= key.size(); ++i) {
    if (i == key.size() || key[i] == ',' || (slashToo && key[i] == '/')) {
      pieces.emplace_back(key.substr(start, i - start));
      start = i + 1;
    }
  }
  return pieces;
}

std::string TitleCase(std::string_view s) {
  std::string out;
  bool atStart = true;
  size_t i = 0;
  while (i < s.size()) {
    char32_t cp;
    size_t len = ScriptText::Decode(s, i, cp);
    std::string_view ch = s.substr(i, len);
    if (ScriptText::IsWhite(cp)) {
      out += ch;
      atStart = true;
    } else {
      out += atStart ? ScriptText::ToUpper(ch) : std::string(ch);
      atStart = false;
    }
    i += len;
  }
  return out;
}

// Keeps the substitution count of an enclosing call while a nested one runs.
// Also counts the nesting, so that the state is restored even when a nested step throws.
class MadlibScope {
 public:
  MadlibScope(int& count, int& nesting) : m_count(count), m_nesting(nesting), m_saved(count) {
    m_count = 0;
    ++m_nesting;
  }
  ~MadlibScope() {
    m_count = m_saved;
    --m_nesting;
  }

 private:
  int& m_count;
  int& m_nesting;
  int m_saved;
};

}  // namespace

std::string MCommand::MadlibString(const std::string& text) {
  if (FIsPlain(text)) return text;
  // A nested call (through "eval" or a translation) gets its own limit of substitutions and
  // leaves the enclosing call's count as it was, so the enclosing loop stays bounded.
  if (s_nMadlibNesting >= MAX_MADLIB_NESTING) return RECURSION_ERROR;
  MadlibScope scope(s_nMadlibDepth, s_nMadlibNesting);
  std::string result = StrMadlibInternal(text.find('\\') == std::string::npos ? std::string(ScriptText::Trim(text))
                                                                             : MData::TrimMore(MData::UnescapeQuote(text)));
  if (result.find("<pct>") != std::string::npos) result = MData::ReplaceAll(result, "<pct>", "%");
  return result;
}

std::optional<std::string> MCommand::StrMadlibStatic(const std::string& text, std::optional<std::string>* unmatched) {
  if (unmatched) unmatched->reset();
  if (FIsPlain(text)) return text;
  std::string result = text.find('\\') == std::string::npos ? std::string(ScriptText::Trim(text))
                                                              : MData::TrimMore(MData::UnescapeQuote(text));
  size_t start = 0, length = 0;
  bool open = false;
  if (MtFindQuiet(result, start, length, open) != None) return std::nullopt;
  if (open) {
    if (!unmatched) return std::nullopt;
    *unmatched = result;
  }
  if (result.find("<pct>") != std::string::npos) result = MData::ReplaceAll(result, "<pct>", "%");
  return result;
}

void MCommand::LogUnmatchedDelimiters(std::string_view text) {
  MEvalContext::LogErrorStatic("Madlib string [" + std::string(text) +
                               "] doesn't seem to have matching bucket/property/state delimiters!");
}

bool MCommand::FMadlibNestingFull() { return s_nMadlibNesting >= MAX_MADLIB_NESTING; }

std::string MCommand::StrMadlibInternal(std::string text) {
  if (s_nMadlibDepth > MAX_MADLIB_DEPTH) return text;
  // Without a delimiter there is no token and nothing open: the loop would give the text back.
  if (std::none_of(text.begin(), text.end(), FIsDelimiter)) return text;
  return MadlibLoop(std::move(text));
}

std::string MCommand::Substitute(MadlibType kind, const std::string& key) {
  std::string replacement;
  switch (kind) {
    case Bucket: replacement = StrBucket(key); break;
    case Property: replacement = StrProperty(key); break;
    case State: replacement = StrState(key); break;
    case PassThrough: replacement = StrPassThrough(key); break;
    case None: break;
  }
  if (replacement.find("\\\"") != std::string::npos) replacement = MData::UnescapeQuote(replacement);
  return replacement;
}

std::string MCommand::MadlibLoop(std::string text) {
  while (true) {
    size_t start = 0, length = 0;
    MadlibType kind = MtFind(text, start, length);
    if (kind == None) return text;
    if (++s_nMadlibDepth >= MAX_MADLIB_DEPTH + 1) return RECURSION_ERROR;
    text.replace(start, length, Substitute(kind, text.substr(start + 1, length - 2)));
  }
}

// A text's substitution as read once. The loop above finds the first complete token, replaces it
// and scans again from the start; for a text that stays the same, the tokens it finds are known
// ahead as long as each replacement holds no delimiter: a scan that has passed a stretch of text
// without an open delimiter, and a replacement without delimiters, is where a fresh scan would be
// (nothing before can still close into a token), so the next token is the first one a fresh scan
// of the rest finds. A replacement with a delimiter, or a stretch that ends inside an open
// delimiter, hands the text as it stands then to the loop, which goes on exactly as it would have.
struct MCommand::MadlibPlan {
  struct Token {
    MadlibType kind;
    size_t start, length;
    std::string key;
  };
  bool fPlain = false;
  // The text as the loop starts on it (unescaped and trimmed); the text itself when plain.
  std::string prepared;
  std::vector<Token> tokens;
  // The loop takes over from the end of the last token (a stretch there ends in an open delimiter).
  bool fRestToLoop = false;
  // The text past the last token ends inside an open delimiter: the loop's last scan reports it.
  bool fTailOpen = false;
};

std::shared_ptr<const MCommand::MadlibPlan> MCommand::PlanMadlib(const std::string& text) {
  auto plan = std::make_shared<MadlibPlan>();
  plan->fPlain = FIsPlain(text);
  if (plan->fPlain) {
    plan->prepared = text;
    return plan;
  }
  plan->prepared = text.find('\\') == std::string::npos ? std::string(ScriptText::Trim(text))
                                                         : MData::TrimMore(MData::UnescapeQuote(text));
  const std::string_view prepared = plan->prepared;
  size_t pos = 0;
  while (true) {
    size_t start = 0, length = 0;
    bool open = false;
    MadlibType kind = MtFindQuiet(prepared.substr(pos), start, length, open);
    if (kind == None) {
      plan->fTailOpen = open;
      return plan;
    }
    // The stretch before the token must leave no delimiter open, so that the scan after the
    // replacement starts as a fresh one.
    size_t s2 = 0, l2 = 0;
    bool openBefore = false;
    (void)MtFindQuiet(prepared.substr(pos, start), s2, l2, openBefore);
    if (openBefore) {
      plan->fRestToLoop = true;
      return plan;
    }
    plan->tokens.push_back({kind, pos + start, length, std::string(prepared.substr(pos + start + 1, length - 2))});
    pos += start + length;
  }
}

std::string MCommand::MadlibString(const MadlibPlan& plan) {
  if (plan.fPlain) return plan.prepared;
  if (s_nMadlibNesting >= MAX_MADLIB_NESTING) return RECURSION_ERROR;
  MadlibScope scope(s_nMadlibDepth, s_nMadlibNesting);
  std::string result = RunPlan(plan);
  if (result.find("<pct>") != std::string::npos) result = MData::ReplaceAll(result, "<pct>", "%");
  return result;
}

std::string MCommand::RunPlan(const MadlibPlan& plan) {
  const std::string& text = plan.prepared;
  if (s_nMadlibDepth > MAX_MADLIB_DEPTH) return text;
  std::string out;
  out.reserve(text.size() + 16 * plan.tokens.size());
  size_t from = 0;
  for (const MadlibPlan::Token& token : plan.tokens) {
    out.append(text, from, token.start - from);
    if (++s_nMadlibDepth >= MAX_MADLIB_DEPTH + 1) return RECURSION_ERROR;
    std::string replacement = Substitute(token.kind, token.key);
    from = token.start + token.length;
    out += replacement;
    if (std::any_of(replacement.begin(), replacement.end(), FIsDelimiter)) {
      out.append(text, from);
      return MadlibLoop(std::move(out));
    }
  }
  out.append(text, from);
  if (plan.fRestToLoop) return MadlibLoop(std::move(out));
  if (plan.fTailOpen) LogUnmatchedDelimiters(out);
  return out;
}

MCommand::MadlibType MCommand::MtFind(std::string_view text, size_t& start, size_t& length) {
  bool open = false;
  MadlibType kind = MtFindQuiet(text, start, length, open);
  if (open) LogUnmatchedDelimiters(text);
  return kind;
}

MCommand::MadlibType MCommand::MtFindQuiet(std::string_view text, size_t& start, size_t& length, bool& open) {
  open = false;
  char cur = 0;
  size_t tokenStart = 0;
  int carets = 0;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (FIsDelimiter(c)) {
      if (c == cur) {
        if (c == '^') {
          if (++carets == 3) {
            start = tokenStart;
            length = i + 1 - tokenStart;
            return PassThrough;
          }
        } else {
          start = tokenStart;
          length = i + 1 - tokenStart;
          return c == '$' ? State : c == '%' ? Bucket : Property;
        }
      } else {
        cur = c;
        tokenStart = i;
        carets = 1;
      }
      ++i;
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x80) {
      // ASCII: the letters and digits are the plain ones.
      if (cur != 0 && cur != '^') {
        bool accepted = c == '.' || c == '/' || c == ':' || c == '_' || (c >= '0' && c <= '9') ||
                        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!accepted) cur = 0;
      }
      ++i;
      continue;
    }
    char32_t cp;
    size_t len = ScriptText::Decode(text, i, cp);
    if (cur != 0 && cur != '^') {
      bool accepted = cp == '.' || cp == '/' || cp == ':' || cp == '_' || ScriptText::IsLetterOrDigit(cp);
      if (!accepted) cur = 0;
    }
    i += len;
  }
  open = cur != 0;
  return None;
}

std::string MCommand::StrBucket(const std::string& key) {
  std::vector<std::string> pieces = SplitPieces(key, true);
  const std::string& id = pieces[0];
  MBucket* bucket = ScriptModel::Instance().Bucket(id);
  if (!bucket) return StrModify(StrMadlibInternal("Unknown bucket [" + id + "]"), pieces, 1);
  int32_t index = 0;
  if (pieces.size() > 1 && FTryParseBucketIndexing(pieces[1], index))
    return StrModify(StrMadlibInternal(bucket->StrIndex(index)), pieces, 2);
  return StrModify(StrMadlibInternal(bucket->StrRandom()), pieces, 1);
}

namespace {
// What a property token that names no value is replaced by, made in one allocation.
std::string MissingProperty(const std::string& key) {
  static constexpr std::string_view OPEN = "[property ";
  std::string out;
  out.reserve(OPEN.size() + key.size() + 1);
  out.append(OPEN).append(key).push_back(']');
  return out;
}
}  // namespace

std::string MCommand::StrProperty(const std::string& key) {
  if (std::none_of(key.begin(), key.end(), [](char c) { return c == ',' || c == '/'; })) {
    // A plain key: no modifiers to split off or apply.
    std::optional<std::string> value = MEvalContext::GetString(key);
    if (!value) return MissingProperty(key);
    if (value->find('\\') != std::string::npos) *value = MData::UnescapeQuote(MData::UnescapeWhitespace(*value));
    return StrMadlibInternal(std::move(*value));
  }
  std::vector<std::string> pieces = SplitPieces(key, true);
  std::optional<std::string> value = MEvalContext::GetString(pieces[0]);
  if (!value) return MissingProperty(key);
  std::string text = value->find('\\') == std::string::npos ? std::move(*value)
                                                             : MData::UnescapeQuote(MData::UnescapeWhitespace(*value));
  return StrModify(StrMadlibInternal(std::move(text)), pieces, 1);
}

std::string MCommand::StrState(const std::string& key) {
  std::vector<std::string> pieces = SplitPieces(key, true);
  std::optional<std::string> value = MEvalContext::GetString("dialog_state." + pieces[0]);
  if (!value) return "[state " + key + "]";
  return StrModify(StrMadlibInternal(std::move(*value)), pieces, 1);
}

std::string MCommand::StrPassThrough(const std::string& key) {
  size_t caret = key.find('^');
  if (caret == std::string::npos) return key;
  return StrModify(key.substr(0, caret), SplitPieces(std::string_view(key).substr(caret + 1), false), 0);
}

std::string MCommand::StrModifyText(const std::string& text) {
  size_t slash = text.find('/');
  if (slash == std::string::npos) return text;
  return StrModify(text.substr(0, slash), SplitPieces(std::string_view(text).substr(slash + 1), false), 0);
}

std::string MCommand::StrModify(std::string text, const std::vector<std::string>& pieces, size_t first) {
  for (size_t i = first; i < pieces.size(); ++i) {
    const std::string& mod = pieces[i];
    if (mod.empty()) continue;
    if (mod.starts_with("translate_")) {
      if (std::optional<std::string> translated = ScriptModel::Instance().Translate(text, mod.substr(10)))
        text = std::move(*translated);
    } else if (mod == "eval" || mod == "evaluate") {
      text = ScriptText::FormatInt(MExpression::Evaluate(text));
    } else if (mod == "uppercase") {
      text = ScriptText::ToUpper(text);
    } else if (mod == "lowercase") {
      text = ScriptText::ToLower(text);
    } else if (mod == "aan") {
      if (text.empty()) {
        text = "[/aan was used on an empty string]";
      } else {
        char32_t cp;
        ScriptText::Decode(text, 0, cp);
        text = (FIsVowel(cp) ? "an " : "a ") + text;
      }
    } else if (mod == "capitalize" || mod == "capitalze") {
      text = ScriptText::ToUpperFirst(text);
    } else if (mod == "lcfirst") {
      text = ScriptText::ToLowerFirst(text);
    } else if (mod == "titlecase") {
      text = TitleCase(text);
    }
  }
  return text;
}

bool MCommand::FIsVowel(char32_t c) { return c < 0x80 && s_strVowels.find(static_cast<char>(c)) != std::string_view::npos; }

const MRegEx& MCommand::s_mreBucketIndexing() {
  static const MRegEx re = [] {
    MRegEx r;
    r.AddState();
    r.AddTransition(MRegEx::Whitespace, MRegEx::NO_GROUP, 0);
    r.AddTransition(u'-', 0, 1);
    r.AddTransition(MRegEx::Digit, 0, 2);
    r.AddState();
    r.AddTransition(MRegEx::Digit, 0, 2);
    r.AddState();
    r.AddTransition(MRegEx::Digit, 0, 2);
    r.AddTransition(MRegEx::Whitespace, MRegEx::NO_GROUP, MRegEx::ID_SUCCEED);
    r.AddTransition(MRegEx::Eof, MRegEx::NO_GROUP, MRegEx::ID_SUCCEED);
    return r;
  }();
  return re;
}

namespace {

struct IndexHandler final : MRegEx::HandleCharacter {
  bool fNegate = false;
  uint32_t value = 0;
  void operator()(char32_t ch, int32_t) override {
    if (ch == '-')
      fNegate = true;
    else
      value = value * 10u + static_cast<uint32_t>(ScriptText::DigitValue(ch));
  }
};

}  // namespace

bool MCommand::FTryParseBucketIndexing(std::string_view text, int32_t& index) {
  if (text.empty()) return false;
  IndexHandler handler;
  if (!s_mreBucketIndexing().FTryMatch(text, &handler)) return false;
  uint32_t v = handler.fNegate ? 0u - handler.value : handler.value;
  index = static_cast<int32_t>(v);
  return true;
}
