#pragma once

#include "Phrases.h"
#include "SystemInfo.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

/// Bytes of the header that starts every block of |TOPIC.
inline constexpr std::uint32_t kBlockHeader = 12;

enum class TLinkType : std::uint8_t { TopicHeader = 0x02, Text = 0x20, Table = 0x23 };

/// One record of |TOPIC, with its second part expanded from phrases where it was packed.
struct TTopicLink {
    std::uint8_t type = 0;
    std::uint32_t position = 0; // where the record is in |TOPIC, as the topic headers name it
    std::uint32_t offset = 0;   // the topic offset where the record's text starts
    std::span<const std::uint8_t> data1;
    std::string data2;
};

/// |TOPIC unpacked block by block into one stream, and the chain of its records followed from the
/// first; a record that crosses a block goes on at the next block's data. The chain must move
/// forward, so it ends.
class TTopicLinks {
public:
    /// Raises THelpDamage on damage; spends its unpacking from `budget`.
    TTopicLinks(std::span<const std::uint8_t> topic, const TSystemInfo& system, std::size_t& budget);

    /// Every record in order; `phrases` expands packed text. Their first parts point into this object.
    std::vector<TTopicLink> Read(const TPhrases& phrases, std::size_t& budget) const;

private:
    /// The record at `position`; `next` is where the chain goes on.
    TTopicLink LinkAt(std::uint32_t position, std::uint32_t& next, const TPhrases& phrases,
                      std::size_t& budget) const;
    std::size_t StreamIndex(std::uint32_t position) const;
    std::uint32_t BlockOf(std::uint32_t position) const { return (position - kBlockHeader) / blockData_; }

    std::uint32_t blockData_ = 0; // record positions per block
    std::vector<std::uint8_t> stream_;
    std::vector<std::size_t> blockStarts_; // where each block's data begins in stream_, then its end
};
