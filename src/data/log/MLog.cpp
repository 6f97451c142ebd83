/*
 * Collects log lines in one lazily created instance and, depending on verbosity, passes them on to
 * the engine's log. Warnings and errors are formatted by AddReport, and all lines enter the list
 * through AddLine. Category switches are read through Flags, which falls back to a local record,
 * so they work before a source is set. Bad keys and IDs go into lists of their own, and Assert
 * bypasses the line list altogether.
 */
#include "data/log/MLog.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/core/Resets.h"
#include "engine/text/ValidUtf8.h"

namespace {
const bool s_registeredReset = engine::Resets::Register(&MLog::ResetInstance);
}  // namespace

std::unique_ptr<MLog> MLog::s_instance;

namespace {

// Stand-in for the permanent flags until the player record provides them.
class LocalFlags : public MLogFlagSource {
 public:
  // FIgnoreCategory treats an absent switch differently from one stored as false, so a false must
  // not vanish from this record.
  LocalFlags() { m_flags.removeZeroes = false; }
  MData& Permaflags() override { return m_flags; }
  void SavePermaflags() override {}

 private:
  MData m_flags{MData::FLAGS, "permaflags"};
};

MLogFlagSource*& FlagSource() {
  static MLogFlagSource* source = nullptr;
  return source;
}

MLogFlagSource& Flags() {
  static LocalFlags local;
  MLogFlagSource* source = FlagSource();
  return source ? *source : local;
}

}  // namespace

MLog& MLog::Instance() {
  if (!s_instance) s_instance = std::make_unique<MLog>();
  return *s_instance;
}

// References obtained from Instance are invalid afterwards. The flag source and the local flags
// are not part of the instance and stay as they are.
void MLog::ResetInstance() { s_instance.reset(); }

// The pointer is not owned, so the source must stay alive until it is replaced or set to null.
void MLog::SetFlagSource(MLogFlagSource* source) { FlagSource() = source; }

void MLog::Clear() {
  badKeys.clear();
  badIDs.clear();
  logLines.clear();
  m_cErrorSinceLastLoad = 0;
  // Counted up rather than reset: a changed value tells a reader that line indexes it kept no
  // longer hold, as after the trimming in AddLine.
  ++cleanupVersion;
}

std::string MLog::GetLog(int firstLine, int lineCount) const {
  long long first = firstLine;
  long long last = static_cast<long long>(firstLine) + lineCount;  // exclusive
  first = std::max(first, 0LL);
  last = std::min(last, static_cast<long long>(logLines.size()));
  if (first >= last) return "";
  if (last - first == 1) return logLines[static_cast<size_t>(first)];
  std::string out;
  for (long long i = first; i < last; ++i) {
    if (i > first) out += "\n";
    out += logLines[static_cast<size_t>(i)];
  }
  return out;
}

std::string MLog::GetLog() const {
  std::string out;
  for (const auto& line : logLines) out += line;
  return out;
}

void MLog::AddLine(const std::string& s, const std::optional<std::string>& strPrefix,
                   const std::optional<std::string>& strSuffix) {
  // Lines may quote outside bytes (a damaged file's text): the log keeps only valid UTF-8.
  std::string line = strPrefix.value_or("") + s + strSuffix.value_or("");
  logLines.push_back(engine::IsValidUtf8(line) ? std::move(line) : engine::ValidUtf8(line));
  // The 800th line cuts the list to its newest 300, so the next cut comes 500 lines later and not
  // on every line.
  if (static_cast<int>(logLines.size()) >= CLEANUP_OLD_LINES_THRESHOLD) {
    ++cleanupVersion;
    logLines.erase(logLines.begin(), logLines.end() - CLEANUP_TARGET_LINES);
  }
}

bool MLog::FIgnoreCategory(const std::string& cat) {
  MData& flags = Flags().Permaflags();
  std::string key = StrIgnoreCategoryFlag(cat);
  // Without a stored switch only DATA is heard; the other categories start out ignored.
  if (!flags.HasKey(key)) return cat != DATA;
  return flags.GetBool(key, false, false);
}

void MLog::LogCategorySettings() {
  LogCategorySetting(DATA);
  LogCategorySetting(ENGINE);
  LogCategorySetting(SAVED_GAME);
}

void MLog::LogCategorySetting(const std::string& cat) {
  Log("Logging category [" + cat + "] is " + (FIgnoreCategory(cat) ? "disabled" : "enabled"));
}

void MLog::ToggleCategorySetting(const std::string& cat) {
  bool ignored = FToggleIgnoreCategory(cat);
  Log("Logging category [" + cat + "] changed to " + (ignored ? "disabled" : "enabled"));
  Flags().SavePermaflags();
}

bool MLog::FToggleIgnoreCategory(const std::string& cat) {
  // The default counts as the present state: with nothing stored, toggling SAVE stores false and
  // so enables it.
  bool ignored = !FIgnoreCategory(cat);
  Flags().Permaflags().SetBool(StrIgnoreCategoryFlag(cat), ignored);
  return ignored;
}

void MLog::Log(const std::string& s) {
  AddLine(s);
  // Plain lines reach the engine's log only from verbosity 2, reports already from 1.
  if (verbosity >= 2) engine::Log::Info(s);
}

void MLog::LogFromScript(const std::string& s) { Log("[log] " + s); }

void MLog::AddReport(const char* kind, const std::string& strCat, const std::string& strContext,
                     const std::string& strErr) {
  // Without a context the brackets are left out: "SAVE ERROR: text" instead of "SAVE ERROR
  // [context]: text".
  std::string text = strContext.empty() ? strCat + " " + kind + ": " + strErr
                                        : strCat + " " + kind + " [" + strContext + "]: " + strErr;
  AddLine(text, ERROR_PREFIX, ERROR_SUFFIX);
  if (verbosity >= 1) engine::Log::Warning(text);
}

void MLog::LogWarningInternal(const std::string& strCat, const std::string& strContext, const std::string& strErr) {
  if (FIgnoreCategory(strCat)) return;
  ++m_cErrorSinceLastLoad;
  AddReport("WARNING", strCat, strContext, strErr);
}

void MLog::LogErrorInternal(const std::string& strCat, const std::string& strContext, const std::string& strErr) {
  // Unlike a warning, an error in an ignored category is still written; it is only left out of the
  // count behind containsErrors.
  if (!FIgnoreCategory(strCat)) ++m_cErrorSinceLastLoad;
  AddReport("ERROR", strCat, strContext, strErr);
}

void MLog::LogBadKey(MData::Category cat, const std::string& key, const std::string& id) {
  auto& list = badKeys[std::string(MData::CategoryName(cat)) + id];
  // The linear search keeps entries in the order first seen and records each key once per list.
  if (std::find(list.begin(), list.end(), key) == list.end()) list.push_back(key);
}

void MLog::LogBadID(MData::Category cat, const std::string& id) {
  auto& list = badIDs[cat];
  if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

void MLog::Assert(bool value, const std::string& expression, const std::string& msg, MData* caller, MData* context,
                  engine::SourceLocation where) {
  if (value) return;
  std::string report = "---- MODEL ASSERT ----\n";
  report += "Expression [" + expression + "]\n";
  report += "Message [" + msg + "]\n";
  report += std::string("  IN [") + where.function_name() + "]\n";
  if (caller) report += "-------- CALLER --------\n" + caller->Dump() + "\n";
  if (context) report += "-------- CONTEXT --------\n" + context->Dump() + "\n";
  // Written before the throw, because the exception's what() is a fixed text and the details
  // travel only in its report member.
  engine::Log::Error("Assert! [" + expression + "] [" + msg + "]\n" + report);
  throw MLogAssertException(report);
}
