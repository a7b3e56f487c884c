/*
 * Checks the conversion between IEEE singles and the transducer's four-byte real, whose exponent
 * byte comes first and is normally the IEEE exponent plus 2. One table drives encoding and
 * decoding separately, because the two are not inverse at the top of the range. The codec tests
 * follow the outgoing path, where SingleToDevice keeps the bytes and PutDeviceFloat then copies
 * them into the frame, and the incoming path through ReplyFloat. The last test covers extended
 * values, which have to narrow to a single and also survive the round trip.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "transducer_link/device_float.h"

namespace kr3::link {
namespace {

float Bits(uint32_t bits) { return std::bit_cast<float>(bits); }

struct FloatRow {
    const char* name;
    std::optional<float> single;  // nothing: the bytes only come from the transducer
    // In sending order: exponent, then the sign as the top bit of the second byte, then the 23
    // mantissa bits. 100 is the single 0x42C80000, so exponent 0x85 becomes 0x87 and mantissa
    // 0x480000 follows.
    DeviceFloat bytes;
    // Differs from single once the IEEE exponent reaches 253: encoding no longer adds 2, but
    // decoding still takes it off, so 2^126 goes out as 0xFD and reads back as 2^124.
    float decoded;  // what the bytes read back as
};

const float kInf = std::numeric_limits<float>::infinity();

// clang-format off
const FloatRow kFloatRows[] = {
    {"zero",             0.0f,                {0x00, 0x00, 0x00, 0x00}, 0.0f},
    {"minus zero",       -0.0f,               {0x00, 0x80, 0x00, 0x00}, -0.0f},
    {"one",              1.0f,                {0x81, 0x00, 0x00, 0x00}, 1.0f},
    {"minus one",        -1.0f,               {0x81, 0x80, 0x00, 0x00}, -1.0f},
    {"minus half",       -0.5f,               {0x80, 0x80, 0x00, 0x00}, -0.5f},
    {"four",             4.0f,                {0x83, 0x00, 0x00, 0x00}, 4.0f},
    {"twenty",           20.0f,               {0x85, 0x20, 0x00, 0x00}, 20.0f},
    {"hundred",          100.0f,              {0x87, 0x48, 0x00, 0x00}, 100.0f},
    {"0.1",              0.1f,                {0x7D, 0x4C, 0xCC, 0xCD}, 0.1f},
    {"1.2",              1.2f,                {0x81, 0x19, 0x99, 0x9A}, 1.2f},
    {"-0.55",            -0.55f,              {0x80, 0x8C, 0xCC, 0xCD}, -0.55f},
    {"smallest normal",  std::ldexp(1.0f, -126), {0x03, 0x00, 0x00, 0x00}, std::ldexp(1.0f, -126)},
    {"exponent byte 1",  std::nullopt,        {0x01, 0x00, 0x00, 0x00}, std::ldexp(1.0f, -126)},
    {"exponent byte 2",  std::nullopt,        {0x02, 0x00, 0x00, 0x00}, std::ldexp(1.0f, -125)},
    {"exponent byte 2 with mantissa", std::nullopt, {0x02, 0x40, 0x00, 0x00}, std::ldexp(1.5f, -125)},
    {"smallest subnormal", Bits(0x00000001),  {0x00, 0x00, 0x00, 0x01}, Bits(0x00000001)},
    {"negative subnormal", Bits(0x80400000),  {0x00, 0xC0, 0x00, 0x00}, Bits(0x80400000)},
    {"E = 252",          std::ldexp(1.0f, 125), {0xFE, 0x00, 0x00, 0x00}, std::ldexp(1.0f, 125)},
    {"E = 253",          std::ldexp(1.0f, 126), {0xFD, 0x00, 0x00, 0x00}, std::ldexp(1.0f, 124)},
    {"E = 254",          std::ldexp(1.5f, 127), {0xFE, 0x40, 0x00, 0x00}, std::ldexp(1.5f, 125)},
    {"infinity",         kInf,                {0xFF, 0x00, 0x00, 0x00}, std::ldexp(1.0f, 126)},
    {"minus infinity",   -kInf,               {0xFF, 0x80, 0x00, 0x00}, -std::ldexp(1.0f, 126)},
    {"quiet NaN",        Bits(0x7FC00000),    {0xFF, 0x40, 0x00, 0x00}, std::ldexp(1.5f, 126)},
};
// clang-format on

TEST(DeviceFloat, EncodesAndDecodesTheTable) {
    for (const FloatRow& row : kFloatRows) {
        SCOPED_TRACE(row.name);
        // Encoding does not produce exponent byte 1 or 2, since exponent 0 stays 0 and exponent 1
        // becomes 3. Decoding takes them without subtracting, so bytes 1 and 3 both read as
        // 2^-126.
        if (row.single) {
            EXPECT_EQ(EncodeDeviceFloat(*row.single), row.bytes);
        }
        // Bit for bit, so that the sign of zero and the exact value count.
        EXPECT_EQ(std::bit_cast<uint32_t>(DecodeDeviceFloat(row.bytes)), std::bit_cast<uint32_t>(row.decoded));
    }
}

TEST(DeviceFloat, DecodesThePackedWordLittleEndian) {
    // 1.2 as the four reply bytes 0x81 0x19 0x99 0x9A read as one word.
    EXPECT_EQ(DeviceToSingle(0x9A991981u), 1.2f);
}

// Gives each position its own value, counting up from 0xA0, so that a shifted or overwritten byte
// shows.
TxPayload Patterned() {
    TxPayload data;
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0xA0 + i);
    return data;
}

TEST(DeviceFloat, PutPlacesTheFourBytesAndNothingElse) {
    DeviceFloatCodec codec;
    TxPayload TxData = Patterned();
    const TxPayload before = TxData;
    codec.SingleToDevice(1.0f);
    ASSERT_TRUE(codec.PutDeviceFloat(TxData, 17));
    for (size_t i = 0; i < TxData.size(); ++i) {
        if (i >= 17 && i <= 20) continue;
        EXPECT_EQ(TxData[i], before[i]) << "position " << i;
    }
    EXPECT_EQ((DeviceFloat{TxData[17], TxData[18], TxData[19], TxData[20]}), (DeviceFloat{0x81, 0x00, 0x00, 0x00}));
}

// A second SingleToDevice replaces the bytes the codec holds, so a value has to be put into the
// frame before the next one is encoded. Here 100 is lost and only -1 arrives.
TEST(DeviceFloat, OnlyTheLastEncodingReachesTxData) {
    DeviceFloatCodec codec;
    TxPayload TxData{};
    codec.SingleToDevice(100.0f);
    codec.SingleToDevice(-1.0f);
    codec.PutDeviceFloat(TxData, 1);
    EXPECT_EQ((DeviceFloat{TxData[1], TxData[2], TxData[3], TxData[4]}), (DeviceFloat{0x81, 0x80, 0x00, 0x00}));
}

TEST(DeviceFloat, PutRefusesAnIndexPastTheBuffer) {
    DeviceFloatCodec codec;
    codec.SingleToDevice(20.0f);
    // The last usable element is 50. Index 48 would need 48 to 51, and one byte too many refuses
    // the whole value: nothing is written, not even the part that would fit.
    for (const int index : {48, 50, 255, -1}) {
        TxPayload TxData = Patterned();
        const TxPayload before = TxData;
        EXPECT_FALSE(codec.PutDeviceFloat(TxData, index)) << index;
        EXPECT_EQ(TxData, before) << index;
    }
    TxPayload TxData{};
    EXPECT_TRUE(codec.PutDeviceFloat(TxData, 47));
    EXPECT_EQ((DeviceFloat{TxData[47], TxData[48], TxData[49], TxData[50]}), (DeviceFloat{0x85, 0x20, 0x00, 0x00}));
}

TEST(DeviceFloat, ReplyFloatReadsFromThePositionAndStaysInsideTheReply) {
    DeviceFloatCodec codec;
    RxPayload RxData{};
    RxData[3] = 0x80;
    RxData[4] = 0x8C;
    RxData[5] = 0xCC;
    RxData[6] = 0xCD;
    // Exponent byte 0x80 less 2 stands for 2^-1, the top bit of 0x8C is the sign, and the mantissa
    // is about 1.1, which gives -0.55.
    EXPECT_EQ(codec.ReplyFloat(RxData, 3), -0.55f);
    EXPECT_EQ(codec.ReplyFloatBytes, (DeviceFloat{0x80, 0x8C, 0xCC, 0xCD}));
    EXPECT_NO_THROW(codec.ReplyFloat(RxData, 48));
    // Positions count from 1, so 0 is refused although the array has that element. Position 48
    // reads up to element 51, the last one, and 49 would run past it.
    EXPECT_THROW(codec.ReplyFloat(RxData, 49), std::out_of_range);
    EXPECT_THROW(codec.ReplyFloat(RxData, 0), std::out_of_range);
}

// Extended values on their way to the transducer: narrowed only when a single
// holds them, and stored only when the transducer gives them back unchanged.
TEST(DeviceFloat, NarrowingRefusesWhatNoSingleOrNoDeviceRealHolds) {
    constexpr long double max = std::numeric_limits<float>::max();
    constexpr long double inf = std::numeric_limits<long double>::infinity();
    struct Case {
        long double value;
        std::optional<float> single;  // NarrowToSingle
        std::optional<float> stored;  // ToDeviceSingle
    };
    // The limit for storing is 2^126, which would come back as 2^124, while 2^125 still passes.
    // Infinity and NaN already give nothing when narrowed, so no NaN, which is unequal to itself,
    // has to be compared.
    const Case cases[] = {
        {0.171L, 0.171f, 0.171f},
        {max, std::numeric_limits<float>::max(), std::nullopt},
        {-max, -std::numeric_limits<float>::max(), std::nullopt},
        {0x1p126L, 0x1p126f, std::nullopt},
        {0x1p125L, 0x1p125f, 0x1p125f},
        {1e39L, std::nullopt, std::nullopt},
        {-inf, std::nullopt, std::nullopt},
        {std::numeric_limits<long double>::quiet_NaN(), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NarrowToSingle(c.value), c.single) << c.value;
        EXPECT_EQ(ToDeviceSingle(c.value), c.stored) << c.value;
    }
}

}  // namespace
}  // namespace kr3::link
