/*
 * Turns a command's table entry into a request frame: the entry's layout decides how many address,
 * length and data bytes stand between the count and the check byte. The pointer FindCommand
 * returns, null included, suits both RequestFrameLength and BuildRequestFrame.
 * ExpectedReplyByteCount goes the other way and reads a built frame to tell how many data bytes
 * its reply should announce. Nothing is kept between calls.
 */
#include "transducer_link/frames.h"

namespace kr3::link {

namespace {

// Bytes behind the count that come from Value and Len (not from TxData).
int FixedDataBytes(DataLayout layout) {
    // For each layout this must equal AddressBytes plus one if CarriesLen, or the count byte would
    // disagree with the bytes written.
    switch (layout) {
    case DataLayout::None: return 0;
    case DataLayout::Payload4: return 0;
    case DataLayout::Addr8: return 1;
    case DataLayout::Addr8Len:
    case DataLayout::Addr8LenData: return 2;
    case DataLayout::Addr16Len:
    case DataLayout::Addr16LenData: return 3;
    case DataLayout::Addr24Len:
    case DataLayout::Addr24LenData: return 4;
    }
    return 0;
}

int PayloadBytes(DataLayout layout, uint8_t len) {
    switch (layout) {
    // The size is fixed here, so the caller's len has no effect.
    case DataLayout::Payload4: return 4;
    case DataLayout::Addr8LenData:
    case DataLayout::Addr16LenData:
    case DataLayout::Addr24LenData: return len;
    // Read layouts send Len as a number but carry no data of that length.
    default: return 0;
    }
}

int AddressBytes(DataLayout layout) {
    switch (layout) {
    case DataLayout::Addr8:
    case DataLayout::Addr8Len:
    case DataLayout::Addr8LenData: return 1;
    case DataLayout::Addr16Len:
    case DataLayout::Addr16LenData: return 2;
    case DataLayout::Addr24Len:
    case DataLayout::Addr24LenData: return 3;
    default: return 0;
    }
}

bool CarriesLen(DataLayout layout) {
    return layout != DataLayout::None && layout != DataLayout::Payload4 && layout != DataLayout::Addr8;
}

}  // namespace

const CommandInfo* FindCommand(std::string_view name) {
    for (const auto& command : CommandTable)
        if (command.name == name) return &command;
    return nullptr;
}

int RequestFrameLength(const CommandInfo* command, uint8_t len) {
    // Without a command the frame is preamble 2, delimiter 1, address 5 and check byte 1; a
    // command adds its number and the count, hence 11 below.
    if (command == nullptr) return 9;
    return 11 + FixedDataBytes(command->layout) + PayloadBytes(command->layout, len);
}

uint8_t BuildRequestFrame(FrameBuffer& txFrame, const CommandInfo* command, int32_t value, uint8_t len,
                          const FrameBuffer& txData) {
    // Clears what a longer earlier request left behind the new frame's end.
    txFrame.fill(0);
    std::size_t pos = 0;
    txFrame[pos++] = 0xFF;
    txFrame[pos++] = 0xFF;
    txFrame[pos++] = kRequestDelimiter;
    for (const uint8_t b : DeviceAddress) txFrame[pos++] = b;

    if (command != nullptr) {
        const DataLayout layout = command->layout;
        const int count = FixedDataBytes(layout) + PayloadBytes(layout, len);
        txFrame[pos++] = command->number;
        txFrame[pos++] = static_cast<uint8_t>(count);  // 8 bits, as the transducer reads it
        const auto v = static_cast<uint32_t>(value);
        // High byte first: value 448 in a 16-bit layout goes out as 01 C0. With no address bytes
        // the shift starts at -8 and nothing is written.
        for (int shift = 8 * (AddressBytes(layout) - 1); shift >= 0; shift -= 8)
            txFrame[pos++] = static_cast<uint8_t>(v >> shift);
        if (CarriesLen(layout)) txFrame[pos++] = len;
        const int payload = PayloadBytes(layout, len);
        // Never read or write past the buffers, whatever the caller passed.
        for (int i = 1; i <= payload && pos < kFrameSize - 1 && i < static_cast<int>(kFrameSize); ++i)
            txFrame[pos++] = txData[static_cast<std::size_t>(i)];
    }

    // The check skips the two preamble bytes. For Addr16LenData with len 12 it lands at position
    // 25, so 26 is returned.
    txFrame[pos] = XorCheck(txFrame.data(), 2, pos - 1);
    return static_cast<uint8_t>(pos + 1);
}

std::optional<uint8_t> ExpectedReplyByteCount(const uint8_t* frame, std::size_t count) {
    constexpr std::size_t kCommandPos = 8;
    constexpr std::size_t kCountPos = 9;
    if (frame == nullptr || count <= kCountPos || frame[2] != kRequestDelimiter) return std::nullopt;
    const CommandInfo* command = nullptr;
    for (const auto& entry : CommandTable)
        if (entry.number == frame[kCommandPos]) command = &entry;
    // Only replies whose size follows the requested Len can be predicted.
    if (command == nullptr || command->reply != ReplyData::LenBytes) return std::nullopt;
    // A read's Len is the last of its data bytes.
    const std::size_t lenPos = kCountPos + frame[kCountPos];
    // A Len above 253 would overflow the result once the two status bytes are added; a read of 12
    // bytes gives 14.
    if (frame[kCountPos] == 0 || lenPos >= count || frame[lenPos] > 253) return std::nullopt;
    return static_cast<uint8_t>(frame[lenPos] + 2);
}

uint16_t Crc16Modbus(const uint8_t* data, std::size_t count) {
    uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1U) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001U) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

uint8_t XorCheck(const uint8_t* data, std::size_t first, std::size_t last) {
    uint8_t x = 0;
    // Both ends are included, unlike the usual half-open range.
    for (std::size_t i = first; i <= last; ++i) x ^= data[i];
    return x;
}

}  // namespace kr3::link
