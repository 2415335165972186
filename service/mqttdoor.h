#pragma once
#include "displayservice.h"
#include "mqtttopics.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

// The door for producers over MQTT: a message on PREFIX/NAME/text, /picture, /layout, /values,
// /pattern or /qr (or the same under PREFIX/all/) becomes a source for the service. The
// service's state is published, retained, on PREFIX/NAME/state after each frame and on each
// connect, its frame as a PNG on PREFIX/NAME/frame, and PREFIX/NAME/availability says online,
// or offline (the broker's last will for this client, so a killed service shows offline too).
//
// libmosquitto runs on a thread of its own (its connect and name look-up block); what it hears
// comes to this object's thread as queued calls. A broker that cannot be reached is tried again
// with a growing pause, and the subscriptions made again on each connect: the display goes on
// showing what other doors hand it meanwhile.
class MqttDoor : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        QString host;
        quint16 port = 0; // 0: 1883, or 8883 with TLS
        QString user; // empty: none
        QByteArray password;
        bool tls = false;
        QString caFile; // empty: the system's certificates
        MqttTopics::Names names;
        bool haDiscovery = false;
        quint16 Port() const { return port ? port : (tls ? 8883 : 1883); }
    };
    // --mqtt HOST[:PORT], [IPv6]:PORT
    static bool ParseBroker(const QString &text, Settings &settings);

    // What the door reports for the log, as facts; the words are made where they are shown.
    struct Event
    {
        enum class Kind {
            Connected, // subscribed: host, port
            Unreachable, // cannot connect: detail (said once while it stays so)
            Refused, // the broker refused this client: detail
            Lost, // the connection broke: detail; connecting again
            BadPayload, // topic, detail: the words in the service's last_error too
        };
        Kind kind = Kind::Connected;
        QString detail;
        QString topic;
    };

    explicit MqttDoor(DisplayService &service, const Settings &settings, QObject *parent = nullptr);
    // Says offline, leaves the broker and ends the thread.
    ~MqttDoor() override;

    // Starts connecting; false only for settings libmosquitto refuses (Problem() says why).
    bool Open();
    QString Problem() const { return m_problem; }

    // The JSON published on PREFIX/NAME/state: GET /state's, with last_error.
    QByteArray StateJson() const;
    // The Home Assistant discovery configs: topic and JSON, each retained.
    QList<QPair<QString, QByteArray>> DiscoveryConfigs() const;

signals:
    void Told(const MqttDoor::Event &event);

private:
    struct Link;

    void OnConnected(int code, const QString &detail);
    void OnDisconnected(const QString &detail);
    void OnUnreachable(const QString &detail);
    void OnMessage(const QByteArray &topic, const QByteArray &payload, qint64 size);
    void OnDone(quint64 ticket, DisplayService::Outcome outcome, const SourceProblem &problem);
    void Report(const QString &topic, const QString &words);
    void PublishState();
    void PublishFrame();
    void Publish(const QString &topic, const QByteArray &payload, bool retain);
    QString Words(const MqttTopics::Problem &problem) const;

    DisplayService &m_service;
    Settings m_settings;
    std::shared_ptr<Link> m_link;
    QString m_problem;
    bool m_connected = false;
    QString m_toldUnreachable; // why it cannot connect: said once while it stays so
    QString m_lastError;
    QHash<quint64, QString> m_tickets; // sources shown, by the topic they came on
};
Q_DECLARE_METATYPE(MqttDoor::Event)
