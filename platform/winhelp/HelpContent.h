#pragma once

#include "HelpFile.h"

#include <map>
#include <memory>

/// What THelpFile holds once read; its internal files point into the file's bytes.
struct THelpFile::TContent {
    TInternalFiles files;
    std::string title;
    std::string copyright;
    std::size_t contentsTopic = 0;
    std::vector<TTopic> topics; // in file order, so by ascending offset
    std::vector<THelpFont> fonts;
    std::vector<TKeyword> keywords;
    std::map<std::uint32_t, std::uint32_t> contexts; // context hash -> topic offset

    std::optional<std::size_t> TopicAt(std::uint32_t topicOffset) const;
};

/// Reads everything a help file shows from its bytes; on damage returns nothing and says why.
std::unique_ptr<THelpFile::TContent> ReadContent(std::span<const std::uint8_t> bytes, std::string& error);
