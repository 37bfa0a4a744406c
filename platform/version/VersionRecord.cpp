#include "VersionRecord.h"

#include "Bytes.h"

#include <algorithm>

namespace {

constexpr std::size_t Align4(std::size_t at) {
    return (at + 3) & ~std::size_t{3};
}

/// A node whose header and length fit its parent. Offsets count from the record's start.
struct TNode {
    std::size_t begin = 0;
    std::size_t end = 0;
    /// False when the key has no terminator or the value runs past `end`: such a node can be
    /// stepped over but never matched.
    bool readable = false;
    std::size_t keyUnits = 0;
    TRecordValue value;
    std::size_t childrenBegin = 0;
};

/// The node at `at`, or nothing when its header or its length does not fit before `limit`.
std::optional<TNode> ReadNode(std::span<const std::uint8_t> record, std::size_t at, std::size_t limit) {
    if (at + kRecordNodeHeader > limit) return std::nullopt;
    const std::size_t length = ReadLe16(record, at);
    if (length < kRecordNodeHeader || length > limit - at) return std::nullopt;
    TNode node;
    node.begin = at;
    node.end = at + length;

    const std::size_t keyBegin = at + kRecordNodeHeader;
    std::size_t keyEnd = keyBegin;
    while (keyEnd + 2 <= node.end && ReadLe16(record, keyEnd) != 0)
        keyEnd += 2;
    if (keyEnd + 2 > node.end) return node;
    node.keyUnits = (keyEnd - keyBegin) / 2;

    const bool text = ReadLe16(record, at + 4) == kTextNode;
    const std::size_t valueLength = ReadLe16(record, at + 2);
    const std::size_t size = text ? valueLength * 2 : valueLength;
    // An empty value may sit right at the end of a node that has no padding after its key.
    const std::size_t offset = size == 0 ? std::min(Align4(keyEnd + 2), node.end) : Align4(keyEnd + 2);
    if (offset + size > node.end) return node;
    node.value = {.offset = offset, .size = size, .text = text};
    node.childrenBegin = Align4(offset + size);
    node.readable = true;
    return node;
}

constexpr unsigned FoldAscii(unsigned c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

bool KeyEquals(std::span<const std::uint8_t> record, const TNode& node, std::string_view key) {
    if (node.keyUnits != key.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const unsigned unit = ReadLe16(record, node.begin + kRecordNodeHeader + 2 * i);
        if (FoldAscii(unit) != FoldAscii(static_cast<unsigned char>(key[i]))) return false;
    }
    return true;
}

std::optional<TNode> FindChild(std::span<const std::uint8_t> record, const TNode& parent,
                               std::string_view key) {
    // Every step moves past a whole header, so the walk ends.
    for (std::size_t at = parent.childrenBegin;;) {
        const auto child = ReadNode(record, at, parent.end);
        if (!child) return std::nullopt;
        if (child->readable && KeyEquals(record, *child, key)) return child;
        at = Align4(child->end);
    }
}

} // namespace

std::optional<TRecordValue> FindRecordValue(std::span<const std::uint8_t> record, std::string_view path) {
    auto node = ReadNode(record, 0, record.size());
    if (!node || !node->readable) return std::nullopt;
    bool root = true;
    while (!path.empty()) {
        const std::size_t separator = path.find('\\');
        const std::string_view key = path.substr(0, separator);
        path = separator == std::string_view::npos ? std::string_view{} : path.substr(separator + 1);
        if (key.empty()) continue;
        node = FindChild(record, *node, key);
        if (!node) return std::nullopt;
        root = false;
    }
    if (root && node->value.size < kFixedPartSize) return std::nullopt;
    return node->value;
}
