#pragma once
// The transducer's 4-byte real. Byte 0 is the exponent byte, the IEEE single's
// biased exponent raised by 2; byte 1 carries the sign in bit 7 and the top
// seven mantissa bits; bytes 2 and 3 the rest of the mantissa. Everything the
// program sends or reads as a real goes through this one conversion.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "transducer_link/frames.h"
#include "transducer_link/reply_parser.h"

namespace kr3::link {

// Byte 0 first, as on the wire and in the transducer's memory.
using DeviceFloat = std::array<uint8_t, 4>;

// The link's request payload (positions 0..50) and reply data (positions 1..51).
using TxPayload = FrameBuffer;
using RxPayload = RxDataBuffer;

// The highest TxData position a real may start at: it needs four bytes.
inline constexpr int kMaxDeviceFloatIndex = 47;
// The lowest and highest RxData position a real may start at.
inline constexpr int kFirstReplyFloatPosition = 1;
inline constexpr int kLastReplyFloatPosition = 48;

// Whether the transducer gets `value` back as it was sent: singles of 2^126
// or more (infinity included) keep their exponent byte and read back as a
// quarter of themselves (infinity as 2^126); a NaN is no value at all.
inline bool FitsDeviceFloat(float value) { return value > -0x1p126f && value < 0x1p126f; }

// An extended value as a single, or nothing when it is no number or beyond the
// single's range. Tested before the cast: narrowing such a value is undefined,
// not infinity.
inline std::optional<float> NarrowToSingle(long double value) {
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(value);
}

// The same for a single that is kept for later: a value no single holds is
// kept as NaN, which FitsDeviceFloat refuses, so that the check made before
// anything is sent refuses it too.
inline float NarrowToSingleOrNaN(long double value) {
    return NarrowToSingle(value).value_or(std::numeric_limits<float>::quiet_NaN());
}

// An extended value as the single the transducer stores and gives back
// unchanged, or nothing when it cannot keep it.
inline std::optional<float> ToDeviceSingle(long double value) {
    const std::optional<float> single = NarrowToSingle(value);
    if (!single || !FitsDeviceFloat(*single)) return std::nullopt;
    return single;
}

// The encoding rule alone. Exponents 0 (zero, subnormals) and 253..255 stay as
// they are: the transducer's exponent byte has no room to raise them.
DeviceFloat EncodeDeviceFloat(float value);

// Packed holds byte 0 in bits 7..0 up to byte 3 in bits 31..24 (the four bytes
// read as one little-endian word). Exponent bytes 0..2 keep their value.
float DeviceToSingle(uint32_t Packed);

uint32_t PackDeviceFloat(const DeviceFloat& bytes);
inline float DecodeDeviceFloat(const DeviceFloat& bytes) { return DeviceToSingle(PackDeviceFloat(bytes)); }

// The two scratch buffers of a transfer: a real is encoded into
// DeviceFloatBytes and then placed into TxData; a reply real is copied into
// ReplyFloatBytes and decoded from there.
class DeviceFloatCodec {
public:
    void SingleToDevice(float Value) { DeviceFloatBytes = EncodeDeviceFloat(Value); }

    // Copies DeviceFloatBytes[0..3] to TxData[Index..Index + 3]. An Index that would
    // run past TxData (above 47, or negative) is refused and TxData is left
    // alone; the result says whether the bytes were placed.
    bool PutDeviceFloat(TxPayload& TxData, int Index) const;

    // Both steps for one real.
    bool PutSingle(TxPayload& TxData, int Index, float Value) {
        SingleToDevice(Value);
        return PutDeviceFloat(TxData, Index);
    }

    // Copies RxData[position .. position + 3] into ReplyFloatBytes and decodes
    // them. Positions outside 1..48 are a fault of the caller and raise
    // std::out_of_range rather than read past the reply.
    float ReplyFloat(const RxPayload& RxData, int position);

    DeviceFloat DeviceFloatBytes{};
    DeviceFloat ReplyFloatBytes{};
};

}  // namespace kr3::link
