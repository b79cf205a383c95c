// The benchmarks' ratio table: what it names as missing, rows without a ratio and programs
// that ran and gave no rows at all.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_ratio.h"

namespace {

using Lines = std::vector<std::string>;

const vmbench::TRow Row{"AddFrame", "memcpy", "AddFrame", 0, 1.0, ""};

// What a program that wrote its row and measured it leaves in the file.
Lines Measured(const std::string &program) {
  vmbench::TMeasured m{1.5, 1.4, 1.6, 10.0, 3};
  return {vmbench::ExpectLine(program, Row), vmbench::FormatLine(program, Row, m)};
}

Lines Joined(Lines a, const Lines &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The table as printed, and what it returns as missing.
struct TPrinted {
  std::string Text;
  Lines Missing;
};

TPrinted Print(const Lines &lines, const Lines &programs) {
  char *buffer = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&buffer, &size);
  TPrinted p;
  p.Missing = vmbench::PrintTable(lines, programs, out);
  std::fclose(out);
  p.Text.assign(buffer, size);
  std::free(buffer);
  return p;
}

TEST(RatioTable, NamesRowsWithoutRatioAndProgramsWithoutRows) {
  const struct {
    const char *what;
    Lines lines, programs, missing;
  } cases[] = {
      {"all measured", Measured("bench_a"), {"bench_a"}, {}},
      {"no names given", Measured("bench_a"), {}, {}},
      {"one silent", Measured("bench_a"), {"bench_a", "bench_b"}, {"bench_b: no rows"}},
      {"silent first", Measured("bench_b"), {"bench_a", "bench_b"}, {"bench_a: no rows"}},
      {"died after its rows", {vmbench::ExpectLine("bench_a", Row)}, {"bench_a"},
       {"bench_a: AddFrame / memcpy"}},
      {"none wrote", {}, {"bench_a", "bench_b"}, {"bench_a: no rows", "bench_b: no rows"}},
      {"row and program", Joined({vmbench::ExpectLine("bench_a", Row)}, Measured("bench_b")),
       {"bench_a", "bench_b", "bench_c"}, {"bench_a: AddFrame / memcpy", "bench_c: no rows"}},
  };
  for (const auto &c : cases) EXPECT_EQ(Print(c.lines, c.programs).Missing, c.missing) << c.what;
}

// A silent program gets its place in the table, marked missing, and the closing list names it.
TEST(RatioTable, PrintsSilentProgram) {
  const TPrinted p = Print(Measured("bench_a"), {"bench_a", "bench_capture_storage"});
  const std::string header = "\nbench_capture_storage:\n";
  const size_t section = p.Text.find(header);
  ASSERT_NE(section, std::string::npos) << p.Text;
  const size_t begin = section + header.size();
  const std::string row = p.Text.substr(begin, p.Text.find('\n', begin) - begin);
  EXPECT_NE(row.find("MISSING"), std::string::npos) << row;
  EXPECT_NE(row.find("no rows"), std::string::npos) << row;
  EXPECT_NE(p.Text.find("\nprograms that gave no rows:\n  bench_capture_storage\n"), std::string::npos) << p.Text;
  EXPECT_EQ(p.Text.find("expected rows gave no ratio"), std::string::npos) << p.Text;
}

}  // namespace
