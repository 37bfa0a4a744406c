#pragma once

#include "VersionInfo.h"

#include <QString>

/// The About component: shows a modal About window built from the values of its version record.
class TAboutInfo : public TVersionInfo {
    Q_OBJECT
public:
    using TVersionInfo::TVersionInfo;

    /// Extra lines under the copyright, separated by CR LF. Setting them only stores the text; the
    /// next Execute shows it.
    const QString& CustomLines() const { return customLines_; }
    void SetCustomLines(const QString& lines) { customLines_ = lines; }

    /// Builds a fresh About window, shows it modally over the main form and frees it when it closes
    /// or when a step raises. The window grows downwards by whatever its texts need beyond one line.
    void Execute();

private:
    QString customLines_;
};
