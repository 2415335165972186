#pragma once
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A program run as a script runs it: to its end, input on standard input, both outputs kept.
struct ProgramRun
{
    int status = -1; // -1: it did not end within the time (it was killed); -2: it crashed
    QByteArray out;
    QByteArray err;
};

ProgramRun
RunToEnd(const QString &program, const QStringList &arguments, const QByteArray &input = {},
         const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
         int timeoutMs = 60000);
