#pragma once

#include "HelpFile.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <map>
#include <string>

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

    TPictureImages(const THelpFile& file, qreal devicePixelRatio) : file_(file), ratio_(devicePixelRatio) {}

    TShown Image(const TPictureRef& picture);

private:
    TShown Decode(std::span<const std::uint8_t> bytes, const QString& name) const;

    const THelpFile& file_;
    qreal ratio_;
    std::map<std::string, TShown> internal_;
    int embedded_ = 0;
};
