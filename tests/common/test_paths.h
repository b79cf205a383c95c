// Where the built deliverables are, for tests that load them as a host would.
#pragma once

#include <string>

inline std::string BinPath(const std::string &file) { return std::string(VIDMORA_BIN_DIR) + "/" + file; }
