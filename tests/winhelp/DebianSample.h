#pragma once

#include <QString>

/// Extracts the help sample of Debian's wx3.2-examples (doc.hlp, which the Windows help compiler
/// made, with the project file and the document it was compiled from) into `folder`, from the
/// package scripts/install-deps fetched. Returns the folder that holds the sample, or an empty text
/// when the package was not fetched.
QString ExtractDebianHelpSample(const QString& folder);
