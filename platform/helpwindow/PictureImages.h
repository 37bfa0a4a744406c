#pragma once

#include "HelpFile.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <map>
#include <string>

/// The most pixels a help file's pictures may have in all (256 MiB of images); pictures past it show
/// as placeholders, so that a file of many large pictures cannot take the memory.
inline constexpr std::uint64_t kMaxShownPixels = 64 * 1024 * 1024;

/// The images of a help file's pictures, decoded once each, for screens of `devicePixelRatio`.
class TPictureImages {
public:
    /// A picture as the text shows it: `image` drawn at `size` logical pixels, under the
    /// document resource `name`. A picture not shown has a placeholder image and says why in
    /// `problem`, as plain text.
    struct TShown {
        QString name;
        QImage image;
        QSizeF size;
        QString problem;
    };

    TPictureImages(const THelpFile& file, qreal devicePixelRatio, std::uint64_t pixelBudget = kMaxShownPixels)
        : file_(file), ratio_(devicePixelRatio), pixelsLeft_(pixelBudget) {}

    TShown Image(const TPictureRef& picture);

private:
    TShown Decode(std::span<const std::uint8_t> bytes, const QString& name);

    const THelpFile& file_;
    qreal ratio_;
    std::uint64_t pixelsLeft_;
    // By internal file name, or by where the file's model keeps an embedded picture's bytes.
    std::map<std::string, TShown> shown_;
};
