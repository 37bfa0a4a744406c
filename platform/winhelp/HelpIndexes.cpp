#include "HelpIndexes.h"

#include "BTree.h"
#include "HelpDamage.h"
#include "Text1252.h"

#include <set>

namespace {

/// Calls `entry` on every leaf entry of the tree in internal file `name`, if there is one.
void ForEachEntry(const TInternalFiles& files, std::string_view name,
                  const std::function<void(TByteReader&)>& entry) {
    const auto file = files.Find(name);
    if (!file) return;
    std::string error;
    const auto tree = TBTree::Read(file->bytes, error);
    // The wrapper returns true after each entry, so the walk never stops early and a false result
    // can only mean damage.
    if (!tree || !tree->ForEachEntry([&](TByteReader& reader) { return entry(reader), true; }, error))
        throw THelpDamage(error);
}

} // namespace

std::map<std::uint32_t, std::uint32_t> ReadContexts(const TInternalFiles& files) {
    std::map<std::uint32_t, std::uint32_t> contexts;
    // helpfile.txt, "|CONTEXT": leaf entries of HashValue and TopicOffset.
    ForEachEntry(files, "|CONTEXT", [&](TByteReader& reader) {
        // The hash is read in its own statement because function arguments have no fixed order of
        // evaluation. With duplicate hashes, emplace keeps the first entry.
        const std::uint32_t hash = reader.U32();
        contexts.emplace(hash, reader.U32());
    });
    return contexts;
}

std::map<std::uint32_t, std::string> ReadTitles(const TInternalFiles& files) {
    std::map<std::uint32_t, std::string> titles;
    // helpfile.txt, "|TTLBTREE": leaf entries of TopicOffset and TopicTitle.
    ForEachEntry(files, "|TTLBTREE", [&](TByteReader& reader) {
        const std::uint32_t offset = reader.U32();
        titles.emplace(offset, Utf8From1252(reader.StringZ()));
    });
    return titles;
}

namespace {

/// The topics that `count` topic offsets at `at` of |KWDATA name, each once, in their order. An offset of
/// -1 names a macro (helpfile.txt, "|xWBTREE, |xWDATA, ..." with x = K).
std::vector<std::size_t> KeywordTopics(std::span<const std::uint8_t> data, std::uint32_t at,
                                       std::int16_t count, const TTopicTargets& targets) {
    // The order of the tests matters: `at` is checked before it is subtracted, which keeps the
    // difference from wrapping. With 40 bytes and `at` 32, a count of 2 fits exactly and 3 is
    // refused.
    Require(count >= 0 && at <= data.size() && std::size_t(count) * 4 <= data.size() - at,
            "its keyword index points past its end");
    TByteReader offsets(data.subspan(at, std::size_t(count) * 4));
    std::vector<std::size_t> topics;
    std::set<std::size_t> seen;
    for (std::int16_t i = 0; i < count; ++i) {
        const std::uint32_t offset = offsets.U32();
        const auto topic = offset == kNoTopicOffset ? std::nullopt : targets.TopicAt(offset);
        // The set only detects repeats; the vector keeps the order of the file. Offsets that lead
        // to no topic are dropped, so the list may be shorter than `count` or empty.
        if (topic && seen.insert(*topic).second) topics.push_back(*topic);
    }
    return topics;
}

} // namespace

std::vector<TKeyword> ReadKeywords(const TInternalFiles& files, const TTopicTargets& targets,
                                   std::size_t& budget) {
    std::vector<TKeyword> keywords;
    const auto data = files.Find("|KWDATA");
    // The leaf entries of helpfile.txt, "|xWBTREE, |xWDATA, ..." with x = K: Keyword, Count, KWDataOffset.
    ForEachEntry(files, "|KWBTREE", [&](TByteReader& reader) {
        TKeyword keyword{Utf8From1252(reader.StringZ()), {}};
        const std::int16_t count = reader.S16();
        const std::uint32_t at = reader.U32();
        // Without |KWDATA the span is empty, so only a keyword with count 0 and position 0 passes
        // the range check.
        keyword.topics =
            KeywordTopics(data ? data->bytes : std::span<const std::uint8_t>(), at, count, targets);
        // Keywords may share their data: each copy of it costs.
        const std::size_t cost =
            sizeof(TKeyword) + keyword.word.size() + keyword.topics.size() * sizeof(std::size_t);
        // Tested before the subtraction, as the unsigned budget would otherwise wrap to a huge
        // value. What is left here is what the topics did not spend.
        Require(cost <= budget, "its keyword index holds more than a help file can");
        budget -= cost;
        keywords.push_back(std::move(keyword));
    });
    return keywords;
}
