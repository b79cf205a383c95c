/*
 * Builds the status-bar texts from the string table: capture status from a code whose high part
 * picks the source and whose low byte gives the live input status, plus the amplitude and a frame
 * rate.
 */
#include "main_view_status.h"

#include "vm_strings.h"

namespace mainview {

QString VideoStatusText(uint32_t Code) {
  const uint32_t source = Code >> 8, sub = Code & 255;
  if (source == 0) {
    // The input status of a live frame; ".. " before "ОК", ",  " before the others.
    static constexpr int kLiveTexts[] = {SOk, SNoVideoSignal, STimeout, SAccumMode};
    // An input status past the four live texts yields an empty text.
    if (sub >= std::size(kLiveTexts)) return QString();
    return LoadStr(SCapture) + (sub == 0 ? ".. " : ",  ") + LoadStr(kLiveTexts[sub]);
  }
  static constexpr int kSourceTexts[] = {SCaptureStill, SOutputToMonitor, SInputFromFile, SInputFromFileOutput};
  // Being unsigned, source - 1 maps sources 1 to 4 onto the four texts and puts every larger
  // source out of range.
  if (source - 1 >= std::size(kSourceTexts)) return QString();
  return LoadStr(kSourceTexts[source - 1]);
}

QString AmplitudeText(uint32_t Value) { return " " + LoadStr(SAmplitude) + "=" + QString::number(Value); }

QString FrameRateText(uint32_t FramesDrawn) {
  return " " + LoadStr(SFrameRate) + "=" + QString::asprintf("%5.1f", FramesDrawn / 1.1) + " " + LoadStr(SHertz);
}

}  // namespace mainview
