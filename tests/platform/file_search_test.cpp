// The platform's folder search by mask: wildcards, letter case and the order of the names.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_files.h"
#include "vm_file_search.h"

namespace {

// "*" matches any run of characters, even none, and "?" exactly one, but the whole name must fit:
// "zy.so.so" fits "zy*.so" with "*" taking ".so", while "zy1.so.1" does not.
TEST(MatchesMask, WildcardsAndLetterCase) {
  const struct {
    const char *name, *mask;
    bool match;
  } rows[] = {
      {"Zy310vx.so", "zy*.so", true},  {"zy.so", "zy*.so", true},      {"ZY.SO", "zy*.so", true},
      {"zy1.so.1", "zy*.so", false},   {"azy1.so", "zy*.so", false},   {"zy1.s", "zy*.so", false},
      {"zy.so.so", "zy*.so", true},    {"zyx.so", "zy?.so", true},     {"zy.so", "zy?.so", false},
      {"zyab.so", "zy?.so", false},    {"abc", "*", true},             {"", "*", true},
      {"", "zy*", false},              {"zy*", "zy*", true},
  };
  for (const auto &r : rows) EXPECT_EQ(plat::MatchesMask(r.name, r.mask), r.match) << r.name << " ~ " << r.mask;
}

TEST(FindFiles, MatchingEntriesInNameOrderWithoutRegardToCase) {
  TempDir dir;
  for (const char *f : {"zyb.so", "ZYA.so", "zyC.so", "other.so", "zy.txt"}) WriteFileBytes(dir.file(f), "x");
  // A folder whose name fits the mask is listed as files are.
  std::filesystem::create_directory(dir.file("zyd.so"));  // any kind of entry
  // The order ignores case, so "ZYA.so" comes before "zyb.so".
  EXPECT_EQ(plat::FindFiles(dir.path(), "zy*.so"), (std::vector<std::string>{"ZYA.so", "zyb.so", "zyC.so", "zyd.so"}));
  // A trailing slash on the folder path gives the same matches.
  EXPECT_EQ(plat::FindFiles(dir.path() + "/", "*.txt"), std::vector<std::string>{"zy.txt"});
  // A folder that does not exist yields an empty list.
  EXPECT_TRUE(plat::FindFiles(dir.file("missing"), "*").empty());
}

}  // namespace
