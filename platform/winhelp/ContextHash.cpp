#include "ContextHash.h"

#include <array>

namespace {

// The compilers' hash weighs each character by this table (helpfile.txt, "|CONTEXT", with the hash and
// its 1 for an empty name): letters fold to one case and most punctuation shares a few values, so names
// differing only there collide as they do for them.
constexpr std::uint8_t Weight(int c) {
    if (c == 0) return 0;
    if (c < 0x30) return static_cast<std::uint8_t>(0xD0 + c);
    if (c < 0x60) return static_cast<std::uint8_t>(c - 0x30);
    if (c < 0x80) return static_cast<std::uint8_t>(c - 0x50);
    return static_cast<std::uint8_t>(c - 0x30);
}

constexpr std::array<std::uint8_t, 256> kWeights = [] {
    std::array<std::uint8_t, 256> weights{};
    for (int c = 0; c < 256; ++c)
        weights[c] = Weight(c);
    weights['!'] = 0x0B;
    weights['.'] = 0x0C;
    weights['0'] = 0x0A;
    weights['['] = 0x0B;
    weights['\\'] = 0x0C;
    weights[']'] = 0x0D;
    weights['^'] = 0x0E;
    weights['_'] = 0x0D;
    weights[0xB4] = 0x0B;
    return weights;
}();

} // namespace

std::uint32_t ContextHash(std::string_view contextName) {
    if (contextName.empty()) return 1;
    std::uint32_t hash = 0;
    for (const char c : contextName)
        hash = hash * 43 +
               static_cast<std::uint32_t>(static_cast<std::int8_t>(kWeights[static_cast<std::uint8_t>(c)]));
    return hash;
}
