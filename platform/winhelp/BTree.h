#pragma once

#include "ByteReader.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

/// A B+ tree as the help format stores its indexes (helpfile.txt, opening section: BTREEHEADER,
/// BTREEINDEXHEADER, BTREENODEHEADER): a header, then fixed-size pages. Only the
/// leaves are read, in order, from the leftmost one along their links; each page is visited at
/// most once, so a page that points back ends the walk as damage.
class TBTree {
public:
    /// Reads the header of the tree held in `bytes`; on damage returns nothing and says why.
    static std::optional<TBTree> Read(std::span<const std::uint8_t> bytes, std::string& error);

    /// Calls `entry` for every leaf entry with a reader placed at it; `entry` reads the entry and
    /// returns false to stop. Returns false with `error` set when the tree is damaged.
    bool ForEachEntry(const std::function<bool(TByteReader&)>& entry, std::string& error) const;

private:
    TBTree(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::optional<std::span<const std::uint8_t>> Page(int number) const;
    /// The page, marked as visited; nothing, with `error` set, when it is not one or was visited.
    std::optional<std::span<const std::uint8_t>> Visit(int number, std::vector<bool>& visited,
                                                       std::string& error) const;
    std::optional<int> FirstLeaf(std::vector<bool>& visited, std::string& error) const;

    std::span<const std::uint8_t> bytes_;
    std::size_t pageSize_ = 0;
    int rootPage_ = 0;
    int totalPages_ = 0;
    int levels_ = 0;
    std::int32_t entries_ = 0;
};
