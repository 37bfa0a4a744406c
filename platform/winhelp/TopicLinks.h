#pragma once

#include "Phrases.h"
#include "SystemInfo.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// Bytes of the TOPICBLOCKHEADER (LastTopicLink, FirstTopicLink, LastTopicHeader) that starts every
/// block of |TOPIC (helpfile.txt, "|TOPIC").
inline constexpr std::uint32_t kBlockHeader = 12;

// RecordType of a TOPICLINK (helpfile.txt, "TOPICLINK"); type 1, the 3.0 compiler's text, is not read.
enum class TLinkType : std::uint8_t { TopicHeader = 0x02, Text = 0x20, Table = 0x23 };

/// Text and table records carry text; they alone move the topic offset on.
inline bool IsTextRecord(std::uint8_t type) {
    return type == static_cast<std::uint8_t>(TLinkType::Text) ||
           type == static_cast<std::uint8_t>(TLinkType::Table);
}

/// Takes the next NUL-terminated string off a record's second part (the rest, when it has no NUL).
inline std::string_view TakeString(std::string_view& strings) {
    const std::size_t end = std::min(strings.find('\0'), strings.size());
    const std::string_view taken = strings.substr(0, end);
    strings.remove_prefix(std::min(end + 1, strings.size()));
    return taken;
}

/// One record of |TOPIC, with its second part expanded from phrases where it was packed.
struct TTopicLink {
    std::uint8_t type = 0;
    std::uint32_t position = 0; // its TOPICPOS: where the record is in |TOPIC, as the topic headers name it
    std::uint32_t offset = 0;   // the TOPICOFFSET where the record's text starts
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
