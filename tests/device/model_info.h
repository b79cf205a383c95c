// The simulated model's description record (ids, inputs and signal limits), so that tests
// of the base device run it against the limits the model reports after Open.
#pragma once

#include "zy_device_types.h"

inline TDeviceInfo ModelInfo() {
  TDeviceInfo i{};
  i.DeviceId = 1;
  i.DeviceSubId = 0;
  i.InputsCount = 4;
  i.ADCMax = i.DACMax = 8;
  i.InFreqMin = i.OutFreqMin = 10000000.0f;
  i.InFreqMax = i.OutFreqMax = 20000000.0f;
  i.InLineTimeMin = i.InLineTimeMax = i.OutLineTimeMin = i.OutLineTimeMax = 64000;
  i.InLenLineMin = i.InLenLineMax = i.OutLenLineMin = i.OutLenLineMax = 944;
  i.InWidthMin = i.OutWidthMin = 64;
  i.InWidthMax = i.OutWidthMax = 1024;
  i.InHeightMin = i.OutHeightMin = 2;
  i.InHeightMax = i.OutHeightMax = 1024;
  i.InHBlankMin = i.OutHBlankMin = 4;
  i.InVBlankMin = i.OutVBlankMin = 2;
  i.BufferSize = 1048576;
  return i;
}

// The 625-line default signal: 944 samples in 64000 ns, 768 x 576 active from sample 158
// and field line 22.
constexpr TTvSignal Signal625 = {-1, 64000, 944, 625, 768, 576, 158, 22, 0, 0};
