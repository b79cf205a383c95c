// Prints the ratio lines that bench programs appended to files (--ratios_out) as one table;
// fails (exit status 1) when a row that a program said it would measure has no ratio.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench_ratio.h"

int main(int argc, char **argv) {
  std::vector<std::string> lines;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i]);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  const std::vector<std::string> missing = vmbench::PrintTable(lines);
  if (missing.empty()) return 0;
  std::fprintf(stderr, "ratio_table: %zu rows missing\n", missing.size());
  return 1;
}
