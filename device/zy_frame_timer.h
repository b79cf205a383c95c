// The library's 40 ms frame timer and the one device it drives. The timer is made when the
// library is loaded (in the loading thread's event loop) and goes away when it is unloaded.
#pragma once

#include <cstdint>

class TZy5nnDevice;

constexpr int32_t FramePeriodMs = 40;  // 25 frames a second

// True while the timer exists: only then can a device be opened.
bool FrameTimerRunning();

// Sets the device whose Tick the timer calls (nil: the timer does nothing).
void SetTickDevice(TZy5nnDevice *Device);
