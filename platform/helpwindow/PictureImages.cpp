/*
 * Turns a help file's pictures into images for the topic text, with a placeholder and a reason
 * where one cannot be shown. Image looks in shown_ first, then finds the bytes in the topic or in
 * an internal file and has Decode charge their pixels to a budget common to all pictures. Failures
 * are kept as well, so a picture is neither decoded nor charged twice.
 */
#include "PictureImages.h"

#include "Picture.h"

#include <QPainter>

namespace {

constexpr int kPlaceholderSide = 32;

/// A small framed box with a cross, where a picture cannot be shown.
QImage Placeholder() {
    QImage image(kPlaceholderSide, kPlaceholderSide, QImage::Format_RGB32);
    image.fill(QColor(0xE0, 0xE0, 0xE0));
    QPainter painter(&image);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(0, 0, kPlaceholderSide - 1, kPlaceholderSide - 1);
    painter.drawLine(0, 0, kPlaceholderSide - 1, kPlaceholderSide - 1);
    painter.drawLine(0, kPlaceholderSide - 1, kPlaceholderSide - 1, 0);
    return image;
}

// All placeholders can have one resource name because their image is the same; just the problem
// text differs.
TPictureImages::TShown PlaceholderFor(const QString& problem) {
    return {QStringLiteral("placeholder"), Placeholder(), QSizeF(kPlaceholderSide, kPlaceholderSide),
            problem};
}

QString ProblemText(const TDecodedPicture& decoded) {
    const QString problem = QString::fromStdString(decoded.problem);
    if (decoded.outcome == TDecodedPicture::EOutcome::Unsupported)
        return QStringLiteral("This picture is %1, which is not shown here.").arg(problem);
    return QStringLiteral("This picture cannot be shown: %1.").arg(problem);
}

} // namespace

TPictureImages::TShown TPictureImages::Decode(std::span<const std::uint8_t> bytes, const QString& name) {
    // A ratio of 1 asks for 96 dots per inch, a ratio of 1.5 for 144.
    const TDecodedPicture decoded = DecodePicture(bytes, qRound(96 * ratio_));
    if (decoded.outcome != TDecodedPicture::EOutcome::Image) return PlaceholderFor(ProblemText(decoded));
    const TRgbaImage& rgba = decoded.image;
    const std::uint64_t pixels = std::uint64_t(rgba.width) * std::uint64_t(rgba.height);
    // A 4000 by 3000 picture takes 12,000,000 of the default 67,108,864 pixels. A refused one
    // takes nothing, so a smaller picture after it may still fit.
    if (pixels > pixelsLeft_)
        return PlaceholderFor(
            QStringLiteral("This picture is not shown: the help file's pictures are too large in all."));
    pixelsLeft_ -= pixels;
    // The QImage borrows the pixels; copy() gives it bytes of its own before they go.
    const QImage image =
        QImage(rgba.rgba.data(), rgba.width, rgba.height, rgba.width * 4, QImage::Format_RGBA8888).copy();
    // Converts to logical pixels at 96 to the inch: 300 pixels at 144 dpi are drawn 200 wide.
    const QSizeF size(rgba.width * 96.0 / rgba.xDpi, rgba.height * 96.0 / rgba.yDpi);
    return {name, image, size, {}};
}

TPictureImages::TShown TPictureImages::Image(const TPictureRef& picture) {
    const bool embedded = picture.internalFile.empty();
    // An address identifies a picture as long as the file's model stays in place, so this cache
    // must not outlive the file.
    const std::string key =
        embedded ? "embedded/" + std::to_string(reinterpret_cast<std::uintptr_t>(picture.embedded.data()))
                 : picture.internalFile;
    const auto known = shown_.find(key);
    if (known != shown_.end()) return known->second;
    const QString name = QStringLiteral("picture:") + QString::fromStdString(key);
    const auto file = embedded ? std::nullopt : file_.InternalFile(picture.internalFile);
    TShown shown = embedded ? Decode(picture.embedded, name)
                   : file   ? Decode(file->bytes, name)
                            : PlaceholderFor(QStringLiteral("This picture is missing from the help file."));
    return shown_.emplace(key, std::move(shown)).first->second;
}
