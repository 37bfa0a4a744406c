// Renders the program's pixel-drawn icon for the desktop's icon theme: PNG copies and an SVG with one
// square per opaque pixel, so every size shows the same picture. A size that is a whole multiple of
// the picture's has every pixel repeated (no smoothing). Any other size is the picture enlarged by
// the smallest whole factor that reaches it, then scaled down smoothly: every pixel keeps an even
// weight, where repeating some pixels and not others would draw the lines unevenly.
//
//   vantrel-icon-render PICTURE OUTPUT.png SIZE
//   vantrel-icon-render PICTURE OUTPUT.svg

#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTextStream>

#include <cstdio>

namespace {

int Fail(const QString& text) {
    std::fprintf(stderr, "vantrel-icon-render: %s\n", qPrintable(text));
    return 1;
}

/// The largest PNG drawn: the theme's biggest folder is 512 x 512.
constexpr int kLargestPng = 512;

QImage Scaled(const QImage& picture, int size) {
    const int factor = (size + picture.width() - 1) / picture.width();
    const int enlarged = picture.width() * factor;
    const QImage repeated = picture.scaled(enlarged, enlarged, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (enlarged == size) return repeated;
    return repeated.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

int WritePng(const QImage& picture, const QString& output, const QString& sizeText) {
    bool isNumber = false;
    const int size = sizeText.toInt(&isNumber);
    if (!isNumber || size < 1 || size > kLargestPng)
        return Fail(QStringLiteral("size %1 is not one from 1 to %2").arg(sizeText).arg(kLargestPng));
    if (!Scaled(picture, size).save(output, "PNG"))
        return Fail(QStringLiteral("cannot write %1").arg(output));
    return 0;
}

/// One rectangle per horizontal run of equal opaque pixels keeps the file small and exact.
void WriteRuns(const QImage& picture, QTextStream& svg) {
    for (int y = 0; y < picture.height(); ++y) {
        int x = 0;
        while (x < picture.width()) {
            const QRgb colour = picture.pixel(x, y);
            int end = x + 1;
            while (end < picture.width() && picture.pixel(end, y) == colour)
                ++end;
            if (qAlpha(colour) != 0)
                svg << QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"1\" fill=\"%4\"/>\n")
                           .arg(x)
                           .arg(y)
                           .arg(end - x)
                           .arg(QColor(colour).name());
            x = end;
        }
    }
}

int WriteSvg(const QImage& picture, const QString& output) {
    QFile file(output);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return Fail(QStringLiteral("cannot write %1: %2").arg(output, file.errorString()));
    QTextStream svg(&file);
    svg << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                          "viewBox=\"0 0 %1 %2\" shape-rendering=\"crispEdges\">\n")
               .arg(picture.width())
               .arg(picture.height());
    WriteRuns(picture, svg);
    svg << "</svg>\n";
    svg.flush();
    if (file.error() != QFileDevice::NoError) return Fail(QStringLiteral("cannot write %1").arg(output));
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const QString output = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool svg = argc == 3 && output.endsWith(QStringLiteral(".svg"));
    const bool png = argc == 4 && output.endsWith(QStringLiteral(".png"));
    if (!svg && !png)
        return Fail(
            QStringLiteral("usage: vantrel-icon-render PICTURE OUTPUT.png SIZE | PICTURE OUTPUT.svg"));
    const QString input = QString::fromLocal8Bit(argv[1]);
    const QImage picture = QImage(input).convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull()) return Fail(QStringLiteral("cannot read the picture %1").arg(input));
    if (picture.width() != picture.height()) return Fail(QStringLiteral("the picture is not square"));
    return svg ? WriteSvg(picture, output) : WritePng(picture, output, QString::fromLocal8Bit(argv[3]));
}
