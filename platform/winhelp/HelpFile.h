#pragma once

#include "ContextHash.h"
#include "HelpModel.h"
#include "InternalFiles.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class THelpFile;
struct THelpContent;

/// A file opened, or why not: `error` is plain text naming the file and what is wrong with it.
struct THelpOpenResult {
    std::unique_ptr<THelpFile> file;
    std::string error;
};

// The layouts read in this folder follow M. Winterhoff's "Windows Help File Format / Annotation File
// Format / SHG and MRB File Format" (helpfile.txt, with helpdeco's documentation), which builds on Pete
// Davis's "The Windows Help File Format" (Dr. Dobb's Journal, September and October 1993). Comments
// cite it as helpfile.txt and the section, headed by an internal file's name, that gives the layout.

/// A Windows Help file (of the 3.1 and 4.x compilers and their kin) read in full when opened: its title,
/// topics with their formatted text and hotspots, and its keyword index. Every topic index it hands
/// out is below TopicCount(), which is at least one. Non-copyable: its internal files point into
/// the bytes it owns.
class THelpFile {
public:
    /// Files larger than this are refused before they are read: no larger file can unpack within
    /// the reader's allowance, and its bytes alone would take what the program may spend on help.
    static constexpr std::size_t kMaxFileSize = std::size_t{64} << 20;

    /// Never throws: running out of memory is a refusal too. Safe on any thread.
    static THelpOpenResult Open(const std::string& path);
    /// `name` stands for the file in messages.
    static THelpOpenResult FromBytes(std::vector<std::uint8_t> bytes, const std::string& name);

    THelpFile(const THelpFile&) = delete;
    THelpFile& operator=(const THelpFile&) = delete;
    ~THelpFile();

    const std::string& Title() const;     // empty when the file has none
    const std::string& Copyright() const; // empty when the file has none
    std::size_t ContentsTopic() const;    // the file's contents topic, or the first

    std::size_t TopicCount() const;
    const TTopic& Topic(std::size_t number) const;
    std::optional<std::size_t> TopicByContext(std::string_view contextName) const;
    std::optional<std::size_t> TopicByHash(std::uint32_t contextHash) const;
    /// The topic holding the position `topicOffset` (a topic's start or any place inside it).
    std::optional<std::size_t> TopicByOffset(std::uint32_t topicOffset) const;

    const std::vector<THelpFont>& Fonts() const; // never empty
    const std::vector<TKeyword>& Keywords() const;

    const TInternalFiles& Files() const;
    std::optional<TInternalFile> InternalFile(std::string_view name) const;

private:
    THelpFile(std::vector<std::uint8_t> bytes, std::string name);

    std::vector<std::uint8_t> bytes_;
    std::string name_;
    std::unique_ptr<THelpContent> content_;
};
