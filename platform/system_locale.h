#pragma once
// What the program takes from the system locale at start-up.

namespace kr3::platform {

// The system locale's decimal separator; '.' when it is not one plain ASCII
// character, since the number texts work on single bytes.
char SystemLocaleDecimalSeparator();

}  // namespace kr3::platform
