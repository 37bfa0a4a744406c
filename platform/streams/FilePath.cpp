/*
 * Keeps a path's folder part; without a slash, -1 + 1 takes nothing.
 */
#include "FilePath.h"

QString ExtractFilePath(const QString& path) {
    return path.left(path.lastIndexOf(u'/') + 1);
}
