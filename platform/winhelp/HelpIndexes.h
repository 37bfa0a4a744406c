#pragma once

#include "InternalFiles.h"
#include "TopicTargets.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The file's B+ tree indexes; a file without one reads as empty, a damaged one raises THelpDamage.

/// |CONTEXT: context hash -> topic offset.
std::map<std::uint32_t, std::uint32_t> ReadContexts(const TInternalFiles& files);
/// |TTLBTREE: topic offset -> title (UTF-8).
std::map<std::uint32_t, std::string> ReadTitles(const TInternalFiles& files);
/// |KWBTREE with |KWDATA: each keyword with the topics it names, each topic once; the keywords spend
/// from `budget`.
std::vector<TKeyword> ReadKeywords(const TInternalFiles& files, const TTopicTargets& targets,
                                   std::size_t& budget);
