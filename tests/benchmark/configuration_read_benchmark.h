#pragma once
// Whole configuration reads for link_benchmark (configuration_read_benchmark.cpp).

#include <functional>
#include <string>
#include <vector>

namespace kr3::benchmark {

struct ReadSample {
    double seconds;  // from the press of Precist until the read has ended
    double bound;    // the wire-time bound summed over the read's exchanges
    int exchanges;
    double ratio() const { return seconds / bound; }
};

struct ReadRun {
    std::vector<ReadSample> samples;  // the reads that completed
    int failures = 0;                 // reads that did not
};

// The wire-time bound of one exchange from the bytes that went each way.
using WireBoundFunction = std::function<double(int requestBytes, int replyBytes)>;

// `reads` configuration reads through the whole program on the transducer at
// devicePath (COM1), after writing it a thermocouple K configuration. Needs a
// QApplication.
ReadRun RunConfigurationReads(const std::string& devicePath, int reads, const WireBoundFunction& wireBound);

// Runs the reads and prints them, ending with the line
//   read ratio: R   the median of read time / its wire-time bound
// The result is the number of reads that failed.
int ReportConfigurationReads(const std::string& devicePath, const WireBoundFunction& wireBound);

}  // namespace kr3::benchmark
