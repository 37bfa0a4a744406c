#include "Phrases.h"

#include "ByteReader.h"
#include "HelpDamage.h"
#include "Lz77.h"

#include <algorithm>

namespace {

/// Bits taken lowest first from consecutive little-endian 32-bit words, as |PhrIndex packs them
/// (helpfile.txt, "|PhrIndex": GetBit).
class TBitReader {
public:
    explicit TBitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Bit() {
        Require(at_ / 8 < bytes_.size(), "its phrase index is cut short");
        // Taking bytes in order, lowest bit first, gives the same sequence as little-endian 32-bit
        // words read lowest bit first.
        const bool bit = bytes_[at_ / 8] >> (at_ % 8) & 1;
        ++at_;
        return bit;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

/// helpfile.txt, "|PhrIndex": 1, plus 2^BitCount per set bit up to a clear one, plus the next
/// min(BitCount, 5) bits (at least one) as a number, lowest first.
std::size_t PhraseLength(TBitReader& bits, unsigned bitCount, std::size_t limit) {
    std::size_t length = 1;
    while (bits.Bit()) {
        length += std::size_t{1} << bitCount;
        // Checked inside the loop so that a long row of set bits stops as soon as the length
        // passes the whole phrase text.
        Require(length <= limit, "its phrase index names phrases longer than its phrases");
    }
    // The low part takes one to five bits, whatever `bitCount` says: 0 still reads one bit, and 9
    // reads five.
    const unsigned lowBits = std::max(1u, std::min(bitCount, 5u));
    for (unsigned bit = 0; bit < lowBits; ++bit)
        if (bits.Bit()) length += std::size_t{1} << bit;
    return length;
}

} // namespace

std::vector<std::uint8_t> UnpackWithin(std::span<const std::uint8_t> packed, std::size_t size,
                                       std::size_t& budget) {
    Require(size <= budget, "it claims to unpack to more than a help file can hold");
    // The claimed size is charged, even if the data unpack to less.
    budget -= size;
    return Lz77Decompress(packed, size).bytes;
}

// The older table wins when a file has both kinds. The newer kind needs both its files; with only
// one of them the table stays empty.
TPhrases TPhrases::Read(const TInternalFiles& files, std::size_t& budget) {
    if (const auto old = files.Find("|Phrases")) return ReadOld(old->bytes, budget);
    const auto index = files.Find("|PhrIndex");
    const auto image = files.Find("|PhrImage");
    if (index && image) return ReadHall(index->bytes, image->bytes, budget);
    return {};
}

// helpfile.txt, "|Phrase", the 3.1 layout: NumPhrases, OneHundred, DecompressedSize,
// PhraseOffset[NumPhrases + 1] (the first, 2 * (NumPhrases + 1), is where the phrases start), then
// the phrases packed by LZ77.
TPhrases TPhrases::ReadOld(std::span<const std::uint8_t> bytes, std::size_t& budget) {
    TByteReader reader(bytes);
    const std::uint16_t count = reader.U16();
    reader.Skip(2);
    const std::uint32_t size = reader.U32();
    TPhrases phrases;
    // Reads `count` + 1 offsets, as the last one marks the end of the last phrase.
    for (std::size_t i = 0; i <= count; ++i)
        phrases.offsets_.push_back(reader.U16());
    Require(!reader.Failed(), "its phrase table is cut short");
    phrases.text_ = UnpackWithin(reader.Rest(), size, budget);
    // Stored offsets do not start from zero, so the first is taken off each: 6, 9, 12 become 0, 3,
    // 6, two phrases of three bytes.
    const std::size_t base = phrases.offsets_.front();
    for (std::size_t& offset : phrases.offsets_) {
        Require(offset >= base && offset - base <= phrases.text_.size(),
                "its phrase table lies past its end");
        offset -= base;
    }
    // AppendPhrase subtracts neighbouring offsets, which would wrap if they ever fell.
    Require(std::is_sorted(phrases.offsets_.begin(), phrases.offsets_.end()), "its phrase table is damaged");
    return phrases;
}

TPhrases TPhrases::ReadHall(std::span<const std::uint8_t> index, std::span<const std::uint8_t> image,
                            std::size_t& budget) {
    // helpfile.txt, "|PhrIndex": Magic, NEntries, CompressedSize, PhrImageSize, PhrImageCompressedSize,
    // Always0, BitCount:4 and 12 unknown bits, Always4A00; then the lengths' bits. "|PhrImage": the
    // phrases, LZ77-packed when its two sizes differ.
    TByteReader reader(index);
    reader.Skip(4);
    const std::uint32_t count = reader.U32();
    reader.Skip(4);
    const std::uint32_t imageSize = reader.U32();
    const std::uint32_t imagePacked = reader.U32();
    reader.Skip(4);
    const unsigned bitCount = reader.U16() & 0x0F;
    reader.Skip(2);
    // Each phrase takes at least one bit of the index, so a count above the bits left is refused
    // before the loop.
    Require(!reader.Failed() && count <= reader.Remaining() * 8, "its phrase index is cut short");
    TPhrases phrases;
    phrases.kind_ = TKind::Hall;
    // Equal sizes mean the image is stored unpacked; it is then copied as it is and spends no
    // budget.
    const bool packed = imagePacked != imageSize;
    phrases.text_ = packed ? UnpackWithin(image, imageSize, budget) : std::vector(image.begin(), image.end());
    TBitReader bits(reader.Rest());
    phrases.offsets_.push_back(0);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t end = phrases.offsets_.back() + PhraseLength(bits, bitCount, phrases.text_.size());
        Require(end <= phrases.text_.size(), "its phrase index lies past its phrases");
        phrases.offsets_.push_back(end);
    }
    return phrases;
}

void TPhrases::AppendPhrase(std::string& out, std::size_t number, std::size_t maxSize) const {
    Require(number + 1 < offsets_.size(), "its text names a phrase it does not have");
    // `out` must not already be longer than `maxSize`, or the subtraction wraps. Both expanders
    // call this only while it is shorter.
    const std::size_t length = std::min(offsets_[number + 1] - offsets_[number], maxSize - out.size());
    out.append(text_.begin() + static_cast<std::ptrdiff_t>(offsets_[number]),
               text_.begin() + static_cast<std::ptrdiff_t>(offsets_[number] + length));
}

std::string TPhrases::Expand(std::span<const std::uint8_t> packed, std::size_t maxSize) const {
    Require(!Empty(), "its text is phrase-compressed but it has no phrases");
    return kind_ == TKind::Old ? ExpandOld(packed, maxSize) : ExpandHall(packed, maxSize);
}

// helpfile.txt, "TOPICLINK": a byte of 1 to 15 and the next give (c - 1) * 256 + next, twice the
// phrase's number, plus one when a space follows it; any other byte stands for itself.
std::string TPhrases::ExpandOld(std::span<const std::uint8_t> packed, std::size_t maxSize) const {
    std::string out;
    for (std::size_t at = 0; at < packed.size() && out.size() < maxSize; ++at) {
        const std::uint8_t c = packed[at];
        // Bytes 1 to 15 start a two-byte code. Zero, larger bytes and a lone last byte stand for
        // themselves.
        if (c == 0 || c > 15 || at + 1 == packed.size()) {
            out += static_cast<char>(c);
            continue;
        }
        // Half the code is the phrase number, and an odd code adds a space. Bytes 2 and 5 give 256
        // + 5 = 261: phrase 130, then a space.
        const std::size_t code = (c - 1u) * 256 + packed[++at];
        AppendPhrase(out, code / 2, maxSize);
        if (code % 2 == 1 && out.size() < maxSize) out += ' ';
    }
    return out;
}

// helpfile.txt, "TOPICLINK", Hall compression, by the low bits of c: 0 phrase c / 2; 01 phrase
// c * 64 + 64 + next; 011 the next c / 8 + 1 bytes as they are; 0111 c / 16 + 1 spaces, 1111 as many NULs.
std::string TPhrases::ExpandHall(std::span<const std::uint8_t> packed, std::size_t maxSize) const {
    std::string out;
    for (std::size_t at = 0; at < packed.size() && out.size() < maxSize; ++at) {
        const std::uint8_t c = packed[at];
        // The lowest bits choose the item. An even byte names phrases 0 to 127 directly.
        if ((c & 1) == 0) {
            AppendPhrase(out, c / 2u, maxSize);
        } else if ((c & 3) == 1) {
            Require(at + 1 < packed.size(), "its text is cut short");
            // Two-byte codes carry on from 128: bytes 5 and 10 give 256 + 128 + 10 = phrase 394.
            AppendPhrase(out, (c >> 2) * 256u + 128 + packed[++at], maxSize);
        } else if ((c & 7) == 3) {
            // Literal bytes follow: 0x13 announces 19 / 8 + 1 = 3 of them, cut to what is left of
            // the input.
            const std::size_t length = std::min<std::size_t>(c / 8u + 1, packed.size() - at - 1);
            out.append(packed.begin() + static_cast<std::ptrdiff_t>(at + 1),
                       packed.begin() + static_cast<std::ptrdiff_t>(at + 1 + length));
            at += length;
        } else {
            // Low bits 0111 make spaces and 1111 make zero bytes; 0x27 gives 39 / 16 + 1 = 3
            // spaces.
            out.append(c / 16u + 1, (c & 15) == 7 ? ' ' : '\0');
        }
    }
    // Literals and runs are added without regard to `maxSize`, so the last one may overshoot and
    // is trimmed here.
    out.resize(std::min(out.size(), maxSize));
    return out;
}
