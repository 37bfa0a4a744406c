/*
 * Turns parsed help topics into plain text and hotspot lists that tests can compare, and opens
 * help files from bytes in memory. Both conversions walk paragraphs and their runs in order and
 * show a picture as the same marker.
 */
#include "HelpText.h"

#include <QTest>

std::string PlainText(const TTopic& topic) {
    std::string text;
    for (const TParagraph& paragraph : topic.paragraphs) {
        for (const TRun& run : paragraph.runs) {
            switch (run.kind) {
            case TRunKind::Text:
                text += run.text;
                break;
            case TRunKind::LineBreak:
                text += '\n';
                break;
            case TRunKind::Tab:
                text += '\t';
                break;
            case TRunKind::Picture:
                text += "[picture]";
                break;
            }
        }
        text += '\n';
    }
    return text;
}

static bool SameHotspot(const THotspot& a, const THotspot& b) {
    return a.kind == b.kind && a.topic == b.topic && a.target == b.target;
}

std::vector<TSeenHotspot> Hotspots(const TTopic& topic) {
    std::vector<TSeenHotspot> seen;
    const TRun* previous = nullptr;
    for (const TParagraph& paragraph : topic.paragraphs) {
        for (const TRun& run : paragraph.runs) {
            if (run.hotspot) {
                // Neighbouring runs with equal hotspots form one entry, for instance when the
                // formatting changes inside a link. A run without a hotspot in between starts a
                // new entry.
                const bool continues =
                    previous && previous->hotspot && SameHotspot(*previous->hotspot, *run.hotspot);
                if (!continues) seen.push_back({{}, *run.hotspot});
                seen.back().text += run.kind == TRunKind::Picture ? "[picture]" : run.text;
            }
            previous = &run;
        }
        // A hotspot that goes on into the next paragraph is listed again.
        previous = nullptr;
    }
    return seen;
}

std::unique_ptr<THelpFile> OpenOrFail(std::vector<std::uint8_t> bytes, const std::string& name) {
    THelpOpenResult result = THelpFile::FromBytes(std::move(bytes), name);
    // qFail records the failure but does not leave the function, so the caller gets a null pointer
    // and must check it.
    if (!result.file) QTest::qFail(result.error.c_str(), __FILE__, __LINE__);
    return std::move(result.file);
}
