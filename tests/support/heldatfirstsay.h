#pragma once
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// A program started with a full pipe as its standard error, so that it stops inside its first
// write there: for what it does when a signal comes the moment it says something, as when a
// script waits for a line and then stops it.
class HeldAtFirstSay
{
public:
    HeldAtFirstSay() = default;
    ~HeldAtFirstSay();
    HeldAtFirstSay(const HeldAtFirstSay &) = delete;
    HeldAtFirstSay &operator=(const HeldAtFirstSay &) = delete;

    // Starts it and waits until it is held inside that write; false if it ended or was not
    // held within timeoutMs.
    bool Start(const QString &program, const QStringList &arguments, const QStringList &environment,
               int timeoutMs = 20000);
    // Sends the signal, lets what it says through and waits for its end; false if it did not
    // end within timeoutMs (it is killed then).
    bool SignalAndWait(int signalNumber, int timeoutMs = 20000);
    // Its exit code, or -1 when a signal ended it (Signal() says which).
    int ExitCode() const;
    int Signal() const;
    // All it wrote to standard error.
    QByteArray Said() const { return m_said; }

private:
    QProcess m_process;
    int m_read = -1;
    qsizetype m_filled = -1;
    QByteArray m_said;
};
