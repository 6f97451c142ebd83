/*
 * Feeds unread log lines into text elements each frame. Update first compares the log's cleanup
 * version with the last one it saw and drops its elements when they differ. It then hands the
 * unread lines one by one to Place, which fills the current element and calls NewElement when a
 * line does not fit. m_cLineCur marks how far the log has been read, and m_textCur is the element
 * being filled.
 */
#include "data/log/ModelLog.h"

#include "data/log/MLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Template.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace {

// Characters are counted as code points.
size_t CountChars(const std::string& s) {
  size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts code
  // points: "é" is two bytes and gives 1.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The byte offset of character index i (the end when past it).
size_t ByteOf(const std::string& s, size_t i) {
  size_t n = 0;
  for (size_t b = 0; b < s.size(); ++b) {
    if ((static_cast<unsigned char>(s[b]) & 0xC0) == 0x80) continue;
    if (n == i) return b;
    ++n;
  }
  return s.size();
}

// The character at index i is a line feed.
bool FeedAt(const std::string& s, size_t i) {
  size_t b = ByteOf(s, i);
  return b < s.size() && s[b] == '\n';
}

}  // namespace

void ModelLog::NewElement() {
  engine::Text* area = textArea.get();
  if (!area) return;
  engine::GameObject* copy = engine::Instantiate(area->gameObject(), area->transform().parent());
  auto* t = copy ? copy->GetComponent<engine::Text>() : nullptr;
  m_textCur = engine::Ref<engine::Text>(t);
  if (t) m_aryText.emplace_back(t);
}

void ModelLog::Place(std::string t) {
  const size_t max = static_cast<size_t>(std::max(1, maxCharactersPerArea));
  while (true) {
    if (t.empty()) return;
    engine::Text* cur = m_textCur.get();
    if (!cur) return;
    size_t curLen = CountChars(cur->text());
    size_t tLen = CountChars(t);
    // The 1 held back pays for the joining line feed: with a limit of 2000, 1500 characters
    // present and 499 new ones make exactly 2000.
    if (curLen + tLen <= max - 1) {
      cur->SetText(cur->text().empty() ? t : cur->text() + "\n" + t);
      return;
    }
    NewElement();
    cur = m_textCur.get();
    if (!cur) return;
    if (tLen <= max) {
      cur->SetText(t);
      return;
    }
    // Split at the last line feed at or before the limit, else the first one after it.
    size_t split = std::string::npos;
    for (size_t i = max; i >= 2; --i)
      if (FeedAt(t, i)) {
        split = i;
        break;
      }
    if (split == std::string::npos)
      for (size_t i = max; i < tLen; ++i)
        if (FeedAt(t, i)) {
          split = i;
          break;
        }
    if (split == std::string::npos) {
      cur->SetText(t);
      return;
    }
    size_t at = ByteOf(t, split);
    cur->SetText(t.substr(0, at));
    // The line feed at the split is dropped, as the break between elements replaces it; the rest
    // goes round the loop again.
    t = t.substr(at + 1);
  }
}

void ModelLog::Update() {
  MLog& log = MLog::Instance();
  if (log.cleanupVersion != m_nCleanupVersionLast) {
    m_nCleanupVersionLast = log.cleanupVersion;
    for (auto& ref : m_aryText) {
      engine::Text* t = ref.get();
      if (!t) continue;
      // textArea is the original that NewElement copies, so it is blanked and kept while the
      // copies are destroyed.
      if (t == textArea.get())
        t->SetText("");
      else
        engine::Destroy(&t->gameObject());
    }
    m_aryText.clear();
    m_textCur = {};
    m_cLineCur = 0;
  }
  int n = log.lines();
  // Tested before new lines are placed, so it acts on the flag left by an earlier frame.
  if (m_fScrollDown) {
    m_fScrollDown = false;
    if (engine::ScrollRect* s = scrollRect.get()) s->SetVerticalNormalizedPosition(0);
  }
  while (m_cLineCur < n) {
    m_fScrollDown = true;
    if (!m_textCur.get()) {
      engine::Text* area = textArea.get();
      if (!area) return;
      m_textCur = engine::Ref<engine::Text>(area);
      area->SetText("");
      m_aryText.emplace_back(area);
    }
    std::string line = log.GetLog(m_cLineCur, 1);
    ++m_cLineCur;
    Place(std::move(line));
  }
}

void ModelLog::Reflect(engine::Reflector& r) {
  engine::Component::Reflect(r);
  r.Ref("scrollRect", scrollRect);
  r.Ref("textArea", textArea);
  r.Field("maxCharactersPerArea", maxCharactersPerArea);
}
