// Calls across the capture library's edge during which the host may close the device: the
// host's callbacks (frame, draw, window, read-back) and the device's frame deliveries. A
// close inside one of them must not free what the calls on the stack still use: the main
// window with its child windows is shut down at once but kept as a hidden shell, a closed
// device with its library is kept while its delivery runs. The shells go with the next
// Vidmora_OpenDevice made outside such a call, a device with the next device opening made
// outside a delivery, and whatever still waits when the library is unloaded. Freeing them
// from the event loop instead could meet the library's own nested loops (modal windows,
// message processing) still running in them.
#pragma once

namespace plat {
class Form;
}
namespace zyproxy {
class TZy5nnDevice;
}

namespace callscope {

enum class TCall { Host, Delivery };

// Marks one call while it runs. A delivery (the device calling the library back from inside
// its frame tick) counts as a call too.
class TScope {
 public:
  explicit TScope(TCall kind = TCall::Host);
  ~TScope();
  TScope(const TScope &) = delete;
  TScope &operator=(const TScope &) = delete;

 private:
  TCall kind_;
};

// Calls one of the host's callbacks; nil calls nothing.
template <class Callback, class... Args>
void CallHost(Callback callback, Args... args) {
  if (!callback) return;
  const TScope scope;
  callback(args...);
}

// Runs the form's shutdown (OnDestroy) now and deletes it now, or, inside a call, later
// (see above); a modal show of it ends first. Accepts nullptr.
void FreeForm(plat::Form *form);

// Frees a closed device's proxy: destroys the device and unloads its library now, or,
// inside a delivery, later. Accepts nullptr.
void FreeProxy(zyproxy::TZy5nnDevice *proxy);

// Frees the closed devices that wait, when no delivery is on the stack. False while one
// still waits: no device library may be loaded then, since its table would mix the two.
bool FreeWaitingDevices();

// Frees whatever waits and may be freed now: the devices when no delivery runs, the
// windows when no call runs. False while a device still waits (see FreeWaitingDevices).
bool FreeWaiting();

}  // namespace callscope
