// The block "HISTOGRAM_FORM" (the first 20 bytes of the input) read by a new histogram
// window, then one histogram painted from the rest of the input: a sample width (one byte)
// and the counters, at the full frame.
#include <cstring>
#include <vector>

#include "fuzz_env.h"
#include "histogram_form.h"
#include "recording_dialogs.h"
#include "vm_cfg.h"
#include "window_item.h"

FUZZ_APPLICATION_ASAN_OPTIONS()

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  StartFuzzApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string input = InputBytes(data, size);
  const std::string block = Fitted(input.substr(0, kHistogramCfgBlockSize), kHistogramCfgBlockSize);
  CfgStore() = TCfgStore();
  WriteCfgBlock(kHistogramCfgBlockName, block.data(), kHistogramCfgBlockSize);

  const size_t rest = std::min(input.size(), size_t(kHistogramCfgBlockSize));
  const int32_t bits = rest < input.size() ? 8 + static_cast<uint8_t>(input[rest]) % 9 : 8;  // 8 to 16
  std::vector<uint32_t> bins(size_t(1) << bits, 0);
  const std::string counts = input.size() > rest + 1 ? input.substr(rest + 1) : std::string();
  std::memcpy(bins.data(), counts.data(), std::min(counts.size(), bins.size() * sizeof(uint32_t)));

  RecordingDialogs dialogs;
  THistogram *hist = plat::CreateForm<THistogram>(nullptr);
  hist->show();
  hist->SetArea(TWindowItem{768, 576, 0, 0, 0, 0});
  hist->SetData(bins.data(), static_cast<uint32_t>(bins.size()), bits);
  hist->grab();
  plat::FreeForm(hist);
  return 0;
}
