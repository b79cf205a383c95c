// The 238 exported functions, generated from the interface table: each one reaches the
// current device's operation or field, a base routine, or the export layer itself.
#include "zy_device_api.h"
#include "zy_device_table.h"

#define ZY_BODY_lib(ret, target, args) return ZyLib_##target args;
#define ZY_BODY_layer(ret, target, args) return ZyLayer_##target args;
#define ZY_BODY_static(ret, target, args) return TZy5nnDevice::target args;
#define ZY_BODY_op(ret, target, args) \
  return onDevice<ret>([&](TZy5nnDevice &d) { return d.target args; });
#define ZY_BODY_base ZY_BODY_op
#define ZY_BODY_field(ret, target, args) \
  return onDevice<ret>([](TZy5nnDevice &d) { return d.F.target; });

#define ZY_EXPORT(fam, kind, ret, name, target, params, args) \
  extern "C" VM_EXPORT ret VM_CALL Zyxxx##fam##_##name params { ZY_BODY_##kind(ret, target, args) }

ZY_DEVICE_FUNCTIONS(ZY_EXPORT)
