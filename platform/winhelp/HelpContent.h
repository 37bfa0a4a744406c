#pragma once

#include "HelpFile.h"
#include "TopicTargets.h"

#include <map>
#include <memory>
#include <optional>

/// What THelpFile holds once read; its internal files point into the file's bytes, `targets` into
/// this object's own members.
struct THelpFile::TContent {
    TInternalFiles files;
    std::string title;
    std::string copyright;
    std::size_t contentsTopic = 0;
    std::vector<TTopic> topics; // in file order, so by ascending offset
    std::vector<THelpFont> fonts;
    std::vector<TKeyword> keywords;
    std::map<std::uint32_t, std::uint32_t> contexts; // context hash -> topic offset
    std::optional<TTopicTargets> targets;
};

/// Reads everything a help file shows from its bytes; on damage returns nothing and says why.
/// `name` is the file's own name, which jumps into "another" file may use for this one.
std::unique_ptr<THelpFile::TContent> ReadContent(std::span<const std::uint8_t> bytes, const std::string& name,
                                                 std::string& error);
