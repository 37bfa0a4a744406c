/*
 * Writes a patterned test file and times how long TMemoryStream takes to load a file.
 */
#include "ProofFiles.h"

#include "MemoryStream.h"
#include "SocketProbes.h"

#include <QFile>

#include <algorithm>
#include <chrono>

QString WritePatternFile(const QString& path, int64_t size) {
    QFile file(path);
    const QByteArray bytes = PatternBytes(size);
    // A short write counts as a failure, so a path that comes back names a file of the full size.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? path : QString();
}

double LoadMilliseconds(const QString& path) {
    double slowest = 0;
    for (int round = 0; round < 3; ++round) {
        const auto start = std::chrono::steady_clock::now();
        // A new stream each round makes every load start from nothing; the clock is read before
        // the stream is destroyed, so freeing is not counted.
        TMemoryStream copy;
        copy.LoadFromFile(path);
        slowest = std::max(
            slowest,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return slowest;
}
