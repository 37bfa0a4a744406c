#pragma once

#include "FontTable.h"
#include "HelpModel.h"
#include "TopicLinks.h"
#include "TopicTargets.h"

#include <vector>

/// What every record's text is read with: the fonts, the targets of hotspots, the allowance of
/// memory that the file's paragraphs and runs may take in all, and the characters the topic being
/// read may still hold (running out of either raises THelpDamage).
struct TTextReading {
    const TFontTable& fonts;
    const TTopicTargets& targets;
    std::size_t& budget;
    std::size_t topicText = 0;
};

/// Appends the paragraphs of a text or table record to `paragraphs`: the record's first part holds
/// the paragraph layout and the formatting commands, its second part the strings between them.
/// Table cells become paragraphs in reading order. A command it does not know ends the record; what
/// came before it stays.
void AppendRecordParagraphs(const TTopicLink& link, bool nonScrolling, TTextReading& reading,
                            std::vector<TParagraph>& paragraphs);
