#pragma once

#include "HelpModel.h"
#include "InternalFiles.h"
#include "TopicTargets.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

/// What THelpFile holds once read; its internal files point into the file's bytes, `targets` into
/// this object's own members.
struct THelpContent {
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

/// The most bytes all unpacking of any help file may produce, with the memory its text takes: real
/// files spend about three times their size, so this holds files of tens of MiB.
inline constexpr std::size_t kMaxExpandedSize = std::size_t{64} << 20;
/// The most characters one topic may hold: the window lays a topic out at once, at about 0.1 s a MiB.
inline constexpr std::size_t kMaxTopicText = std::size_t{1} << 20;

/// The most bytes any decompression of a file of `fileSize` bytes may produce in all: 64 times its
/// size, and never more than kMaxExpandedSize.
std::size_t DecompressionBudget(std::size_t fileSize);

/// Reads everything a help file shows from its bytes; on damage returns nothing and says why.
/// `name` is the file's own name, which jumps into "another" file may use for this one.
std::unique_ptr<THelpContent> ReadContent(std::span<const std::uint8_t> bytes, const std::string& name,
                                          std::string& error);
