#pragma once
// stub: built by its own issue; delete when it lands.
// The FFT object; start-up creates the one the program uses.

namespace acquisition {
class clsFourier {};
}  // namespace acquisition
