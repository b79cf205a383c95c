// Prints the ratio lines that bench programs appended to files (--ratios_out) as one table.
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
  vmbench::PrintTable(lines);
  return 0;
}
