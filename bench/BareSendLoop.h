#pragma once

#include <cstdint>

/// The reference server: accepts one connection on `listener` and sends `size` bytes from `data`
/// in 4096-byte pieces, one non-blocking send each, waiting in epoll for space whenever the
/// transport would block; then closes. No queue, no toolkit, nothing between epoll and send.
void ServeOnceBare(int listener, const char* data, int64_t size);

/// The same loop for `clients` connections at once, from one buffer: accepts them as they come and
/// sends each `size` bytes from `data` in 4096-byte pieces, one non-blocking send each, to every
/// connection whose transport takes them, waiting in epoll whenever none does; closes each at its end.
void ServeManyBare(int listener, int clients, const char* data, int64_t size);
