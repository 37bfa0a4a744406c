/*
 * Turns the bytes of a help file into a THelpContent, or into an error message. ReadContent opens
 * the internal files, then Read fills the content in a fixed order: system record, contexts,
 * topics, missing titles, keywords. Topics take two passes, because links and browse buttons may
 * point forward: SplitTopics first lists every topic with its records, and FillTopic builds the
 * paragraphs once the targets can be resolved. Damage found on the way is raised as THelpDamage
 * and caught in ReadContent.
 */
#include "HelpContent.h"

#include "ByteReader.h"
#include "FontTable.h"
#include "HelpDamage.h"
#include "HelpIndexes.h"
#include "Phrases.h"
#include "SystemInfo.h"
#include "Text1252.h"
#include "TopicLinks.h"
#include "TopicText.h"

#include <algorithm>
#include <new>

namespace {

/// A topic's header as |TOPIC holds it, and the records of its text.
struct TTopicRecords {
    std::uint32_t browseBack = kNoTopicOffset;
    std::uint32_t browseForward = kNoTopicOffset;
    std::uint32_t scrollStart = kNoTopicOffset; // records before it belong to the non-scrolling region
    bool hasNonScrolling = false;
    // Points into the vector of links in ReadTopics, which must stay alive and unchanged while
    // these are used.
    std::vector<const TTopicLink*> text;
};

// The 3.1 TOPICHEADER (helpfile.txt, "TOPICLINK"): BlockSize, BrowseBck, BrowseFor, TopicNum, NonScroll,
// Scroll, NextTopic; LinkData2 holds the title, then the entry macros.
TTopic ReadHeader(const TTopicLink& link, TTopicRecords& records) {
    TByteReader reader(link.data1);
    reader.Skip(4);
    records.browseBack = reader.U32();
    records.browseForward = reader.U32();
    reader.Skip(4);
    // NonScroll serves only as a flag here; the border between the regions comes from Scroll.
    records.hasNonScrolling = reader.U32() != kNoTopicOffset;
    records.scrollStart = reader.U32();
    TTopic topic;
    topic.offset = link.offset;
    std::string_view strings = link.data2;
    // The first string is the title even when it is empty, so an untitled topic does not take its
    // first macro for one. Empty macros are dropped.
    for (bool first = true; !strings.empty(); first = false) {
        std::string text = Utf8From1252(TakeString(strings));
        if (first)
            topic.title = std::move(text);
        else if (!text.empty())
            topic.entryMacros.push_back(std::move(text));
    }
    return topic;
}

/// Groups the records under their topic headers; records before the first header belong to none.
void SplitTopics(const std::vector<TTopicLink>& links, THelpContent& content,
                 std::vector<TTopicRecords>& records) {
    // Topics and records grow together, one of each for a header, so the same index names a topic
    // in both lists.
    for (const TTopicLink& link : links) {
        if (link.type == static_cast<std::uint8_t>(TLinkType::TopicHeader)) {
            records.emplace_back();
            content.topics.push_back(ReadHeader(link, records.back()));
        } else if (!records.empty() && IsTextRecord(link.type)) {
            records.back().text.push_back(&link);
        }
    }
    // Guarantees that topic 0 exists, which ReadTopics falls back on for the contents topic.
    Require(!content.topics.empty(), "it has no topics");
}

std::optional<std::size_t> BrowseTarget(const TTopicTargets& targets, std::uint32_t offset,
                                        std::size_t self) {
    if (offset == kNoTopicOffset) return std::nullopt;
    const auto topic = targets.TopicAt(offset);
    // A topic that browses to itself gets no target. When the offset lies in no topic, the empty
    // result differs from self and is returned as it is.
    return topic == self ? std::nullopt : topic;
}

void FillTopic(TTopic& topic, std::size_t number, const TTopicRecords& records, TTextReading& reading) {
    // One reading serves all topics, so the allowance is set anew for each and nothing carries
    // over from the topic before.
    reading.topicText = kMaxTopicText;
    topic.browsePrevious = BrowseTarget(reading.targets, records.browseBack, number);
    topic.browseNext = BrowseTarget(reading.targets, records.browseForward, number);
    for (const TTopicLink* link : records.text) {
        // The comparison is strict: with a scrollStart of 0x200, a record at 0x1F0 stays fixed and
        // the one at 0x200 scrolls. Without the flag, the records before scrollStart would count
        // as fixed in topics that have no such region.
        const bool nonScrolling = records.hasNonScrolling && link->position < records.scrollStart;
        AppendRecordParagraphs(*link, nonScrolling, reading, topic.paragraphs);
    }
}

void ReadTopics(THelpContent& content, const TSystemInfo& system, std::size_t& budget,
                const std::string& name) {
    const TFontTable fonts = ReadFonts(content.files.Find("|FONT") ? content.files.Find("|FONT")->bytes
                                                                   : std::span<const std::uint8_t>());
    content.fonts = fonts.fonts;
    const TPhrases phrases = TPhrases::Read(content.files, budget);
    const auto topicFile = content.files.Find("|TOPIC");
    Require(topicFile.has_value(), "it has no topics");
    const TTopicLinks stream(topicFile->bytes, system, budget);
    // Must outlive records, whose entries point into it.
    const std::vector<TTopicLink> links = stream.Read(phrases, budget);
    std::vector<TTopicRecords> records;
    SplitTopics(links, content, records);
    // A file that names no contents topic, or an offset in no topic, opens at its first topic.
    content.contentsTopic =
        system.contents ? TopicContaining(content.topics, *system.contents).value_or(0) : 0;
    // Has to follow SplitTopics and the choice of the contents topic, whose results it is given,
    // and to precede FillTopic, which resolves browse offsets through it.
    content.targets.emplace(content.contexts, content.topics, content.contentsTopic, name);
    TTextReading reading{fonts, *content.targets, budget};
    for (std::size_t i = 0; i < content.topics.size(); ++i)
        FillTopic(content.topics[i], i, records[i], reading);
}

// Titles are matched by the exact offset of the topic's header, and one given in the header itself
// takes precedence.
void AddMissingTitles(THelpContent& content) {
    const auto titles = ReadTitles(content.files);
    for (TTopic& topic : content.topics) {
        const auto title = titles.find(topic.offset);
        if (topic.title.empty() && title != titles.end()) topic.title = title->second;
    }
}

void Read(THelpContent& content, std::span<const std::uint8_t> bytes, const std::string& name) {
    const auto system = content.files.Find("|SYSTEM");
    Require(system.has_value(), "it has no system record");
    const TSystemInfo info = ReadSystem(system->bytes);
    content.title = info.title;
    content.copyright = info.copyright;
    content.contexts = ReadContexts(content.files);
    // One budget for the whole file, passed on by reference, so that phrases, topics and keywords
    // draw on the same amount instead of each having its own.
    std::size_t budget = DecompressionBudget(bytes.size());
    ReadTopics(content, info, budget, name);
    AddMissingTitles(content);
    // Comes after ReadTopics, which creates the targets dereferenced here.
    content.keywords = ReadKeywords(content.files, *content.targets, budget);
}

} // namespace

std::size_t DecompressionBudget(std::size_t fileSize) {
    // Allows 64 times the file's size, counting small files as 4,096 bytes: a file of 1,000 bytes
    // gets 262,144 and one of 100,000 gets 6,400,000, each subject to the cap.
    return std::min(kMaxExpandedSize, std::max<std::size_t>(fileSize, 4096) * 64);
}

std::unique_ptr<THelpContent> ReadContent(std::span<const std::uint8_t> bytes, const std::string& name,
                                          std::string& error) {
    auto files = TInternalFiles::Read(bytes, error);
    if (!files) return nullptr;
    auto content = std::make_unique<THelpContent>();
    content->files = std::move(*files);
    // The readers below report damage by throwing; here it becomes a null result with a message,
    // and the partly filled content is released.
    try {
        Read(*content, bytes, name);
    } catch (const THelpDamage& damage) {
        error = damage.what();
        return nullptr;
    } catch (const std::bad_alloc&) {
        error = "it needs more memory than is free";
        return nullptr;
    }
    return content;
}
