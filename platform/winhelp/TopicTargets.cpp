/*
 * Resolves hotspot targets down to an index into the topic list. A macro is parsed to a context, a
 * context hashed, a hash looked up as a topic offset, and the offset searched for among the
 * topics; the other ways of naming a target join this path at a later step, and a contents macro
 * goes straight to its topic. Where a step finds nothing, the hotspot comes back without a topic
 * and with a text about its target instead.
 */
#include "TopicTargets.h"

#include "ContextHash.h"
#include "JumpMacro.h"

#include <algorithm>
#include <cctype>

namespace {

std::string BaseNameLower(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    // Taking unsigned char keeps tolower defined for bytes above 0x7F.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

} // namespace

// Contexts and topics are kept by reference and must outlive this object.
TTopicTargets::TTopicTargets(const std::map<std::uint32_t, std::uint32_t>& contexts,
                             const std::vector<TTopic>& topics, std::size_t contentsTopic,
                             std::string fileName)
    : contexts_(contexts), topics_(topics), contentsTopic_(contentsTopic),
      fileName_(BaseNameLower(fileName)) {}

// With topics at 0, 100, 100 and 250, offset 100 gives index 1, 180 gives 2 and 900 gives 3; an
// offset before the first topic gives nothing.
std::optional<std::size_t> TopicContaining(const std::vector<TTopic>& topics, std::uint32_t topicOffset) {
    // A topic without text starts where the next one does: a jump to that place means the first.
    const auto first =
        std::lower_bound(topics.begin(), topics.end(), topicOffset,
                         [](const TTopic& topic, std::uint32_t offset) { return topic.offset < offset; });
    if (first != topics.end() && first->offset == topicOffset)
        return static_cast<std::size_t>(first - topics.begin());
    if (first == topics.begin()) return std::nullopt;
    return static_cast<std::size_t>(first - topics.begin() - 1);
}

std::optional<std::size_t> TTopicTargets::TopicOfHash(std::uint32_t hash) const {
    const auto found = contexts_.find(hash);
    if (found == contexts_.end()) return std::nullopt;
    return TopicAt(found->second);
}

THotspot TTopicTargets::ByHash(THotspotKind kind, std::uint32_t hash) const {
    const auto topic = TopicOfHash(hash);
    return {kind, topic, topic ? std::string() : "a context not in this file"};
}

THotspot TTopicTargets::ByOffset(THotspotKind kind, std::uint32_t topicOffset) const {
    const auto topic = TopicAt(topicOffset);
    return {kind, topic, topic ? std::string() : "a place not in this file"};
}

bool TTopicTargets::IsThisFile(std::string_view file) const {
    // qchPath is the macros' name for the file they are in.
    const std::string name = BaseNameLower(file);
    // A jump that names no file means this one; folders and case do not count.
    return name.empty() || name == "qchpath" || name == fileName_;
}

THotspot TTopicTargets::InFile(THotspotKind kind, std::uint32_t hash, std::string_view file) const {
    if (IsThisFile(file)) return ByHash(kind, hash);
    return {kind, std::nullopt, std::string(file)};
}

THotspot TTopicTargets::ByMacro(std::string_view macro) const {
    const auto jump = ParseJumpMacro(macro);
    if (!jump || !IsThisFile(jump->file)) return {THotspotKind::Jump, std::nullopt, std::string(macro)};
    if (jump->kind == TJumpMacro::TKind::Contents) return {THotspotKind::Jump, contentsTopic_, {}};
    const auto kind = jump->kind == TJumpMacro::TKind::Popup ? THotspotKind::Popup : THotspotKind::Jump;
    THotspot hotspot = ByHash(kind, ContextHash(jump->context));
    // The context's name tells more than ByHash's general text.
    if (!hotspot.topic) hotspot.target = jump->context;
    return hotspot;
}
