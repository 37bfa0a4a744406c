#pragma once

#include <QString>

/// Compiles the halibut source `source` into the Windows Help file `target` (its folder made as
/// needed); returns what went wrong, or an empty text.
QString CompileWithHalibut(const QString& source, const QString& target);
