#include "TopicLinks.h"

#include "ByteReader.h"
#include "HelpDamage.h"
#include "Lz77.h"

namespace {

// TOPICLINK (helpfile.txt, "TOPICLINK"): BlockSize, DataLen2, PrevBlock, NextBlock, DataLen1, RecordType.
// DataLen1 counts these 21 bytes; the text's "LinkData1[DataLen1-11]" does not add up with them.
constexpr std::uint32_t kLinkHeader = 21;
constexpr std::uint32_t kUnpackedBlockData = 16384; // DecompressSize of LZ77 blocks (helpfile.txt, "|TOPIC")
constexpr std::uint32_t kOffsetBlockUnit = 0x8000;  // TOPICOFFSET: block * 0x8000 + characters

struct TLinkHeader {
    std::uint32_t blockSize = 0;
    std::uint32_t dataLen2 = 0;
    std::uint32_t next = 0;
    std::uint32_t dataLen1 = 0;
    std::uint8_t type = 0;
};

TLinkHeader ReadLinkHeader(TByteReader& reader) {
    TLinkHeader link;
    link.blockSize = reader.U32();
    link.dataLen2 = reader.U32();
    reader.Skip(4); // previous
    link.next = reader.U32();
    link.dataLen1 = reader.U32();
    link.type = reader.U8();
    return link;
}

/// Characters a text record adds to the topic offset: TopicLength, after TopicSize, at the start of
/// LinkData1 (helpfile.txt, "TOPICLINK").
std::uint32_t TextLength(std::span<const std::uint8_t> data1) {
    TByteReader reader(data1);
    // The length comes second, so the number before it has to be read past.
    reader.CompressedU32();
    return reader.CompressedU16();
}

/// How far apart the blocks lie in record positions. Unpacked blocks always count 16 KiB; blocks
/// stored as they are count either that or their own data size (the TopicBlockSize-12 of helpfile.txt,
/// "|TOPIC"), depending on the compiler, which the second block's FirstTopicLink tells.
std::uint32_t PositionsPerBlock(std::span<const std::uint8_t> topic, const TSystemInfo& system) {
    // LZ77 settles the answer, and without a second block there is no record to judge by.
    if (system.lz77 || topic.size() < system.topicBlockSize + 8) return kUnpackedBlockData;
    const std::uint32_t dataSize = static_cast<std::uint32_t>(system.topicBlockSize) - kBlockHeader;
    TByteReader secondHeader(topic.subspan(system.topicBlockSize + 4));
    const std::uint32_t firstLink = secondHeader.U32();
    // With 4096-byte blocks dataSize is 4084: a first record at 4096 to 8179 gives 1, so blocks
    // lie 4084 apart, while one at 16396 gives 4 and means 16 KiB.
    return firstLink >= kBlockHeader && (firstLink - kBlockHeader) / dataSize == 1 ? dataSize
                                                                                   : kUnpackedBlockData;
}

} // namespace

TTopicLinks::TTopicLinks(std::span<const std::uint8_t> topic, const TSystemInfo& system, std::size_t& budget)
    : blockData_(PositionsPerBlock(topic, system)) {
    for (std::size_t start = 0; start < topic.size(); start += system.topicBlockSize) {
        const auto block = topic.subspan(start, std::min(system.topicBlockSize, topic.size() - start));
        Require(block.size() >= kBlockHeader, "its topics end inside a block header");
        blockStarts_.push_back(stream_.size());
        const auto data = block.subspan(kBlockHeader);
        if (system.lz77) {
            // Checked against the most a block can give, before unpacking; only what came out is
            // charged.
            Require(blockData_ <= budget, "its topics unpack to more than a help file can hold");
            const auto unpacked = Lz77Decompress(data, blockData_).bytes;
            budget -= unpacked.size();
            stream_.insert(stream_.end(), unpacked.begin(), unpacked.end());
        } else {
            stream_.insert(stream_.end(), data.begin(), data.end());
        }
    }
    // The end mark gives the last block a size as well.
    blockStarts_.push_back(stream_.size());
}

// helpfile.txt, "TOPICPOS": (position - 12) / DecompressSize is the block, the remainder the place
// in its data.
std::size_t TTopicLinks::StreamIndex(std::uint32_t position) const {
    // Below the header size the unsigned subtractions would wrap to huge positions.
    Require(position >= kBlockHeader, "a topic record points before its block");
    const std::uint32_t block = BlockOf(position);
    const std::uint32_t within = (position - kBlockHeader) % blockData_;
    // A block may hold less than its span of positions; a position in that gap is refused.
    Require(block + 1 < blockStarts_.size() && within < blockStarts_[block + 1] - blockStarts_[block],
            "a topic record points past the topics");
    return blockStarts_[block] + within;
}

TTopicLink TTopicLinks::LinkAt(std::uint32_t position, std::uint32_t& next, const TPhrases& phrases,
                               std::size_t& budget) const {
    const std::size_t at = StreamIndex(position);
    TByteReader reader(std::span<const std::uint8_t>(stream_).subspan(at));
    const TLinkHeader header = ReadLinkHeader(reader);
    // dataLen1 includes the 21 header bytes and blockSize includes dataLen1; these checks keep the
    // subtractions below from wrapping.
    Require(!reader.Failed() && header.dataLen1 >= kLinkHeader && header.blockSize >= header.dataLen1 &&
                header.blockSize <= stream_.size() - at,
            "a topic record's lengths lie past the topics");
    next = header.next;
    TTopicLink link{header.type, position, 0, reader.Bytes(header.dataLen1 - kLinkHeader), {}};
    const auto data2 = reader.Bytes(header.blockSize - header.dataLen1);
    // dataLen2 is the expanded size: more than the bytes stored means packed with phrases,
    // otherwise the bytes are plain and any beyond it are dropped.
    if (header.dataLen2 <= data2.size()) {
        link.data2.assign(data2.begin(), data2.begin() + header.dataLen2);
        return link;
    }
    Require(header.dataLen2 <= budget, "a topic's text unpacks to more than a help file can hold");
    link.data2 = phrases.Expand(data2, header.dataLen2);
    budget -= link.data2.size();
    return link;
}

// helpfile.txt, "WALKING TOPICS" and "TOPICOFFSET": from position 12 along NextBlock; characters count
// from the first record that starts in a block, and a record keeps the block it starts in.
std::vector<TTopicLink> TTopicLinks::Read(const TPhrases& phrases, std::size_t& budget) const {
    std::vector<TTopicLink> links;
    if (blockStarts_.size() < 2) return links; // no topic block
    std::uint32_t block = 0;
    std::uint32_t characters = 0; // since the first record of `block`
    std::uint32_t position = kBlockHeader;
    std::uint32_t next = 0;
    TTopicLink link = LinkAt(position, next, phrases, budget);
    while (next != 0 && next != 0xFFFFFFFF) { // the last record holds nothing
        Require(next > position, "the topic records form a loop");
        characters = BlockOf(position) == block ? characters : 0;
        block = BlockOf(position);
        link.offset = block * kOffsetBlockUnit + characters;
        if (IsTextRecord(link.type)) characters += TextLength(link.data1);
        links.push_back(std::move(link));
        position = next;
        link = LinkAt(position, next, phrases, budget);
    }
    return links;
}
