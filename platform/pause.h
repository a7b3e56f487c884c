#pragma once
// A blocking pause of the GUI thread, where the transducer needs the line quiet
// for a moment (the link's 50/1/200 ms, the 100 ms after a default-image frame).

namespace kr3::platform {

void BlockingPause(int milliseconds);

}  // namespace kr3::platform
