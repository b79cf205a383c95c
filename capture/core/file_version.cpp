// Version texts and their packing; text after the fourth part is ignored.
#include "file_version.h"

#include <charconv>

#include "vm_version_file.h"

std::string GetFileVersionText(const std::string &FileName) {
  VmVersionRecord rec;
  if (!plat::ReadVersionRecord(FileName, &rec)) return {};
  return std::string(rec.FileVersion).substr(0, 255);
}

uint32_t PackVersionText(const std::string &Text) {
  if (Text.empty()) return 0;
  const std::string withDot = Text + ".";
  std::string_view t = withDot;
  uint32_t packed = 0;
  for (int part = 0; part < 4; ++part) {
    size_t dot = t.find('.');
    if (dot == std::string_view::npos) return 0;
    int64_t value = 0;
    auto [end, err] = std::from_chars(t.data(), t.data() + dot, value);
    // An empty part, as in "1..3.4", or one with other characters after its digits gives 0.
    if (dot == 0 || err != std::errc() || end != t.data() + dot) return 0;
    // Only each part's low 8 bits count: 300 packs as 44.
    packed = packed << 8 | static_cast<uint8_t>(value);
    t.remove_prefix(dot + 1);
  }
  return packed;
}

uint32_t GetPackedFileVersion(const std::string &FileName) {
  return PackVersionText(GetFileVersionText(FileName));
}
