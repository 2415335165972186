#pragma once
#include <QByteArray>
#include <QString>
#include <QTest>

// Root reads and writes any file whatever its permissions, so a case about permissions shows
// nothing when the tests run as root, as they do in CI. Such a case runs again as the
// unprivileged user nobody: a copy of this test program, in a folder that user may read, runs
// only that case.
struct ChildRun
{
    bool started = false;
    int exitCode = -1;
    QByteArray output; // standard output and error, to show when it failed
};

bool RunningAsRoot();
// Runs one test function's row (or the whole function when dataTag is empty) as nobody.
ChildRun RunAsNobody(const char *testFunction, const char *dataTag);

// At the start of a case about permissions: when the tests run as root, the current case (its
// function and row) runs again as nobody and ends here with that run's result; otherwise the
// case goes on. A macro, as only the test function itself can end the case.
#define RUN_AS_NOBODY_WHEN_ROOT()                                                                  \
    do {                                                                                           \
        if (RunningAsRoot()) {                                                                     \
            const ChildRun nobodyRun                                                               \
                = RunAsNobody(QTest::currentTestFunction(), QTest::currentDataTag());              \
            QVERIFY2(nobodyRun.started, nobodyRun.output.constData());                             \
            QVERIFY2(nobodyRun.exitCode == 0, nobodyRun.output.constData());                       \
            return;                                                                                \
        }                                                                                          \
    } while (false)
