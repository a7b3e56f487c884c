// The limit comparators' rules on plain values: the messages of the entry
// checks, the delays and limits the save may send, the relay-output tests and
// the control byte.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "configuration_console/limit_comparator_rules.h"
#include "transducer_link/device_float.h"

namespace kr3::console {
namespace {

using Messages = std::vector<std::string>;
using E = ComparatorEntry;

// Takes the pattern by value, so the table's own text keeps its "~" and can be filled in again for
// the other separator: "0~5" gives "0.5" and then "0,5".
std::string local(std::string pattern, char separator) {
    for (char& c : pattern)
        if (c == '~') c = separator;
    return pattern;
}

// --- Entry checks ---

struct EntryCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores only.
    const char* label;
    // Counts from 0, while the messages count from 1: comparator 0 is reported as "komparátoru 1".
    int comparator;
    ComparatorEntry entry;
    std::string text;  // "~" stands for the locale's separator
    // The values held before the entry is checked. A text that does not convert leaves its value
    // as it was here.
    ComparatorValues before;
    long double rangeStart, rangeEnd;
    // The messages in the order they are shown: conversion first, then range, then equal limits.
    // An empty list means the entry was accepted.
    Messages messages;
    // A number that converts is stored even when a message refuses it: "-0~1" below the range 0 to
    // 1 still leaves -0.1.
    long double valueAfter;
};

const ComparatorValues kNothingTyped{};
// In order: switch-on limit, switch-off limit, switch-on delay, switch-off delay. All four differ,
// so a check that read or changed the wrong one would show up in the results.
const ComparatorValues kLimits{0.2L, 0.8L, 5, 7};

const std::vector<EntryCase> kEntryCases{
    {"LimitInsideTheRange", 0, E::SwitchOnLimit, "0~5", kLimits, 0, 1, {}, 0.5L},
    {"BothRangeEndsAreAllowed", 1, E::SwitchOffLimit, "1", kLimits, 0, 1, {}, 1},
    {"LimitBelowTheRange", 0, E::SwitchOnLimit, "-0~1", kLimits, 0, 1,
     {"Mez sepnutí komparátoru 1 mimo měřicí rozsah"}, -0.1L},
    {"LimitAboveTheRange", 1, E::SwitchOffLimit, "1~5", kLimits, 0, 1,
     {"Mez rozepnutí komparátoru 2 mimo měřicí rozsah"}, 1.5L},
    // Start above end holds no value: not even the ends themselves pass.
    {"FallingRangeRefusesEveryLimit", 0, E::SwitchOffLimit, "0~5", kLimits, 1, 0,
     {"Mez rozepnutí komparátoru 1 mimo měřicí rozsah"}, 0.5L},
    {"FallingRangeRefusesItsOwnEnd", 1, E::SwitchOnLimit, "1", kLimits, 1, 0,
     {"Mez sepnutí komparátoru 2 mimo měřicí rozsah"}, 1},
    {"EqualLimits", 0, E::SwitchOffLimit, "0~2", kLimits, 0, 1,
     {"Meze sepnutí a rozepnutí komparátoru nesmí být zcela shodné"}, 0.2L},
    {"EqualLimitsFromTheOtherEdit", 1, E::SwitchOnLimit, "0~8", kLimits, 0, 1,
     {"Meze sepnutí a rozepnutí komparátoru nesmí být zcela shodné"}, 0.8L},
    {"LimitsDifferingInTheLastDigitPass", 0, E::SwitchOffLimit, "0~2000000001", kLimits, 0, 1, {}, 0.2000000001L},
    // Both limits are 0 before anything is typed.
    {"ZeroBeforeTheOtherLimitIsTyped", 0, E::SwitchOnLimit, "0", kNothingTyped, 0, 1,
     {"Meze sepnutí a rozepnutí komparátoru nesmí být zcela shodné"}, 0},
    {"LettersInALimitKeepTheValue", 0, E::SwitchOnLimit, "abc", kLimits, 0, 1,
     {"špatně zadaná mez sepnutí komparátoru 1"}, 0.2L},
    {"Comparator2SwitchOffLimitMessage", 1, E::SwitchOffLimit, "x", kLimits, 0, 1,
     {"špatně zadaná mez rozepnutí komparátoru 2"}, 0.8L},
    // The kept value is tested again: here it lies outside the range now set,
    // and equals the other limit.
    {"KeptLimitTestedAgain", 1, E::SwitchOnLimit, "0~3~", {0.8L, 0.8L, 0, 0}, 0, 0.5L,
     {"špatně zadaná mez sepnutí komparátoru 2", "Mez sepnutí komparátoru 2 mimo měřicí rozsah",
      "Meze sepnutí a rozepnutí komparátoru nesmí být zcela shodné"},
     0.8L},
    {"DelayInsideTheLimits", 0, E::SwitchOnDelay, "999", kLimits, 0, 1, {}, 999},
    {"DelayZero", 1, E::SwitchOffDelay, "0", kLimits, 0, 1, {}, 0},
    {"DelayAbove999", 0, E::SwitchOnDelay, "999~5", kLimits, 0, 1,
     {"Povolená mez pro zpoždění sepnutí je 0 až 999 s"}, 999.5L},
    {"NegativeDelay", 1, E::SwitchOffDelay, "-1", kLimits, 0, 1,
     {"Povolená mez pro zpoždění rozepnutí je 0 až 999 s"}, -1},
    // Accepted with only a warning: the save refuses it later.
    {"DelayAboveAByteIsNoEntryError", 0, E::SwitchOffDelay, "300", kLimits, 0, 1, {}, 300},
    {"LettersInADelayKeepThePreviousValue", 0, E::SwitchOnDelay, "pět", kLimits, 0, 1,
     {"špatně zadaná mez zpoždění sepnutí"}, 5},
    {"KeptDelayTestedAgain", 1, E::SwitchOnDelay, "5s", {0, 1, 1200, 0}, 0, 1,
     {"špatně zadaná mez zpoždění sepnutí", "Povolená mez pro zpoždění sepnutí je 0 až 999 s"}, 1200},
    {"Comparator2SwitchOffDelayMessage", 1, E::SwitchOffDelay, "?", kLimits, 0, 1,
     {"špatně zadaná mez zpoždění rozepnutí"}, 7},
    {"EmptyTextIsNotChecked", 0, E::SwitchOnLimit, "", kLimits, 1, 0, {}, 0.2L},
};

class ComparatorEntryChecks : public ::testing::TestWithParam<EntryCase> {};

// The separator is handed to the check as an argument, so both locales run here without changing
// the process-wide setting.
TEST_P(ComparatorEntryChecks, MessagesAndTheValueInUse) {
    const EntryCase& row = GetParam();
    for (const char separator : {'.', ','}) {
        // The check changes the values in place. Without a fresh copy the "," pass would start
        // from the number stored by the "." pass.
        ComparatorValues values = row.before;
        const Messages shown = CheckComparatorEntry(row.comparator, row.entry, local(row.text, separator), values,
                                                    row.rangeStart, row.rangeEnd, separator);
        EXPECT_EQ(shown, row.messages) << separator;
        // An exact comparison in long double: the conversion has to reach the same value as the
        // literal in the table, with nothing lost through a narrower type.
        EXPECT_EQ(ValueOf(values, row.entry), row.valueAfter) << separator;
        // Only the entry's own value changes.
        for (const ComparatorEntry other : kComparatorEntries)
            if (other != row.entry) {
                // For a row that types a switch-on delay, for example, both limits and the
                // switch-off delay must still equal what the row started with.
                EXPECT_EQ(ValueOf(values, other), ValueOf(row.before, other)) << separator;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ComparatorEntryChecks, ::testing::ValuesIn(kEntryCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A number with the other locale's separator is no number: the field's text
// is rewritten before it gets here.
TEST(ComparatorEntryCheck, ConvertsWithTheLocalesSeparatorOnly) {
    ComparatorValues values = kLimits;
    // Only the conversion message is expected, because the kept 0.2 lies inside 0 to 1 and differs
    // from the other limit, 0.8, when it is tested again.
    EXPECT_EQ(CheckComparatorEntry(0, E::SwitchOnLimit, "0.5", values, 0, 1, ','),
              Messages{"špatně zadaná mez sepnutí komparátoru 1"});
    EXPECT_EQ(values.SwitchOnLimit, 0.2L);
}

// --- What the save sends ---

TEST(ComparatorDelays, WholeSecondsTiesToEvenWithinAByte) {
    struct Row {
        long double seconds;
        // Empty when the rounded delay does not fit into 0 to 255.
        std::optional<int> byte;
    };
    // The range is judged after rounding. So -0.5 rounds to 0 and passes while -0.6 rounds to -1
    // and is refused; 254.5 goes to the even 254, but 255.5 goes to 256 and is refused. The 1e4000
    // row needs a refusal without a conversion to an integer type, none of which could hold it.
    const std::vector<Row> rows{
        {0, 0},           {2.5L, 2},        {3.5L, 4},       {0.5L, 0},        {1.5L, 2},
        {2.4999L, 2},     {2.5001L, 3},     {-0.4L, 0},      {-0.5L, 0},       {-0.6L, std::nullopt},
        {-1, std::nullopt}, {254.5L, 254},  {255, 255},      {255.4L, 255},    {255.5L, std::nullopt},
        {256, std::nullopt}, {300, std::nullopt}, {999, std::nullopt}, {1e4000L, std::nullopt},
    };
    for (const Row& row : rows) {
        const std::optional<uint8_t> byte = DelayByte(row.seconds);
        // Has to stop the test on a mismatch, because the comparison below reads the expected byte
        // after looking only at the actual one.
        ASSERT_EQ(byte.has_value(), row.byte.has_value()) << row.seconds;
        if (byte) {
            EXPECT_EQ(*byte, *row.byte) << row.seconds;
        }
    }
    // Rounding alone sets no limits: negative results and results above 255 come back as they are,
    // and it is DelayByte that refuses them.
    EXPECT_EQ(RoundDelay(-2.5L), -2);
    EXPECT_EQ(RoundDelay(300.5L), 300);
}

struct PayloadCase {
    const char* label;
    int comparator;
    ComparatorValues values;
    char separator;
    // The message quotes the delay as typed, not as rounded: 255.5 appears as "255,5" in a ","
    // locale, although 256 is what fails to fit.
    std::string refusal;  // empty: the payload below is sent
    // Compared only when a refusal is expected, so it has no effect in the rows that are sent.
    ComparatorEntry refused;
    // Delays come first here and limits second, the reverse of ComparatorValues: {0.1, 0.9, 2.5,
    // 3.5} is sent as {2, 4, 0.1, 0.9}.
    ComparatorPayload payload;
};

// Both limits are checked before either delay. The last row has an infinite switch-off limit and a
// switch-on delay of 300 s, and only the limit is reported.
const std::vector<PayloadCase> kPayloadCases{
    {"Sendable", 0, {0.1L, 0.9L, 2.5L, 3.5L}, '.', "", E::SwitchOnLimit, {2, 4, 0.1f, 0.9f}},
    {"LargestDelays", 1, {-0.5L, 1, 255.4L, 254.5L}, '.', "", E::SwitchOnLimit, {255, 254, -0.5f, 1.0f}},
    {"DelayThatWouldWrap", 0, {0.1L, 0.9L, 300, 3}, '.',
     "Zpoždění sepnutí komparátoru 1 nelze uložit: 300 s je mimo rozsah převodníku 0 až 255 s", E::SwitchOnDelay, {}},
    {"DelayRoundingUpTo256", 1, {0.1L, 0.9L, 3, 255.5L}, ',',
     "Zpoždění rozepnutí komparátoru 2 nelze uložit: 255,5 s je mimo rozsah převodníku 0 až 255 s",
     E::SwitchOffDelay, {}},
    {"NegativeDelay", 0, {0.1L, 0.9L, 3, -2}, '.',
     "Zpoždění rozepnutí komparátoru 1 nelze uložit: -2 s je mimo rozsah převodníku 0 až 255 s", E::SwitchOffDelay,
     {}},
    // An erased EEPROM reads back as about -1.7E38: too large to go back.
    {"LimitBeyondTheTransducersReal", 0, {-1.701411733e38L, 0.9L, 3, 3}, ',',
     "Mez sepnutí komparátoru 1 nelze uložit: hodnotu -1,701411733E38 převodník neuchová", E::SwitchOnLimit, {}},
    {"LimitBeyondTheSingle", 1, {0.1L, 1e39L, 3, 3}, '.',
     "Mez rozepnutí komparátoru 2 nelze uložit: hodnotu 1E39 převodník neuchová", E::SwitchOffLimit, {}},
    {"LimitNotANumber", 1, {NAN, 0.5L, 3, 3}, '.',
     "Mez sepnutí komparátoru 2 nelze uložit: hodnotu NAN převodník neuchová", E::SwitchOnLimit, {}},
    {"LimitsBeforeDelays", 0, {0.1L, INFINITY, 300, 3}, '.',
     "Mez rozepnutí komparátoru 1 nelze uložit: hodnotu INF převodník neuchová", E::SwitchOffLimit, {}},
};

class ComparatorPayloads : public ::testing::TestWithParam<PayloadCase> {};

// The result holds either a payload or a message with the refused entry. A refused set of values
// yields no payload at all, not even for the entries that would fit.
TEST_P(ComparatorPayloads, SentOrRefusedBeforeAnythingGoesOut) {
    const PayloadCase& row = GetParam();
    const ComparatorPayloadCheck check = ComparatorPayloadFor(row.comparator, row.values, row.separator);
    if (row.refusal.empty()) {
        // Stops here when there is no payload, since the lines below dereference it.
        ASSERT_TRUE(check.payload.has_value()) << check.message;
        EXPECT_EQ(check.payload->switchOnDelay, row.payload.switchOnDelay);
        EXPECT_EQ(check.payload->switchOffDelay, row.payload.switchOffDelay);
        EXPECT_EQ(check.payload->switchOnLimit, row.payload.switchOnLimit);
        EXPECT_EQ(check.payload->switchOffLimit, row.payload.switchOffLimit);
    } else {
        EXPECT_FALSE(check.payload.has_value());
        EXPECT_EQ(check.message, row.refusal);
        EXPECT_EQ(check.refused, row.refused);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ComparatorPayloads, ::testing::ValuesIn(kPayloadCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The largest limit that is refused and the largest that is kept lie on both
// sides of the transducer's exponent limit.
TEST(ComparatorLimits, KeptExactlyWhenTheTransducerGivesThemBack) {
    // The largest single below 2^126, one step of 2^102 under it.
    const float largest = std::nextafter(0x1p126f, 0.0f);
    // 1e-40 lies below the smallest normal single, about 1.18e-38, and still has to survive
    // encoding and decoding unchanged, as does 0.
    for (const long double value : {static_cast<long double>(largest), -static_cast<long double>(largest), 1e-40L, 0.0L}) {
        const ComparatorPayloadCheck check = ComparatorPayloadFor(0, {value, 0.5L, 1, 1}, '.');
        ASSERT_TRUE(check.payload.has_value()) << value;
        EXPECT_EQ(link::DecodeDeviceFloat(link::EncodeDeviceFloat(check.payload->switchOnLimit)),
                  static_cast<float>(value));
    }
    // The limit is judged after narrowing to a single. Singles just below 2^126 are 2^102 (about
    // 5e30) apart, so 2^126 - 1e20 narrows to 2^126 itself and is refused although the long double
    // value is smaller.
    for (const long double value : {0x1p126L, -0x1p126L, 0x1p126L - 1e20L}) {
        EXPECT_FALSE(ComparatorPayloadFor(0, {value, 0.5L, 1, 1}, '.').payload.has_value()) << value;
    }
}

// --- Relay outputs and control byte ---

TEST(ComparatorRelayOutputs, WhichComparatorsTheByteAllows) {
    struct Row {
        uint8_t present;
        bool save1, save2, read;
    };
    // A byte of 1 allows both comparators to be saved. 3 and 0xFF allow only the second, 0 and 2
    // neither. The read passes in the same rows as the save of the first comparator.
    const std::vector<Row> rows{
        {1, true, true, true},   {3, false, true, false},  {0, false, false, false},
        {2, false, false, false}, {0xFF, false, true, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SaveFindsSwitchingOutput(0, row.present), row.save1) << int(row.present);
        EXPECT_EQ(SaveFindsSwitchingOutput(1, row.present), row.save2) << int(row.present);
        EXPECT_EQ(ReadFindsSwitchingOutputs(row.present), row.read) << int(row.present);
    }
}

// Switching on sets bit 0 and writes the mode to bit 1: cleared for exactly "HYSTEREZE", set for
// any other text, including lower case, a trailing blank and an empty string. With 0xFE stored,
// bit 0 is set and bit 1 cleared, which gives 0xFD.
TEST(ComparatorControlByte, OnlyTheEnableAndModeBitsChange) {
    struct Row {
        uint8_t stored;
        std::string mode;
        uint8_t switchedOn;
    };
    const std::vector<Row> rows{
        {0x00, "HYSTEREZE", 0x01}, {0xFE, "HYSTEREZE", 0xFD}, {0xA4, "OKNO", 0xA7},
        {0x03, "HYSTEREZE", 0x01}, {0x00, "hystereze", 0x03}, {0x00, "HYSTEREZE ", 0x03},
        {0x00, "", 0x03},          {0x5A, "cokoli", 0x5B},
    };
    for (const Row& row : rows) EXPECT_EQ(SwitchedOnControl(row.stored, row.mode), row.switchedOn) << row.mode;
    // Switching off clears bit 0 alone, so the stored mode survives: 0xA7 becomes 0xA6 with bit 1
    // still set.
    EXPECT_EQ(SwitchedOffControl(0xFF), 0xFE);
    EXPECT_EQ(SwitchedOffControl(0xA7), 0xA6);
    EXPECT_EQ(SwitchedOffControl(0x02), 0x02);

    EXPECT_TRUE(ControlEnabled(0x01));
    EXPECT_FALSE(ControlEnabled(0xFE));
    // The mode is read from bit 1 whether or not the comparator is enabled: 0x02 has bit 0 clear
    // and still reads "OKNO".
    EXPECT_STREQ(ControlModeText(0x02), "OKNO");
    EXPECT_STREQ(ControlModeText(0xFD), "HYSTEREZE");
}

TEST(ComparatorDisplay, TenSignificantDigitsFromTheSingle) {
    // The single nearest to 0.1 is about 0.10000000149, which shows in the tenth digit. 5 and
    // -0.25 are exact in a single and appear without trailing zeros.
    EXPECT_EQ(ComparatorNumberText(static_cast<long double>(0.1f), '.'), "0.1000000015");
    EXPECT_EQ(ComparatorNumberText(static_cast<long double>(0.1f), ','), "0,1000000015");
    EXPECT_EQ(ComparatorNumberText(5, ','), "5");
    EXPECT_EQ(ComparatorNumberText(static_cast<long double>(-0.25f), '.'), "-0.25");
}

}  // namespace
}  // namespace kr3::console
