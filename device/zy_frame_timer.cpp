// The frame timer: a Qt precise timer owned by the loading thread, created by this module's
// load-time initialisation and deleted when the library is unloaded.
#include "zy_frame_timer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include "zy5nn_device.h"

namespace {

TZy5nnDevice *gTickDevice = nullptr;

void TimerProc() {
  if (gTickDevice) gTickDevice->Tick();
}

// Without a Qt application, or in a thread that runs no event loop, there is no timer.
class TFrameTimer {
 public:
  TFrameTimer() {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || !QAbstractEventDispatcher::instance()) return;
    // A child of the application in its own thread, so that an application that goes
    // away before the library does takes the timer with it.
    QObject *parent = QThread::currentThread() == app->thread() ? app : nullptr;
    timer_ = new QTimer(parent);
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(FramePeriodMs);
    QObject::connect(timer_.data(), &QTimer::timeout, &TimerProc);
    timer_->start();
  }
  ~TFrameTimer() { delete timer_.data(); }
  TFrameTimer(const TFrameTimer &) = delete;
  TFrameTimer &operator=(const TFrameTimer &) = delete;

  bool Running() const { return !timer_.isNull(); }

 private:
  QPointer<QTimer> timer_;
};

TFrameTimer gFrameTimer;

}  // namespace

bool FrameTimerRunning() { return gFrameTimer.Running(); }
void SetTickDevice(TZy5nnDevice *Device) { gTickDevice = Device; }
