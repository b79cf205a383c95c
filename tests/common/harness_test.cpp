// The test harness itself: a test's environment is given back (ScopedEnv, the fixture base
// of the tests in a folder of their own), a temporary folder that cannot be made fails the
// test, the user's folders are the program's own, and every wait ends at the test's
// deadline, saying so, but for what a wait reports.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "test_env.h"
#include "wait_for.h"

namespace {

std::optional<std::string> Env(const char *name) {
  const char *value = getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

constexpr char kName[] = "VIDMORA_HARNESS_PROBE";

struct EnvCase {
  const char *name;
  std::optional<std::string> before, during;
};
void PrintTo(const EnvCase &c, std::ostream *os) { *os << c.name; }
const EnvCase kEnvCases[] = {
    {"SetOverUnset", std::nullopt, "during"},
    {"SetOverSet", "before", "during"},
    {"UnsetOverSet", "before", std::nullopt},
    {"UnsetOverUnset", std::nullopt, std::nullopt},
    {"EmptyOverSet", "before", ""},
};

class ScopedEnvCase : public ::testing::TestWithParam<EnvCase> {};

TEST_P(ScopedEnvCase, HoldsItsValueThenGivesTheOldOneBack) {
  const EnvCase &c = GetParam();
  const ScopedEnv outer(kName, c.before);
  {
    const ScopedEnv inner(kName, c.during);
    EXPECT_EQ(Env(kName), c.during);
  }
  EXPECT_EQ(Env(kName), c.before);
}

INSTANTIATE_TEST_SUITE_P(Env, ScopedEnvCase, ::testing::ValuesIn(kEnvCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TempFolder, ThatCannotBeMadeFailsNamingItInsteadOfAnEmptyPath) {
  const ScopedEnv missing("TMPDIR", "/nonexistent-vidmora-folder");
  try {
    const TempDir dir;
    ADD_FAILURE() << "made " << dir.path();
  } catch (const std::system_error &e) {
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    EXPECT_NE(std::string(e.what()).find("/nonexistent-vidmora-folder/vmtest."), std::string::npos) << e.what();
  }
}

// A test of the fixture base, made and ended here as GoogleTest makes and ends a test.
struct InOwnFolderProbe : InOwnTempFolder {
  void TestBody() override {}
  const TempDir &Dir() const { return dir_; }
};

TEST(TempFolder, OfATestIsTheTemporaryFolderUntilItEndsThenGoes) {
  const std::optional<std::string> before = Env("TMPDIR");
  std::string folder;
  {
    const InOwnFolderProbe test;
    folder = test.Dir().path();
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(Env("TMPDIR"), folder);
  }
  EXPECT_EQ(Env("TMPDIR"), before);
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// The program's main put the user's folders in the program's own temporary folder.
TEST(TempFolder, OfTheProgramHoldsTheUsersFolders) {
  const std::optional<std::string> own = Env("TMPDIR");
  ASSERT_TRUE(own);
  for (const auto &[name, folder] : {std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_CACHE_HOME", "cache"},
                                     std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_STATE_HOME", "state"},
                                     std::pair{"XDG_RUNTIME_DIR", "runtime"}}) {
    EXPECT_EQ(Env(name), *own + "/" + folder) << name;
    EXPECT_TRUE(std::filesystem::is_directory(*own + "/" + folder)) << name;
  }
}

// With the test's time for waits used up, a wait asks once and ends; its failure says the
// deadline cut it. What a wait reports still gets its own bound.
TEST(Waits, EndAtTheTestsDeadlineSayingSo) {
  TestDeadline::StartedAgo(kTestWaitsMs);
  int asked = 0;
  EXPECT_FALSE(WaitFor([&] { return ++asked, false; }));
  EXPECT_EQ(asked, 1);

  const ::testing::AssertionResult waited = Await("what never comes", [] { return false; });
  EXPECT_FALSE(waited);
  EXPECT_EQ(std::string(waited.message()),
            "did not come within 0 s (all of the test's waits end " + std::to_string(kTestWaitsMs / 1000) +
                " s after its start): what never comes");

  const TestDeadline::Report reporting;
  asked = 0;
  EXPECT_TRUE(WaitFor([&] { return ++asked >= 3; }));
}

TEST(Waits, HaveTheirWholeBoundEarlyInTheTest) {
  TestDeadline::StartedAgo(0);
  EXPECT_EQ(TestDeadline::Cut(kWaitBoundMs), kWaitBoundMs);
  EXPECT_EQ(WaitBoundNow(), std::to_string(kWaitBoundMs / 1000) + " s");
}

}  // namespace
