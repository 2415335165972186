#pragma once
#include <QByteArray>
#include <QString>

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
