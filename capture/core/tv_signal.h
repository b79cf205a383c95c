// SameSignal: whether two TV signal records describe the same signal.
#pragma once

#include "zy_device_types.h"

// Interlaced agrees by truth value, LineTimeNs .. PllBase by value; Reserved is ignored.
bool SameSignal(const TTvSignal &A, const TTvSignal &B);
