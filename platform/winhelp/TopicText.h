#pragma once

#include "FontTable.h"
#include "HelpModel.h"
#include "TopicLinks.h"
#include "TopicTargets.h"

#include <vector>

/// Appends the paragraphs of a text or table record to `paragraphs`: the record's first part holds
/// the paragraph layout and the formatting commands, its second part the strings between them.
/// Table cells become paragraphs in reading order. A command it does not know ends the record; what
/// came before it stays.
void AppendRecordParagraphs(const TTopicLink& link, const TFontTable& fonts, const TTopicTargets& targets,
                            bool nonScrolling, std::vector<TParagraph>& paragraphs);
