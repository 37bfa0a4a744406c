#pragma once

#include "HelpModel.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A topic offset that names no place (a keyword that runs a macro, the end of a browse sequence).
inline constexpr std::uint32_t kNoTopicOffset = 0xFFFFFFFF;

/// The topic of `topics` (ascending by offset) holding `topicOffset`.
std::optional<std::size_t> TopicContaining(const std::vector<TTopic>& topics, std::uint32_t topicOffset);

/// Turns the ways a hotspot names its target (a context hash, a topic offset, a jump macro, a
/// context in another file) into a THotspot, resolved to a topic of this file where it is one.
class TTopicTargets {
public:
    TTopicTargets(const std::map<std::uint32_t, std::uint32_t>& contexts, const std::vector<TTopic>& topics,
                  std::size_t contentsTopic, std::string fileName);

    std::optional<std::size_t> TopicAt(std::uint32_t topicOffset) const {
        return TopicContaining(topics_, topicOffset);
    }
    std::optional<std::size_t> TopicOfHash(std::uint32_t hash) const;

    THotspot ByHash(THotspotKind kind, std::uint32_t hash) const;
    THotspot ByOffset(THotspotKind kind, std::uint32_t topicOffset) const;
    /// Jumps that name another file resolve only when it is this one.
    THotspot InFile(THotspotKind kind, std::uint32_t hash, std::string_view file) const;
    THotspot ByMacro(std::string_view macro) const;

private:
    bool IsThisFile(std::string_view file) const;

    const std::map<std::uint32_t, std::uint32_t>& contexts_;
    const std::vector<TTopic>& topics_;
    std::size_t contentsTopic_;
    std::string fileName_; // the file's own name, without folders, in lower case
};
