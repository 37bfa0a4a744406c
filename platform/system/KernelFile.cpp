/*
 * Loads the text once in the constructor and answers lookups from that copy, so repeated lookups
 * on one object see the same snapshot. Value and Number share one number parser, which skips
 * leading blanks and ignores what follows the digits, such as a unit.
 */
#include "KernelFile.h"

#include "FileDescriptor.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <system_error>

namespace {

std::string ReadBounded(const char* path) {
    std::string text;
    const TFileDescriptor file(::open(path, O_RDONLY | O_CLOEXEC));
    if (!file.Valid()) return text;
    char chunk[4096];
    while (text.size() < TKernelFile::kMaxBytes) {
        // Never asks for more than is left, so the size can reach kMaxBytes but not pass it, and
        // the equality test below detects the cut.
        const std::size_t room = std::min(sizeof chunk, TKernelFile::kMaxBytes - text.size());
        const ssize_t length = ::read(file.Get(), chunk, room);
        if (length < 0 && errno == EINTR) continue;
        // Zero is the end of the file; on an error other than EINTR the text read so far is kept.
        if (length <= 0) break;
        text.append(chunk, static_cast<std::size_t>(length));
    }
    // Cut off at the limit, the last line may be a part of one: only whole lines count then.
    if (text.size() == TKernelFile::kMaxBytes) text.resize(text.rfind('\n') + 1);
    return text;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

/// The number that `text` starts with after blanks.
std::optional<int64_t> LeadingNumber(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    int64_t value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc{}) return std::nullopt;
    return value;
}

} // namespace

TKernelFile::TKernelFile(const char* path) : text_(ReadBounded(path)) {}

std::optional<int64_t> TKernelFile::Value(std::string_view key) const {
    for (std::string_view rest = text_; !rest.empty();) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // The blank required after the key keeps a longer word with the same beginning from
        // matching.
        if (line.size() > key.size() && line.starts_with(key) && IsBlank(line[key.size()]))
            return LeadingNumber(line.substr(key.size()));
    }
    return std::nullopt;
}

std::optional<int64_t> TKernelFile::Number() const {
    return LeadingNumber(text_);
}
