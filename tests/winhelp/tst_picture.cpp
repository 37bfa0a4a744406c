/*
 * Builds picture files in memory with the writer from PictureWriter.h, reads them back through
 * DecodePicture and checks the outcome, the problem text and the decoded pixels. Qt Test runs a
 * slot ending in _data first, then its namesake once for each row it added, and QFETCH picks up
 * that row's values by column name and type. The expected pixels come from the same rows the file
 * was built from, through Expected, so they do not depend on the decoder. Three outcomes are told
 * apart: a picture that can be shown, a valid one of an unsupported kind, and a damaged file, the
 * last two with an exact message.
 */
#include "Picture.h"
#include "PictureWriter.h"

#include <QTest>

#include <string>

using TRows = std::vector<std::vector<std::uint32_t>>;
using TPalette = std::vector<std::array<std::uint8_t, 3>>;
// Both types are used as test data columns, which QTest::addColumn and QFETCH allow only for types
// known to the meta-type system. The macro has to stand outside any namespace, hence its place
// above the anonymous one.
Q_DECLARE_METATYPE(TTestPicture)
Q_DECLARE_METATYPE(std::vector<std::uint8_t>)

namespace {

/// Runs of three equal pixels, shifting by one each row, so that both packings find repeats.
TRows Pattern(int width, int height, std::uint32_t values) {
    // `values` is the number of palette indices to cycle through, or 0 for 24-bit colours. With 4
    // values, row 0 starts 0 0 0 1 1 1 and row 1 starts 1 1 1 2 2 2. At the width of 37 used for
    // colours, the multiplier reaches 13 and 0x102030 * 13 is 0xD1A270, so adding the row number
    // still fits in 24 bits.
    TRows rows(height, std::vector<std::uint32_t>(width));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows[y][x] = values == 0 ? 0x102030u * (x / 3 + 1) + y : (x / 3 + y) % values;
    return rows;
}

// The casts wrap modulo 256. As 15 is odd, i * 15 differs for every i below 256, so the first
// channel alone keeps a full palette distinct. It is 0 only for entry 0, which is {0, 255, 0}, so
// no entry is black and an index past the palette cannot be mistaken for one within it.
TPalette DistinctPalette(int count) {
    TPalette palette;
    for (int i = 0; i < count; ++i)
        palette.push_back({static_cast<std::uint8_t>(i * 15), static_cast<std::uint8_t>(255 - i * 7),
                           static_cast<std::uint8_t>(i * 31 % 256)});
    return palette;
}

/// What the rows look like: palette entries (black past its end), or the 24-bit colours themselves.
std::vector<std::uint8_t> Expected(const TRows& rows, int bitCount, const TPalette& palette) {
    std::vector<std::uint8_t> rgba;
    for (const auto& row : rows)
        for (const std::uint32_t value : row) {
            // Value-initialised to black, which is what remains when an index lies past the
            // palette's end.
            std::array<std::uint8_t, 3> colour{};
            if (bitCount == 24)
                colour = {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                          static_cast<std::uint8_t>(value)};
            else if (value < palette.size())
                colour = palette[value];
            // Four bytes a pixel, red first, with the alpha always opaque.
            rgba.insert(rgba.end(), {colour[0], colour[1], colour[2], 0xFF});
        }
    return rgba;
}

/// A device-independent bitmap of the pattern at `bitCount` bits, with `colours` palette entries.
TTestPicture Bitmap(int bitCount, std::uint8_t packing, int colours, const TRows& rows) {
    // Width and height are taken from `rows`, which must not be empty. Callers change single
    // fields afterwards to make a description that no longer matches its bits.
    TTestPicture picture;
    picture.packing = packing;
    picture.bitCount = bitCount;
    picture.width = static_cast<int>(rows.front().size());
    picture.height = static_cast<int>(rows.size());
    picture.palette = DistinctPalette(colours);
    picture.bits = StoreRows(rows, bitCount, true);
    return picture;
}

TDecodedPicture Decode(const std::vector<std::uint8_t>& file, int screenDpi = 96) {
    return DecodePicture(file, screenDpi);
}

} // namespace

class TestPicture : public QObject {
    Q_OBJECT

private slots:
    void decodesEveryDepthAndPacking_data() {
        QTest::addColumn<int>("bitCount");
        QTest::addColumn<int>("colours");
        QTest::addColumn<int>("packing");
        QTest::addColumn<bool>("longFields");
        const char* packings[] = {"unpacked", "run-length", "LZ77", "LZ77 of run-length"};
        // A 24-bit picture holds its colours in the pixels and so has no palette. Odd packings, 1
        // and 3, also get the long form of the fields, so both forms are covered without doubling
        // the rows.
        for (const auto& [bitCount, colours] : {std::pair{1, 2}, {4, 16}, {8, 256}, {24, 0}})
            for (int packing = 0; packing < 4; ++packing)
                QTest::addRow("%d bits, %s", bitCount, packings[packing])
                    << bitCount << colours << packing << (packing % 2 == 1);
        // Indices the palette does not reach are drawn black.
        QTest::newRow("4 bits, 3 colours used") << 4 << 3 << 1 << false;
        QTest::newRow("8 bits, halved fields in their long form") << 8 << 256 << 0 << true;
    }
    void decodesEveryDepthAndPacking() {
        QFETCH(int, bitCount);
        QFETCH(int, colours);
        QFETCH(int, packing);
        QFETCH(bool, longFields);
        // An odd width leaves padding at every row's end; enough rows for runs longer than one item.
        const TRows rows = Pattern(37, 9, bitCount == 24 ? 0 : 1u << bitCount);
        // At 37 pixels a row takes 5, 19, 37 or 111 bytes for 1, 4, 8 and 24 bits, none of them a
        // multiple of four.
        TTestPicture picture = Bitmap(bitCount, static_cast<std::uint8_t>(packing), colours, rows);
        picture.longFields = longFields;
        // The two resolutions differ so that swapping them would fail the test.
        picture.xDpi = 120;
        picture.yDpi = 72;
        const TDecodedPicture decoded = Decode(WritePictureFile({picture}));
        // Compared before the outcome so that a failure reports the decoder's own message.
        QCOMPARE(decoded.problem, std::string());
        QCOMPARE(decoded.outcome, TDecodedPicture::EOutcome::Image);
        QCOMPARE(decoded.image.width, 37);
        QCOMPARE(decoded.image.height, 9);
        QCOMPARE(decoded.image.xDpi, 120);
        QCOMPARE(decoded.image.yDpi, 72);
        QVERIFY(decoded.image.rgba == Expected(rows, bitCount, picture.palette));
    }

    // Device-dependent bitmaps keep their rows from the top, padded to two bytes, and carry no palette.
    void decodesDeviceDependentBitmaps_data() {
        QTest::addColumn<int>("bitCount");
        QTest::addColumn<int>("packing");
        QTest::newRow("1 bit") << 1 << 0;
        QTest::newRow("1 bit, run-length") << 1 << 1;
        QTest::newRow("4 bits, LZ77") << 4 << 2;
    }
    void decodesDeviceDependentBitmaps() {
        QFETCH(int, bitCount);
        QFETCH(int, packing);
        TRows rows = Pattern(21, 5, 2);
        // Index 1 becomes the highest index of the depth, 1 or 15, so that one expectation serves
        // both depths.
        for (auto& row : rows)
            for (std::uint32_t& value : row)
                value = value == 0 ? 0 : (1u << bitCount) - 1; // black and white in either palette
        TTestPicture picture;
        picture.kind = 5;
        picture.packing = static_cast<std::uint8_t>(packing);
        picture.bitCount = bitCount;
        picture.width = 21;
        picture.height = 5;
        picture.bits = StoreRows(rows, bitCount, false);
        const TDecodedPicture decoded = Decode(WritePictureFile({picture}));
        QCOMPARE(decoded.outcome, TDecodedPicture::EOutcome::Image);
        // A fresh two-value pattern with a black and white palette gives the expected pixels; the
        // bit count passed only has to be other than 24.
        QVERIFY(decoded.image.rgba == Expected(Pattern(21, 5, 2), 1, {{0, 0, 0}, {255, 255, 255}}));
    }

    void takesTheBitmapNearestTheScreen_data() {
        QTest::addColumn<int>("screenDpi");
        QTest::addColumn<int>("chosenDpi");
        QTest::newRow("96 dpi") << 96 << 96;
        QTest::newRow("twice") << 192 << 192;
        // 170 is 22 away from 192 but 74 away from 96.
        QTest::newRow("between, nearer the second") << 170 << 192;
        QTest::newRow("beyond all") << 600 << 288;
    }
    void takesTheBitmapNearestTheScreen() {
        QFETCH(int, screenDpi);
        QFETCH(int, chosenDpi);
        // The metafile comes first in the file and is unsupported on its own, so the decoder has
        // to pass over it to reach a bitmap.
        TTestPicture metafile;
        metafile.kind = 8;
        std::vector<TTestPicture> pictures{metafile};
        for (const int dpi : {96, 192, 288}) {
            // The side grows with the resolution, 3, 6 or 9 pixels, so the width checked below
            // shows that the pixels belong to the chosen resolution.
            TTestPicture picture = Bitmap(8, 1, 4, Pattern(dpi / 32, dpi / 32, 4));
            picture.xDpi = picture.yDpi = dpi;
            pictures.push_back(picture);
        }
        const TDecodedPicture decoded = Decode(WritePictureFile(pictures, kMultiResolutionMagic), screenDpi);
        QCOMPARE(decoded.outcome, TDecodedPicture::EOutcome::Image);
        QCOMPARE(decoded.image.xDpi, chosenDpi);
        QCOMPARE(decoded.image.width, chosenDpi / 32);
    }

    // A placeholder stands for these; the text around them still shows.
    void leavesOtherKindsUnsupported_data() {
        QTest::addColumn<TTestPicture>("picture");
        QTest::addColumn<QString>("problem");
        TTestPicture metafile;
        metafile.kind = 8;
        // Qt Test turns a string literal streamed into a row into a QString, so the column has
        // that type and the std::string problem is converted before comparing.
        QTest::newRow("metafile") << metafile << "a metafile";
        TTestPicture unknown;
        unknown.kind = 3;
        QTest::newRow("unknown kind") << unknown << "a picture of kind 3";
        TTestPicture planes = Bitmap(1, 0, 2, Pattern(8, 2, 2));
        planes.planes = 4;
        QTest::newRow("colour planes") << planes << "a bitmap in colour planes";
        // The bits are stored at 8 bits a pixel, half of what 16 would need, yet the picture must
        // be reported as unsupported and not as damaged.
        TTestPicture sixteen = Bitmap(8, 0, 0, Pattern(8, 2, 2));
        sixteen.bitCount = 16;
        QTest::newRow("16 bits") << sixteen << "a bitmap of 16 bits a pixel";
        TTestPicture deviceEight = Bitmap(8, 0, 0, Pattern(8, 2, 2));
        deviceEight.kind = 5;
        QTest::newRow("device-dependent, 8 bits")
            << deviceEight << "a device-dependent bitmap of 8 bits a pixel";
    }
    void leavesOtherKindsUnsupported() {
        QFETCH(TTestPicture, picture);
        QFETCH(QString, problem);
        const TDecodedPicture decoded = Decode(WritePictureFile({picture}));
        QCOMPARE(decoded.outcome, TDecodedPicture::EOutcome::Unsupported);
        QCOMPARE(QString::fromStdString(decoded.problem), problem);
    }

    void refusesDamagedFiles_data() {
        QTest::addColumn<std::vector<std::uint8_t>>("file");
        QTest::addColumn<QString>("problem");
        const auto good = [] { return Bitmap(4, 1, 16, Pattern(10, 4, 16)); };
        // Applies one change to the description of a valid picture and writes it, so each row
        // differs from a good file in a single respect.
        const auto with = [&](auto change) {
            TTestPicture picture = good();
            change(picture);
            return WritePictureFile({picture});
        };
        const std::string text = "This is not a picture.\n";
        QTest::newRow("empty") << std::vector<std::uint8_t>{}
                               << "a picture's fields run past the end of its file";
        QTest::newRow("text") << std::vector<std::uint8_t>(text.begin(), text.end())
                              << "a picture file does not start as one";
        QTest::newRow("no picture") << WritePictureFile({}) << "a picture file holds no picture";
        std::vector<std::uint8_t> pastEnd = WritePictureFile({good()});
        // Changes the picture's offset in the file's opening table, so that it points to 240 or
        // beyond, more than this small file holds.
        pastEnd[4] = 0xF0;
        QTest::newRow("offset past the end") << pastEnd << "a picture lies past the end of its file";
        std::vector<std::uint8_t> cut = WritePictureFile({good()});
        cut.resize(12);
        QTest::newRow("header cut short") << cut << "a picture's fields run past the end of its file";
        QTest::newRow("packed size past the end") << with([](TTestPicture& p) { p.packedSizeDelta = 100; })
                                                  << "a picture's bits lie past the end of its file";
        // The height is changed after the bits were stored: five rows of 8 bytes need 40 bytes and
        // the picture holds 32.
        QTest::newRow("bits end early")
            << with([](TTestPicture& p) { p.height = 5; }) << "a picture's bits end early";
        QTest::newRow("no width") << with([](TTestPicture& p) { p.width = 0; }) << "a picture has no size";
        QTest::newRow("too large") << with([](TTestPicture& p) { p.width = p.height = 4097; })
                                   << "a picture is too large";
        QTest::newRow("palette too large")
            << with([](TTestPicture& p) { p.colorsUsed = 257; }) << "a picture's palette is too large";
        // 200 entries are within the limit of 256, but the file holds only 16, so reading them
        // runs off its end.
        QTest::newRow("palette past the end") << with([](TTestPicture& p) { p.colorsUsed = 200; })
                                              << "a picture's fields run past the end of its file";
        // 10 x 4 at 4 bits is 4 rows of 8 bytes: LZ77 may unpack 2 x 32 + 2 bytes of run-length items.
        const auto zeroItems = [&](std::size_t pairs) {
            // The leading pairs yield nothing, and only the last one fills the picture's 32 bytes.
            // With 32 pairs the items take 66 bytes, exactly the bound. With 33 the bound is used
            // up by empty pairs, the filling one falls outside it and no pixels come out.
            TTestPicture picture = good();
            std::vector<std::uint8_t> items;
            for (std::size_t i = 0; i < pairs; ++i)
                items.insert(items.end(), {0x00, 0x11}); // repeat 0x11 no times
            items.insert(items.end(), {0x20, 0x12});     // then 0x12 32 times
            picture.packing = 3;
            picture.bits = PackLz77(items);
            // The bits are already in their packed form here, unlike the plain rows that Bitmap
            // stores.
            picture.bitsPacked = true;
            return WritePictureFile({picture});
        };
        // An empty problem marks a file that must decode; refusesDamagedFiles then expects an
        // image.
        QTest::newRow("zero-count run-length items within the bound") << zeroItems(32) << QString();
        QTest::newRow("zero-count run-length items past the bound")
            << zeroItems(33) << "a picture's bits end early";
        QTest::newRow("unknown packing")
            << with([](TTestPicture& p) { p.packing = 7; }) << "a picture is packed in an unknown way";
    }
    // Each side is bounded, not only the area: a picture one pixel tall cannot be wider either.
    void boundsEachSide_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("shown");
        QTest::newRow("4096 x 4096") << 4096 << 4096 << true;
        QTest::newRow("4096 x 1") << 4096 << 1 << true;
        QTest::newRow("1 x 4096") << 1 << 4096 << true;
        QTest::newRow("4097 x 1") << 4097 << 1 << false;
        QTest::newRow("1 x 4097") << 1 << 4097 << false;
        // This has the same area as 4096 x 4096, so a check of the area alone would let it
        // through.
        QTest::newRow("16,777,216 x 1") << 16777216 << 1 << false;
    }
    void boundsEachSide() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, shown);
        TTestPicture picture;
        picture.bitCount = 1;
        picture.palette = {{0, 0, 0}, {0xFF, 0xFF, 0xFF}};
        picture.width = width;
        picture.height = height;
        // Rows of one bit a pixel padded to four bytes; a refused picture is refused before its bits.
        if (shown) picture.bits.assign(std::size_t((width + 31) / 32 * 4) * std::size_t(height), 0xAA);
        const TDecodedPicture decoded = Decode(WritePictureFile({picture}));
        QCOMPARE(QString::fromStdString(decoded.problem),
                 shown ? QString() : QStringLiteral("a picture is too large"));
        if (shown) QCOMPARE(QSize(decoded.image.width, decoded.image.height), QSize(width, height));
    }

    void refusesDamagedFiles() {
        QFETCH(std::vector<std::uint8_t>, file);
        QFETCH(QString, problem);
        const TDecodedPicture decoded = Decode(file);
        QCOMPARE(QString::fromStdString(decoded.problem), problem);
        QCOMPARE(decoded.outcome,
                 problem.isEmpty() ? TDecodedPicture::EOutcome::Image : TDecodedPicture::EOutcome::Damaged);
    }

    // Wherever a file is cut, what is left claims more than it holds.
    void refusesEveryTruncation() {
        const std::vector<std::uint8_t> file = WritePictureFile({Bitmap(8, 3, 40, Pattern(16, 6, 40))});
        // The whole file has to decode first; otherwise the failures below would say nothing about
        // the cuts.
        QCOMPARE(Decode(file).outcome, TDecodedPicture::EOutcome::Image);
        for (std::size_t size = 0; size < file.size(); ++size) {
            const std::vector<std::uint8_t> cut(file.begin(), file.begin() + size);
            // The message gives the length at which a cut file was not reported as damaged.
            QVERIFY2(Decode(cut).outcome == TDecodedPicture::EOutcome::Damaged, std::to_string(size).c_str());
        }
    }
};

// The tests need no window system, so this main sets up only a core application. The moc file is
// included after it because a class with Q_OBJECT declared in a source file needs its generated
// code in that same file.
QTEST_GUILESS_MAIN(TestPicture)
#include "tst_picture.moc"
