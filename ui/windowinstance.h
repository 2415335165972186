#pragma once
#include <QList>
#include <QLocalServer>
#include <QObject>
#include <QString>

class QLocalSocket;

// One window per user, as only one can own the serial port: the first window listens on a
// local socket in the user's runtime folder, and a later `morvane PICTURE` hands its picture
// to it instead of opening a second window.
class WindowInstance : public QObject
{
    Q_OBJECT
public:
    // A hand-over is one short line: a connection that says nothing for kIdleMs is closed,
    // and no more than kMaxConnections are kept open (the oldest closed for a new one), so
    // that idle connections can neither pile up in the window nor keep a real hand-over out.
    static constexpr int kIdleMs = 2000;
    static constexpr int kMaxConnections = 4;
    // How long a start waits for another start's probe and listen, which take well under a
    // second even when the other window is slow to answer.
    static constexpr int kLockWaitMs = 5000;

    explicit WindowInstance(QObject *parent = nullptr);

    // The socket's path: in the user's own runtime folder, which only the user may enter.
    static QString ServerName();
    // Hands the picture to a running window (none: the window is only called to the front);
    // false when none answered.
    static bool HandOver(const QString &picturePath, int timeoutMs = 3000);

    // Starts listening unless another window already does (Taken), one start at a time.
    // Failed: the socket could not be made (see ListenError()); no other window answered.
    enum class Listening { Own, Taken, Failed };
    Listening Listen();
    QString ListenError() const { return m_listenError; }

    // Connections open now.
    int Connections() const { return int(m_open.size()); }

signals:
    // A path another `morvane PICTURE` of the same user handed over.
    void PictureOpened(const QString &path);
    // Another start without a picture: the window it would have opened is this one.
    void StartedAgain();

private:
    void Answer();
    void Take(QLocalSocket *socket);

    // Before the server: its sockets, destroyed with it, take themselves off this list.
    QList<QLocalSocket *> m_open; // oldest first
    QLocalServer m_server;
    QString m_listenError;
};
