#pragma once

#include "MemoryStream.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

/// A copy of some bytes, loaded the way the program loads its test file, that says when it is freed.
class TWatchedStream : public TMemoryStream {
public:
    explicit TWatchedStream(bool& freed) : freed_(freed) { freed_ = false; }
    ~TWatchedStream() override { freed_ = true; }

private:
    bool& freed_;
};

/// A file holding `bytes`, removed when the object goes. Closed once written: a file open for
/// writing is refused a read lease, and so cannot be loaded (QTemporaryFile keeps its descriptor).
class TTestFile {
public:
    explicit TTestFile(const QByteArray& bytes) : path_(folder_.filePath(QStringLiteral("test-file"))) {
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) path_.clear();
    }
    QString Path() const { return path_; }
    std::unique_ptr<TWatchedStream> WatchedCopy(bool& freed) const {
        auto copy = std::make_unique<TWatchedStream>(freed);
        copy->LoadFromFile(Path());
        return copy;
    }

private:
    QTemporaryDir folder_;
    QString path_;
};
