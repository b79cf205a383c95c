// Calls across the capture library's edge during which the host may close the device: the
// host's callbacks (frame, draw, window, read-back), the exports that run a nested event
// loop, and the device's frame deliveries. A close inside one of them must not free what
// the calls on the stack still use: the main window with its child windows waits until no
// such call runs, a closed device and its library until no delivery runs. Both are then
// freed from the event loop, by the next device opening, or when the library is unloaded.
#pragma once

namespace plat {
class Form;
}
namespace zyproxy {
class TZy5nnDevice;
}

namespace callscope {

enum class TCall { Library, Delivery };

// Marks one call while it runs. A delivery (the device calling the library back from inside
// its frame tick) counts as a library call too.
class TScope {
 public:
  explicit TScope(TCall kind = TCall::Library);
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

// Runs the form's shutdown (OnDestroy) now and deletes it now, or once no library call is
// on the stack; a modal show of it ends first. Accepts nullptr.
void FreeForm(plat::Form *form);

// Frees a closed device's proxy: destroys the device and unloads its library now, or once
// no delivery is on the stack. Accepts nullptr.
void FreeProxy(zyproxy::TZy5nnDevice *proxy);

// Frees the closed devices that wait, when no delivery is on the stack. False while one
// still waits: no device library may be loaded then, since its table would mix the two.
bool FreeWaitingDevices();

// Frees whatever waits and may be freed now.
void FreeWaiting();

}  // namespace callscope
