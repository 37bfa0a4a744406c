#include "AboutForm.h"
#include "MemoryStream.h"
#include "RecordAboutInfo.h"
#include "ServerSocket.h"
#include "SocketProbes.h"
#include "TestClient.h"
#include "TestMain.h"
#include "WatchedStream.h"

#include <QCryptographicHash>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

/// Serving goes on behind the About window: its modal loop handles the listener's events.
class TestAboutServing : public QObject {
    Q_OBJECT
private slots:
    void clientServedWhileOpen() {
        const QByteArray content = PatternBytes(8 * 1024 * 1024);
        const TTestFile file(content);
        TServerSocket server;
        server.SetPort(FreePort());
        int disconnects = 0;
        server.OnClientConnect = [&](QObject*, TCustomWinSocket* socket) {
            auto copy = std::make_unique<TMemoryStream>();
            copy->LoadFromFile(file.Path());
            socket->SendStreamThenDrop(std::move(copy));
        };
        server.OnClientDisconnect = [&](QObject*, TCustomWinSocket*) { ++disconnects; };
        server.SetActive(true);

        // Everything below happens in the About window's own loop: the client starts once the window
        // is up, and the window is closed once the client has been served and disconnected.
        std::unique_ptr<TestClient> client;
        bool servedWhileOpen = false;
        int ticks = 0; // the window is closed after 20 s whatever happened, so that nothing hangs
        QTimer watcher;
        watcher.callOnTimeout([&] {
            auto* form = qobject_cast<TAboutForm*>(QApplication::activeModalWidget());
            if (!form || !form->isVisible()) return;
            if (!client) client = std::make_unique<TestClient>(ClientPlan{.port = quint16(server.Port())});
            if (disconnects == 0 && ++ticks < 2000) return;
            servedWhileOpen = disconnects == 1;
            form->btnOK->click();
        });
        watcher.start(10);
        TRecordAboutInfo info;
        info.Execute();
        watcher.stop();

        QVERIFY(servedWhileOpen);
        QVERIFY(client);
        const ClientResult& result = client->Wait();
        QCOMPARE(result.received, content.size());
        QCOMPARE(result.sha256, QCryptographicHash::hash(content, QCryptographicHash::Sha256));
        QVERIFY(result.orderlyEnd);
    }
};

VANTREL_TEST_MAIN(TestAboutServing)
#include "tst_aboutserving.moc"
