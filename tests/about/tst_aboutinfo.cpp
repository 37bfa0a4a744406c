/*
 * Runs the About window with made-up version records and compares its look, layout and behaviour
 * with fixed expectations. Execute blocks while the window is open, so ExecuteAndLook queues a
 * callback that runs inside it, takes a TShown snapshot, acts on the window and closes it; the
 * checks then work on the snapshot. The tests share one main window, made in initTestCase, and
 * those that change the application's icon put it back. Positions are fixed numbers, but line
 * heights are measured from the fonts.
 */
#include "AboutForm.h"
#include "Application.h"
#include "Exceptions.h"
#include "Image.h"
#include "Ink.h"
#include "Label.h"
#include "Panel.h"
#include "RecordAboutInfo.h"
#include "SystemColors.h"

#include <QIconEngine>
#include <QPushButton>
#include <QtTest>

#include <functional>

namespace {

TVersionValues Record(const QString& productName,
                      const QString& copyright = QStringLiteral("Copyright line")) {
    TVersionValues values;
    values.ProductName = productName;
    values.FileVersion = QStringLiteral("1.4.0.9");
    values.LegalCopyright = copyright;
    return values;
}

/// What the About window looked like while it was open.
struct TShown {
    bool opened = false;
    QString title;
    QSize client;
    QPoint place;
    // By object name and relative to the control's parent, so Image1 is placed within Panel2.
    QMap<QString, QRect> geometry;
    QMap<QString, QString> captions;
    QMap<QString, int> lineHeight; // measured from each label's own font
    QImage picture;                // the client area as drawn
    int result = 0;
    bool closed = false;

    // Compares the drawn picture too, so two equal snapshots looked alike to the pixel.
    bool operator==(const TShown&) const = default;
};

TShown Look(TAboutForm& form) {
    TShown shown;
    shown.opened = true;
    shown.title = form.windowTitle();
    shown.client = form.size();
    shown.place = form.frameGeometry().topLeft();
    // findChildren goes down the whole tree, so controls inside panels are included.
    for (QWidget* control : form.findChildren<QWidget*>())
        shown.geometry[control->objectName()] = control->geometry();
    for (TLabel* label : form.findChildren<TLabel*>()) {
        shown.captions[label->objectName()] = label->Caption();
        // Measured, so expected heights follow the font really in use.
        shown.lineHeight[label->objectName()] = QFontMetrics(label->font()).height();
    }
    shown.picture = form.grab().toImage();
    return shown;
}

/// A click as the window system delivers it, through the control's window, so that a modal window
/// can block it.
void ClickOn(QWidget* control) {
    // The event goes to the window's handle, so the control's centre must be given in window
    // coordinates.
    QTest::mouseClick(control->window()->windowHandle(), Qt::LeftButton, {},
                      control->mapTo(control->window(), control->rect().center()));
}

/// A key press as the window system delivers it, to the window's focus.
void PressOn(QWidget& window, Qt::Key key) {
    QTest::keyClick(window.windowHandle(), key);
}

void ClickOK(TAboutForm& form) {
    ClickOn(form.btnOK);
}

/// Runs Execute; once the window is shown, looks at it, lets `whileOpen` act on it and then
/// `close` it. A window that stays open is closed anyway so that a failure cannot hang the test.
TShown ExecuteAndLook(TAboutInfo& info, const std::function<void(TAboutForm&)>& close = ClickOK,
                      const std::function<void(TAboutForm&)>& whileOpen = {}) {
    TShown shown;
    // Queued before Execute blocks; it fires once the window's event loop runs.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TAboutForm*>(QApplication::activeModalWidget());
        // `shown.opened` then stays false, which the tests check.
        if (!form) return;
        // Looked at first, so that neither callback can alter what is recorded.
        shown = Look(*form);
        if (whileOpen) whileOpen(*form);
        close(*form);
        // Read before the forced close below, so result and closed tell what `close` did: after an
        // Escape that does nothing they are 0 and false.
        shown.result = form->result();
        shown.closed = !form->isVisible();
        if (form->isVisible()) form->done(0);
    });
    info.Execute();
    return shown;
}

QRgb ColorAt(const QImage& image, QPoint place) {
    return image.pixel(place);
}

} // namespace

/// The About window: its design, its growth with the texts, its picture, its place and its life.
class TestAboutInfo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void design();
    void labelsPaintInWindowText();
    void growth_data();
    void growth();
    void keys_data();
    void keys();
    void executeTwiceShowsTheSameWindow();
    void picture_data();
    void picture();
    void placement_data();
    void placement();
    void otherWindowsBlockedWhileOpen();
    void raisingStepFreesTheWindow();

private:
    // Made once by initTestCase and shared; placement() moves and resizes it.
    QWidget* mainForm_ = nullptr;
    QPushButton* mainButton_ = nullptr;
};

void TestAboutInfo::initTestCase() {
    Application->CreateForm(mainForm_);
    mainButton_ = new QPushButton(QStringLiteral("Start"), mainForm_);
    mainForm_->setGeometry(400, 300, 236, 262);
    mainForm_->show();
    // Later tests click on this window, which has to be on screen for that.
    QVERIFY(QTest::qWaitForWindowExposed(mainForm_));
}

// Checks the window as designed, before Execute puts texts in or makes it grow.
void TestAboutInfo::design() {
    TAboutForm form;
    QCOMPARE(form.size(), QSize(459, 169));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(!(form.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                                    Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint)));

    struct TFontRow {
        TLabel* label;
        int pixelSize;
        bool bold;
    };
    for (const TFontRow& row : {TFontRow{form.ProgramName, 15, true}, TFontRow{form.FullVersion, 15, false},
                                TFontRow{form.Copyright, 13, false}, TFontRow{form.CustomLines, 13, false},
                                TFontRow{form.Label4, 13, false}}) {
        QCOMPARE(row.label->font().family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(row.label->font().pixelSize(), row.pixelSize);
        QCOMPARE(row.label->font().bold(), row.bold);
        // One line of its own font is the base that growth() counts from.
        QCOMPARE(row.label->height(), QFontMetrics(row.label->font()).height());
        QCOMPARE(row.label->width(), 329);
    }
    QCOMPARE(form.btnOK->font().pixelSize(), 11);
    QCOMPARE(form.Label4->Caption(), QStringLiteral("All Rights Reserved"));

    // Compares two truths, so it fails both when OK refuses the focus and when another control
    // takes it.
    for (QWidget* control : form.findChildren<QWidget*>())
        QCOMPARE(control->focusPolicy() != Qt::NoFocus, control == form.btnOK);

    // Windowed controls stack Panel3, Panel1, btnOK, Panel2 from the bottom, all above the labels.
    QStringList stacking;
    // Qt keeps child widgets in stacking order, lowest first. Only direct children are listed, so
    // Image1, inside Panel2, does not appear.
    for (QObject* child : form.children())
        if (child->isWidgetType()) stacking << child->objectName();
    QCOMPARE(stacking, (QStringList{"ProgramName", "FullVersion", "Copyright", "CustomLines", "Label4",
                                    "Panel3", "Panel1", "btnOK", "Panel2"}));

    const QImage drawn = form.grab().toImage();
    const QPalette& colors = form.palette();
    QCOMPARE(ColorAt(drawn, {300, 8}), colors.color(clBtnFace).rgb());
    QCOMPARE(ColorAt(drawn, {8, 16}), colors.color(clBtnHighlight).rgb()); // Panel2's raised bevel
    // Panel2 covers x 8 to 97 and y 16 to 104, so this is its bottom right corner, on the dark
    // side of the bevel.
    QCOMPARE(ColorAt(drawn, {97, 104}), colors.color(clBtnShadow).rgb());
    QCOMPARE(ColorAt(drawn, {18, 100}), colors.color(clScrollBar).rgb());     // Panel2 over Panel3
    // Panel3 covers x 16 to 104 and y 24 to 112; 101 lies past Panel2's right edge.
    QCOMPARE(ColorAt(drawn, {101, 60}), colors.color(clBtnShadow).rgb());     // Panel3's strip to the right
    QCOMPARE(ColorAt(drawn, {60, 108}), colors.color(clBtnShadow).rgb());     // and below
    QCOMPARE(ColorAt(drawn, {200, 120}), colors.color(clBtnHighlight).rgb()); // Panel1's separator line
    QCOMPARE(ColorAt(drawn, {200, 121}), colors.color(clBtnShadow).rgb());
}

void TestAboutInfo::labelsPaintInWindowText() {
    TAboutForm form;
    form.setPalette(TellingTextPalette(form.palette()));
    // Without a text there would be no ink to judge.
    form.CustomLines->SetCaption(QStringLiteral("Custom"));
    for (TLabel* label : form.findChildren<TLabel*>())
        QVERIFY2(InkHue(*label) == form.palette().color(clWindowText).hue(), qPrintable(label->objectName()));
}

// The line counts are what each text should take up: CR LF, lone CR and lone LF each break a line
// in a label, but the window title is cut at the first CR LF only.
void TestAboutInfo::growth_data() {
    QTest::addColumn<QString>("productName");
    QTest::addColumn<QString>("copyright");
    QTest::addColumn<QString>("customLines");
    QTest::addColumn<int>("nameLines");
    QTest::addColumn<int>("copyrightLines");
    QTest::addColumn<int>("customLineCount");
    QTest::addColumn<QString>("caption");

    const QString copyright = QStringLiteral("Copyright line");
    QTest::newRow("own record") << "Vantrel" << copyright << "" << 1 << 1 << 0 << "About Vantrel";
    QTest::newRow("two-line name") << "A\r\nB" << copyright << "" << 2 << 1 << 0 << "About A";
    // The first line is empty, so the title has nothing after "About ".
    QTest::newRow("name begins with CR LF") << "\r\nVantrel" << copyright << "" << 2 << 1 << 0 << "About ";
    QTest::newRow("name with lone LF") << "A\nB" << copyright << "" << 2 << 1 << 0 << "About A\nB";
    QTest::newRow("name with lone CR") << "A\rB" << copyright << "" << 2 << 1 << 0 << "About A\rB";
    QTest::newRow("three-line copyright") << "Vantrel"
                                          << "a\r\nb\r\nc"
                                          << "" << 1 << 3 << 0 << "About Vantrel";
    QTest::newRow("one custom line") << "Vantrel" << copyright << "Extra" << 1 << 1 << 1 << "About Vantrel";
    QTest::newRow("custom line and grown name")
        << "A\r\nB" << copyright << "Extra" << 2 << 1 << 1 << "About A";
    QTest::newRow("everything grows") << "A\r\nB\r\nC"
                                      << "a\nb"
                                      << "x\r\ny" << 3 << 2 << 2 << "About A";
    // A long line neither wraps nor widens its label.
    QTest::newRow("line wider than the label")
        << QString(120, u'W') << QString(150, u'_') << "" << 1 << 1 << 0 << "About " + QString(120, u'W');
    QTest::newRow("empty texts") << ""
                                 << ""
                                 << "" << 1 << 1 << 0 << "About ";
    // Ampersands must come through as they are, in labels and title alike.
    QTest::newRow("mnemonics") << "R&&D &Tools"
                               << "&"
                               << "" << 1 << 1 << 0 << "About R&&D &Tools";
}

void TestAboutInfo::growth() {
    QFETCH(QString, productName);
    QFETCH(QString, copyright);
    QFETCH(QString, customLines);
    QFETCH(int, nameLines);
    QFETCH(int, copyrightLines);
    QFETCH(int, customLineCount);
    QFETCH(QString, caption);

    TRecordAboutInfo info(Record(productName, copyright));
    info.SetCustomLines(customLines);
    const TShown shown = ExecuteAndLook(info);
    QVERIFY(shown.opened);
    QVERIFY(shown.closed);
    // Closing with OK gives 1.
    QCOMPARE(shown.result, 1);

    const int name = shown.lineHeight["ProgramName"];
    // The design already has room for one line, so only those beyond it push things down.
    const int dName = (nameLines - 1) * name;
    const int dCopyright = (copyrightLines - 1) * shown.lineHeight["Copyright"];
    // The design height leaves nothing for custom lines, so the first of them adds height too.
    const int custom = customLineCount * shown.lineHeight["CustomLines"];
    QCOMPARE(shown.title, caption);
    QCOMPARE(shown.client, QSize(459, 169 + dName + dCopyright + custom));
    QCOMPARE(shown.geometry["ProgramName"], QRect(112, 16, 329, nameLines * name));
    QCOMPARE(shown.geometry["FullVersion"], QRect(112, 41 + dName, 329, shown.lineHeight["FullVersion"]));
    QCOMPARE(shown.geometry["Copyright"],
             QRect(112, 66 + dName, 329, copyrightLines * shown.lineHeight["Copyright"]));
    QCOMPARE(shown.geometry["Label4"], QRect(112, 96 + dName + dCopyright, 329, shown.lineHeight["Label4"]));
    QCOMPARE(shown.geometry["Panel1"], QRect(16, 120 + dName + dCopyright, 424, 2));
    QCOMPARE(shown.geometry["btnOK"], QRect(372, 137 + dName + dCopyright + custom, 73, 25));
    // Expected at 136 whatever grows above it, and one line high even when empty.
    QCOMPARE(shown.geometry["CustomLines"],
             QRect(112, 136, 329, std::max(customLineCount, 1) * shown.lineHeight["CustomLines"]));
    QCOMPARE(shown.geometry["Panel2"], QRect(8, 16, 90, 89));
    QCOMPARE(shown.geometry["Panel3"], QRect(16, 24, 89, 89));
    QCOMPARE(shown.geometry["Image1"], QRect(13, 13, 64, 64));

    QCOMPARE(shown.captions["ProgramName"], productName);
    QCOMPARE(shown.captions["FullVersion"], QStringLiteral("1.4.0.9"));
    QCOMPARE(shown.captions["Copyright"], copyright);
    QCOMPARE(shown.captions["CustomLines"], customLines);
    QCOMPARE(shown.captions["Label4"], QStringLiteral("All Rights Reserved"));
}

void TestAboutInfo::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Enter presses OK") << int(Qt::Key_Return) << true;
    QTest::newRow("Space presses OK") << int(Qt::Key_Space) << true;
    // The window stays open here, so ExecuteAndLook closes it.
    QTest::newRow("Escape does nothing") << int(Qt::Key_Escape) << false;
}

void TestAboutInfo::keys() {
    QFETCH(int, key);
    QFETCH(bool, closes);
    TRecordAboutInfo info(Record(QStringLiteral("Vantrel")));
    QString focus;
    const TShown shown = ExecuteAndLook(info, [&](TAboutForm& form) {
        // Qt has no focus widget until the window is active; if that does not come about, focus
        // stays empty and the check below fails.
        if (QTest::qWaitForWindowActive(&form)) focus = QApplication::focusWidget()->objectName();
        PressOn(form, Qt::Key(key));
    });
    QVERIFY(shown.opened);
    QCOMPARE(focus, QStringLiteral("btnOK"));
    QCOMPARE(shown.closed, closes);
    QCOMPARE(shown.result, closes ? 1 : 0);
}

// The second window must start from the design again: growth carried over from the first would
// change sizes and picture.
void TestAboutInfo::executeTwiceShowsTheSameWindow() {
    TRecordAboutInfo info(Record(QStringLiteral("A\r\nB"), QStringLiteral("a\r\nb")));
    info.SetCustomLines(QStringLiteral("Extra"));
    const TShown first = ExecuteAndLook(info);
    const TShown second = ExecuteAndLook(info);
    QVERIFY(first.opened);
    QVERIFY(first == second);
    QCOMPARE(info.CustomLines(), QStringLiteral("Extra"));
}

namespace {

/// A 32 x 32 icon, see-through but for the pixels `paint` sets. Its pixels are either opaque or
/// fully see-through, so what the window shows is known without blending.
QIcon IconOf(int side, const std::function<void(QImage&)>& paint) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    paint(image);
    return QIcon(QPixmap::fromImage(image));
}

void Pattern(QImage& image) {
    // A 6 x 6 checkerboard: (4, 4) is blue, (5, 4) red. It fits a 16 x 16 icon as well.
    for (int y = 4; y < 10; ++y)
        for (int x = 4; x < 10; ++x)
            image.setPixelColor(x, y, (x + y) % 2 ? Qt::red : Qt::blue);
    image.setPixelColor(image.width() / 2, image.height() / 2, Qt::white); // white inside: see-through
    // The opposite corner, at the bottom left, stays see-through; picture() takes the see-through
    // colour from there.
    image.setPixelColor(image.width() - 1, 0, Qt::darkGreen);
}

} // namespace

void TestAboutInfo::picture_data() {
    QTest::addColumn<QIcon>("icon");
    QTest::newRow("see-through corner") << IconOf(32, Pattern);
    QTest::newRow("opaque black corner") << IconOf(32, [](QImage& image) {
        Pattern(image);
        // Black at the bottom left makes black the see-through colour: the black pixel at (12, 20)
        // vanishes and the white one stays.
        image.setPixelColor(0, 31, Qt::black);
        image.setPixelColor(12, 20, Qt::black);
    });
    // Doubled, it fills only the top left quarter; the rest must show the ground.
    QTest::newRow("smaller icon at its own size") << IconOf(16, Pattern);
    QTest::newRow("empty icon") << QIcon();
    QTest::newRow("program's icon") << QIcon(QStringLiteral(VANTREL_ICON));
}

// Rebuilds the expected picture from the icon and compares it with the snapshot pixel by pixel.
// The icon is set for the whole application, because the About window takes its picture from
// there.
void TestAboutInfo::picture() {
    QFETCH(QIcon, icon);
    const QIcon previous = QGuiApplication::windowIcon();
    QGuiApplication::setWindowIcon(icon);
    TRecordAboutInfo info(Record(QStringLiteral("Vantrel")));
    const TShown shown = ExecuteAndLook(info);
    // Put back before the checks, since a failing one returns at once.
    QGuiApplication::setWindowIcon(previous);
    QVERIFY(shown.opened);

    // The icon on white, as the window should show it doubled.
    QImage onWhite(32, 32, QImage::Format_ARGB32);
    onWhite.fill(Qt::white);
    // actualSize does not enlarge, so a 16 x 16 icon stays that size.
    const QImage source = icon.isNull() ? QImage() : icon.pixmap(icon.actualSize({32, 32}), 1.0).toImage();
    // Pixels that are not fully opaque are left white.
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            if (qAlpha(source.pixel(x, y)) == 255) onWhite.setPixel(x, y, source.pixel(x, y));
    // The bottom left pixel, laid on white, sets the colour that counts as see-through: white for
    // a clear corner, so white pixels inside vanish too.
    const QRgb seeThrough = onWhite.pixel(0, 31);
    const QRgb ground = TAboutForm().palette().color(clScrollBar).rgb();

    // Image1 is placed within Panel2: (8, 16) + (13, 13) = (21, 29) in the window.
    const QPoint image = shown.geometry["Panel2"].topLeft() + shown.geometry["Image1"].topLeft();
    // Counted rather than checked one by one, so a failure reports how many of the 4096 pixels
    // differ.
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Halving the coordinates makes each icon pixel a square of 2 x 2.
            const QRgb drawn = onWhite.pixel(x / 2, y / 2);
            const QRgb expected = drawn == seeThrough ? ground : drawn;
            if (shown.picture.pixel(image + QPoint(x, y)) != (expected | 0xff000000u)) ++wrong;
        }
    QCOMPARE(wrong, 0);
}

// The window is expected centred on the main form, with negative positions raised to 0. The first
// row: 400 + (236 - 459) / 2 = 289 and 300 + (262 - 169) / 2 = 346.
void TestAboutInfo::placement_data() {
    QTest::addColumn<QRect>("mainForm"); // outer top-left, client size
    QTest::addColumn<QPoint>("place");   // the About window's outer top-left
    // The About window's client area is 459 x 169, and both windows have frames of one kind, so the
    // outer sizes differ as the client sizes do. Halves of negative differences truncate toward zero.
    QTest::newRow("centred") << QRect(400, 300, 236, 262) << QPoint(289, 346);
    // 201 - 111 = 90, where rounding -111.5 down would give 89.
    QTest::newRow("truncated toward zero") << QRect(201, 301, 236, 263) << QPoint(90, 348);
    // 0 - 111 lies off the screen, so x becomes 0.
    QTest::newRow("near the left edge") << QRect(0, 300, 236, 262) << QPoint(0, 346);
    QTest::newRow("partly left of it") << QRect(60, 300, 236, 262) << QPoint(0, 346);
    // (100 - 169) / 2 = -34 would put the top off the screen, so y becomes 0.
    QTest::newRow("near the top edge") << QRect(400, 0, 236, 100) << QPoint(289, 0);
}

void TestAboutInfo::placement() {
    QFETCH(QRect, mainForm);
    QFETCH(QPoint, place);
    mainForm_->move(mainForm.topLeft());
    mainForm_->resize(mainForm.size());
    // The window system may carry out a move with a delay, and the About window is placed by where
    // the form has settled.
    QTRY_COMPARE(mainForm_->pos(), mainForm.topLeft());
    TRecordAboutInfo info(Record(QStringLiteral("Vantrel")));
    const TShown shown = ExecuteAndLook(info);
    QCOMPARE(shown.place, place);
}

void TestAboutInfo::otherWindowsBlockedWhileOpen() {
    QSignalSpy clicks(mainButton_, &QPushButton::clicked);
    TRecordAboutInfo info(Record(QStringLiteral("Vantrel")));
    // The extra callback runs before OK is clicked, so this click falls while the window is open.
    const TShown shown = ExecuteAndLook(info, ClickOK, [&](TAboutForm&) { ClickOn(mainButton_); });
    QVERIFY(shown.opened);
    QCOMPARE(clicks.count(), 0);
    // The same click now arrives, which shows that the first was blocked and did not merely miss.
    ClickOn(mainButton_);
    QCOMPARE(clicks.count(), 1);
}

namespace {

/// An icon that fails to draw while `failing` is set, the way a step of Execute can raise.
class TFailingIconEngine : public QIconEngine {
public:
    // Static, so that clones share it and the test can switch it without holding the engine.
    static inline bool failing = false;
    void paint(QPainter*, const QRect&, QIcon::Mode, QIcon::State) override {}
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        if (failing) throw EOutOfMemory(QStringLiteral("Out of memory"));
        return QPixmap(size);
    }
    QIconEngine* clone() const override { return new TFailingIconEngine; }
};

} // namespace

void TestAboutInfo::raisingStepFreesTheWindow() {
    const QIcon previous = QGuiApplication::windowIcon();
    // The icon takes ownership of the engine.
    QGuiApplication::setWindowIcon(QIcon(new TFailingIconEngine));
    TRecordAboutInfo info(Record(QStringLiteral("Vantrel")));
    // Set only now, since setting the icon may itself ask for pixmaps.
    TFailingIconEngine::failing = true;
    QVERIFY_THROWS_EXCEPTION(EOutOfMemory, info.Execute());
    // Cleared before the icon is changed, so that nothing outside Execute can raise.
    TFailingIconEngine::failing = false;
    QGuiApplication::setWindowIcon(previous);
    // Hidden windows are listed as well, so a form left behind unseen is found.
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.begin(), windows.end(),
                         [](QWidget* w) { return qobject_cast<TAboutForm*>(w); }));
}

// The application object has to exist before the first widget is made; qExec's result, 0 when no
// test failed, becomes the exit code.
int main(int argc, char* argv[]) {
    TApplication application(argc, argv);
    TestAboutInfo test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_aboutinfo.moc"
