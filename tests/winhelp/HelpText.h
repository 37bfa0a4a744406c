#pragma once

#include "HelpFile.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <vector>

// What tests compare a topic with: its text as plain lines, and its hotspots with their text.

/// Paragraphs end with "\n", line breaks are "\n", tabs "\t", pictures "[picture]".
std::string PlainText(const TTopic& topic);

struct TSeenHotspot {
    std::string text; // of the runs it covers, joined
    THotspot hotspot;
};

/// The hotspots in reading order; adjoining runs under the same hotspot count once.
std::vector<TSeenHotspot> Hotspots(const TTopic& topic);

/// Opens bytes as a help file, failing the test (with the reader's message) when it is refused.
std::unique_ptr<THelpFile> OpenOrFail(std::vector<std::uint8_t> bytes,
                                      const std::string& name = "fixture.hlp");
