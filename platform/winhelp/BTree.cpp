/*
 * Walks the leaf entries of an index held in memory. Read checks the header's sizes and counts
 * once, so that Page can cut out a page after checking its number alone. ForEachEntry descends
 * through FirstLeaf, then follows the leaves' links; both take pages through Visit and share one
 * visited list, so a link back to an index page counts as a loop too.
 */
#include "BTree.h"

#include <algorithm>

namespace {

// helpfile.txt, opening section: BTREEHEADER, then TotalPages pages of PageSize bytes.
constexpr std::uint16_t kBTreeMagic = 0x293B;
constexpr std::size_t kHeaderSize = 38;
constexpr std::size_t kLeafPageHeader = 8; // BTREENODEHEADER: Unused, NEntries, PreviousPage, NextPage
constexpr int kNoPage = -1;                // NextPage of the last leaf

} // namespace

std::optional<TBTree> TBTree::Read(std::span<const std::uint8_t> bytes, std::string& error) {
    TByteReader header(bytes);
    const std::uint16_t magic = header.U16();
    header.Skip(2); // flags
    // The tree keeps a view of the bytes, not a copy, so they must outlive it.
    TBTree tree(bytes);
    tree.pageSize_ = header.U16();
    header.Skip(16 + 2 + 2); // structure, always zero, page splits
    tree.rootPage_ = header.S16();
    header.Skip(2); // MustBeNegOne
    tree.totalPages_ = header.S16();
    tree.levels_ = header.S16();
    tree.entries_ = header.S32();
    if (header.Failed() || magic != kBTreeMagic) {
        error = "an index has no valid header";
        return std::nullopt;
    }
    // The subtraction cannot wrap: a header shorter than its 38 bytes has already failed above.
    const bool fits = tree.totalPages_ >= 0 && tree.pageSize_ * static_cast<std::size_t>(tree.totalPages_) <=
                                                   bytes.size() - kHeaderSize;
    // The descent visits one page a level, so levels cannot exceed pages; the lower bound of 1
    // lets an empty tree have one level and no pages.
    if (tree.levels_ < 1 || tree.levels_ > std::max(tree.totalPages_, 1)) {
        error = "an index has more levels than pages";
        return std::nullopt;
    }
    if (tree.pageSize_ < kLeafPageHeader || !fits) {
        error = "an index's pages lie past its end";
        return std::nullopt;
    }
    return tree;
}

std::optional<std::span<const std::uint8_t>> TBTree::Page(int number) const {
    if (number < 0 || number >= totalPages_) return std::nullopt;
    return bytes_.subspan(kHeaderSize + pageSize_ * static_cast<std::size_t>(number), pageSize_);
}

std::optional<std::span<const std::uint8_t>> TBTree::Visit(int number, std::vector<bool>& visited,
                                                           std::string& error) const {
    const auto bytes = Page(number);
    // The page test comes first because it also keeps the index into visited within range.
    if (!bytes || visited[static_cast<std::size_t>(number)]) {
        error = bytes ? "an index's pages form a loop" : "an index names a page it does not have";
        return std::nullopt;
    }
    visited[static_cast<std::size_t>(number)] = true;
    return bytes;
}

// Reads levels_ - 1 index pages: with three levels two are visited, with one the root is itself
// the leaf. The leaf is returned unmarked, since ForEachEntry visits it and would otherwise report
// a loop.
std::optional<int> TBTree::FirstLeaf(std::vector<bool>& visited, std::string& error) const {
    int page = rootPage_;
    for (int level = 1; level < levels_; ++level) {
        const auto bytes = Visit(page, visited, error);
        if (!bytes) return std::nullopt;
        TByteReader header(*bytes); // BTREEINDEXHEADER: Unused, NEntries, PreviousPage
        header.Skip(4);
        page = header.S16(); // PreviousPage leads to the leftmost page below
    }
    return page;
}

bool TBTree::ForEachEntry(const std::function<bool(TByteReader&)>& entry, std::string& error) const {
    if (entries_ == 0) return true;
    std::vector<bool> visited(static_cast<std::size_t>(totalPages_));
    std::optional<int> page = FirstLeaf(visited, error);
    if (!page) return false;
    while (*page != kNoPage) {
        const auto bytes = Visit(*page, visited, error);
        if (!bytes) return false;
        TByteReader reader(*bytes);
        reader.Skip(2);
        const int entries = reader.S16();
        reader.Skip(2);
        // Taken before the entries, while the reader still stands in the page header.
        page = reader.S16();
        for (int i = 0; i < entries; ++i) {
            // The entries share one reader, so the callback must consume exactly one entry for the
            // next to start in the right place.
            const bool more = entry(reader);
            // Checked before the callback's answer, so that stopping on a truncated entry still
            // counts as damage.
            if (reader.Failed()) {
                error = "an index page holds more than fits in it";
                return false;
            }
            if (!more) return true;
        }
    }
    return true;
}
