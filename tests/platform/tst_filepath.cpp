/*
 * Checks that ExtractFilePath keeps everything up to and including the last slash, so that a file
 * name can be appended directly, and gives an empty text for a name without a folder.
 */
#include "FilePath.h"

#include <QTest>

class TestFilePath : public QObject {
    Q_OBJECT
private slots:
    void extractFilePath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::newRow("nested") << "/usr/lib/vantrel-server/VantrelSrv"
                                << "/usr/lib/vantrel-server/";
        QTest::newRow("root folder") << "/VantrelSrv"
                                     << "/";
        QTest::newRow("no folder") << "VantrelSrv"
                                   << "";
    }
    void extractFilePath() {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QCOMPARE(ExtractFilePath(path), folder);
    }
};

QTEST_GUILESS_MAIN(TestFilePath)
#include "tst_filepath.moc"
