#pragma once
// What "Uložit vše do převodníku" keeps between its steps and leaves behind
// for the next write: the window owns one instance for the whole run.

#include <cstdint>

#include "configuration_console/configuration_write_rules.h"
#include "configuration_console/interval_table.h"
#include "linearization/polynomial_fit.h"
#include "transducer_link/default_image.h"
#include "transducer_link/output_scaling.h"

namespace kr3::console {

struct ConfigurationWriteState {
    uint8_t RangeInverted = 0;
    // Largest input magnitude in volts that the range needs.
    long double NeededInputSpan = 0;
    uint8_t RangeInputTypeCode = 0;
    // What ZapisKonfigurace sends; zadHodPuvodni prepares its range blocks.
    ConfigurationRecord record;
    link::OutputCalibration calibration;
    link::DefaultImage image;
    IntervalTable table;
    // The results of the least-squares polynomial over a point file.
    lin::PolynomialTables polynomial;
    // A write is under way: the calibration tab's button runs the write too,
    // and must not start a second one inside the first one's wait.
    bool running = false;
};

}  // namespace kr3::console
