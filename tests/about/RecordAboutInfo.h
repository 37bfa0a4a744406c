#pragma once

#include "AboutInfo.h"

/// An About component showing a record made up by the test instead of the program's own.
class TRecordAboutInfo : public TAboutInfo {
public:
    explicit TRecordAboutInfo(TVersionValues values = {}) : TAboutInfo(nullptr, std::move(values)) {}
};
