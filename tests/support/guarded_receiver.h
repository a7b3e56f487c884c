#pragma once
// The reply parser's buffers with guard bytes around them, so that a write past
// either buffer shows up even where the sanitizers' redzones would not. Plain
// C++ without Qt or gtest: the fuzz target uses it too.

#include <algorithm>
#include <array>
#include <cstdint>

#include "transducer_link/reply_parser.h"

namespace kr3::test {

struct GuardedReceiver {
    static constexpr uint8_t kGuard = 0xA5;
    std::array<uint8_t, 16> guardBefore;
    link::FrameBuffer RxFrame{};
    std::array<uint8_t, 16> guardBetween;
    link::RxDataBuffer RxData{};
    std::array<uint8_t, 16> guardAfter;
    uint8_t RxPos = 0;
    uint8_t LinkError = 0;
    uint8_t ReplyComplete = 0;
    link::TCircleCharBuffer queue{&RxPos};
    link::ReplyParser parser{link::ReplyBuffers{RxFrame, RxPos, RxData, LinkError, ReplyComplete}};

    GuardedReceiver() {
        guardBefore.fill(kGuard);
        guardBetween.fill(kGuard);
        guardAfter.fill(kGuard);
    }
    bool guardsIntact() const {
        auto intact = [](const auto& g) { return std::all_of(g.begin(), g.end(), [](uint8_t b) { return b == kGuard; }); };
        return intact(guardBefore) && intact(guardBetween) && intact(guardAfter);
    }
    void deliver(const uint8_t* data, int32_t size) { link::ReceiveDelivery(queue, parser, data, size); }
    bool accepted() const { return ReplyComplete == 1 && LinkError == 0; }
};

}  // namespace kr3::test
