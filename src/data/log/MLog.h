#pragma once
// The game log: an in-memory list of text lines with categories that the permanent flags silence.

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/records/MData.h"
#include "engine/core/SourceLocation.h"

// Where the log reads and stores its category switches (the permanent flags).
class MLogFlagSource {
 public:
  virtual ~MLogFlagSource() = default;
  virtual MData& Permaflags() = 0;
  virtual void SavePermaflags() = 0;
};

class MLogAssertException : public std::runtime_error {
 public:
  explicit MLogAssertException(std::string report) : std::runtime_error("Model Assertion Failed"), report(std::move(report)) {}
  std::string report;
};

class MLog {
 public:
  static constexpr const char* DATA = "DATA";
  static constexpr const char* ENGINE = "ENGINE";
  static constexpr const char* SAVED_GAME = "SAVE";
  static constexpr const char* ERROR_PREFIX = "<color=red>";
  static constexpr const char* ERROR_SUFFIX = "</color>";
  static constexpr const char* WARNING_PREFIX = "<color=red>";
  static constexpr const char* WARNING_SUFFIX = "</color>";
  static constexpr int CLEANUP_OLD_LINES_THRESHOLD = 800;
  static constexpr int CLEANUP_TARGET_LINES = 300;

  std::map<std::string, std::vector<std::string>> badKeys;
  std::map<MData::Category, std::vector<std::string>> badIDs;
  std::vector<std::string> logLines;
  int m_cErrorSinceLastLoad = 0;
  int verbosity = 1;
  int cleanupVersion = 0;

  static MLog& Instance();
  // Drops the single log, for tests.
  static void ResetInstance();

  // Sets where category switches live; none restores a private flag record that is never saved.
  static void SetFlagSource(MLogFlagSource* source);

  int lines() const { return static_cast<int>(logLines.size()); }
  bool containsErrors() const { return m_cErrorSinceLastLoad > 0; }

  void Clear();
  void ResetErrors() { m_cErrorSinceLastLoad = 0; }
  std::string GetLog(int firstLine, int lineCount) const;
  std::string GetLog() const;
  void AddLine(const std::string& s, const std::optional<std::string>& strPrefix = std::nullopt,
               const std::optional<std::string>& strSuffix = std::nullopt);

  static bool FIgnoreCategory(const std::string& cat);
  static std::string StrIgnoreCategoryFlag(const std::string& cat) { return "ignore_errors_" + cat; }
  void LogCategorySettings();
  void LogCategorySetting(const std::string& cat);
  void ToggleCategorySetting(const std::string& cat);
  static bool FToggleIgnoreCategory(const std::string& cat);

  void Log(const std::string& s);
  void LogFromScript(const std::string& s);
  void LogWarningInternal(const std::string& strCat, const std::string& strContext, const std::string& strErr);
  void LogErrorInternal(const std::string& strCat, const std::string& strContext, const std::string& strErr);

  // These do nothing: the game keeps them as named entry points.
  void LogEngineInfo(const std::string&) {}
  void LogEngineWarning(const std::string&) {}
  void LogError(const std::string&) {}
  void LogEngineError(const std::string&) {}
  void LogSaveError(const std::string&) {}

  void LogBadKey(MData::Category cat, const std::string& key, const std::string& id);
  void LogBadID(MData::Category cat, const std::string& id);

  // When value is false, writes a report to the engine's log and throws MLogAssertException.
  static void Assert(bool value, const std::string& expression, const std::string& msg, MData* caller = nullptr,
                     MData* context = nullptr, engine::SourceLocation where = engine::SourceLocation::current());

 private:
  void AddReport(const char* kind, const std::string& strCat, const std::string& strContext, const std::string& strErr);
  static std::unique_ptr<MLog> s_instance;
};
