// Texts of the main window's status bar: the capture status of a status code
// (source shl 8 + input status), the amplitude under the mouse and the frame rate.
#pragma once

#include <QString>
#include <cstdint>

namespace mainview {

// The panel text without its leading blank; empty for codes without a text.
QString VideoStatusText(uint32_t Code);
// " Ампл.=" and the sample value.
QString AmplitudeText(uint32_t Value);
// " fв= 25.5 Гц" for 28 frames counted over 1.1 s.
QString FrameRateText(uint32_t FramesDrawn);

}  // namespace mainview
