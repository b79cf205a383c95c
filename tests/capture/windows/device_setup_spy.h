// A fixture for the device settings window on the simulated device: the real Zy310vx
// loaded through the proxy, with chosen proxy entries replaced by spies that log each call
// and pass it on, so tests see exactly what the window asked of the device.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device_setup_form.h"
#include "recording_dialogs.h"
#include "setup_controls.h"
#include "test_paths.h"
#include "tv_standards.h"
#include "tv_standards_form.h"
#include "zy_proxy.h"

namespace spy {

// Every spied call in order, as "Name(arguments)", e.g. "SetLeft(10)" or "WinToCentre()". It is
// inline, so every file including this header shares one log, and SetUp clears it after filling
// the window so a test sees only its own calls.
inline std::vector<std::string> calls;

inline std::string Arg(int32_t v) { return std::to_string(v); }
// Unsigned arguments log only their low byte, so 0x1FF shows as "255" and 1 as "1".
inline std::string Arg(uint32_t v) { return std::to_string(v & 0xFF); }
// A signal logs as its line count and active length, e.g. 625 lines with 720 gives "625x720"; no
// other field of the signal reaches the log.
inline std::string Arg(const TTvSignal &s) { return std::to_string(s.LinesCount) + "x" + std::to_string(s.ActiveLen); }
inline std::string Args() { return ""; }
// Joins the arguments with commas by recursion: for (s, 1) it gives Arg(s) + "," + Args(1), and
// the empty overload ends the chain, so a call without arguments logs "Name()".
template <class A, class... R>
std::string Args(const A &a, const R &...r) {
  return Arg(a) + (sizeof...(R) ? "," + Args(r...) : "");
}

// X(name, result, parameters, arguments)
#define SPY_ENTRIES(X)                                                                      \
  X(SetLeft, void, (int32_t v), (v)) X(SetTop, void, (int32_t v), (v))                      \
  X(SetWidth, void, (int32_t v), (v)) X(SetHeight, void, (int32_t v), (v))                  \
  X(SetLenLine, void, (int32_t v), (v)) X(SetLeftStb, void, (int32_t v), (v))               \
  X(SetTopStb, void, (int32_t v), (v)) X(SetWidthStb, void, (int32_t v), (v))               \
  X(SetHeightStb, void, (int32_t v), (v)) X(SetLeftOut, void, (int32_t v), (v))             \
  X(SetTopOut, void, (int32_t v), (v)) X(SetWidthOut, void, (int32_t v), (v))               \
  X(SetHeightOut, void, (int32_t v), (v)) X(SetLenLineOut, void, (int32_t v), (v))          \
  X(WinToCentre, void, (void), ()) X(WinStbToCentre, void, (void), ())                      \
  X(WinOutToCentre, void, (void), ()) X(SetInSignal, VmBool, (TTvSignal s), (s))            \
  X(SetOutSignal, VmBool, (TTvSignal s), (s))                                               \
  X(CheckSignalFields, VmBool, (TTvSignal s, int32_t out), (s, out))                        \
  X(SetShowStrobeRect, VmBool, (VmBool v), (v)) X(SetOneFieldMode, VmBool, (VmBool v), (v)) \
  X(SetShowOut, VmBool, (VmBool v), (v))

// For each entry this makes a pointer that keeps the device's own entry and a function of the same
// name and signature. The function logs first and then returns whatever that entry returns, so the
// window still gets the simulated device's answers. Calling it before Install sets the pointer
// would call through null.
#define SPY_DEFINE(name, ret, params, args)                   \
  inline PZyxxxDevice_##name real_##name = nullptr;           \
  inline ret VM_CALL name params {                            \
    calls.push_back(std::string(#name "(") + Args args + ")"); \
    return real_##name args;                                  \
  }
SPY_ENTRIES(SPY_DEFINE)
#undef SPY_DEFINE

inline void Install(zyproxy::TZy5nnDevice &d) {
// Saves the proxy's current entry before pointing the entry at the spy. The saved pointer is what
// the spy forwards to, so this must follow the load and Open that fill the entries.
#define SPY_INSTALL(name, ret, params, args) \
  real_##name = d.name;                      \
  d.name = &name;
  SPY_ENTRIES(SPY_INSTALL)
#undef SPY_INSTALL
}

}  // namespace spy

// Window fixture with every entry listed in SPY_ENTRIES spied; all other entries reach the
// simulated device directly and are not logged.
class SetupWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT inside SetUp ends the test at the first failure, before any window is built on an
    // unloaded or unopened device.
    ASSERT_TRUE(proxy_.LoadDeviceLibrary(BinPath("Zy310vx.so")));
    ASSERT_EQ(proxy_.Open("ZY310VX0", "BASE_FIRMWARE"), 0);
    spy::Install(proxy_);
    // The global standards table is zeroed and refilled with defaults in every test, so edits one
    // test makes to it do not reach the next.
    std::memset(&Standards, 0, sizeof Standards);
    SetDefaultStandards();
    setup_ = plat::CreateForm<TDeviceSetup>(nullptr);
    // The signal editor is created with the settings window as its parent.
    editor_ = plat::CreateForm<TEditSignal>(setup_);
    setup_->SetDevice(device_);
    setup_->InitPanel();
    // InitPanel's own effects are forgotten: WinChanged is reset and the log cleared, so tests
    // measure only what follows.
    setup_->WinChanged = false;
    spy::calls.clear();
  }
  void TearDown() override {
    plat::FreeForm(setup_);
    // Close is called only when set, so a TearDown after a failed load does not call through a
    // null entry.
    if (proxy_.Close) proxy_.Close();
    proxy_.UnloadDeviceLibrary();
  }

  // The logged calls whose names start with `prefix` ("Set": the setters).
  static std::vector<std::string> Calls(const std::string &prefix = "Set") {
    std::vector<std::string> out;
    // rfind(prefix, 0) == 0 is a starts-with test: with the default "Set", "SetTop(5)" is kept and
    // "WinToCentre()" is dropped.
    for (const std::string &c : spy::calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
  TTvSignal InSignal() {
    TTvSignal s{};
    // GetInSignal is not in SPY_ENTRIES, so reading the signal here adds nothing to the log.
    proxy_.GetInSignal(&s);
    return s;
  }
  template <class T>
  T *Find(const char *name) const {
    T *w = setup_->findChild<T *>(name);
    // EXPECT, not ASSERT: a missing child fails the test but still returns null to the caller,
    // which must not use it.
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  RecordingDialogs dialogs_;
  zyproxy::TZy5nnDevice proxy_;
  // The window takes a pointer to the proxy; this one points at the fixture's own member.
  zyproxy::TZy5nnDevice *device_ = &proxy_;
  TDeviceSetup *setup_ = nullptr;
  TEditSignal *editor_ = nullptr;
};
