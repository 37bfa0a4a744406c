/*
 * Checks what the stock kinds give a bitmap button, and which result a modal form returns for each
 * way of ending it. ShowModal blocks until the form is closed, so each modal test first sets up a
 * ModalAnswerer, whose function acts on the form from inside that call. The glyphs are checked by
 * their dominant colour, not pixel by pixel.
 */
#include "BitBtn.h"
#include "DialogForm.h"
#include "ModalAnswerer.h"
#include "TestMain.h"

#include <QTest>

/// The stock bitmap buttons and the modal form they close.
class DialogFormTest : public QObject {
    Q_OBJECT

private slots:
    void stockKinds_data();
    void stockKinds();
    void buttonsCloseTheFormWithTheirResult_data();
    void buttonsCloseTheFormWithTheirResult();
    void escWithoutACancelButtonDoesNothing();
    void endOfTheProgramLoopCountsAsCancel();
};

/// The share of the glyph's visible pixels in which `channel` clearly outweighs the other two.
static double ShareDominatedBy(const QIcon& icon, int channel) {
    // A fixed 16 by 16 rendering in ARGB32 gives every glyph the same plain pixel layout to count
    // in.
    const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    int visible = 0;
    int dominated = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pixels less than half opaque, such as soft edges, count neither for nor against the
            // colour.
            if (c.alpha() < 128) continue;
            ++visible;
            const int rgb[] = {c.red(), c.green(), c.blue()};
            // The channel must exceed the sum of the other two. For channel 0, (200, 50, 40)
            // counts since 200 > 90, while (200, 150, 100) does not since 200 < 250.
            const int others = rgb[0] + rgb[1] + rgb[2] - rgb[channel];
            if (rgb[channel] > 100 && rgb[channel] > others) ++dominated;
        }
    // A glyph with no visible pixel yields 0, which fails the caller's check instead of dividing
    // by zero.
    return visible ? double(dominated) / visible : 0;
}

void DialogFormTest::stockKinds_data() {
    QTest::addColumn<TBitBtn::TBitBtnKind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("glyphChannel");
    QTest::addColumn<bool>("isDefault");
    QTest::addColumn<bool>("isCancel");
    QTest::addColumn<TModalResult>("modalResult");

    // The glyph channel is an index into red, green, blue: 1 asks for green, 0 for red.
    QTest::newRow("bkOK: green check mark") << TBitBtn::bkOK << "OK" << 1 << true << false << mrOk;
    QTest::newRow("bkCancel: red cross") << TBitBtn::bkCancel << "Cancel" << 0 << false << true << mrCancel;
}

void DialogFormTest::stockKinds() {
    QFETCH(TBitBtn::TBitBtnKind, kind);
    QFETCH(QString, caption);
    QFETCH(int, glyphChannel);
    QFETCH(bool, isDefault);
    QFETCH(bool, isCancel);
    QFETCH(TModalResult, modalResult);

    TBitBtn button;
    // setProperty returns true only for a declared property that takes the value, so this also
    // proves that Kind can be set by name.
    QVERIFY(button.setProperty("Kind", QVariant::fromValue(kind)));
    QCOMPARE(button.Kind(), kind);
    QCOMPARE(button.text(), caption);
    QVERIFY(!button.icon().isNull());
    QVERIFY(ShareDominatedBy(button.icon(), glyphChannel) > 0.8);
    QCOMPARE(button.isDefault(), isDefault);
    QCOMPARE(button.Cancel(), isCancel);
    QCOMPARE(button.ModalResult(), modalResult);
}

void DialogFormTest::buttonsCloseTheFormWithTheirResult_data() {
    QTest::addColumn<TBitBtn::TBitBtnKind>("kind");
    QTest::addColumn<TModalResult>("result");
    QTest::newRow("bkOK") << TBitBtn::bkOK << mrOk;
    QTest::newRow("bkCancel") << TBitBtn::bkCancel << mrCancel;
}

void DialogFormTest::buttonsCloseTheFormWithTheirResult() {
    QFETCH(TBitBtn::TBitBtnKind, kind);
    QFETCH(TModalResult, result);

    TDialogForm form;
    form.setObjectName(QStringLiteral("form"));
    auto* button = new TBitBtn(&form);
    button->SetKind(kind);
    // Must exist before ShowModal, which does not return until this click closes the form.
    ModalAnswerer answerer([button](QWidget*) { QTest::mouseClick(button, Qt::LeftButton); });
    QCOMPARE(form.ShowModal(), result);
}

void DialogFormTest::escWithoutACancelButtonDoesNothing() {
    TDialogForm form;
    form.setObjectName(QStringLiteral("form"));
    auto* ok = new TBitBtn(&form);
    ok->SetKind(TBitBtn::bkOK);
    ModalAnswerer answerer([&form, ok](QWidget*) {
        // Esc is sent only once the form is active, so that an ignored key cannot be put down to
        // missing focus.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_Escape);
        QTest::qWait(50);
        QVERIFY(form.isVisible());
        // The form is still open here, so it needs a real answer; the mrOk below also shows that
        // Esc left no result behind.
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    QCOMPARE(form.ShowModal(), mrOk);
}

void DialogFormTest::endOfTheProgramLoopCountsAsCancel() {
    TDialogForm form;
    form.setObjectName(QStringLiteral("form"));
    // Ends the running event loops without touching a button; the form must then report mrCancel
    // rather than stay open or return no answer.
    ModalAnswerer answerer([](QWidget*) { QCoreApplication::exit(0); });
    QCOMPARE(form.ShowModal(), mrCancel);
}

VANTREL_TEST_MAIN(DialogFormTest)
#include "tst_dialogform.moc"
