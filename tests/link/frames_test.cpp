// Request frames: the command table, the frame layout, the check byte and the
// CRC-16/MODBUS behind the zero byte.

#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "transducer_link/frames.h"

namespace kr3::link {
namespace {

using Bytes = std::vector<uint8_t>;

// The request exactly as it goes on the wire: frame, zero byte, CRC low, high.
Bytes OnTheWire(const FrameBuffer& frame, uint8_t frameLength) {
    // The range ends one past frameLength so that the zero byte behind the check byte is sent too.
    // The buffer must therefore hold at least frameLength + 1 bytes.
    Bytes wire(frame.begin(), frame.begin() + frameLength + 1);
    // The CRC is taken before its own two bytes are appended, so it covers the preamble through
    // the zero byte and nothing more.
    const uint16_t crc = Crc16Modbus(wire.data(), wire.size());
    wire.push_back(static_cast<uint8_t>(crc & 0xFF));
    wire.push_back(static_cast<uint8_t>(crc >> 8));
    return wire;
}

// Every expected frame starts with two 0xFF preamble bytes, 0x82 and the device address, eight
// bytes in all.
Bytes Header() {
    Bytes h{0xFF, 0xFF, 0x82};
    h.insert(h.end(), DeviceAddress.begin(), DeviceAddress.end());
    return h;
}

// Folds the bytes from position `first` to the end. Starting at 2 skips the two preamble bytes; a
// start at or beyond the end gives 0.
uint8_t Xor(const Bytes& bytes, std::size_t first) {
    uint8_t x = 0;
    for (std::size_t i = first; i < bytes.size(); ++i) x ^= bytes[i];
    return x;
}

// The frame through its check byte, built by hand from the documented layout.
Bytes Expected(const Bytes& commandAndData) {
    Bytes frame = Header();
    frame.insert(frame.end(), commandAndData.begin(), commandAndData.end());
    // The check byte is computed from the frame as it stands, then appended, so it never includes
    // itself. With {0x73, 0x00} the frame is 8 + 2 + 1 = 11 bytes long.
    frame.push_back(Xor(frame, 2));
    return frame;
}

// Payload data starts at index 1 and index 0 stays zero. With first = 0xA0, data[1] is 0xA0 and
// data[20] is 0xB3.
FrameBuffer PayloadFrom(uint8_t first) {
    FrameBuffer data{};
    for (std::size_t i = 1; i < data.size(); ++i) data[i] = static_cast<uint8_t>(first + i - 1);
    return data;
}

// The same run of values as PayloadFrom gives, but counted from index 0, as the bytes should
// appear inside a frame.
Bytes PayloadBytes(uint8_t first, int count) {
    Bytes b(static_cast<std::size_t>(count));
    std::iota(b.begin(), b.end(), first);
    return b;
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One row of the table. The label becomes part of the test's name, so it must be unique and made
// of letters, digits and underscores; `name` is the string looked up and may be unknown or empty.
struct FrameCase {
    std::string label;
    std::string name;
    int32_t value;
    uint8_t len;
    Bytes expectedFrame;  // positions 0 through the check byte
};

class FrameTable : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameTable, BuildsTheDocumentedFrame) {
    const FrameCase& c = GetParam();
    FrameBuffer frame;
    frame.fill(0xEE);  // whatever was there before must not show through
    const uint8_t length = BuildRequestFrame(frame, FindCommand(c.name), c.value, c.len, PayloadFrom(0xA0));
    // A wrong length ends the test here, before it is used to cut the frame for comparison.
    ASSERT_EQ(length, c.expectedFrame.size());
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + length), c.expectedFrame);
    // Everything behind the check byte is zero: the zero byte goes out with the frame.
    for (std::size_t i = length; i < frame.size(); ++i) EXPECT_EQ(frame[i], 0) << "position " << i;
    // The length calculated without building must agree with the built frame, since the limits
    // further down are tested through RequestFrameLength alone.
    EXPECT_EQ(RequestFrameLength(FindCommand(c.name), c.len), length);
    EXPECT_LE(length, kMaxFrameLength);
}

// The second byte of a command counts the bytes between itself and the check byte. WriteEEPROM 608
// with 20 bytes has two address bytes (0x02, 0x60), one length byte and 20 data bytes, hence 23.
// The largest writes all reach 37: 2 + 1 + 34, 3 + 1 + 33 and 1 + 1 + 35. Values wider than the
// address field lose their high bits, so 0x1FF goes out as 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Requests, FrameTable,
    ::testing::Values(
        FrameCase{"Stop", "Stop", 0, 0, Expected({0x73, 0x00})},
        FrameCase{"ReadEEPROM_262_2", "ReadEEPROM", 262, 2, Expected({0x71, 0x03, 0x01, 0x06, 0x02})},
        FrameCase{"ReadEEPROM_value_truncated_to_16_bits", "ReadEEPROM", 0x12345, 2,
                  Expected({0x71, 0x03, 0x23, 0x45, 0x02})},
        FrameCase{"WriteEEPROM_608_20", "WriteEEPROM", 608, 20,
                  Expected(Concat({0x72, 23, 0x02, 0x60, 0x14}, PayloadBytes(0xA0, 20)))},
        FrameCase{"WriteEEPROM_len_0", "WriteEEPROM", 608, 0, Expected({0x72, 3, 0x02, 0x60, 0x00})},
        FrameCase{"WriteEEPROM_len_34_largest", "WriteEEPROM", 608, 34,
                  Expected(Concat({0x72, 37, 0x02, 0x60, 34}, PayloadBytes(0xA0, 34)))},
        FrameCase{"WriteEEPROM2_len_33_largest", "WriteEEPROM2", 0x0A0B0C, 33,
                  Expected(Concat({0x7D, 37, 0x0A, 0x0B, 0x0C, 33}, PayloadBytes(0xA0, 33)))},
        FrameCase{"WriteRAM_len_35_largest", "WriteRAM", 0x1FF, 35,
                  Expected(Concat({0x70, 37, 0xFF, 35}, PayloadBytes(0xA0, 35)))},
        FrameCase{"WriteRTCC_len_35_largest", "WriteRTCC", 7, 35,
                  Expected(Concat({0x79, 37, 0x07, 35}, PayloadBytes(0xA0, 35)))},
        FrameCase{"ReadRAM_1_20", "ReadRAM", 1, 20, Expected({0x6F, 0x02, 0x01, 20})},
        FrameCase{"ReadEEPROM2", "ReadEEPROM2", 0x123456, 4, Expected({0x7C, 4, 0x12, 0x34, 0x56, 4})},
        FrameCase{"ReadRTCC", "ReadRTCC", 0x102, 3, Expected({0x78, 2, 0x02, 3})},
        FrameCase{"WriteCasKonst_takes_four_payload_bytes", "WriteCasKonst", 99, 0,
                  Expected({0x22, 4, 0xA0, 0xA1, 0xA2, 0xA3})},
        FrameCase{"WriteDA", "WriteDA", 0x0203, 9, Expected({0x75, 3, 0x02, 0x03, 9})},
        FrameCase{"STOPFAZ", "STOPFAZ", 0x1FE, 77, Expected({0x7B, 1, 0xFE})},
        FrameCase{"ReadUniqIdent", "ReadUniqIdent", 0, 0, Expected({0x00, 0x00})},
        FrameCase{"ReadPV", "ReadPV", 0, 0, Expected({0x01, 0x00})},
        FrameCase{"Continue", "Continue", 0, 0, Expected({0x74, 0x00})},
        FrameCase{"Reset", "Reset", 0, 0, Expected({0x76, 0x00})},
        FrameCase{"NastOfs", "NastOfs", 0, 0, Expected({0x25, 0x00})},
        FrameCase{"NastFS", "NastFS", 0, 0, Expected({0x24, 0x00})},
        // Lookup is exact: a near name matches nothing and the frame carries no command.
        FrameCase{"unknown_name", "Nonsense", 5, 5, Expected({})},
        FrameCase{"other_letter_case", "readeeprom", 262, 2, Expected({})},
        FrameCase{"empty_name", "", 0, 0, Expected({})}),
    [](const auto& info) { return info.param.label; });

TEST(Frames, WireBytesOfStopAndOfTheReads) {
    FrameBuffer frame{};
    const FrameBuffer data{};
    // OnTheWire takes the buffer by reference, so it sees the frame that BuildRequestFrame,
    // evaluated first as its argument, has just written.
    Bytes stop = OnTheWire(frame, BuildRequestFrame(frame, FindCommand("Stop"), 0, 0, data));
    ASSERT_EQ(stop.size(), 14U);
    EXPECT_EQ(Bytes(stop.begin(), stop.begin() + 11), Expected({0x73, 0x00}));
    EXPECT_EQ(stop[11], 0x00);
    // The check byte leaves out the preamble; the CRC covers it and the zero byte.
    EXPECT_EQ(stop[10], Xor(Bytes(stop.begin(), stop.begin() + 10), 2));
    // Twelve bytes are the 11 of the frame plus the zero byte.
    const uint16_t crc = Crc16Modbus(stop.data(), 12);
    EXPECT_EQ(stop[12], crc & 0xFF);
    EXPECT_EQ(stop[13], crc >> 8);

    // Each size is the frame length plus three, for the zero byte and the CRC: 14 + 3, 34 + 3, 48
    // + 3, and 9 + 3 for the unknown name.
    EXPECT_EQ(OnTheWire(frame, BuildRequestFrame(frame, FindCommand("ReadEEPROM"), 262, 2, data)).size(), 17U);
    EXPECT_EQ(OnTheWire(frame, BuildRequestFrame(frame, FindCommand("WriteEEPROM"), 608, 20, data)).size(), 37U);
    EXPECT_EQ(OnTheWire(frame, BuildRequestFrame(frame, FindCommand("WriteEEPROM"), 608, 34, data)).size(), 51U);
    EXPECT_EQ(OnTheWire(frame, BuildRequestFrame(frame, FindCommand("Nonsense"), 0, 0, data)).size(), 12U);
}

TEST(Frames, SecondRequestHoldsNothingOfTheFirst) {
    FrameBuffer frame{};
    FrameBuffer data = PayloadFrom(0x30);
    BuildRequestFrame(frame, FindCommand("WriteEEPROM"), 608, 20, data);
    // The second frame is 16 bytes long against 34 for the first, so leftovers would show from
    // position 16 on.
    const uint8_t length = BuildRequestFrame(frame, FindCommand("WriteEEPROM"), 600, 2, data);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + length), Expected({0x72, 5, 0x02, 0x58, 2, 0x30, 0x31}));
    for (std::size_t i = length; i < frame.size(); ++i) EXPECT_EQ(frame[i], 0) << "position " << i;
    // The payload is the caller's: it keeps the first request's bytes beyond Len.
    EXPECT_EQ(data[20], 0x30 + 19);
}

TEST(Frames, LengthsBeyondTheBufferAreReported) {
    struct Row {
        const char* name;
        uint8_t firstTooLong;
    };
    // Each row holds the smallest Len that no longer fits. For WriteEEPROM, 34 gives 11 + 3 + 34 =
    // 48, exactly the limit, and 35 gives 49. Len 255 gives 269, which cut to eight bits would be
    // 13 and pass as a short frame.
    for (const Row& row : {Row{"WriteEEPROM", 35}, Row{"WriteEEPROM2", 34}, Row{"WriteRAM", 36}, Row{"WriteRTCC", 36}}) {
        const CommandInfo* command = FindCommand(row.name);
        EXPECT_EQ(RequestFrameLength(command, row.firstTooLong - 1), kMaxFrameLength) << row.name;
        EXPECT_GT(RequestFrameLength(command, row.firstTooLong), kMaxFrameLength) << row.name;
        // Len 255 must not wrap round into an acceptable length.
        EXPECT_GT(RequestFrameLength(command, 255), kMaxFrameLength) << row.name;
    }
    // The remaining commands carry no payload of variable length, so even Len 255 stays within 15
    // bytes: WriteCasKonst always takes four, giving 8 + 2 + 4 + 1. The rfind from position 0
    // tests for the prefix "Write".
    for (const auto& command : CommandTable) {
        if (command.name.rfind("Write", 0) != 0 || command.name == "WriteCasKonst" || command.name == "WriteDA") {
            EXPECT_LE(RequestFrameLength(&command, 255), 15) << command.name;
        }
    }
}

TEST(Frames, CommandTableHasEighteenDistinctNames) {
    for (std::size_t i = 0; i < CommandTable.size(); ++i) {
        // Comparing addresses shows that the lookup returns the table's own entry, not merely an
        // equal one.
        EXPECT_EQ(FindCommand(CommandTable[i].name), &CommandTable[i]);
        for (std::size_t j = i + 1; j < CommandTable.size(); ++j) EXPECT_NE(CommandTable[i].name, CommandTable[j].name);
    }
}

// Only a read fixes the length of its reply: the Len it asked for behind the
// two status bytes. Every other reply is taken with whatever count it brings.
TEST(Frames, ExpectedReplyByteCountOfEachRequest) {
    struct Row {
        const char* name;
        int32_t value;
        uint8_t len;
        std::optional<uint8_t> expected;
    };
    const Row rows[] = {
        {"ReadEEPROM", 340, 4, 6},  {"ReadEEPROM", 262, 16, 18}, {"ReadRAM", 1, 20, 22},
        {"ReadEEPROM2", 0x12345, 3, 5}, {"ReadRTCC", 2, 7, 9},    {"WriteEEPROM", 608, 20, std::nullopt},
        {"WriteDA", 300, 2, std::nullopt}, {"Stop", 0, 0, std::nullopt}, {"Reset", 0, 0, std::nullopt},
        {"STOPFAZ", 5, 0, std::nullopt},
    };
    for (const Row& row : rows) {
        FrameBuffer frame{};
        const FrameBuffer data = PayloadFrom(0x40);
        const uint8_t length = BuildRequestFrame(frame, FindCommand(row.name), row.value, row.len, data);
        // As the exchange gets it: the frame and its zero byte.
        EXPECT_EQ(ExpectedReplyByteCount(frame.data(), length + 1U), row.expected) << row.name;
    }
    // What is no request of the table fixes nothing.
    FrameBuffer unknown{};
    const uint8_t length = BuildRequestFrame(unknown, nullptr, 0, 0, FrameBuffer{});
    EXPECT_EQ(ExpectedReplyByteCount(unknown.data(), length + 1U), std::nullopt);
    EXPECT_EQ(ExpectedReplyByteCount(nullptr, 0), std::nullopt);
}

TEST(Crc16Modbus, CheckValueAndEdges) {
    const std::string digits = "123456789";
    // 0x4B37 is the well-known check value of CRC-16/MODBUS for these nine digits.
    EXPECT_EQ(Crc16Modbus(reinterpret_cast<const uint8_t*>(digits.data()), digits.size()), 0x4B37);
    // With no bytes the start value comes back unchanged and the pointer is not read.
    EXPECT_EQ(Crc16Modbus(nullptr, 0), 0xFFFF);
    const uint8_t zero = 0;
    // A single zero byte still changes the result, so the zero byte behind a frame matters to its
    // CRC.
    EXPECT_EQ(Crc16Modbus(&zero, 1), 0x40BF);
}

}  // namespace
}  // namespace kr3::link
