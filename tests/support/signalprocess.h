#pragma once
#include <QProcess>

#include <csignal>
#include <sys/types.h>

// Sends the signal to the program a QProcess started, and to nothing else. Once that program
// has ended QProcess gives process id 0, and kill(0, ...) would signal the whole process
// group: ctest, make and every test beside this one.
inline bool SignalProcess(const QProcess &process, int signalNumber)
{
    const qint64 pid = process.processId();
    return pid > 0 && ::kill(pid_t(pid), signalNumber) == 0;
}
