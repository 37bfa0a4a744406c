#pragma once

#include <QString>

/// The path up to and including its last "/" (empty when it has none).
QString ExtractFilePath(const QString& path);
