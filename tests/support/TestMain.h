#pragma once

#include "Application.h"

#include <QTest>

/// A Qt Test main that runs the test object under the program's own application object, so that
/// handlers, ProcessMessages and the default error box behave as in the program.
#define VANTREL_TEST_MAIN(TestObject)                                                                        \
    int main(int argc, char* argv[]) {                                                                       \
        TApplication application(argc, argv);                                                                \
        Application->SetTitle(QStringLiteral("Vantrel Server"));                                             \
        TestObject test;                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
