#pragma once
// The default input configuration of each input-range code: 64 bytes of set-up
// values for the EEPROM blocks 0..35, 96..115 and 448..455. The program gives
// the words and bytes no meaning of its own; it sends them as they stand.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "transducer_link/device_float.h"

namespace kr3::link {

class LinkChannel;

struct DefaultImage {
    std::array<uint16_t, 12> SetupWords{};    // EEPROM 0..23, each word high byte first
    std::array<uint8_t, 4> SetupBytes24{};    // EEPROM 24..27
    float SetupFloat28 = 0.0f;                // EEPROM 28..31
    float SetupFloat32 = 0.0f;                // EEPROM 32..35
    std::array<uint8_t, 4> SetupBytes96{};    // EEPROM 96..99
    std::array<uint8_t, 12> SetupBytes100{};  // EEPROM 100..111
    std::array<uint8_t, 4> SetupBytes112{};   // EEPROM 112, FailureCurrentMode (113), 114, 115
    float InputLimitHigh = 0.0f;              // EEPROM 448..451: upper limit of the input signal
    float InputLimitLow = 0.0f;               // EEPROM 452..455: lower limit of the input signal

    uint8_t FailureCurrentMode() const { return SetupBytes112[1]; }
    bool operator==(const DefaultImage&) const = default;
};

// The image kept for an input-range code, or nothing for a code the table does
// not hold (0, 9..16, 21..24, 41..48, above 53).
std::optional<DefaultImage> DefaultImageFor(uint8_t code);

// Fills `image` with the whole entry of `code`, so nothing of the image before
// survives; a code without an entry leaves `image` exactly as it was.
void SetDefaultImage(DefaultImage& image, uint8_t code);

inline constexpr int kDefaultImageFrameCount = 8;
// The frame after which the transducer needs a quiet moment (the second, index 1).
inline constexpr int kDefaultImagePauseAfterFrame = 1;
inline constexpr int kDefaultImagePauseMs = 100;

// TxData[1..length] of frame `frameIndex` (0..7) of the image; positions
// outside the frame are left alone. The address and length are those of
// eeprom::DefaultImageFrames[frameIndex].
void FillDefaultImageFrame(const DefaultImage& image, int frameIndex, TxPayload& TxData);

using PauseFunction = std::function<void(int milliseconds)>;

// Writes the image in its eight "WriteEEPROM" frames, in order, with the pause
// after the second frame (whatever its outcome). Stops before the first frame
// that would follow a failed one; the caller reads LinkError afterwards.
void WriteDefaultImage(LinkChannel& link, const DefaultImage& image, const PauseFunction& pause);
void WriteDefaultImage(LinkChannel& link, const DefaultImage& image);

}  // namespace kr3::link
