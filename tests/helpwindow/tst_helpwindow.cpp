#include "Application.h"
#include "DebianSample.h"
#include "HalibutFiles.h"
#include "HelpPopup.h"
#include "HelpWindow.h"
#include "HelpWindowPresenter.h"
#include "HelpWriter.h"
#include "PictureImages.h"
#include "PictureWriter.h"
#include "PopupFixture.h"
#include "ReadableColours.h"
#include "TestMain.h"
#include "VisibleWindows.h"
#include "fVantrelSrv.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>

namespace {

// Null when no help window shows, and also when more than one does, so waiting for a non-null
// result checks that there is a single window as well. Tests wait for null to see that it closed.
THelpWindow* HelpWindow() {
    const QList<THelpWindow*> windows = VisibleWindows<THelpWindow>();
    return windows.size() == 1 ? windows[0] : nullptr;
}

// Finds a child of the help window by its object name, as a plain QWidget unless T says otherwise.
// Exactly one help window must be visible when this is called, since HelpWindow() is dereferenced.
template <class T = QWidget> T* Part(const char* name) {
    return HelpWindow()->findChild<T*>(QString::fromLatin1(name));
}

QTextBrowser* TopicText() {
    return Part<QTextBrowser>("TopicText");
}

/// A place inside the first hotspot of the topic's text that reads `text`; a null cursor when none
/// does.
QTextCursor Hotspot(const QString& text) {
    for (QTextBlock block = TopicText()->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int at = fragment.text().indexOf(text);
            // Plain text that reads the same is passed over, because only an anchor is a hotspot.
            // `text` must lie within one fragment: a change of format starts another.
            if (at < 0 || !fragment.charFormat().isAnchor()) continue;
            QTextCursor cursor(TopicText()->document());
            // One past the first character, because a cursor's charFormat() is that of the
            // character before it. For "this note" after "Press " at the start of the document
            // this is position 6 + 0 + 1 = 7; at 6 the format would be that of the plain space.
            cursor.setPosition(fragment.position() + at + 1);
            return cursor;
        }
    return {};
}

/// The images the topic's text shows, by their resource names, with their tool tips.
QList<QTextImageFormat> Images() {
    QList<QTextImageFormat> images;
    for (QTextBlock block = TopicText()->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                images << it.fragment().charFormat().toImageFormat();
    return images;
}

// Null unless exactly one popup shows, so tests can wait both for it to open and for it to close.
THelpPopup* Popup() {
    const QList<THelpPopup*> popups = VisibleWindows<THelpPopup>(QStringLiteral("HelpPopup"));
    return popups.size() == 1 ? popups[0] : nullptr;
}

// Nothing scrolls to the hotspot first, so it must be in the visible part of the text.
// cursorRect() is in viewport coordinates, which is why the click goes to the viewport and not to
// the browser. A failed check returns from this function only: the calling test runs on with the
// failure recorded.
void Click(const QString& hotspot) {
    const QTextCursor cursor = Hotspot(hotspot);
    QVERIFY2(!cursor.isNull(), qPrintable(hotspot));
    QTest::mouseClick(TopicText()->viewport(), Qt::LeftButton, {}, TopicText()->cursorRect(cursor).center());
}

} // namespace

/// The help window as F1 opens it from the main window, over help files compiled by halibut, driven
/// with real input on the offscreen platform.
class TestHelpWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString titled_ = dir_.filePath(QStringLiteral("titled/Help/Vantrel.hlp"));
    QString untitled_ = dir_.filePath(QStringLiteral("untitled/Help/Vantrel.hlp"));
    QString ours_ = dir_.filePath(QStringLiteral("ours/Vantrel.hlp"));
    QString lists_ = dir_.filePath(QStringLiteral("lists/Vantrel.hlp"));

    static QString Text() { return TopicText()->toPlainText(); }

    // After an earlier F1 the help window is the active one, so the main form is activated again
    // before the key goes to it. This returns once the key is sent; callers wait for the outcome
    // themselves.
    void PressF1(const QString& helpFile) {
        Application->SetHelpFile(helpFile);
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        QTest::keyClick(Form1, Qt::Key_F1);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QCOMPARE(CompileWithHalibut(QStringLiteral(VANTREL_HELP_SOURCES "/window.but"), titled_), QString());
        QCOMPARE(CompileWithHalibut(QStringLiteral(VANTREL_HELP_SOURCES "/untitled.but"), untitled_),
                 QString());
        QCOMPARE(CompileWithHalibut(QStringLiteral(VANTREL_HELP_SOURCES "/lists.but"), lists_), QString());
        QDir().mkpath(QFileInfo(ours_).absolutePath());
        QFile ours(ours_);
        QVERIFY(ours.open(QIODevice::WriteOnly));
        const std::vector<std::uint8_t> bytes = PopupAndPictures();
        ours.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        ours.close();
        RegisterHelpWindow();
        Application->CreateForm(Form1);
        Form1->show();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
    }

    // Runs before every test function and again for each data row, so tests on another file first
    // see the titled one and then press F1 anew.
    void init() {
        PressF1(titled_);
        QTRY_VERIFY(HelpWindow());
        QVERIFY(QTest::qWaitForWindowActive(HelpWindow()));
    }

    void cleanup() {
        Application->HelpCommand(HELP_QUIT, 0);
        // Waits until one visible window is left, the main form, so that no popup, message or help
        // window of one test is there when the next begins.
        QTRY_VERIFY(VisibleWindows<QWidget>().size() == 1);
    }

    void f1OpensTheContentsTopicCaptionedWithTheTitle() {
        QCOMPARE(HelpWindow()->windowTitle(), QStringLiteral("Window Test Help"));
        // Topic numbers in the titled file, which other tests count on: 0 is the contents, 1
        // chapter 1, 2 section 1.1 and 3 chapter 2.
        QCOMPARE(HelpWindow()->CurrentTopic(), std::size_t{0});
        QVERIFY2(Text().startsWith(QStringLiteral("Window Test Help\nWritten for the help window's tests.\n"
                                                  "Chapter 1: Starting out\nChapter 2: The end")),
                 qPrintable(Text()));
        // Not modal: the main window goes on taking input.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(Form1->isEnabled());
    }

    // Closed, moved or not, F1 brings back the one window with its size and place.
    void f1AgainRaisesTheSameWindowWhereItWas() {
        THelpWindow* window = HelpWindow();
        // Leaves the contents first, so that topic 0 at the end shows that F1 went back there and
        // not to the topic last read.
        Click(QStringLiteral("The end"));
        QTRY_COMPARE(window->CurrentTopic(), std::size_t{3});
        window->setGeometry(QRect(QPoint(40, 50), QSize(500, 420)));
        // Read back from the window, which may not take exactly the rectangle asked for.
        const QRect geometry = window->geometry();
        window->close();
        QTRY_VERIFY(!HelpWindow());
        PressF1(titled_);
        // The same pointer as before: closing hid the window and did not replace it.
        QTRY_COMPARE(HelpWindow(), window);
        QCOMPARE(window->geometry(), geometry);
        QCOMPARE(window->CurrentTopic(), std::size_t{0});
        // This time the window is still open, and F1 must not add a second one.
        PressF1(titled_);
        QCOMPARE(VisibleWindows<THelpWindow>().size(), 1);
    }

    // F1 hands the file to a reading off the event loop: the key's handler returns before the window
    // holds the new file, which arrives through the loop; the old one shows until then.
    void f1ReturnsBeforeTheFileIsRead() {
        PressF1(lists_);
        QCOMPARE(HelpWindow()->windowTitle(), QStringLiteral("Window Test Help"));
        QTRY_COMPARE(HelpWindow()->windowTitle(), QStringLiteral("Lists"));
    }

    // Help quit during a reading drops it: what it read never reaches a window, the next F1 reads anew.
    void quittingDropsAReadingUnderWay() {
        PressF1(lists_);
        Application->HelpCommand(HELP_QUIT, 0);
        QTRY_VERIFY(!HelpWindow());
        PressF1(untitled_); // a dropped reading that still arrived would most likely come after this
        QTRY_VERIFY(HelpWindow());
        QCoreApplication::processEvents();
        QCOMPARE(HelpWindow()->windowTitle(), QStringLiteral("Vantrel Help"));
    }

    void aFileWithoutTitleOrIndex() {
        PressF1(untitled_);
        // The window already shows the titled file, so only the new caption tells that the other
        // file has loaded. The text is checked after that.
        QTRY_COMPARE(HelpWindow()->windowTitle(), QStringLiteral("Vantrel Help"));
        QVERIFY(Text().startsWith(QStringLiteral("Chapter 1: One")));
        QVERIFY(!Part("IndexButton")->isEnabled());
    }

    void jumpsAreGreenAndUnderlined() {
        const QTextCharFormat jump = Hotspot(QStringLiteral("Starting out")).charFormat();
        QCOMPARE(jump.foreground().color(), QColor(0x00, 0x80, 0x00));
        QCOMPARE(jump.underlineStyle(), QTextCharFormat::SingleUnderline);
        QTextCursor plain(TopicText()->document());
        // Gives the format of the third character of the title, which is not in a hotspot.
        plain.setPosition(3);
        QVERIFY(!plain.charFormat().isAnchor());
        QVERIFY(plain.charFormat().foreground().color() != QColor(0x00, 0x80, 0x00));
    }

    // Reference values: the guidelines' own extremes, the grey their tools give as the lightest that
    // passes on white, and the figures measured on a dark scheme's background.
    void contrastRatioAsTheGuidelinesDefineIt_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("the same") << QColor(0x3D, 0x3D, 0x3D) << QColor(0x3D, 0x3D, 0x3D) << 1.0;
        QTest::newRow("#767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
        QTest::newRow("black on #3D3D3D") << QColor(Qt::black) << QColor(0x3D, 0x3D, 0x3D) << 1.93;
        QTest::newRow("#008000 on #3D3D3D") << QColor(0x00, 0x80, 0x00) << QColor(0x3D, 0x3D, 0x3D) << 2.11;
    }
    void contrastRatioAsTheGuidelinesDefineIt() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(std::abs(ContrastRatio(a, b) - ratio) < 0.01,
                 qPrintable(QString::number(ContrastRatio(a, b))));
        QCOMPARE(ContrastRatio(b, a), ContrastRatio(a, b));
    }

    // Under any palette the topic's text reaches 4.5:1 on the background and its hotspots 3:1; under
    // a light one the file's colours and the green stay.
    void theTextStandsOutUnderEveryPalette_data() {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<bool>("keepsTheFilesColours");
        QTest::newRow("light") << QColor(Qt::white) << QColor(Qt::black) << true;
        QTest::newRow("dark scheme") << QColor(0x3D, 0x3D, 0x3D) << QColor(Qt::white) << false;
        QTest::newRow("black") << QColor(Qt::black) << QColor(0xE0, 0xE0, 0xE0) << false;
        QTest::newRow("mid grey, its text unreadable")
            << QColor(0x80, 0x80, 0x80) << QColor(0x70, 0x70, 0x70) << false;
    }
    void theTextStandsOutUnderEveryPalette() {
        QFETCH(QColor, base);
        QFETCH(QColor, text);
        QFETCH(bool, keepsTheFilesColours);
        const QPalette before = QApplication::palette();
        QPalette palette = before;
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Text, text);
        QApplication::setPalette(palette);
        PressF1(titled_);
        QTRY_COMPARE(TopicText()->palette().color(QPalette::Base), base);
        int hotspots = 0;
        for (QTextBlock block = TopicText()->document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                const QColor colour = format.foreground().color();
                hotspots += format.isAnchor();
                const QString what = it.fragment().text() + QStringLiteral(" in ") + colour.name();
                QVERIFY2(ContrastRatio(colour, base) >= (format.isAnchor() ? 3.0 : 4.5), qPrintable(what));
                if (format.isAnchor()) QVERIFY2(colour.red() == 0 && colour.blue() == 0, qPrintable(what));
                if (keepsTheFilesColours)
                    QCOMPARE(colour, format.isAnchor() ? QColor(0x00, 0x80, 0x00) : QColor(Qt::black));
            }
        QApplication::setPalette(before);
        QCOMPARE(hotspots, 2);
    }

    void followsAJumpByClickAndByEnter_data() {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("click") << false;
        QTest::newRow("Tab, then Enter") << true;
    }
    void followsAJumpByClickAndByEnter() {
        QFETCH(bool, byKeys);
        if (byKeys) {
            TopicText()->setFocus();
            // The first Tab reaches the first hotspot (chapter 1), the next the second (chapter 2).
            QTest::keyClick(TopicText(), Qt::Key_Tab);
            QTest::keyClick(TopicText(), Qt::Key_Tab);
            QTest::keyClick(TopicText(), Qt::Key_Return);
        } else {
            Click(QStringLiteral("The end"));
        }
        QTRY_COMPARE(HelpWindow()->CurrentTopic(), std::size_t{3});
        QVERIFY(Text().startsWith(QStringLiteral("Chapter 2: The end\nThe last chapter.")));
    }

    void backReturnsThroughTheTopicsVisited() {
        QVERIFY(!Part("BackButton")->isEnabled());
        Click(QStringLiteral("Starting out"));
        QTRY_COMPARE(HelpWindow()->CurrentTopic(), std::size_t{1});
        Click(QStringLiteral("section 1.1"));
        QTRY_COMPARE(HelpWindow()->CurrentTopic(), std::size_t{2});
        // The topics visited are now 0, 1, 2 and 1 again, so Back must give 2, 1 and 0: a topic
        // visited twice counts twice. Each step back takes another route: the button, Alt+Left and
        // Alt+B.
        Click(QStringLiteral("chapter 1"));
        QTRY_COMPARE(HelpWindow()->CurrentTopic(), std::size_t{1});

        QTest::mouseClick(Part("BackButton"), Qt::LeftButton);
        QCOMPARE(HelpWindow()->CurrentTopic(), std::size_t{2});
        QTest::keyClick(TopicText(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(HelpWindow()->CurrentTopic(), std::size_t{1});
        QTest::keyClick(HelpWindow(), Qt::Key_B, Qt::AltModifier);
        QCOMPARE(HelpWindow()->CurrentTopic(), std::size_t{0});
        QVERIFY(!Part("BackButton")->isEnabled());
    }

    void browsesTheSequenceToItsEnds() {
        QWidget* previous = Part("BrowsePreviousButton");
        QWidget* next = Part("BrowseNextButton");
        QVERIFY(!previous->isEnabled());
        // Starting from 0, Next must be enabled before each of the three clicks and disabled once
        // topic 3 is reached.
        for (const std::size_t topic : {1, 2, 3}) {
            QVERIFY(next->isEnabled());
            QTest::mouseClick(next, Qt::LeftButton);
            QCOMPARE(HelpWindow()->CurrentTopic(), topic);
        }
        QVERIFY(!next->isEnabled());
        QTest::mouseClick(previous, Qt::LeftButton);
        QCOMPARE(HelpWindow()->CurrentTopic(), std::size_t{2});
        // Topic 2 has neighbours on both sides, so neither button is at its end.
        QVERIFY(previous->isEnabled() && next->isEnabled());
        QTest::keyClick(HelpWindow(), Qt::Key_C, Qt::AltModifier);
        QCOMPARE(HelpWindow()->CurrentTopic(), std::size_t{0});
    }

    // The keys the buttons' tool tips name move along the browse sequence.
    void browsesWithItsKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("onward");
        const int alt = Qt::AltModifier;
        QTest::newRow("Alt+>") << int(Qt::Key_Greater) << alt << true;
        QTest::newRow("Alt+.") << int(Qt::Key_Period) << alt << true;
        QTest::newRow("Alt+Right") << int(Qt::Key_Right) << alt << true;
        QTest::newRow("Alt+<") << int(Qt::Key_Less) << alt << false;
        QTest::newRow("Alt+,") << int(Qt::Key_Comma) << alt << false;
    }
    void browsesWithItsKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, onward);
        QTest::mouseClick(Part("BrowseNextButton"), Qt::LeftButton);
        QTest::mouseClick(Part("BrowseNextButton"), Qt::LeftButton);
        QCOMPARE(HelpWindow()->CurrentTopic(), std::size_t{2});
        QTest::keyClick(TopicText(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(HelpWindow()->CurrentTopic(), std::size_t(onward ? 3 : 1));
        const QString name = QString::fromUtf8(QTest::currentDataTag());
        const QWidget* button = Part(onward ? "BrowseNextButton" : "BrowsePreviousButton");
        QVERIFY2(button->toolTip().contains(name), qPrintable(button->toolTip()));
    }

    // Back goes through the newest topics visited, as many as it keeps, and no further.
    void backKeepsABoundedHistory() {
        for (std::size_t visit = 0; visit < THelpWindow::kMaxVisited + 20; ++visit)
            QTest::mouseClick(Part(visit % 2 ? "BrowsePreviousButton" : "BrowseNextButton"), Qt::LeftButton);
        std::size_t backs = 0;
        while (Part("BackButton")->isEnabled() && backs <= THelpWindow::kMaxVisited) {
            QTest::keyClick(TopicText(), Qt::Key_Left, Qt::AltModifier);
            ++backs;
        }
        QCOMPARE(backs, THelpWindow::kMaxVisited);
    }

    // Ctrl+P, the print dialog set to print to a PDF file as a person sets it, and the file's text read
    // back by poppler's pdftotext.
    void printsTheTopicToAPdfFile() {
        Click(QStringLiteral("The end"));
        QTRY_COMPARE(HelpWindow()->CurrentTopic(), std::size_t{3});
        QTest::keyClick(TopicText(), Qt::Key_P, Qt::ControlModifier);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = HelpWindow()->findChild<QDialog*>(QStringLiteral("PrintDialog"))) &&
                    dialog->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), dialog);
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        QVERIFY(printers);
        printers->setCurrentIndex(printers->count() - 1); // the last is always the PDF file
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        QVERIFY(name && name->isEnabled());
        const QString pdf = dir_.filePath(QStringLiteral("topic.pdf"));
        name->setText(pdf);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QTRY_VERIFY(QFileInfo(pdf).size() > 0);
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(30000));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
        QVERIFY2(text.startsWith(QStringLiteral("Chapter 2: The end The last chapter.")), qPrintable(text));
        QTRY_VERIFY(!HelpWindow()->findChild<QDialog*>(QStringLiteral("PrintDialog")));
    }

    // The help sample that the Windows help compiler made (Debian's wx3.2-examples): its contents, a
    // jump, Back and the index, against the project file and document it was compiled from.
    void showsTheWindowsCompilersFile() {
        QTemporaryDir folder;
        const QString sample = ExtractDebianHelpSample(folder.path());
        if (sample.isEmpty()) QSKIP("the package was not fetched: scripts/install-deps test fetches it");
        PressF1(sample + QStringLiteral("doc.hlp"));
        QTRY_COMPARE(HelpWindow()->windowTitle(), QStringLiteral("Help Demo Document")); // doc.hpj's TITLE
        // The title page (doc.tex's title and author) heads the contents.
        const QString contents =
            QStringLiteral("\nHelp Demo\n\nby Julian Smart\nContents\n\nIntroduction\nChapter 2");
        QCOMPARE(Text(), contents);
        Click(QStringLiteral("Introduction"));
        QTRY_VERIFY(Text().startsWith(QStringLiteral("Introduction\n")));
        QVERIFY2(Text().contains(QStringLiteral("This is a demo document for the wxWindows 'help' sample.")),
                 qPrintable(Text()));
        QTest::keyClick(HelpWindow(), Qt::Key_B, Qt::AltModifier);
        QCOMPARE(Text(), contents);

        QTest::keyClick(HelpWindow(), Qt::Key_I, Qt::AltModifier);
        auto* index = Part<QListWidget>("IndexList");
        QStringList entries;
        for (int row = 0; row < index->count(); ++row)
            entries << index->item(row)->text();
        QCOMPARE(entries,
                 QStringList({"About", "Chapter 2", "Classes", "Contents", "Functions", "Introduction"}));
        index->setCurrentRow(2);
        QTest::keyClick(index, Qt::Key_Return);
        QVERIFY2(Text().startsWith(QStringLiteral("Classes\n")), qPrintable(Text()));
    }

    // Each keyword once: one of a single topic goes to it, one of several offers them to pick from.
    void theIndexListsEveryKeywordOnceAndGoesToItsTopics() {
        QTest::keyClick(HelpWindow(), Qt::Key_I, Qt::AltModifier);
        auto* index = Part<QListWidget>("IndexList");
        auto* pages = Part<QStackedWidget>("Pages");
        QTRY_COMPARE(pages->currentWidget(), index);
        QStringList entries;
        for (int row = 0; row < index->count(); ++row)
            entries << index->item(row)->text();
        QCOMPARE(entries, QStringList({"ports", "serving files", "test file"}));

        index->setCurrentRow(2);
        QTest::keyClick(index, Qt::Key_Return);
        QCOMPARE(HelpWindow()->CurrentTopic(), std::size_t{1});
        QCOMPARE(pages->currentWidget(), TopicText());

        QTest::keyClick(HelpWindow(), Qt::Key_I, Qt::AltModifier);
        index->setCurrentRow(1);
        QTest::keyClick(index, Qt::Key_Return);
        auto* picker = Part<QListWidget>("TopicPicker");
        QCOMPARE(pages->currentWidget(), picker);
        QVERIFY(picker->hasFocus());
        QStringList topics;
        for (int row = 0; row < picker->count(); ++row)
            topics << picker->item(row)->text();
        QCOMPARE(topics, QStringList({"Chapter 1: Starting out", "Chapter 2: The end"}));
        // Back leaves the pick for the index; the keyword again offers the same topics.
        QTest::keyClick(HelpWindow(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(pages->currentWidget(), index);
        QTest::keyClick(index, Qt::Key_Return);
        QTest::keyClick(picker, Qt::Key_Down);
        QTest::keyClick(picker, Qt::Key_Return);
        QCOMPARE(HelpWindow()->CurrentTopic(), std::size_t{3});
        QCOMPARE(pages->currentWidget(), TopicText());
        // Back from a topic chosen through the index returns to the topic before it.
        QTest::mouseClick(Part("BackButton"), Qt::LeftButton);
        QCOMPARE(HelpWindow()->CurrentTopic(), std::size_t{1});
    }

    // A list item's text after its bullet or number starts where its wrapped lines do (halibut's
    // items: left indent 720 twips, first line -360, a tab stop at 720), in a wide window and a narrow.
    void listItemsLineUpWithTheirWrappedLines_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("700 px") << 700;
        QTest::newRow("360 px") << 360;
    }
    void listItemsLineUpWithTheirWrappedLines() {
        QFETCH(int, width);
        PressF1(lists_);
        QTRY_COMPARE(HelpWindow()->windowTitle(), QStringLiteral("Lists"));
        HelpWindow()->resize(width, 400);
        Click(QStringLiteral("Lists"));
        QTRY_COMPARE(HelpWindow()->CurrentTopic(), std::size_t{1});
        int items = 0;
        for (QTextBlock block = TopicText()->document()->begin(); block.isValid(); block = block.next()) {
            const int tab = static_cast<int>(block.text().indexOf(QLatin1Char('\t')));
            if (tab < 0) continue;
            ++items;
            QTRY_VERIFY(block.layout()->lineCount() > 1);
            const QTextLine first = block.layout()->lineAt(0);
            QCOMPARE(first.x(), 24.0);                     // the bullet hangs at 360 twips
            QCOMPARE(first.cursorToX(tab + 1), 48.0);      // its text starts at the 720-twip indent
            QCOMPARE(block.layout()->lineAt(1).x(), 48.0); // as its wrapped lines do
        }
        QCOMPARE(items, 3);
    }

    // Markup in the file's text is shown as it stands, and copied so.
    void copiesTheTextAsPlainText() {
        Click(QStringLiteral("Starting out"));
        QTRY_COMPARE(HelpWindow()->CurrentTopic(), std::size_t{1});
        TopicText()->setFocus();
        QTest::keyClick(TopicText(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(TopicText(), Qt::Key_C, Qt::ControlModifier);
        const QString copied = QApplication::clipboard()->text();
        QVERIFY2(copied.startsWith(
                     QStringLiteral("Chapter 1: Starting out\nThe first chapter leads to section 1.1")),
                 qPrintable(copied));
        // If the text had been taken as HTML, the tags would be gone and only the word between
        // them left.
        QVERIFY(copied.contains(QStringLiteral("Markup such as <b>bold</b> & so on stays text.")));
    }

    // A click, or Escape, closes the popup; the topic under it stays.
    void aPopupOpensOverTheTextAndCloses_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Escape") << true;
        QTest::newRow("click") << false;
    }
    void aPopupOpensOverTheTextAndCloses() {
        QFETCH(bool, byEscape);
        PressF1(ours_);
        // Waits for the caption because the titled file is still shown until this one has loaded;
        // looking for the hotspot earlier could search the wrong text.
        QTRY_COMPARE(HelpWindow()->windowTitle(), QStringLiteral("Popups and pictures"));
        // A dotted line tells a popup hotspot from a jump, which has a single underline.
        QCOMPARE(Hotspot(QStringLiteral("this note")).charFormat().underlineStyle(),
                 QTextCharFormat::DotLine);
        Click(QStringLiteral("this note"));
        QTRY_VERIFY(Popup());
        auto* text = Popup()->findChild<QTextBrowser*>(QStringLiteral("PopupText"));
        QCOMPARE(text->toPlainText(), QStringLiteral("A note in a popup."));
        QVERIFY(HelpWindow()->frameGeometry().contains(Popup()->geometry().topLeft()));
        // As wide as its one line needs, and no wider than the text under it.
        QTRY_COMPARE(text->document()->firstBlock().layout()->lineCount(), 1);
        // With no scroll bar the single line must fit in height as well as in width.
        QVERIFY(!text->verticalScrollBar()->isVisible());
        QVERIFY(Popup()->width() < TopicText()->width());
        if (byEscape)
            QTest::keyClick(text, Qt::Key_Escape);
        else
            QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!Popup());
        // The note is topic 1, but it was shown in the popup alone, so the window's own topic is
        // still 0.
        QCOMPARE(HelpWindow()->CurrentTopic(), std::size_t{0});
    }

    // A picture not shown has a placeholder that says why; the text around it still shows.
    void picturesShowInPlace() {
        PressF1(ours_);
        QTRY_COMPARE(HelpWindow()->windowTitle(), QStringLiteral("Popups and pictures"));
        // toPlainText() gives U+FFFC for each image, so the metafile's placeholder keeps its place
        // between the words too.
        QCOMPARE(Text(), QStringLiteral("Press this note or look at \uFFFC and \uFFFC after the pictures."));
        const QList<QTextImageFormat> images = Images();
        QCOMPARE(images.size(), 2);
        QCOMPARE(images[0].name(), QStringLiteral("picture:|bm1"));
        QCOMPARE(QSizeF(images[0].width(), images[0].height()), QSizeF(4, 2));
        // The image's name in the text is also the key under which the document holds its pixels.
        const QImage red = TopicText()
                               ->document()
                               ->resource(QTextDocument::ImageResource, QUrl(images[0].name()))
                               .value<QImage>();
        QCOMPARE(red.size(), QSize(4, 2));
        // Counted from 0, (3, 1) is the far corner of the 4 x 2 pixels, so a short or missing row
        // would show here.
        QCOMPARE(red.pixelColor(3, 1), QColor(0xFF, 0, 0));
        QCOMPARE(images[1].name(), QStringLiteral("placeholder"));
        QCOMPARE(images[1].toolTip(), QStringLiteral("This picture is a metafile, which is not shown here."));
    }

    // Each picture is decoded once however often it shows; past the file's allowance of pixels, and
    // for a picture file the help file lacks, placeholders say why.
    void picturesHaveAnAllowance_data() {
        QTest::addColumn<QString>("internalFile");
        QTest::addColumn<int>("budget");
        QTest::addColumn<QString>("problem");
        // The bitmap has 4 x 2 = 8 pixels, so an allowance of 8 just fits and 7 is one too few.
        // Counted anew on each of the three calls below it would need 24, so this row passes only
        // if repeats cost nothing.
        QTest::newRow("within") << "|bm1" << 8 << QString();
        QTest::newRow("past the allowance")
            << "|bm1" << 7 << "This picture is not shown: the help file's pictures are too large in all.";
        // The allowance would be enough here, so the reason given must be the absent file.
        QTest::newRow("missing") << "|bm9" << 8 << "This picture is missing from the help file.";
    }
    void picturesHaveAnAllowance() {
        QFETCH(QString, internalFile);
        QFETCH(int, budget);
        QFETCH(QString, problem);
        // `opened` holds the file and is declared before `images`, so it outlives it.
        const THelpOpenResult opened = THelpFile::FromBytes(PopupAndPictures(), "fixture.hlp");
        QVERIFY(opened.file);
        TPictureImages images(*opened.file, 1.0, budget);
        TPictureRef picture;
        picture.internalFile = internalFile.toStdString();
        // The answer must be the same on every call, for a failure as well as for a picture.
        for (int shown = 0; shown < 3; ++shown) {
            const TPictureImages::TShown image = images.Image(picture);
            QCOMPARE(image.problem, problem);
            QCOMPARE(image.name,
                     problem.isEmpty() ? "picture:" + internalFile : QStringLiteral("placeholder"));
        }
    }

    // Of a picture in several resolutions, a screen of twice the pixels gets the one drawn for twice
    // the dots per inch, at the same size in the text.
    void picturesFollowTheScreensResolution_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("pixelWidth");
        QTest::newRow("96 dpi") << qreal(1) << 3;
        QTest::newRow("192 dpi") << qreal(2) << 6;
    }
    void picturesFollowTheScreensResolution() {
        QFETCH(qreal, ratio);
        QFETCH(int, pixelWidth);
        std::vector<TTestPicture> resolutions;
        // Scale 1 gives 3 x 2 pixels at 96 dpi and scale 2 gives 6 x 4 at 192 dpi. Both come to 3
        // x 2 at 96 dpi, so the size expected below is the same for either ratio and only the
        // pixel width tells which was chosen.
        for (const int scale : {1, 2}) {
            TTestPicture picture;
            picture.bitCount = 1;
            picture.palette = {{0, 0, 0}, {255, 255, 255}};
            picture.width = 3 * scale;
            picture.height = 2 * scale;
            picture.xDpi = picture.yDpi = 96 * scale;
            // 2 * scale rows of 3 * scale pixels, each of them palette index 1, white.
            picture.bits =
                StoreRows(std::vector(2 * scale, std::vector<std::uint32_t>(3 * scale, 1)), 1, true);
            resolutions.push_back(picture);
        }
        THelpWriter writer;
        // Both resolutions go into the one file |bm1, leaving the choice between them to
        // TPictureImages.
        writer.AddFile("|bm1", WritePictureFile(resolutions, kMultiResolutionMagic));
        writer.AddTopic("Picture");
        writer.AddRecord(0, TRecordText().Picture(0x86, 1).EndParagraph());
        const THelpOpenResult opened = THelpFile::FromBytes(writer.Build(), "fixture.hlp");
        QVERIFY(opened.file);
        TPictureImages images(*opened.file, ratio);
        TPictureRef picture;
        picture.internalFile = "|bm1";
        const TPictureImages::TShown shown = images.Image(picture);
        QCOMPARE(shown.image.width(), pixelWidth);
        QCOMPARE(shown.size, QSizeF(3, 2));
    }

    // The reader's message, in the viewer's window; the help window is left as it was.
    void aDamagedFileIsReportedInPlainText() {
        const QString damaged = dir_.filePath(QStringLiteral("damaged/Vantrel.hlp"));
        QDir().mkpath(QFileInfo(damaged).absolutePath());
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<b>This is not a help file.</b>\n");
        file.close();
        THelpWindow* window = HelpWindow();
        PressF1(damaged);
        QList<QMessageBox*> reports;
        // The assignment inside the macro keeps the list from the last poll, which the checks
        // below read.
        QTRY_COMPARE((reports = VisibleWindows<QMessageBox>(QStringLiteral("HelpViewerMessage"))).size(), 1);
        QVERIFY2(reports[0]->text().contains(damaged), qPrintable(reports[0]->text()));
        // Plain text keeps tags in a path or message from being rendered as markup.
        QCOMPARE(reports[0]->textFormat(), Qt::PlainText);
        // The message is still open when the test ends; cleanup passes only once it has gone too.
        QCOMPARE(HelpWindow(), window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Window Test Help"));
    }
};

VANTREL_TEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
