#pragma once
// The rules of the two limit comparators apart from the widgets: the texts of
// each comparator, the checks of a typed limit or delay, what the save may send
// (whole-second delays that fit their byte, limits that fit the transducer's
// real), the relay-output tests and the control byte. The tab's handlers apply
// them to the fields; the tests run them on plain values.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "configuration_console/limit_comparator_state.h"

namespace kr3::console {

// The four entries of a comparator, in the order of its edits and of the
// save's completeness test.
enum class ComparatorEntry { SwitchOnLimit, SwitchOffLimit, SwitchOnDelay, SwitchOffDelay };
inline constexpr std::array<ComparatorEntry, 4> kComparatorEntries{
    ComparatorEntry::SwitchOnLimit, ComparatorEntry::SwitchOffLimit, ComparatorEntry::SwitchOnDelay,
    ComparatorEntry::SwitchOffDelay};

constexpr int EntryIndex(ComparatorEntry entry) { return static_cast<int>(entry); }
constexpr bool IsLimit(ComparatorEntry entry) {
    return entry == ComparatorEntry::SwitchOnLimit || entry == ComparatorEntry::SwitchOffLimit;
}
long double& ValueOf(ComparatorValues& values, ComparatorEntry entry);
long double ValueOf(const ComparatorValues& values, ComparatorEntry entry);

// --- Texts ---

// What one comparator tells the operator; the arrays follow kComparatorEntries.
struct ComparatorTexts {
    std::array<const char*, 4> conversionError;
    std::array<const char*, 4> outOfRange;
    std::array<const char*, 4> empty;
    const char* noSwitchingOutput;  // the save's relay-output test
    const char* saveQuestion;
    const char* switchOffQuestion;
};

// Comparator 1 at index 0, comparator 2 at index 1.
const ComparatorTexts& TextsOf(int comparator);

inline constexpr const char* kEqualSwitchingLimitsText = "Meze sepnutí a rozepnutí komparátoru nesmí být zcela shodné";
// The read's relay-output test, the same for both comparators.
inline constexpr const char* kNoSwitchingOutputsText = "Připojený převodník neobsahuje spínací výstupy";

// --- Entry checks ---

inline constexpr long double kMaxEntryDelay = 999;

// Limits lie from the range start to the range end as they stand: a falling
// range holds no value at all. A value that is no number is outside.
bool LimitOutOfRange(long double value, long double rangeStart, long double rangeEnd);
bool EntryDelayOutOfRange(long double seconds);

// The check of one entry on leaving its edit, given the edit's text with the
// locale's separator: takes the number into `values` when the text is one
// (else the previous value stays), then tests the value in use. Returns the
// messages in the order they are shown, each followed by the focus going back
// into the edit. Empty texts are not checked at all.
std::vector<std::string> CheckComparatorEntry(int comparator, ComparatorEntry entry, const std::string& text,
                                              ComparatorValues& values, long double rangeStart, long double rangeEnd,
                                              char separator);

// --- Relay outputs ---

// Comparator 1 needs the byte to be exactly 1, comparator 2 needs bit 0 set.
bool SaveFindsSwitchingOutput(int comparator, uint8_t relayOutputsPresent);
// Both reads need the byte to be exactly 1.
bool ReadFindsSwitchingOutputs(uint8_t relayOutputsPresent);

// --- What the save sends ---

inline constexpr long double kMaxStoredDelay = 255;

// To the nearest whole second, ties to the even one (2.5 gives 2, 3.5 gives 4).
long double RoundDelay(long double seconds);
// The delay's byte, or nothing when its rounded value lies outside 0..255 s:
// a wrapped byte would time the relay with some other delay.
std::optional<uint8_t> DelayByte(long double seconds);

struct ComparatorPayload {
    uint8_t switchOnDelay = 0;
    uint8_t switchOffDelay = 0;
    float switchOnLimit = 0;
    float switchOffLimit = 0;
};
struct ComparatorPayloadCheck {
    std::optional<ComparatorPayload> payload;
    // When there is no payload: the first entry that cannot be stored, and why.
    ComparatorEntry refused = ComparatorEntry::SwitchOnLimit;
    std::string message;
};
// The four values as the transducer keeps them, or the first of them it cannot
// keep: a delay outside 0..255 s, a limit that as a single is no finite number
// or does not come back from the transducer as it was sent.
ComparatorPayloadCheck ComparatorPayloadFor(int comparator, const ComparatorValues& values, char separator);

// --- Control byte ---

inline constexpr uint8_t kComparatorEnabledBit = 0x01;
inline constexpr uint8_t kWindowModeBit = 0x02;
inline constexpr const char* kHysteresisMode = "HYSTEREZE";
inline constexpr const char* kWindowMode = "OKNO";

// The transducer's own bits stay as they were read. Any mode text but exactly
// "HYSTEREZE" selects the window.
uint8_t SwitchedOnControl(uint8_t stored, const std::string& modeText);
uint8_t SwitchedOffControl(uint8_t stored);
bool ControlEnabled(uint8_t control);
const char* ControlModeText(uint8_t control);

// --- Display ---

// A value as the edits show it: general format, 10 significant digits.
std::string ComparatorNumberText(long double value, char separator);

}  // namespace kr3::console
