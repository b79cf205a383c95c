// The capture library as a host loads it: Vidmora.so copied into a temporary folder (so
// that its settings files land there) and opened with dlopen, with the real Zy310vx.so as
// the device, and all 21 exports bound by name.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "test_env.h"
#include "test_paths.h"
#include "vidmora_api.h"
#include "vm_bindproc.h"
#include "vm_dynlib.h"

// Settings that name the simulated device.
inline constexpr char kZyDevice[] =
    "[Device]\nLibraryName=Zy310vx.so\nDeviceName=ZY310VX0\nFirmwareName=BASE_FIRMWARE\n";

// Every export of the table, bound by name.
struct VidmoraApi {
#define VM_API_FIELD(ret, name, params, args) PVidmora_##name name = nullptr;
  VIDMORA_FUNCTIONS(VM_API_FIELD)
#undef VM_API_FIELD
};

// A top-level window of the library by its object name; nil when none is there.
inline QWidget *TopLevel(const char *name) {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->objectName() == name) return w;
  return nullptr;
}

// Closes every modal window the library shows, recording each message box's text, or
// answers it as `answers` says for its object name (a window the answer leaves open is
// answered again).
class ModalCloser {
 public:
  using Answer = std::function<void(QWidget &)>;
  ModalCloser() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget *w = QApplication::activeModalWidget();
      if (!w || !w->isVisible()) return;
      if (auto *box = qobject_cast<QMessageBox *>(w)) messages.push_back(box->text());
      else modalWindows.push_back(w->objectName());
      const auto answer = answers.find(w->objectName());
      if (answer == answers.end())
        w->close();
      else
        answer->second(*w);
    });
    timer_.start();
  }
  std::vector<QString> messages, modalWindows;
  std::map<QString, Answer> answers;

 private:
  QTimer timer_;
};

// Loads the library in SetUp's place (Load), and closes and unloads it after the test. The
// recording buffer's file goes to the test's folder too.
class LoadedVidmora : public InOwnTempFolder {
 protected:
  void TearDown() override {
    if (lib_) {
      if (opened_) api_.CloseDevice();
      plat::FreeLibrary(lib_);
    }
  }

  // Loads a copy of Vidmora.so from the temporary folder; `ini` becomes its settings file.
  void Load(const std::string &ini, const std::string &source = BinPath("Vidmora.so")) {
    std::filesystem::copy_file(source, dir_.file("Vidmora.so"));
    if (!ini.empty()) WriteFileBytes(dir_.file("Vidmora.ini"), ini);
    lib_ = plat::LoadLibrary(dir_.file("Vidmora.so"));
    ASSERT_NE(lib_, nullptr) << plat::LastLoadError();
    bool allOk = true;
#define VM_API_BIND(ret, name, params, args) BindProc(lib_, allOk, api_.name, "Vidmora_" #name);
    VIDMORA_FUNCTIONS(VM_API_BIND)
#undef VM_API_BIND
    ASSERT_TRUE(allOk);
  }
  int32_t Open() {
    opened_ = true;
    return api_.OpenDevice(0);
  }

  VidmoraApi api_;
  plat::LibHandle lib_ = nullptr;
  bool opened_ = false;
};
