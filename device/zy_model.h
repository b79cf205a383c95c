// The device model this library makes for every ZyxxxDevice_Create.
#pragma once

#include "zy5nn_device.h"

TZy5nnDevice *CreateModelDevice();
