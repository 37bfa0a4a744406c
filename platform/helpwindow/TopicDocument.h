#pragma once

#include "HelpFile.h"

#include <QString>
#include <QUrl>

#include <cstddef>
#include <optional>

class QTextDocument;
class TPictureImages;

/// Where a hotspot of the text leads, as its link names it.
struct THotspotLink {
    THotspotKind kind = THotspotKind::Jump;
    std::size_t topic = 0;
};

/// The link of a hotspot that leads to a topic of the file; nothing for one that leads elsewhere.
std::optional<QUrl> LinkOf(const THotspot& hotspot);
/// The hotspot a link of the text names; nothing for any other link.
std::optional<THotspotLink> HotspotOf(const QUrl& link);

/// Fills `document` with `topic` of `file`: its paragraphs with their alignment, indents, spacing and
/// tabs; its runs in their fonts; hotspots green and underlined (dotted for popups) and linked; and
/// its pictures in place. Every text from the file goes in as plain text.
void BuildTopicDocument(QTextDocument& document, const THelpFile& file, const TTopic& topic,
                        TPictureImages& pictures);
