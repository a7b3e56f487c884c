/*
 * Checks the default images and their division into frames in memory alone, without a link or a
 * simulator. Hand-typed rows for some of the codes are compared with what SetDefaultImage fills
 * in, and a sweep over all 256 byte values finds which codes have an image and what those images
 * share. Setting an image either replaces it as a whole or, for a code without one, leaves it as
 * it was. The last tests take images through FillDefaultImageFrame and compare the payload bytes
 * of each frame.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "transducer_link/default_image.h"

namespace kr3::link {
namespace {

// The images as the tables of the transducer's documentation give them, typed
// in here by hand (not taken from the program's table).
struct ExpectedImage {
    uint8_t code;
    // Twelve 16-bit words fill the first two frames, EEPROM 0 to 23. They are sent high byte
    // first, so 0x1505 goes out as 0x15, 0x05.
    std::array<uint16_t, 12> words;
    // The number in this and the next three names is the EEPROM address of the first byte, so
    // bytes100[4] lies at 104.
    std::array<uint8_t, 4> bytes24;
    std::array<uint8_t, 4> bytes96;
    std::array<uint8_t, 12> bytes100;
    std::array<uint8_t, 4> bytes112;
    // The two limits travel together in the last frame, the high one first.
    float limitHigh;
    float limitLow;
};

// clang-format off
const ExpectedImage kExpected[] = {
    {1,  {0x2103, 0x9101, 0x2004, 0x9101, 0, 0, 0, 0, 0, 0, 0, 0},
         {0x14, 0x34, 0x00, 0x00}, {0xE6, 0x03, 0xFF, 0x03},
         {0x7C, 0xFF, 0x70, 0x1F, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         {0x04, 0x00, 0x00, 0x01}, 220.0f, -1.0f},
    {5,  {0x2103, 0x8100, 0x2004, 0x8100, 0x0202, 0x8100, 0, 0, 0, 0, 0, 0},
         {0x02, 0x34, 0x00, 0x00}, {0xE6, 0x03, 0xFF, 0x03},
         {0x7C, 0xFF, 0x70, 0x1F, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         {0x06, 0x00, 0x00, 0x01}, 220.0f, -1.0f},
    {25, {0x1405, 0x1301, 0x1006, 0x1301, 0, 0, 0, 0, 0, 0, 0, 0},
         {0x16, 0x56, 0x00, 0x00}, {0xFF, 0x03, 0xFF, 0x03},
         {0x7C, 0xFF, 0x70, 0x4C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         {0x24, 0x00, 0x00, 0x03}, 0.0176f, -0.0016f},
    // 26, 27, 28 and 52: with 25 and 53 the codes the configuration write picks.
    {26, {0x1405, 0x1301, 0x1006, 0x1301, 0, 0, 0, 0, 0, 0, 0, 0},
         {0x16, 0x56, 0x00, 0x00}, {0xFF, 0x03, 0xFF, 0x03},
         {0x7C, 0xFF, 0x60, 0x4C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         {0x24, 0x00, 0x00, 0x03}, 0.0352f, -0.0032f},
    {27, {0x1505, 0x1301, 0x1006, 0x1301, 0, 0, 0, 0, 0, 0, 0, 0},
         {0x16, 0x56, 0x00, 0x00}, {0xFF, 0x03, 0xFF, 0x03},
         {0x7C, 0xFF, 0x50, 0x60, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         {0x34, 0x00, 0x00, 0x03}, 0.0704f, -0.0045f},
    {28, {0x1505, 0x1301, 0x1006, 0x1301, 0, 0, 0, 0, 0, 0, 0, 0},
         {0x16, 0x56, 0x00, 0x00}, {0xFF, 0x03, 0xFF, 0x03},
         {0x7C, 0xFD, 0x80, 0x78, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         {0x34, 0x00, 0x00, 0x03}, 0.128f, -0.128f},
    {52, {0x1505, 0x1301, 0x1006, 0x1301, 0, 0, 0, 0, 0, 0, 0, 0},
         {0x16, 0x56, 0x00, 0x00}, {0xFF, 0x03, 0xFF, 0x03},
         {0x7C, 0xFD, 0x80, 0x1A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         {0x34, 0x00, 0x00, 0x03}, 0.6f, -0.6f},
    {29, {0x1405, 0x1301, 0x1006, 0x1301, 0x2113, 0x3300, 0x2004, 0x1321, 0, 0, 0, 0},
         {0x16, 0x56, 0x04, 0x34}, {0xE6, 0x03, 0xE6, 0x03},
         {0x7C, 0xFF, 0x70, 0x4C, 0x00, 0x00, 0x7C, 0xFF, 0x50, 0x78, 0x05, 0x00},
         {0xA8, 0x00, 0x00, 0x01}, 0.0176f, -0.0016f},
    {37, {0x1405, 0x1301, 0x1006, 0x1301, 0x2113, 0x8100, 0x0202, 0x2004, 0x1321, 0, 0, 0},
         {0x16, 0x56, 0x02, 0x34}, {0xE6, 0x03, 0xE6, 0x03},
         {0x7C, 0xFF, 0x70, 0x4C, 0x00, 0x00, 0x7C, 0xFF, 0x50, 0x78, 0x05, 0x00},
         {0xA9, 0x00, 0x00, 0x01}, 0.0176f, -0.0016f},
    {49, {0x2505, 0x2701, 0x2006, 0x2701, 0, 0, 0, 0, 0, 0, 0, 0},
         {0x16, 0x56, 0x00, 0x00}, {0xFF, 0x03, 0xFF, 0x03},
         {0x7C, 0xFF, 0x50, 0x60, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         {0x44, 0x00, 0x00, 0x03}, 11.0f, -1.0f},
    {53, {0x1505, 0x1301, 0x1006, 0x1301, 0, 0, 0, 0, 0, 0, 0, 0},
         {0x16, 0x56, 0x00, 0x00}, {0xFF, 0x03, 0xFF, 0x03},
         {0x7C, 0xFD, 0x80, 0x0F, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         {0x34, 0x00, 0x00, 0x03}, 1.2f, -0.55f},
};
// clang-format on

TEST(DefaultImage, SpotChecksAgainstTheTypedTables) {
    for (const ExpectedImage& e : kExpected) {
        // The cast makes the trace show a number; a uint8_t would be printed as a character.
        SCOPED_TRACE(static_cast<int>(e.code));
        // A new image for each row, so a field that SetDefaultImage failed to fill cannot pass on
        // the value of the row before.
        DefaultImage image;
        SetDefaultImage(image, e.code);
        EXPECT_EQ(image.SetupWords, e.words);
        EXPECT_EQ(image.SetupBytes24, e.bytes24);
        // The two floats are the same for every code, so the typed rows do not carry them.
        EXPECT_EQ(image.SetupFloat28, 1.0f);
        EXPECT_EQ(image.SetupFloat32, 0.0f);
        EXPECT_EQ(image.SetupBytes96, e.bytes96);
        EXPECT_EQ(image.SetupBytes100, e.bytes100);
        EXPECT_EQ(image.SetupBytes112, e.bytes112);
        // The failure current mode has its place at EEPROM 113, the second byte of SetupBytes112,
        // and that byte is 0 in every typed row.
        EXPECT_EQ(image.FailureCurrentMode(), 0);
        EXPECT_EQ(image.InputLimitHigh, e.limitHigh);
        EXPECT_EQ(image.InputLimitLow, e.limitLow);
    }
}

TEST(DefaultImage, ExactlyTheThirtyThreeCodesHaveAnImage) {
    std::set<int> handled;
    for (int c = 1; c <= 8; ++c) handled.insert(c);
    for (int c = 17; c <= 20; ++c) handled.insert(c);
    for (int c = 25; c <= 40; ++c) handled.insert(c);
    for (int c = 49; c <= 53; ++c) handled.insert(c);
    // Guards the test's own list: 8 + 4 + 16 + 5 = 33 codes.
    ASSERT_EQ(handled.size(), 33u);
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int code = 0; code <= 255; ++code)
        EXPECT_EQ(DefaultImageFor(static_cast<uint8_t>(code)).has_value(), handled.count(code) == 1) << code;
}

// What every image shares: a slip in any row of the table shows here.
TEST(DefaultImage, EveryImageHasTheCommonFields) {
    for (int code = 0; code <= 255; ++code) {
        const auto image = DefaultImageFor(static_cast<uint8_t>(code));
        if (!image) continue;
        SCOPED_TRACE(code);
        // The longest typed row, code 37, uses nine words, indexes 0 to 8, so the last three are
        // zero in every image.
        EXPECT_EQ(image->SetupWords[9], 0);
        EXPECT_EQ(image->SetupWords[10], 0);
        EXPECT_EQ(image->SetupWords[11], 0);
        EXPECT_EQ(image->SetupFloat28, 1.0f);
        EXPECT_EQ(image->SetupFloat32, 0.0f);
        // Only the second and fourth bytes are common; the first and third differ between codes,
        // as 0xE6 and 0xFF in the typed rows show.
        EXPECT_EQ(image->SetupBytes96[1], 0x03);
        EXPECT_EQ(image->SetupBytes96[3], 0x03);
        EXPECT_EQ(image->SetupBytes100[0], 0x7C);
        EXPECT_EQ(image->SetupBytes100[5], 0);
        EXPECT_EQ(image->SetupBytes100[11], 0);
        EXPECT_EQ(image->SetupBytes112[1], 0);
        EXPECT_EQ(image->SetupBytes112[2], 0);
        EXPECT_GT(image->InputLimitHigh, image->InputLimitLow);
    }
}

TEST(DefaultImage, UnhandledCodesChangeNothing) {
    DefaultImage fresh;
    DefaultImage of53;
    SetDefaultImage(of53, 53);
    // Mostly the codes right at the edges of the gaps, such as 9 and 16 between the groups 1 to 8
    // and 17 to 20, plus both ends of the byte range.
    for (const int code : {0, 9, 16, 21, 24, 41, 48, 54, 255}) {
        DefaultImage image;
        SetDefaultImage(image, static_cast<uint8_t>(code));
        EXPECT_EQ(image, fresh) << code;
        // The second half starts from a filled image: an unhandled code must not clear it either.
        image = of53;
        SetDefaultImage(image, static_cast<uint8_t>(code));
        EXPECT_EQ(image, of53) << code;
    }
}

TEST(DefaultImage, ANewCodeLeavesNoTraceOfTheOldOne) {
    DefaultImage image;
    SetDefaultImage(image, 53);
    // Code 25 has zeros where 53 has other values, so a setter that wrote only nonzero fields
    // would be caught here.
    SetDefaultImage(image, 25);
    EXPECT_EQ(image, *DefaultImageFor(25));
    EXPECT_EQ(image.SetupBytes100[4], 0);  // EEPROM 104 was 0x02 for 53
    EXPECT_EQ(image.InputLimitLow, -0.0016f);
}

// Returns the payload of one frame, counted from 0. The transmit buffer holds data from index 1,
// so element 0 is skipped, and the caller has to know the frame's length.
std::vector<uint8_t> FramePayload(const DefaultImage& image, int frame, int length) {
    TxPayload TxData{};
    FillDefaultImageFrame(image, frame, TxData);
    return {TxData.begin() + 1, TxData.begin() + 1 + length};
}

TEST(DefaultImage, FramesCarryTheBytesInEepromOrder) {
    DefaultImage image;
    SetDefaultImage(image, 53);
    using V = std::vector<uint8_t>;
    EXPECT_EQ(FramePayload(image, 0, 12), (V{0x15, 0x05, 0x13, 0x01, 0x10, 0x06, 0x13, 0x01, 0, 0, 0, 0}));
    // Words 6 to 11 are unused by code 53, which gives twelve zero bytes.
    EXPECT_EQ(FramePayload(image, 1, 12), V(12, 0));
    EXPECT_EQ(FramePayload(image, 2, 4), (V{0x16, 0x56, 0x00, 0x00}));
    // SetupFloat28 and SetupFloat32 share this frame: 1.0 and then 0.0.
    EXPECT_EQ(FramePayload(image, 3, 8), (V{0x81, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(FramePayload(image, 4, 4), (V{0xFF, 0x03, 0xFF, 0x03}));
    EXPECT_EQ(FramePayload(image, 5, 12), (V{0x7C, 0xFD, 0x80, 0x0F, 0x02, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(FramePayload(image, 6, 4), (V{0x34, 0x00, 0x00, 0x03}));
    // The limits of code 53, 1.2 and then -0.55, as device floats.
    EXPECT_EQ(FramePayload(image, 7, 8), (V{0x81, 0x19, 0x99, 0x9A, 0x80, 0x8C, 0xCC, 0xCD}));
}

TEST(DefaultImage, AnImageNeverSetSendsZeros) {
    const DefaultImage image;
    // Payload lengths in frame order, 64 bytes in all. The loop runs to kDefaultImageFrameCount,
    // so a new frame needs its length added here.
    const int lengths[] = {12, 12, 4, 8, 4, 12, 4, 8};
    for (int k = 0; k < kDefaultImageFrameCount; ++k)
        EXPECT_EQ(FramePayload(image, k, lengths[k]), std::vector<uint8_t>(static_cast<size_t>(lengths[k]), 0)) << k;
}

}  // namespace
}  // namespace kr3::link
