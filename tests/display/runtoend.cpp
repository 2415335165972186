/*
 * Runs a program to its end and returns its exit status and both outputs, or the defaults of
 * ProgramRun if it does not finish in time.
 */
#include "runtoend.h"

#include <QProcess>

ProgramRun RunToEnd(const QString &program, const QStringList &arguments, const QByteArray &input,
                    const QProcessEnvironment &environment, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.write(input);
    // Without this, a program that reads to the end of its input would never finish.
    process.closeWriteChannel();
    ProgramRun run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
