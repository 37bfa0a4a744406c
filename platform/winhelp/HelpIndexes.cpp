#include "HelpIndexes.h"

#include "BTree.h"
#include "HelpDamage.h"
#include "Text1252.h"

#include <algorithm>

namespace {

/// Calls `entry` on every leaf entry of the tree in internal file `name`, if there is one.
void ForEachEntry(const TInternalFiles& files, std::string_view name,
                  const std::function<void(TByteReader&)>& entry) {
    const auto file = files.Find(name);
    if (!file) return;
    std::string error;
    const auto tree = TBTree::Read(file->bytes, error);
    if (!tree || !tree->ForEachEntry([&](TByteReader& reader) { return entry(reader), true; }, error))
        throw THelpDamage(error);
}

} // namespace

std::map<std::uint32_t, std::uint32_t> ReadContexts(const TInternalFiles& files) {
    std::map<std::uint32_t, std::uint32_t> contexts;
    ForEachEntry(files, "|CONTEXT", [&](TByteReader& reader) {
        const std::uint32_t hash = reader.U32();
        contexts.emplace(hash, reader.U32());
    });
    return contexts;
}

std::map<std::uint32_t, std::string> ReadTitles(const TInternalFiles& files) {
    std::map<std::uint32_t, std::string> titles;
    ForEachEntry(files, "|TTLBTREE", [&](TByteReader& reader) {
        const std::uint32_t offset = reader.U32();
        titles.emplace(offset, Utf8From1252(reader.StringZ()));
    });
    return titles;
}

std::vector<TKeyword> ReadKeywords(const TInternalFiles& files, const TTopicTargets& targets) {
    std::vector<TKeyword> keywords;
    const auto data = files.Find("|KWDATA");
    ForEachEntry(files, "|KWBTREE", [&](TByteReader& reader) {
        TKeyword keyword{Utf8From1252(reader.StringZ()), {}};
        const std::int16_t count = reader.S16();
        const std::uint32_t at = reader.U32();
        Require(data && count >= 0 && at <= data->bytes.size() &&
                    std::size_t(count) * 4 <= data->bytes.size() - at,
                "its keyword index points past its end");
        TByteReader offsets(data->bytes.subspan(at, std::size_t(count) * 4));
        for (std::int16_t i = 0; i < count; ++i) {
            const std::uint32_t offset = offsets.U32();
            const auto topic = offset == kNoTopicOffset ? std::nullopt : targets.TopicAt(offset);
            if (topic &&
                std::find(keyword.topics.begin(), keyword.topics.end(), *topic) == keyword.topics.end())
                keyword.topics.push_back(*topic);
        }
        keywords.push_back(std::move(keyword));
    });
    return keywords;
}
