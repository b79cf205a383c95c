// Prints the ratio lines that bench programs appended to files (--ratios_out) as one table:
//   ratio_table [--program=NAME]... FILE...
// where each --program names a program that ran (by its file name). Fails (exit status 1)
// when a row that a program said it would measure has no ratio, or a named program gave no
// rows at all.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_ratio.h"

int main(int argc, char **argv) {
  constexpr const char *ProgramOption = "--program=";
  const size_t optionLength = std::strlen(ProgramOption);
  std::vector<std::string> lines, programs;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], ProgramOption, optionLength) == 0) {
      programs.push_back(argv[i] + optionLength);
      continue;
    }
    std::ifstream in(argv[i]);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  const std::vector<std::string> missing = vmbench::PrintTable(lines, programs);
  if (missing.empty()) return 0;
  std::fprintf(stderr, "ratio_table: %zu missing (rows without a ratio, programs without rows)\n",
               missing.size());
  return 1;
}
