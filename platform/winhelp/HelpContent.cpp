#include "HelpContent.h"

#include <algorithm>

std::optional<std::size_t> THelpFile::TContent::TopicAt(std::uint32_t topicOffset) const {
    const auto after = std::upper_bound(topics.begin(), topics.end(), topicOffset,
                                        [](std::uint32_t offset, const TTopic& topic) { return offset < topic.offset; });
    if (after == topics.begin()) return std::nullopt;
    return static_cast<std::size_t>(after - topics.begin() - 1);
}

std::unique_ptr<THelpFile::TContent> ReadContent(std::span<const std::uint8_t> bytes, std::string& error) {
    auto files = TInternalFiles::Read(bytes, error);
    if (!files) return nullptr;
    auto content = std::make_unique<THelpFile::TContent>();
    content->files = std::move(*files);
    error = "it has no topics";
    return nullptr;
}
