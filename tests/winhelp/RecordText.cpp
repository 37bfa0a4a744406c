/*
 * Builds the command bytes and zero-terminated strings of one paragraph record, kept as two
 * streams that a reader follows side by side. The constructor writes the layout header first;
 * after it, text gathers until Command closes it as one string, so strings and commands stay in
 * step. A jump to a topic leaves four zero bytes, which CellCommands fills in once the offsets are
 * known. Compressed integers mark their long form by a set lowest bit.
 */
#include "HelpWriter.h"

#include "HelpFile.h"

#include <algorithm>

namespace {

// The short form holds -64 to 63, the long one -16384 to 16383, each biased to be non-negative.
// 100 becomes 16484, written as 0xC9 0x80.
void AppendCompressedS16(TBytes& bytes, int value) {
    if (value >= -64 && value < 64) {
        bytes.push_back(static_cast<std::uint8_t>((value + 64) * 2));
        return;
    }
    const int biased = value + 16384;
    bytes.push_back(static_cast<std::uint8_t>((biased & 0x7F) << 1 | 1));
    bytes.push_back(static_cast<std::uint8_t>(biased >> 7));
}

} // namespace

// Takes 0 to 32767: 300 has 44 in its low seven bits and 2 above them, written as 0x59 0x02.
void AppendCompressedU16(TBytes& bytes, unsigned value) {
    if (value < 128) {
        bytes.push_back(static_cast<std::uint8_t>(value * 2));
        return;
    }
    bytes.push_back(static_cast<std::uint8_t>((value & 0x7F) << 1 | 1));
    bytes.push_back(static_cast<std::uint8_t>(value >> 7));
}

// The same scheme in 16-bit units, up to 31 bits: 40000 is written as the words 0x3881 and 1.
void AppendCompressedU32(TBytes& bytes, std::uint32_t value) {
    if (value < 32768) return AppendLe16(bytes, value * 2);
    AppendLe16(bytes, (value & 0x7FFF) << 1 | 1);
    AppendLe16(bytes, value >> 15);
}

TRecordText::TRecordText(const TLayoutOptions& layout) {
    commands_ = {0x00, 0x80, 0x00, 0x00};
    std::uint16_t bits = 0;
    // Both the bits and the values follow this array's order, so moving an entry changes which
    // measure a reader takes it for.
    const std::optional<int> measures[] = {layout.spaceBefore, layout.spaceAfter,  layout.lineSpacing,
                                           layout.leftIndent,  layout.rightIndent, layout.firstLineIndent};
    for (int i = 0; i < 6; ++i)
        if (measures[i]) bits |= static_cast<std::uint16_t>(2 << i);
    if (!layout.tabs.empty()) bits |= 0x0200;
    if (layout.right) bits |= 0x0400;
    if (layout.centred) bits |= 0x0800;
    AppendLe16(commands_, bits);
    for (const auto& measure : measures)
        if (measure) AppendCompressedS16(commands_, *measure);
    if (layout.tabs.empty()) return;
    AppendCompressedS16(commands_, static_cast<int>(layout.tabs.size()));
    for (const auto& [position, kind] : layout.tabs) {
        // 0x4000 says that a kind follows, so positions must stay below it.
        AppendCompressedU16(commands_, static_cast<unsigned>(position) | (kind != 0 ? 0x4000 : 0));
        if (kind != 0) AppendCompressedU16(commands_, static_cast<unsigned>(kind));
    }
}

TRecordText& TRecordText::Text(const std::string& text) {
    current_ += text;
    return *this;
}

TRecordText& TRecordText::Command(const TBytes& bytes) {
    // A command without text before it still gets an empty string; skipping that would shift the
    // strings after it.
    strings_ += current_ + '\0';
    current_.clear();
    commands_.insert(commands_.end(), bytes.begin(), bytes.end());
    return *this;
}

TRecordText& TRecordText::Font(int number) {
    return Command({0x80, static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8)});
}

TRecordText& TRecordText::JumpTo(const std::string& context, bool popup) {
    TBytes command{static_cast<std::uint8_t>(popup ? 0xE2 : 0xE3)};
    AppendLe32(command, ContextHash(context));
    return Command(command);
}

TRecordText& TRecordText::JumpToTopic(std::size_t topic, bool popup) {
    Command({static_cast<std::uint8_t>(popup ? 0xE0 : 0xE1), 0, 0, 0, 0});
    topicPatches_.emplace_back(commands_.size() - 4, topic);
    return *this;
}

TRecordText& TRecordText::JumpToFile(const std::string& context, const std::string& file, bool popup) {
    TBytes command{static_cast<std::uint8_t>(popup ? 0xEA : 0xEB)};
    // Counts what follows this word: the leading 4, the hash, the name and its zero.
    AppendLe16(command, static_cast<std::uint32_t>(1 + 4 + file.size() + 1));
    command.push_back(4);
    AppendLe32(command, ContextHash(context));
    AppendZ(command, file);
    return Command(command);
}

TRecordText& TRecordText::Macro(const std::string& macro) {
    TBytes command{0xC8};
    AppendLe16(command, static_cast<std::uint32_t>(macro.size() + 1 + 3));
    AppendZ(command, macro);
    return Command(command);
}

TRecordText& TRecordText::Picture(std::uint8_t placementCommand, int number) {
    TBytes command{placementCommand, 0x22};
    AppendCompressedU32(command, 4);
    AppendCompressedU16(command, 0);
    AppendLe16(command, 0);
    AppendLe16(command, static_cast<std::uint32_t>(number));
    return Command(command);
}

TRecordText& TRecordText::EmbeddedPicture(std::uint8_t placementCommand, const TBytes& picture) {
    TBytes command{placementCommand, 0x03};
    AppendCompressedU32(command, static_cast<std::uint32_t>(2 + picture.size()));
    AppendLe16(command, 1);
    command.insert(command.end(), picture.begin(), picture.end());
    return Command(command);
}

TBytes TRecordText::CellCommands(const std::vector<std::uint32_t>& topicOffsets) const {
    TBytes commands = commands_;
    commands.push_back(0xFF);
    for (const auto& [at, topic] : topicPatches_) {
        TBytes offset;
        // A topic without an offset yet gets 0 and the length stays the same, so the record can be
        // measured before the offsets exist.
        AppendLe32(offset, topic < topicOffsets.size() ? topicOffsets[topic] : 0);
        std::copy(offset.begin(), offset.end(), commands.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return commands;
}
