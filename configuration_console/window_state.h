#pragma once
// The main window's state, one plain struct per workflow. The window owns one
// of each for the whole run; each workflow's file works on its own struct and
// reads the others where the workflow needs them (the write reads what the
// entry checks decided, for instance).

#include <cstdint>
#include <string>

namespace kr3::console {

// What the entry checks of "Konfigurace" decide and remember between checks.
struct EntryCheckState {
    // The allowed interval of both range ends; the checks use and change it.
    long double AllowedLow = 0;
    long double AllowedHigh = 0;
    uint8_t AllowedReversed = 0;
    uint8_t StartOutOfRange = 0;
    uint8_t EndOutOfRange = 0;
    long double MinimumSpan = 0.003L;
    uint8_t SpanTooSmall = 0;
    std::string RangeUnitText;
    uint8_t DotDecimalLocale = 0;
    uint8_t EntryIncomplete = 0;
    uint8_t LinearizationFileChosen = 0;
    // The linearization choice as last shown while no exchange waited; a pick
    // of "ze souboru" during a wait goes back to it.
    std::string LinearizationShown;
};

// The configuration values that the read restores and the write sends.
struct ConfigurationValues {
    long double RangeStart = 0;
    long double RangeEnd = 0;
    long double DampingTime = 0;
    float DampingTimeSingle = 0;  // the copy the write sends; NaN when no single holds the time
    float FilterCoefficient = 0;
    uint8_t InputRangeCode = 0;
    uint8_t InputTypeCode = 0;
    // The read's conversion of a stored range end back into the characteristic's argument.
    long double InverseTarget = 0;
    long double InverseResult = 0;
};

// The user note: whether its exchanges move the main progress bar.
struct NoteState {
    uint8_t NoteProgressShown = 0;
};

}  // namespace kr3::console
