#pragma once

#include <cstdint>

/// The reference server: accepts one connection on `listener` and sends `size` bytes from `data`
/// in 4096-byte pieces, one non-blocking send each, waiting in epoll for space whenever the
/// transport would block; then closes. No queue, no toolkit, nothing between epoll and send.
void ServeOnceBare(int listener, const char* data, int64_t size);
