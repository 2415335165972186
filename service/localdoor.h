#pragma once
#include "displayservice.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLocalServer;
class QLockFile;

// The door for `morvane send` on the same machine: a socket in the user's own folder (see
// SocketFolder), named after each name the device goes by, taken by this user's processes
// only. A sender hears the display's facts, hands over frames drawn for them, and hears of
// each (see HandOver).
class LocalDoor : public QObject
{
    Q_OBJECT
public:
    struct Problem
    {
        enum class Kind {
            None,
            NoFolder, // no folder safe to use: path, detail
            Taken, // another service owns the device: path (of its socket), pid
            CannotListen, // path, detail
        };
        Kind kind = Kind::None;
        QString path;
        QString detail;
        qint64 pid = 0;
    };

    explicit LocalDoor(DisplayService &service, QObject *parent = nullptr);
    ~LocalDoor() override;

    // Listens under the device's names. false: LastProblem() says why.
    bool Open();
    Problem LastProblem() const { return m_problem; }
    QStringList SocketPaths() const;

    // Connections held at most: a sender that opens more waits for one to close.
    static constexpr int kMaxConnections = 32;

private:
    class Connection;
    struct Name
    {
        QString device;
        QString socketPath;
        std::unique_ptr<QLockFile> lock;
        std::unique_ptr<QLocalServer> server;
        ~Name();
    };

    bool Listen(const QString &device);
    void FollowDevice();
    void Accept(QLocalServer *server);
    void Take(Connection *connection, const QByteArray &png);
    void Answer(quint64 ticket, DisplayService::Outcome outcome, const SourceProblem &problem);

    DisplayService &m_service;
    QString m_folder;
    std::vector<std::unique_ptr<Name>> m_names;
    Problem m_problem;
    QHash<quint64, QPointer<Connection>> m_waiting; // tickets and who waits for them
    int m_connections = 0;
};
