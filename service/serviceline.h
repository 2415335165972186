#pragma once
#include "handover.h"

#include <QImage>
#include <QLocalSocket>
#include <QObject>
#include <QString>

#include <memory>

// A sender's end of the local door: the `morvane serve` that owns a device, found by any name
// the device goes by, and the frames handed to it.
class ServiceLine : public QObject
{
    Q_OBJECT
public:
    // The service that owns `device`, once it has said hello; nothing when none does (no
    // socket, or one left behind by a service that has ended).
    static std::unique_ptr<ServiceLine> Find(const QString &device, int timeoutMs = 3000);

    const HandOver::Hello &Hello() const { return m_hello; }
    // The path of the socket it was found at.
    QString SocketPath() const { return m_path; }

    // Hands a frame over, placed for the display as Hello() tells (its size, turned and
    // mirrored as mounted); Answered() tells of it, or Broken() when the service went away.
    void Hand(const QImage &placed);

signals:
    void Answered(const HandOver::Reply &reply);
    void Broken();

private:
    explicit ServiceLine(const QString &path);
    bool Greeted(int timeoutMs);
    void Read();

    QString m_path;
    QLocalSocket m_socket;
    HandOver::Reader m_reader;
    HandOver::Hello m_hello;
    bool m_broken = false;
};
