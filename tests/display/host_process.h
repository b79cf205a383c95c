// The sample host program run by a real-display test: started in a folder of its own with
// the files it is given there, and where the controls of its window and of the first-start
// wizard are, from their layouts made in the test's own process, so that the test can act on
// them as a user would (x_windows.h).
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QLabel>
#include <QPushButton>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>

#include "form1.h"
#include "recording_dialogs.h"
#include "spawn_program.h"
#include "test_files.h"
#include "test_paths.h"
#include "vm_controls.h"
#include "wait_for.h"
#include "wizard_form.h"

inline constexpr char kHostTitle[] = "Пример использования библиотеки";
inline constexpr char kWizardTitle[] = "Мастер подготовки программы к первому запуску";
inline constexpr char kChooserTitle[] = "Выбор видеопроцессора";
inline constexpr char kStorageTitle[] = "Буфер видеозаписи";

// The host's window as this process lays it out: where its buttons are in its client area,
// and its live picture box with the background it shows before any frame.
struct HostLayout {
  std::map<std::string, QPoint> centres;
  QRect picture;
  QRgb background;
};

inline HostLayout LayOutHost() {
  RecordingDialogs quiet;  // the refused library's message
  TForm1 form("no-such-capture-library.so");
  HostLayout layout;
  for (const QPushButton *b : form.findChildren<QPushButton *>())
    layout.centres[b->objectName().toStdString()] = b->mapTo(&form, b->rect().center());
  const plat::PaintBox *box = form.findChild<plat::PaintBox *>("Paint");
  layout.picture = QRect(box->mapTo(&form, QPoint(0, 0)), box->size());
  layout.background = box->palette().color(QPalette::Window).rgb();
  return layout;
}

// Where the wizard's "Далее >>" is in its client area, and its text.
inline QPoint WizardNextCentre() {
  TStartForm wizard(nullptr);
  return wizard.ButNext->mapTo(&wizard, wizard.ButNext->rect().center());
}
inline QRect WizardText() {
  TStartForm wizard(nullptr);
  return wizard.Text->geometry();
}

// Where the host's "Показать окно" 4 is.
inline QPoint ShowWindowFourCentre() { return LayOutHost().centres.at("BitBtn5"); }

// The program, started in a folder of its own with the files it is given there; killed if
// the test leaves it running.
class HostProcess {
 protected:
  ~HostProcess() {
    if (pid > 0 && !WaitForExit(pid, 0)) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  void Copy(std::initializer_list<const char *> files) {
    for (const char *file : files) std::filesystem::copy_file(BinPath(file), dir.file(file));
  }

  // Starts the program in its folder, with its recording file in `tempDir`.
  bool Start(const std::string &tempDir) {
    pid = SpawnProgram(dir.file("VidmoraTest"), {"TMPDIR=" + tempDir});
    return pid > 0;
  }

  // Waits for the program to end: a failure when it did not end or was killed, else its exit
  // code in `exitCode`.
  ::testing::AssertionResult Ended(int &exitCode) {
    const std::string within = WaitBoundNow();
    const std::optional<int> status = WaitForExit(pid);
    if (!status) return ::testing::AssertionFailure() << "the program did not end within " << within;
    pid = 0;
    if (!WIFEXITED(*status)) return ::testing::AssertionFailure() << "the program was killed, status " << *status;
    exitCode = WEXITSTATUS(*status);
    return ::testing::AssertionSuccess();
  }

  TempDir dir;
  pid_t pid = 0;
};
