// Safe animator-parameter access: only a parameter of the right name and type is touched.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/ExtensionMethodsAnimator.h"
#include "engine/Log.h"

using engine::AnimatorControllerParameterType;
namespace EM = ExtensionMethods;

namespace {
// Each test gets its own animator, declared with one parameter of each type, and a log sink that
// copies messages into a list. The tests call the helpers with matching, mistyped, missing and
// null targets, then read the animator directly to see what really changed. The message list
// separates a helper that checks first from one that lets the animator complain.
class AnimatorHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink captures the fixture, so TearDown has to put the previous sink back before the
    // fixture goes away.
    m_previous = engine::Log::SetSink([this](engine::LogLevel, std::string_view text) { warnings.emplace_back(text); });
    animator.AddParameter({"walk", AnimatorControllerParameterType::Bool});
    // The last value is the integer default: 3 tells an untouched move_speed from one that was
    // written.
    animator.AddParameter({"move_speed", AnimatorControllerParameterType::Int, 0.0f, 3});
    animator.AddParameter({"fidget", AnimatorControllerParameterType::Trigger});
    animator.AddParameter({"blend", AnimatorControllerParameterType::Float});
  }
  void TearDown() override { engine::Log::SetSink(m_previous); }

  engine::Animator animator;
  std::vector<std::string> warnings;
  engine::Log::Sink m_previous;
};
}  // namespace

TEST_F(AnimatorHelpers, MatchingParametersAreSetAndRead) {
  EM::SetBoolSafe(&animator, "walk", true);
  EXPECT_TRUE(EM::GetBoolSafe(&animator, "walk", false));
  EXPECT_EQ(EM::GetIntegerSafe(&animator, "move_speed", -1), 3);
  EM::SetIntegerSafe(&animator, "move_speed", 7);
  EXPECT_EQ(animator.GetInteger("move_speed"), 7);
  EM::SetTriggerSafe(&animator, "fidget");
  EXPECT_TRUE(animator.IsTriggerSet("fidget"));
  EXPECT_TRUE(warnings.empty());
}

TEST_F(AnimatorHelpers, WrongTypeOrMissingNameChangesNothing) {
  // Asked twice with opposite defaults, so the answer must be the default and not the stored 3
  // converted to a bool.
  EXPECT_TRUE(EM::GetBoolSafe(&animator, "move_speed", true));  // exists as an integer
  EXPECT_FALSE(EM::GetBoolSafe(&animator, "move_speed", false));
  EM::SetBoolSafe(&animator, "move_speed", true);
  EXPECT_EQ(animator.GetInteger("move_speed"), 3);
  EM::SetIntegerSafe(&animator, "walk", 5);
  EXPECT_FALSE(animator.GetBool("walk"));
  EXPECT_EQ(EM::GetIntegerSafe(&animator, "combat", 42), 42);
  EM::SetTriggerSafe(&animator, "walk");
  EM::SetTriggerSafe(&animator, "nothing");
  EXPECT_TRUE(warnings.empty());  // the safe forms never reach the animator's own warning

  EM::SetBoolSafe(nullptr, "walk", true);
  EXPECT_EQ(EM::GetIntegerSafe(nullptr, "move_speed", 9), 9);
}

TEST_F(AnimatorHelpers, CallerSuppliedListDecides) {
  // A list that says "walk" is an integer wins over the animator's own.
  std::vector<engine::AnimatorControllerParameter> list{{"walk", AnimatorControllerParameterType::Int}};
  EM::SetBoolSafe(&animator, "walk", true, &list);
  EXPECT_FALSE(animator.GetBool("walk"));
  // The stored walk is still false, so true can only come from the default.
  EXPECT_TRUE(EM::GetBoolSafe(&animator, "walk", true, &list));
}

TEST_F(AnimatorHelpers, AnimatorWarnsOnWrongTypeDirectly) {
  animator.SetBool("move_speed", true);
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_EQ(animator.GetInteger("move_speed"), 3);
  // The type differs from the first declaration, yet the count stays at the four from SetUp.
  animator.AddParameter({"walk", AnimatorControllerParameterType::Int});  // already declared: kept
  EXPECT_EQ(animator.parameterCount(), 4);
}
