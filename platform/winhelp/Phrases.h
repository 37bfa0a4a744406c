#pragma once

#include "InternalFiles.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

/// The phrase table of a phrase-compressed file, either kind: the older |Phrases, or |PhrIndex with
/// |PhrImage. Expands a topic's compressed text; a phrase number out of range raises THelpDamage.
class TPhrases {
public:
    /// The file's phrases, or an empty table when it has none. Decompression spends from `budget`.
    static TPhrases Read(const TInternalFiles& files, std::size_t& budget);

    bool Empty() const { return offsets_.size() < 2; }
    /// Expands `packed` into at most `maxSize` bytes.
    std::string Expand(std::span<const std::uint8_t> packed, std::size_t maxSize) const;

private:
    enum class TKind { Old, Hall };

    static TPhrases ReadOld(std::span<const std::uint8_t> bytes, std::size_t& budget);
    static TPhrases ReadHall(std::span<const std::uint8_t> index, std::span<const std::uint8_t> image,
                             std::size_t& budget);
    void AppendPhrase(std::string& out, std::size_t number, std::size_t maxSize) const;
    std::string ExpandOld(std::span<const std::uint8_t> packed, std::size_t maxSize) const;
    std::string ExpandHall(std::span<const std::uint8_t> packed, std::size_t maxSize) const;

    TKind kind_ = TKind::Old;
    std::vector<std::uint8_t> text_;
    std::vector<std::size_t> offsets_; // phrase n is text_[offsets_[n], offsets_[n + 1])
};

/// Unpacks LZ77 data the file says is `size` bytes, spending from `budget`; a size past the budget
/// raises THelpDamage.
std::vector<std::uint8_t> UnpackWithin(std::span<const std::uint8_t> packed, std::size_t size,
                                       std::size_t& budget);
