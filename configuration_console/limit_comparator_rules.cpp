/*
 * Turns what the operator typed for a comparator into numbers, those numbers into what the
 * transducer stores, and the transducer's control byte into an enable state and a mode text.
 * CheckComparatorEntry writes into the caller's ComparatorValues, and ComparatorPayloadFor later
 * converts those same values without seeing any text. The two steps have different bounds: a delay
 * of 300 s passes the entry check but is refused for the payload. Nothing is remembered between
 * calls, and refusals come back as texts for the caller to show.
 */
#include "configuration_console/limit_comparator_rules.h"

#include <cmath>

#include "platform/number_text.h"
#include "transducer_link/device_float.h"

namespace kr3::console {

namespace {

// The initialisers are positional: conversion errors, range errors and empty-edit texts, each in
// kComparatorEntries order, then the three single texts. All are plain strings, so a swapped pair
// would still compile and show the wrong message.
constexpr std::array<ComparatorTexts, kComparatorCount> kTexts{{
    {{"špatně zadaná mez sepnutí komparátoru 1", "špatně zadaná mez rozepnutí komparátoru 1",
      "špatně zadaná mez zpoždění sepnutí", "špatně zadaná mez zpoždění rozepnutí"},
     {"Mez sepnutí komparátoru 1 mimo měřicí rozsah", "Mez rozepnutí komparátoru 1 mimo měřicí rozsah",
      "Povolená mez pro zpoždění sepnutí je 0 až 999 s", "Povolená mez pro zpoždění rozepnutí je 0 až 999 s"},
     {"Není zadána mez sepnutí komparátoru 1", "Není zadána mez rozepnutí komparátoru 1",
      "Není zadán čas zpoždění sepnutí komparátoru 1", "Není zadán čas zpoždění rozepnutí komparátoru 1"},
     "Připojený převodník neobsahuje spínací výstupy",
     "Opravdu se má zapsat konfigurace Relé 1 ?",
     "Opravdu se má vypnout mezní komparátor 1 ?"},
    {{"špatně zadaná mez sepnutí komparátoru 2", "špatně zadaná mez rozepnutí komparátoru 2",
      "špatně zadaná mez zpoždění sepnutí", "špatně zadaná mez zpoždění rozepnutí"},
     {"Mez sepnutí komparátoru 2 mimo měřicí rozsah", "Mez rozepnutí komparátoru 2 mimo měřicí rozsah",
      "Povolená mez pro zpoždění sepnutí je 0 až 999 s", "Povolená mez pro zpoždění rozepnutí je 0 až 999 s"},
     {"Není zadána mez sepnutí komparátoru 2", "Není zadána mez rozepnutí komparátoru 2",
      "Není zadán čas zpoždění sepnutí komparátoru 2", "Není zadán čas zpoždění rozepnutí komparátoru 2"},
     "Připojený převodník neobsahuje spínací výstup 2",
     "Opravdu se má zapsat konfigurace Relé 2 ?",
     "Opravdu se má vypnout mezní komparátor 2 ?"},
}};

// How the save's refusals name an entry, before " komparátoru N".
constexpr std::array<const char*, 4> kEntryNames{"Mez sepnutí", "Mez rozepnutí", "Zpoždění sepnutí",
                                                 "Zpoždění rozepnutí"};

// Turns the conversion exception into an empty result, so a mistyped text becomes an ordinary
// branch for the caller. Other exceptions pass through.
std::optional<long double> numberOf(const std::string& text, char separator) {
    try {
        return platform::StrToFloat(text, separator);
    } catch (const platform::ConversionError&) {
        return std::nullopt;
    }
}

// The comparator index counts from 0, the operator's numbering from 1, so index 0 reads
// "komparátoru 1".
std::string entryName(int comparator, ComparatorEntry entry) {
    return std::string(kEntryNames[static_cast<size_t>(EntryIndex(entry))]) + " komparátoru " +
           std::to_string(comparator + 1);
}

// Shows the delay before rounding: 255.5 is refused because it rounds to 256, yet the text says
// 255.5.
std::string delayRefusal(int comparator, ComparatorEntry entry, long double seconds, char separator) {
    return entryName(comparator, entry) + " nelze uložit: " + ComparatorNumberText(seconds, separator) +
           " s je mimo rozsah převodníku 0 až 255 s";
}

std::string limitRefusal(int comparator, ComparatorEntry entry, long double value, char separator) {
    return entryName(comparator, entry) + " nelze uložit: hodnotu " + ComparatorNumberText(value, separator) +
           " převodník neuchová";
}

}  // namespace

namespace {

// One switch serves both overloads of ValueOf: for const values, auto& deduces a const reference.
// The last entry leaves the switch, so every path ends in a return.
template <class Values>
auto& valueIn(Values& values, ComparatorEntry entry) {
    switch (entry) {
        case ComparatorEntry::SwitchOnLimit:
            return values.SwitchOnLimit;
        case ComparatorEntry::SwitchOffLimit:
            return values.SwitchOffLimit;
        case ComparatorEntry::SwitchOnDelay:
            return values.SwitchOnDelay;
        case ComparatorEntry::SwitchOffDelay:
            break;
    }
    return values.SwitchOffDelay;
}

}  // namespace

// The reference points into the caller's struct, so assigning through it changes the stored value.
long double& ValueOf(ComparatorValues& values, ComparatorEntry entry) { return valueIn(values, entry); }
long double ValueOf(const ComparatorValues& values, ComparatorEntry entry) { return valueIn(values, entry); }

// An index outside the table throws std::out_of_range; a negative one becomes a huge size_t and
// ends the same way.
const ComparatorTexts& TextsOf(int comparator) { return kTexts.at(static_cast<size_t>(comparator)); }

// --- Entry checks ---

bool LimitOutOfRange(long double value, long double rangeStart, long double rangeEnd) {
    // The negation matters for NaN: each comparison with it is false, so the value counts as
    // outside. Testing for below or above instead would let it pass.
    return !(rangeStart <= value && value <= rangeEnd);
}

bool EntryDelayOutOfRange(long double seconds) { return !(seconds >= 0 && seconds <= kMaxEntryDelay); }

std::vector<std::string> CheckComparatorEntry(int comparator, ComparatorEntry entry, const std::string& text,
                                              ComparatorValues& values, long double rangeStart, long double rangeEnd,
                                              char separator) {
    std::vector<std::string> messages;
    if (text.empty()) return messages;
    const ComparatorTexts& texts = TextsOf(comparator);
    const size_t k = static_cast<size_t>(EntryIndex(entry));
    long double& value = ValueOf(values, entry);
    // A text that is no number leaves the previous value in use, and the
    // tests below still run on it.
    if (const std::optional<long double> number = numberOf(text, separator)) {
        // Stored before the range test, so a value that is then reported as out of range stays in
        // use.
        value = *number;
    } else {
        messages.emplace_back(texts.conversionError[k]);
    }
    // With a range of 0 to 100 and a previous limit of 150, typing "abc" gives two messages: the
    // conversion error and the range error for 150.
    const bool outside = IsLimit(entry) ? LimitOutOfRange(value, rangeStart, rangeEnd) : EntryDelayOutOfRange(value);
    if (outside) messages.emplace_back(texts.outOfRange[k]);
    // Compares both limits whichever was edited. Both start at 0, so entering 0 as the first limit
    // already brings this message.
    if (IsLimit(entry) && values.SwitchOnLimit == values.SwitchOffLimit)
        messages.emplace_back(kEqualSwitchingLimitsText);
    return messages;
}

// --- Relay outputs ---

bool SaveFindsSwitchingOutput(int comparator, uint8_t relayOutputsPresent) {
    // A byte of 3 fails for comparator 1 and passes for comparator 2.
    return comparator == 0 ? relayOutputsPresent == 1 : (relayOutputsPresent & 0x01) != 0;
}

bool ReadFindsSwitchingOutputs(uint8_t relayOutputsPresent) { return relayOutputsPresent == 1; }

// --- What the save sends ---

long double RoundDelay(long double seconds) {
    // Written out rather than left to the floating-point environment's
    // rounding mode, which a library could have changed.
    if (!std::isfinite(seconds)) return seconds;
    // floor keeps the fraction between 0 and 1 for negative values too: -0.4 gives -1 and 0.6,
    // which rounds up to 0.
    long double whole = std::floor(seconds);
    const long double fraction = seconds - whole;
    // fmod keeps the sign of its argument, so an odd negative number gives -1; comparing with 0
    // catches both signs.
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0)) whole += 1;
    return whole;
}

std::optional<uint8_t> DelayByte(long double seconds) {
    const long double whole = RoundDelay(seconds);
    // The test follows the rounding, so 255.4 is kept as 255 and -0.5 as 0. It also stops NaN and
    // infinities, whose conversion to an integer would be undefined.
    if (!(whole >= 0 && whole <= kMaxStoredDelay)) return std::nullopt;
    return static_cast<uint8_t>(whole);
}

// Collects into a local payload and hands it over only after all four entries have passed, so a
// refusal never exposes a partly filled one.
ComparatorPayloadCheck ComparatorPayloadFor(int comparator, const ComparatorValues& values, char separator) {
    ComparatorPayloadCheck check;
    ComparatorPayload payload;
    for (const ComparatorEntry entry : kComparatorEntries) {
        const long double value = ValueOf(values, entry);
        bool storable = false;
        if (IsLimit(entry)) {
            if (const std::optional<float> single = link::ToDeviceSingle(value)) {
                storable = true;
                (entry == ComparatorEntry::SwitchOnLimit ? payload.switchOnLimit : payload.switchOffLimit) = *single;
            }
        } else if (const std::optional<uint8_t> byte = DelayByte(value)) {
            storable = true;
            (entry == ComparatorEntry::SwitchOnDelay ? payload.switchOnDelay : payload.switchOffDelay) = *byte;
        }
        if (!storable) {
            check.refused = entry;
            check.message = IsLimit(entry) ? limitRefusal(comparator, entry, value, separator)
                                           : delayRefusal(comparator, entry, value, separator);
            return check;
        }
    }
    check.payload = payload;
    return check;
}

// --- Control byte ---

uint8_t SwitchedOnControl(uint8_t stored, const std::string& modeText) {
    // With HYSTEREZE a stored 0xF2 becomes 0xF1, with OKNO 0xF3; the upper six bits are untouched.
    uint8_t control = static_cast<uint8_t>(stored | kComparatorEnabledBit);
    if (modeText == kHysteresisMode) {
        control = static_cast<uint8_t>(control & ~kWindowModeBit);
    } else {
        control = static_cast<uint8_t>(control | kWindowModeBit);
    }
    return control;
}

// The mode bit survives switching off: 0x03 becomes 0x02, which ControlModeText still reports as
// OKNO.
uint8_t SwitchedOffControl(uint8_t stored) { return static_cast<uint8_t>(stored & ~kComparatorEnabledBit); }

bool ControlEnabled(uint8_t control) { return (control & kComparatorEnabledBit) != 0; }

const char* ControlModeText(uint8_t control) {
    return (control & kWindowModeBit) != 0 ? kWindowMode : kHysteresisMode;
}

// --- Display ---

std::string ComparatorNumberText(long double value, char separator) {
    // Limits that differ only beyond the tenth digit look alike here, although the equality test
    // in CheckComparatorEntry tells them apart.
    return platform::FloatToStrGeneral(value, 10, separator);
}

}  // namespace kr3::console
