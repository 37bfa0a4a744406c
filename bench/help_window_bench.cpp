// The time from F1 in the main window to the first paint of the help window's contents topic, each
// round on a fresh read of the file (help is quit in between), against the reader opening the same
// file alone in the same round. Arguments: the help file, the rounds.

#include "Application.h"
#include "HelpFile.h"
#include "HelpWindowPresenter.h"
#include "ReferenceServers.h"
#include "Verdict.h"
#include "fVantrelSrv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

/// Notes when the contents topic's text is first painted.
class TFirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Paint && receiver->parent() &&
            receiver->parent()->objectName() == QStringLiteral("TopicText"))
            painted = true;
        return false;
    }
};

double OpenMs(const QString& helpFile) {
    QElapsedTimer timer;
    timer.start();
    const THelpOpenResult opened = THelpFile::Open(QFile::encodeName(helpFile).toStdString());
    if (!opened.file) qFatal("%s", opened.error.c_str());
    return timer.nsecsElapsed() / 1e6;
}

double F1ToPaintMs() {
    Form1->activateWindow();
    if (!QTest::qWaitForWindowActive(Form1)) qFatal("the main window did not become active");
    TFirstPaint paint;
    QCoreApplication::instance()->installEventFilter(&paint);
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(Form1, Qt::Key_F1);
    while (!paint.painted && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double ms = timer.nsecsElapsed() / 1e6;
    QCoreApplication::instance()->removeEventFilter(&paint);
    if (!paint.painted) qFatal("the help window did not paint its contents within 10 s");
    return ms;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) qFatal("usage: help_window_bench HELP-FILE ROUNDS");
    TApplication application(argc, argv);
    const QString helpFile = QString::fromLocal8Bit(argv[1]);
    const int rounds = std::atoi(argv[2]);
    RegisterHelpWindow();
    Application->CreateForm(Form1);
    Form1->show();
    Application->SetHelpFile(helpFile);
    std::vector<double> shown, opened;
    for (int round = 0; round < rounds; ++round) {
        opened.push_back(OpenMs(helpFile));
        shown.push_back(F1ToPaintMs());
        Application->HelpCommand(HELP_QUIT, 0);
        QCoreApplication::processEvents();
    }
    std::printf("help file of %.1f MiB, %d rounds; the reader alone opens it in %.1f ms (median)\n",
                QFileInfo(helpFile).size() / 1048576.0, rounds, Median(opened));
    VerdictAtMost("F1 to contents painted", Median(shown), "ms", 200);
    VerdictAtMost("F1 to contents painted, slowest", *std::max_element(shown.begin(), shown.end()), "ms",
                  200);
    std::vector<double> ratios;
    for (std::size_t i = 0; i < shown.size(); ++i)
        ratios.push_back(shown[i] / opened[i]);
    std::printf("  F1 to painted / the reader alone, in the same round: %.2f (median)\n", Median(ratios));
    return 0;
}
