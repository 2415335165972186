#pragma once
#include <QLocalServer>
#include <QObject>
#include <QString>

// One window per user, as only one can own the serial port: the first window listens on a
// local socket in the user's runtime folder, and a later `morvane PICTURE` hands its picture
// to it instead of opening a second window.
class WindowInstance : public QObject
{
    Q_OBJECT
public:
    explicit WindowInstance(QObject *parent = nullptr);

    // The socket's path: in the user's own runtime folder, which only the user may enter.
    static QString ServerName();
    // Hands the picture to a running window; false when none answered.
    static bool HandOver(const QString &picturePath, int timeoutMs = 3000);

    // Starts listening unless another window already does; false then.
    bool Listen();

signals:
    // A path another `morvane PICTURE` of the same user handed over.
    void PictureOpened(const QString &path);

private:
    void Answer();

    QLocalServer m_server;
};
