// Feeds arbitrary bytes to the help reader as a whole file, and to the LZ77 unpacker on their own.
// Everything an opened file hands out is walked, and every index in it must lie within what it
// indexes: the sanitizers catch a read out of bounds, the traps a model that points nowhere.

#include "HelpFile.h"
#include "Lz77.h"

#include <vector>

namespace {

volatile std::size_t sink;

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void WalkTopic(const THelpFile& file, const TTopic& topic) {
    std::size_t sum = topic.title.size();
    Check(!topic.browsePrevious || *topic.browsePrevious < file.TopicCount());
    Check(!topic.browseNext || *topic.browseNext < file.TopicCount());
    for (const TParagraph& paragraph : topic.paragraphs) {
        for (const TRun& run : paragraph.runs) {
            Check(run.font < file.Fonts().size());
            Check(!run.hotspot || !run.hotspot->topic || *run.hotspot->topic < file.TopicCount());
            for (const char c : run.text)
                sum += static_cast<unsigned char>(c);
            sum += run.picture.embedded.size() + run.picture.internalFile.size();
        }
    }
    sink = sum;
}

void Walk(const THelpFile& file) {
    Check(file.TopicCount() > 0 && file.ContentsTopic() < file.TopicCount() && !file.Fonts().empty());
    for (std::size_t i = 0; i < file.TopicCount(); ++i) {
        WalkTopic(file, file.Topic(i));
        Check(file.TopicByOffset(file.Topic(i).offset).has_value());
    }
    for (const TKeyword& keyword : file.Keywords())
        for (const std::size_t topic : keyword.topics)
            Check(topic < file.TopicCount());
    for (const std::string& name : file.Files().Names()) {
        const auto internal = file.InternalFile(name);
        Check(internal.has_value());
        std::size_t sum = 0;
        for (const std::uint8_t byte : internal->bytes)
            sum += byte;
        sink = sum;
    }
    sink = file.TopicByContext("contents").value_or(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const THelpOpenResult result =
        THelpFile::FromBytes(std::vector<std::uint8_t>(data, data + size), "fuzzed.hlp");
    Check(result.file ? result.error.empty() : !result.error.empty());
    if (result.file) Walk(*result.file);
    const TLz77Result unpacked = Lz77Decompress({data, size}, 4096);
    Check(unpacked.bytes.size() <= 4096);
    return 0;
}
