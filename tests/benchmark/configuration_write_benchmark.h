#pragma once
// Whole configuration writes for link_benchmark (configuration_write_benchmark.cpp).

#include <string>

#include "configuration_read_benchmark.h"

namespace kr3::benchmark {

// Runs "linearizováno" writes of a thermocouple K range and prints them, ending
// with the line
//   write ratio: R   the median of write time / its wire-time bound
// The result is the number of writes that failed.
int ReportConfigurationWrites(const std::string& devicePath, const WireBoundFunction& wireBound);

}  // namespace kr3::benchmark
