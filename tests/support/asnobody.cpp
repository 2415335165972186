/*
 * Reruns one test case in a child process that setpriv starts under nobody's ids, from a temporary
 * copy of the running executable. A failure before the child is running returns early with started
 * still false and the reason in output, so callers check started before exitCode. The copy's
 * folder is local to the call and goes when it returns.
 */
#include "asnobody.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

ChildRun RunAsNobody(const char *testFunction, const char *dataTag)
{
    ChildRun run;
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody) {
        run.output = "there is no user nobody";
        return run;
    }
    QTemporaryDir dir;
    const QString copy
        = dir.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    // Mode 0755: QTemporaryDir makes its folder for the owner alone, so nobody could not reach the
    // copy in it.
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::ExeOther;
    if (!dir.isValid() || !QFile::setPermissions(dir.path(), readable)
        || !QFile::copy(QCoreApplication::applicationFilePath(), copy)
        || !QFile::setPermissions(copy, readable)) {
        run.output = "cannot copy the test program to a folder that nobody may read";
        return run;
    }

    QString test = QString::fromLatin1(testFunction);
    // Qt Test picks a row as function:tag, so "f" with tag "a b" becomes the single argument "f:a
    // b".
    if (dataTag && *dataTag)
        test += u':' + QString::fromLatin1(dataTag);
    QProcess child;
    child.setWorkingDirectory(dir.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The inherited TMPDIR and HOME may name folders that nobody cannot write to.
    environment.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("setpriv"),
                { QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                  QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                  QStringLiteral("--clear-groups"), copy, test });
    if (!child.waitForStarted(10'000)) {
        run.output = "setpriv did not start: " + child.errorString().toLocal8Bit();
        return run;
    }
    run.started = true;
    if (!child.waitForFinished(60'000)) {
        child.kill();
        child.waitForFinished(5'000);
        run.output = "the child run did not end within 60 s\n";
    }
    // A child killed at the timeout counts as a crash and gives -1.
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.output += child.readAll();
    return run;
}
