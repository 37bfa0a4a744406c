/*
 * Checks how a label splits its caption into lines, sizes itself to them and paints them. Expected
 * sizes come from QFontMetrics of the same font the label is given, not from fixed pixel counts,
 * so the tests do not depend on the fonts installed. The painting tests compare grabbed images.
 */
#include "DesignFont.h"
#include "Label.h"

#include <QtTest>

/// The label's measuring and drawing: line ends, mnemonics, tabs, empty texts, fixed widths.
class TestLabel : public QObject {
    Q_OBJECT
private slots:
    void linesAndHeight_data();
    void linesAndHeight();
    void widthFollowsWidestShownLine_data();
    void widthFollowsWidestShownLine();
    void fixedWidthCutsLongLine();
    void mnemonicIsUnderlined();
    void fontChangeMeasuresAgain();
    void sameCaptionChangesNothing();
};

namespace {

QFont TestFont() {
    return DesignFont(QStringLiteral("Arial"), -13);
}

} // namespace

void TestLabel::linesAndHeight_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("lines");
    // An empty caption is measured as one blank, so the label keeps the height of a line.
    QTest::newRow("empty counts as one line") << "" << QStringList{" "};
    QTest::newRow("lone mnemonic mark") << "&" << QStringList{"& "};
    QTest::newRow("one line") << "Vantrel" << QStringList{"Vantrel"};
    QTest::newRow("CR LF") << "A\r\nB" << QStringList{"A", "B"};
    QTest::newRow("lone CR") << "A\rB" << QStringList{"A", "B"};
    QTest::newRow("lone LF") << "A\nB" << QStringList{"A", "B"};
    // Only CR followed by LF is a single break. In the order LF, CR each one ends a line, which
    // leaves an empty line between A and B.
    QTest::newRow("LF then lone CR") << "A\n\rB" << QStringList{"A", "", "B"};
    // The first CR stands alone and the second pairs with the LF: two breaks, not three.
    QTest::newRow("CR then CR LF") << "A\r\r\nB" << QStringList{"A", "", "B"};
    QTest::newRow("leading CR LF") << "\r\nB" << QStringList{"", "B"};
    // A break at the end closes its line without starting another; of two trailing breaks, the
    // second therefore closes one empty line.
    QTest::newRow("trailing CR LF closes the line") << "A\r\n" << QStringList{"A"};
    QTest::newRow("two trailing breaks") << "A\r\n\r\n" << QStringList{"A", ""};
    QTest::newRow("three lines") << "a\r\nb\r\nc" << QStringList{"a", "b", "c"};
}

void TestLabel::linesAndHeight() {
    QFETCH(QString, caption);
    QFETCH(QStringList, lines);
    QCOMPARE(TLabel::Lines(caption), lines);

    TLabel label;
    label.setFont(TestFont());
    label.move(7, 9);
    // A different caption comes first because setting an equal one changes nothing; this way the
    // empty caption is a real change too.
    label.SetCaption(QStringLiteral("x"));
    label.SetCaption(caption);
    QCOMPARE(label.height(), int(lines.size()) * QFontMetrics(TestFont()).height());
    // Resizing to the new caption must leave the label where it was placed.
    QCOMPARE(label.pos(), QPoint(7, 9));
}

void TestLabel::widthFollowsWidestShownLine_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("widestShown");
    QTest::newRow("plain") << "Vantrel"
                           << "Vantrel";
    QTest::newRow("double ampersand shows one") << "R&&D"
                                                << "R&D";
    QTest::newRow("mnemonic mark takes no room") << "&Tools"
                                                 << "Tools";
    QTest::newRow("widest of several lines") << "short\r\nmuch longer\nmid"
                                             << "much longer";
}

void TestLabel::widthFollowsWidestShownLine() {
    QFETCH(QString, caption);
    QFETCH(QString, widestShown);
    TLabel label;
    label.setFont(TestFont());
    label.SetCaption(caption);
    // The expected text holds the characters as shown, and without the mnemonic flag its ampersand
    // is measured literally.
    QCOMPARE(label.width(), QFontMetrics(TestFont()).size(Qt::TextSingleLine, widestShown).width());
}

void TestLabel::fixedWidthCutsLongLine() {
    TLabel label;
    label.setFont(TestFont());
    label.setFixedWidth(329);
    QCOMPARE(label.width(), 329);
    // Underscores join into one rule: cut at the edge, it runs into the last column; an elided
    // text would end in an ellipsis short of it.
    label.SetCaption(QString(200, u'_'));
    // The caption is set after the width was fixed: the label must neither grow with it nor wrap
    // it onto a second line.
    QCOMPARE(label.size(), QSize(329, QFontMetrics(TestFont()).height()));
    const QImage shown = label.grab().toImage();
    // Underscores lie near the bottom of the line, so the top left corner shows plain background.
    const QRgb ground = shown.pixel(0, 0);
    bool inkInLastColumn = false;
    for (int y = 0; y < shown.height(); ++y)
        inkInLastColumn |= shown.pixel(shown.width() - 1, y) != ground;
    QVERIFY(inkInLastColumn);
}

void TestLabel::mnemonicIsUnderlined() {
    TLabel marked, plain;
    for (TLabel* label : {&marked, &plain})
        label->setFont(TestFont());
    marked.SetCaption(QStringLiteral("&T"));
    plain.SetCaption(QStringLiteral("T"));
    // With equal sizes, the images below can differ only in what is painted, which is the
    // underline.
    QCOMPARE(marked.size(), plain.size());
    QVERIFY(marked.grab().toImage() != plain.grab().toImage());
}

void TestLabel::fontChangeMeasuresAgain() {
    TLabel label;
    // The caption comes before the font here, so the height is right only if the font change
    // itself triggers a new measurement.
    label.SetCaption(QStringLiteral("A\r\nB"));
    QFont big = TestFont();
    big.setPixelSize(30);
    label.setFont(big);
    QCOMPARE(label.height(), 2 * QFontMetrics(big).height());
}

void TestLabel::sameCaptionChangesNothing() {
    TLabel label;
    label.setFont(TestFont());
    label.SetCaption(QStringLiteral("Vantrel"));
    // A size the label would not choose for itself: measuring again would replace 50 by 60 and
    // give the repeated call away.
    label.setGeometry(3, 4, 50, 60);
    label.SetCaption(QStringLiteral("Vantrel"));
    QCOMPARE(label.geometry(), QRect(3, 4, 50, 60));
}

QTEST_MAIN(TestLabel)
#include "tst_label.moc"
