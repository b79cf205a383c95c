// Device model of this library (interim: the base device).
#include "zy_model.h"

TZy5nnDevice *CreateModelDevice() { return new TZy5nnDevice(); }
