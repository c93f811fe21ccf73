#pragma once

// A line per step of the soak on stderr, with --trace: events as they open and close, the
// host's actions, and where the loopback turns wrong and exact again.
namespace soak {

void enableTrace();
bool tracing();
__attribute__((format(printf, 1, 2))) void trace(const char* format, ...);

} // namespace soak
