#pragma once
// The test's own end of the simulator's pseudo-terminal and its own request
// encoder, written apart from both the program's link and the simulator, so that
// a test cannot pass by sharing a mistake with either.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kr3::sim::testing {

using Bytes = std::vector<uint8_t>;
using Address = std::array<uint8_t, 5>;
inline constexpr Address kSomeAddress{0x9A, 0x21, 0x00, 0x37, 0x05};

inline uint16_t Crc(const Bytes& b) {
    uint16_t c = 0xFFFF;
    for (uint8_t x : b) {
        c ^= x;
        for (int i = 0; i < 8; ++i) c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : static_cast<uint16_t>(c >> 1);
    }
    return c;
}

inline uint8_t Xor(const Bytes& b, size_t from, size_t to) {
    uint8_t x = 0;
    for (size_t i = from; i < to; ++i) x ^= b[i];
    return x;
}

// What to spoil in an encoded request.
enum class Spoil { Nothing, CheckByte, ZeroByte, CrcLow, CrcHigh };

inline Bytes Request(uint8_t command, const Bytes& data, Address address = kSomeAddress,
                     Spoil spoil = Spoil::Nothing) {
    Bytes f{0xFF, 0xFF, 0x82};
    f.insert(f.end(), address.begin(), address.end());
    f.push_back(command);
    f.push_back(static_cast<uint8_t>(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(static_cast<uint8_t>(Xor(f, 2, f.size()) ^ (spoil == Spoil::CheckByte ? 0x01 : 0x00)));
    f.push_back(spoil == Spoil::ZeroByte ? 0x10 : 0x00);
    const uint16_t crc = Crc(f);
    f.push_back(static_cast<uint8_t>((crc & 0xFF) ^ (spoil == Spoil::CrcLow ? 0x01 : 0x00)));
    f.push_back(static_cast<uint8_t>((crc >> 8) ^ (spoil == Spoil::CrcHigh ? 0x80 : 0x00)));
    return f;
}

inline Bytes Reply(uint8_t command, const Bytes& data, Address address = kSomeAddress) {
    Bytes f{0xFF, 0xFF, 0x86};
    f.insert(f.end(), address.begin(), address.end());
    f.push_back(command);
    f.push_back(static_cast<uint8_t>(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(Xor(f, 2, f.size()));
    return f;
}

// The slave side, opened the way a serial program opens it.
class RawPort {
public:
    explicit RawPort(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) throw std::runtime_error("cannot open " + path);
        termios t{};
        tcgetattr(fd_, &t);
        cfmakeraw(&t);
        tcsetattr(fd_, TCSANOW, &t);
        tcflush(fd_, TCIOFLUSH);
    }
    ~RawPort() { ::close(fd_); }
    RawPort(const RawPort&) = delete;
    RawPort& operator=(const RawPort&) = delete;

    void write(const Bytes& bytes) {
        if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("short write");
    }

    // Reads until `count` bytes arrived or `timeoutMs` passed. `reads` counts the
    // read() calls that returned something (deliveries).
    Bytes read(size_t count, int timeoutMs, int* reads = nullptr) {
        Bytes got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (got.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            uint8_t buf[256];
            const ssize_t n = ::read(fd_, buf, std::min(sizeof buf, count - got.size()));
            if (n > 0) {
                got.insert(got.end(), buf, buf + n);
                if (reads) ++*reads;
            }
        }
        return got;
    }

private:
    int fd_ = -1;
};

}  // namespace kr3::sim::testing
