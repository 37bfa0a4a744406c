/*
 * Opens a help file from disk or from memory and answers queries about it. Open reads the bytes
 * within the size limit and hands them to FromBytes, which has ReadContent parse them into
 * content_. A failure in either step comes back as a one-sentence refusal instead of a file, so
 * the accessors use content_ without checking it. The references and spans they return last only
 * as long as the object.
 */
#include "HelpFile.h"

#include "HelpContent.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>

// A file larger than the allowance could not unpack within it either.
static_assert(THelpFile::kMaxFileSize == kMaxExpandedSize);

namespace {

/// The name with its control characters (a path may hold any but NUL) shown as '?'.
std::string Printable(std::string name) {
    // The cast matters where char is signed: bytes of 0x80 and up, as in UTF-8 names, would
    // otherwise be negative and turn into '?'.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return name;
}

std::string Refusal(const std::string& name, const std::string& what) {
    return "The help file \"" + Printable(name) + "\" cannot be shown: " + what + ".";
}

/// Why a path that is not a readable regular file cannot be read, in words for the user.
std::string WhyNotReadable(const std::filesystem::file_status& status, const std::error_code& failure) {
    // Tested first, since a denied lookup also fails the later tests and would get a less plain
    // message from them.
    if (failure == std::errc::permission_denied) return "there is no permission to read it";
    if (std::filesystem::is_directory(status)) return "it is a folder, not a file";
    if (std::filesystem::exists(status)) return "it is not a file";
    if (failure && failure != std::errc::no_such_file_or_directory)
        return "it cannot be opened (" + failure.message() + ")";
    return "it does not exist";
}

/// The whole file, or nothing with `error` set. Only regular files are read (a pipe could keep the
/// reader waiting), and none past the size limit.
std::optional<std::vector<std::uint8_t>> ReadWhole(const std::string& path, std::string& error) {
    std::error_code failure;
    const auto status = std::filesystem::status(path, failure);
    if (failure || !std::filesystem::is_regular_file(status)) {
        error = WhyNotReadable(status, failure);
        return std::nullopt;
    }
    // A failure here is not reported at once: opening may give the more exact reason, and the read
    // below tests `failure` again.
    const std::uintmax_t size = std::filesystem::file_size(path, failure);
    if (!failure && size > THelpFile::kMaxFileSize) {
        error = "it is larger than a help file can be";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = errno == EACCES ? "there is no permission to read it" : "it cannot be opened";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(failure ? 0 : static_cast<std::size_t>(size));
    // Exactly the size found above is read, so a file that has shrunk since then is refused here.
    if (failure ||
        !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        error = "it cannot be read";
        return std::nullopt;
    }
    return bytes;
}

} // namespace

THelpFile::THelpFile(std::vector<std::uint8_t> bytes, std::string name)
    : bytes_(std::move(bytes)), name_(std::move(name)) {}

// Defined here, where THelpContent is complete, because the unique_ptr needs the full type to
// delete it.
THelpFile::~THelpFile() = default;

THelpOpenResult THelpFile::Open(const std::string& path) {
    // Covers parsing as well as reading, because FromBytes does not catch bad_alloc itself.
    try {
        std::string error;
        auto bytes = ReadWhole(path, error);
        if (!bytes) return {nullptr, Refusal(path, error)};
        return FromBytes(std::move(*bytes), path);
    } catch (const std::bad_alloc&) {
        return {nullptr, Refusal(path, "it needs more memory than is free")};
    }
}

THelpOpenResult THelpFile::FromBytes(std::vector<std::uint8_t> bytes, const std::string& name) {
    // Tested here too, as callers may pass bytes that never went through ReadWhole.
    if (bytes.size() > kMaxFileSize) return {nullptr, Refusal(name, "it is larger than a help file can be")};
    std::unique_ptr<THelpFile> file(new THelpFile(std::move(bytes), name));
    std::string error;
    // Parsed from the object's own bytes_, since the parameter has been moved from and the
    // content's spans must stay valid for the object's life.
    file->content_ = ReadContent(file->bytes_, name, error);
    if (!file->content_) return {nullptr, Refusal(name, error)};
    return {std::move(file), {}};
}

const std::string& THelpFile::Title() const {
    return content_->title;
}
const std::string& THelpFile::Copyright() const {
    return content_->copyright;
}
std::size_t THelpFile::ContentsTopic() const {
    return content_->contentsTopic;
}
std::size_t THelpFile::TopicCount() const {
    return content_->topics.size();
}
// A number not below TopicCount() throws std::out_of_range.
const TTopic& THelpFile::Topic(std::size_t number) const {
    return content_->topics.at(number);
}
const std::vector<THelpFont>& THelpFile::Fonts() const {
    return content_->fonts;
}
const std::vector<TKeyword>& THelpFile::Keywords() const {
    return content_->keywords;
}
const TInternalFiles& THelpFile::Files() const {
    return content_->files;
}

std::optional<TInternalFile> THelpFile::InternalFile(std::string_view name) const {
    return content_->files.Find(name);
}

std::optional<std::size_t> THelpFile::TopicByContext(std::string_view contextName) const {
    return TopicByHash(ContextHash(contextName));
}

// `targets` is dereferenced unchecked, so any content ReadContent returns must have it set.
std::optional<std::size_t> THelpFile::TopicByHash(std::uint32_t contextHash) const {
    return content_->targets->TopicOfHash(contextHash);
}

std::optional<std::size_t> THelpFile::TopicByOffset(std::uint32_t topicOffset) const {
    return content_->targets->TopicAt(topicOffset);
}
