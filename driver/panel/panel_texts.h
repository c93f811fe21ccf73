/*
 * Names the control panel's string and bitmap resource ids, and lists the sample rates and widths
 * that their consecutive ids label.
 */
#pragma once

#include <cstdint>

// Ids of the string resources and the bitmap the control panel shows, by their roles.
enum PanelText : std::int32_t {
  kTextDialog = 1,
  kTextOk = 3,
  kTextAboutTab = 7,
  kTextUsbTab = 8,
  kTextDevice = 9,
  kTextChannels = 10,
  kTextInput = 11,
  kTextOutput = 12,
  kTextRate32000 = 14, // then 44100, 48000, 88200, 96000
  kTextBits16 = 19,    // then 20, 24, 32 bits
  kTextBits24 = 21,
  kTextBits32 = 22,
  kTextSampleRate = 23,
  kTextSampleWidth = 24,
  kTextAsioTab = 26,
  kTextDithering = 28,
  kTextLatency = 29,
  kTextOutputLatency = 30,
  kTextInputLatency = 31,
  kTextOrinTab = 48,
  kTextAnalogInput = 49,
  kTextOrinFirst = 50,
  kTextOrinSecond = 51,
  kTextDigitalInput = 52,
  kTextOrinDigitalFirst = 53,
  kTextOrinDigitalSecond = 54,
  kTextClock = 55,
  kTextClockOwn = 56,
  kTextAutomatic = 58,
  kTextGang = 59,
  kTextAnalogMix = 60,
  kTextMixThird = 61,
  kTextDigitalMix = 62,
  kTextOutputMix = 63,
  kTextOutputMixFirst = 64,
  kTextOutputMixSecond = 65,
  kTextProfessional = 66,
  kTextConsumerMode = 67,
  kTextProfessionalMode = 68,
  kTextPyxisTab = 69,
  kTextPyxisInput = 70,
  kTextMute = 71,
  kBitmapHeader = 72,
};

// The arrays follow their id runs: kTextRate32000 + i labels kRates[i] and kTextBits16 + i labels
// kWidths[i]. So id 16 is 48000, and kTextBits24, id 21, is kWidths[2].
inline constexpr std::int32_t kRateCount = 5;
inline constexpr std::int32_t kWidthCount = 4;
inline constexpr std::int32_t kRates[kRateCount] = {32000, 44100, 48000, 88200, 96000};
inline constexpr std::int32_t kWidths[kWidthCount] = {16, 20, 24, 32};
