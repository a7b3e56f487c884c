#pragma once
// Request frames to the transducer: the command table, the HART-like long frame
// the transducer expects (preamble, delimiter 0x82, address, command, count,
// data, check byte) and the CRC-16/MODBUS that goes behind the frame's zero byte.
// Plain computation: no Qt here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kr3::link {

// Positions 0..50: the request frame, the request payload and the exchange's
// frame buffer all have this size.
inline constexpr std::size_t kFrameSize = 51;
using FrameBuffer = std::array<uint8_t, kFrameSize>;

// The transducer's long-frame address. Requests carry it and every long reply
// must bring back the same five bytes. Chosen once for this program; nothing
// changes it at run time.
inline constexpr std::array<uint8_t, 5> DeviceAddress{0x80, 0x00, 0x00, 0x00, 0x00};

inline constexpr uint8_t kRequestDelimiter = 0x82;

// What follows the command number and the byte count in a request.
enum class DataLayout : uint8_t {
    None,          // nothing
    Payload4,      // TxData[1..4]
    Addr8Len,      // Value bits 7..0, Len
    Addr8LenData,  // Value bits 7..0, Len, TxData[1..Len]
    Addr16Len,     // Value bits 15..0, Len
    Addr16LenData, // Value bits 15..0, Len, TxData[1..Len]
    Addr24Len,     // Value bits 23..0, Len
    Addr24LenData, // Value bits 23..0, Len, TxData[1..Len]
    Addr8,         // Value bits 7..0
};

// What the reply to a command carries behind its two status bytes.
enum class ReplyData : uint8_t {
    Unchecked,  // nothing the link can hold the reply to
    LenBytes,   // exactly the Len bytes the request asked for
};

struct CommandInfo {
    std::string_view name;
    uint8_t number;
    DataLayout layout;
    ReplyData reply = ReplyData::Unchecked;
};

// The eighteen commands, in the order in which a name is looked up.
inline constexpr std::array<CommandInfo, 18> CommandTable{{
    {"ReadUniqIdent", 0, DataLayout::None},
    {"ReadPV", 1, DataLayout::None},
    {"WriteCasKonst", 34, DataLayout::Payload4},
    {"ReadRAM", 111, DataLayout::Addr8Len, ReplyData::LenBytes},
    {"WriteRAM", 112, DataLayout::Addr8LenData},
    {"ReadEEPROM", 113, DataLayout::Addr16Len, ReplyData::LenBytes},
    {"WriteEEPROM", 114, DataLayout::Addr16LenData},
    {"ReadEEPROM2", 124, DataLayout::Addr24Len, ReplyData::LenBytes},
    {"WriteEEPROM2", 125, DataLayout::Addr24LenData},
    {"ReadRTCC", 120, DataLayout::Addr8Len, ReplyData::LenBytes},
    {"WriteRTCC", 121, DataLayout::Addr8LenData},
    {"Stop", 115, DataLayout::None},
    {"Continue", 116, DataLayout::None},
    {"WriteDA", 117, DataLayout::Addr16Len},
    {"Reset", 118, DataLayout::None},
    {"NastOfs", 37, DataLayout::None},
    {"NastFS", 36, DataLayout::None},
    {"STOPFAZ", 123, DataLayout::Addr8},
}};

// Exact, case-sensitive lookup; nullptr for a name the table does not hold.
const CommandInfo* FindCommand(std::string_view name);

// The frame with its zero byte and CRC must fit the exchange's 51-byte buffer.
inline constexpr uint8_t kMaxFrameLength = 48;

// The FrameLength a request of this command and Len would have (9 for an
// unknown command). Computed without the 8-bit wrap of the byte count, so that
// an oversized Len shows up as a length above kMaxFrameLength.
int RequestFrameLength(const CommandInfo* command, uint8_t len);

// Builds the request into txFrame (cleared first) and returns FrameLength.
// txData supplies a write's payload at positions 1..Len. The caller keeps the
// result within kMaxFrameLength (see RequestFrameLength).
uint8_t BuildRequestFrame(FrameBuffer& txFrame, const CommandInfo* command, int32_t value, uint8_t len,
                          const FrameBuffer& txData);

// The byte count N that the reply to this request must have, when the command
// fixes it: a read's Len plus the two status bytes. `frame` holds a request as
// BuildRequestFrame built it, `count` its bytes from position 0 on. A reply of
// another length answers some other request (one that came too late for its
// own exchange) and must not be taken for this one's.
std::optional<uint8_t> ExpectedReplyByteCount(const uint8_t* frame, std::size_t count);

// CRC-16/MODBUS: start 0xFFFF, reflected polynomial 0xA001, no final XOR.
uint16_t Crc16Modbus(const uint8_t* data, std::size_t count);

// XOR of bytes [first, last] of a buffer: the longitudinal check byte.
uint8_t XorCheck(const uint8_t* data, std::size_t first, std::size_t last);

}  // namespace kr3::link
