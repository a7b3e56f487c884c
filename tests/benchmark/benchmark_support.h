#pragma once
// What the benchmarks share: the median of their figures, and a transducer
// prepared over the link itself, block by block, before it is measured.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "transducer_link/device_float.h"
#include "transducer_link/link_channel.h"
#include "transducer_link/memory_map.h"

namespace kr3::benchmark {

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Transducer reals in transmission order, one after another.
inline std::vector<uint8_t> Reals(std::initializer_list<float> values) {
    std::vector<uint8_t> bytes;
    for (const float value : values) {
        const link::DeviceFloat real = link::EncodeDeviceFloat(value);
        bytes.insert(bytes.end(), real.begin(), real.end());
    }
    return bytes;
}

using EepromBlocks = std::vector<std::pair<uint16_t, std::vector<uint8_t>>>;

// Writes each block with "WriteEEPROM"; false at the first that failed.
inline bool WriteBlocks(link::LinkChannel& transducer, const EepromBlocks& blocks) {
    for (const auto& [address, bytes] : blocks) {
        std::copy(bytes.begin(), bytes.end(), transducer.TxData.begin() + 1);
        if (!link::WriteBlock(transducer, {address, static_cast<uint8_t>(bytes.size())})) return false;
    }
    return true;
}

}  // namespace kr3::benchmark
