#pragma once

#include "MemoryStream.h"

#include <QByteArray>
#include <QTemporaryFile>

#include <memory>

/// A copy of some bytes, loaded the way the program loads its test file, that says when it is freed.
class TWatchedStream : public TMemoryStream {
public:
    explicit TWatchedStream(bool& freed) : freed_(freed) { freed_ = false; }
    ~TWatchedStream() override { freed_ = true; }

private:
    bool& freed_;
};

/// A file holding `bytes`, removed when the object goes.
class TTestFile {
public:
    explicit TTestFile(const QByteArray& bytes) {
        file_.open();
        file_.write(bytes);
        file_.flush();
    }
    QString Path() const { return file_.fileName(); }
    std::unique_ptr<TWatchedStream> WatchedCopy(bool& freed) const {
        auto copy = std::make_unique<TWatchedStream>(freed);
        copy->LoadFromFile(Path());
        return copy;
    }

private:
    QTemporaryFile file_;
};
