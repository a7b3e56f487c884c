#pragma once
// What the block readers and writers see of the link: the request payload, the
// reply, the error flag and one exchange. The link's exchange with its port and
// timer implements it; keeping the blocks on this interface lets them live in
// the core, away from the port, and lets a test stand in for the transducer.

#include <cstdint>
#include <string>

#include "transducer_link/frames.h"
#include "transducer_link/memory_map.h"
#include "transducer_link/reply_parser.h"

namespace kr3::link {

class LinkChannel {
public:
    virtual ~LinkChannel() = default;

    // Builds the named request from TxData[1..len].
    virtual void PrepareCommand(const std::string& name, int32_t value, uint8_t len) = 0;
    // One exchange with the request last prepared; the outcome is in LinkError
    // and, when it is 0, in RxData.
    virtual void SendCommand() = 0;
    // One "ReadEEPROM" / "ReadRAM" of `len` bytes at `address`.
    virtual void ReadKonst(uint16_t address, uint8_t len) = 0;
    virtual void ReadVar(uint16_t address, uint8_t len) = 0;

    // Request payload, positions 0..50 (a write's data at 1..Len).
    FrameBuffer TxData{};
    // Reply data, positions 1..51 (1 and 2 are the status bytes); index 0 unused.
    RxDataBuffer RxData{};
    // 1 when the last request failed or its reply was rejected.
    uint8_t LinkError = 0;
};

// The one transfer step of every block: "WriteEEPROM" of TxData[1..length] at
// the frame's address. True when the exchange left LinkError clear.
bool WriteBlock(LinkChannel& link, Frame frame);
// "ReadEEPROM" of the frame into RxData; true when the reply was accepted.
bool ReadBlock(LinkChannel& link, Frame frame);
// "ReadRAM" of the frame into RxData; true when the reply was accepted.
bool ReadRamBlock(LinkChannel& link, Frame frame);

// A command without data ("Stop", "Continue", "Reset"); true when answered.
bool SendPlainCommand(LinkChannel& link, const std::string& name);

}  // namespace kr3::link
