/*
 * Converts between the IEEE single and the transducer's real by moving bits, without arithmetic on
 * the value. EncodeDeviceFloat and DeviceToSingle undo each other for values that FitsDeviceFloat
 * accepts. The codec methods add the range checks that keep a real's four bytes inside the payload
 * or reply buffer.
 */
#include "transducer_link/device_float.h"

#include <bit>
#include <stdexcept>
#include <string>

namespace kr3::link {

// For example, -2.5f is 0xC0200000: its biased exponent 128 becomes 130, and the result is 82 A0
// 00 00.
DeviceFloat EncodeDeviceFloat(float value) {
    const auto bits = std::bit_cast<uint32_t>(value);
    const auto s0 = static_cast<uint8_t>(bits);
    const auto s1 = static_cast<uint8_t>(bits >> 8);
    const auto s2 = static_cast<uint8_t>(bits >> 16);
    const auto s3 = static_cast<uint8_t>(bits >> 24);

    const auto exponent = static_cast<uint8_t>(((s3 << 1) & 0xFF) | (s2 >> 7));
    // The smallest raised byte is 3 (from exponent 1), which is why decoding lowers only bytes
    // above 2.
    const auto x = static_cast<uint8_t>(exponent > 0 && exponent < 253 ? exponent + 2 : exponent);
    const auto signAndHigh = static_cast<uint8_t>((s2 & 0x7F) | (s3 & 0x80));
    return {x, signAndHigh, s1, s0};
}

float DeviceToSingle(uint32_t Packed) {
    const auto x = static_cast<uint8_t>(Packed);
    const auto p1 = static_cast<uint8_t>(Packed >> 8);
    const auto p2 = static_cast<uint8_t>(Packed >> 16);
    const auto p3 = static_cast<uint8_t>(Packed >> 24);

    const auto exponent = static_cast<uint8_t>(x > 2 ? x - 2 : x);
    const uint32_t r0 = p3;
    const uint32_t r1 = p2;
    // Subtracting 2 keeps the parity, so bit 0 of x is already the exponent's lowest bit, which a
    // single stores at the top of this byte.
    const uint32_t r2 = (p1 & 0x7Fu) | ((x & 0x01u) << 7);
    const uint32_t r3 = (p1 & 0x80u) | (exponent >> 1);
    return std::bit_cast<float>(r0 | (r1 << 8) | (r2 << 16) | (r3 << 24));
}

uint32_t PackDeviceFloat(const DeviceFloat& bytes) {
    return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) |
           (uint32_t{bytes[3]} << 24);
}

bool DeviceFloatCodec::PutDeviceFloat(TxPayload& TxData, int Index) const {
    if (Index < 0 || Index > kMaxDeviceFloatIndex) return false;
    for (int j = 0; j < 4; ++j) TxData[static_cast<size_t>(Index + j)] = DeviceFloatBytes[static_cast<size_t>(j)];
    return true;
}

float DeviceFloatCodec::ReplyFloat(const RxPayload& RxData, int position) {
    // A real starting at 48 ends at position 51, the last one. ReplyFloatBytes is unchanged when
    // this throws.
    if (position < kFirstReplyFloatPosition || position > kLastReplyFloatPosition)
        throw std::out_of_range("reply real at position " + std::to_string(position));
    for (int j = 0; j < 4; ++j) ReplyFloatBytes[static_cast<size_t>(j)] = RxData[static_cast<size_t>(position + j)];
    return DeviceToSingle(PackDeviceFloat(ReplyFloatBytes));
}

}  // namespace kr3::link
