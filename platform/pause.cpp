/*
 * Sleeps the calling thread for the given milliseconds; zero or a negative value returns at once.
 */
#include "platform/pause.h"

#include <chrono>
#include <thread>

namespace kr3::platform {

void BlockingPause(int milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace kr3::platform
