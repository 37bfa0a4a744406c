#pragma once

#include <cstdint>
#include <string_view>

/// The hash the help compilers give a context name (case does not matter).
std::uint32_t ContextHash(std::string_view contextName);
