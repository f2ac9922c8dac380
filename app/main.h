#pragma once
// The program: start-up, the contents page as its main loop, shutdown, and exit code 0.

namespace app {
[[noreturn]] void main();
}  // namespace app
