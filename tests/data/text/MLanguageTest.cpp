// Translation into the invented languages: runs of letters and digits are looked up word by word,
// learnt words stay, and missing words and languages give marker texts and error reports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/text/MLanguage.h"
#include "data/store/ModelManager.h"
#include "script/MEvalContext.h"
#include "engine/core/ServiceSlot.h"
#include "script/ScriptLanguage.h"

namespace {

class MLanguageTest : public ::testing::Test {
 protected:
  // The records expand and split their texts through the real script language.
  ScriptLanguage language;
  engine::ServiceScope<ScriptServices> scriptScope{&language};
  void SetUp() override {
    MEvalContext::s_errorObserver = [this](const std::string& text) { errors.push_back(text); };
    MEvalContext::Push(&m_record);  // reports reach the error sink through the top context
    ModelManager::Instance().Parse(R"({"buckets": {
      "language_coyote": ["Hello,Hola", "world,mundo", "dust,polvo", "Hello,Second", "ñandú,bird"],
      "language_short": ["Hello,"],
      "language_silent": []}})",
                                   true);
  }
  std::vector<std::string> errors;
  MData m_record{MData::FLAGS, "record"};
};

}  // namespace

TEST_F(MLanguageTest, TranslatesWordRunsAndKeepsTheRest) {
  EXPECT_EQ(MLanguage::TranslateString("coyote", std::string("Hello, world!")), "Hola, mundo!");
  EXPECT_EQ(MLanguage::TranslateString("coyote", std::string("dust...dust")), "polvo...polvo");
  EXPECT_EQ(MLanguage::TranslateString("coyote", std::string("ñandú!")), "bird!");  // letters beyond ASCII
  EXPECT_TRUE(errors.empty());
}

TEST_F(MLanguageTest, MissingWordsAndLanguages) {
  EXPECT_EQ(MLanguage::TranslateString("coyote", std::string("Hello cow")), "Hola [MISSING WORD IN coyote:cow]");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Missing translation for [cow] in language [coyote]");

  // A line of the word and a comma alone does not translate it.
  EXPECT_EQ(MLanguage::TranslateString("short", std::string("Hello")), "[MISSING WORD IN short:Hello]");

  errors.clear();
  EXPECT_EQ(MLanguage::TranslateString("mule", std::string("Hello")), "[UNKNOWN LANGUAGE mule:Hello]");
  EXPECT_EQ(MLanguage::TranslateString("silent", std::string("Hello")), "[UNKNOWN LANGUAGE silent:Hello]");
  EXPECT_EQ(errors, (std::vector<std::string>{"Missing language bucket for [mule]", "Empty language bucket for [silent]"}));

  EXPECT_EQ(MLanguage::TranslateString("coyote", std::nullopt), "");
  EXPECT_EQ(MLanguage::TranslateString("coyote", std::string()), "");
}

TEST_F(MLanguageTest, TranslateWord) {
  EXPECT_EQ(MLanguage::TranslateWord("coyote", std::string("world")), "mundo");
  EXPECT_EQ(MLanguage::TranslateWord("coyote", std::string("Hello")), "Hola");  // the first line wins
  EXPECT_FALSE(MLanguage::TranslateWord("coyote", std::nullopt).has_value());
  EXPECT_FALSE(MLanguage::TranslateWord("coyote", std::string()).has_value());
  EXPECT_EQ(MLanguage::TranslateWord("", std::string("world")), "world");
  EXPECT_EQ(MLanguage::TranslateWord("mule", std::string("world")), "[UNKNOWN LANGUAGE mule:world]");
}

TEST_F(MLanguageTest, LearntWordsStayUntranslated) {
  m_record.SetBool("word_coyote_world", true);
  EXPECT_EQ(MLanguage::TranslateString("coyote", std::string("Hello, world!")), "Hola, world!");
}
