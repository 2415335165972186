/*
 * Connects a DisplayService to an MQTT broker: payloads become sources handed to Show, and the
 * service's state and frame go back out as retained messages. Two threads meet in a shared Link.
 * The client's thread runs Link::Run and the library's callbacks, which touch the door only
 * through Link::Post, so the MqttDoor members they call run on the door's own thread. Open must
 * succeed before anything is published, and Publish drops what it is given until OnConnected has
 * run, which then sends the current frame and state. The destructor says offline, signals the
 * thread to stop and waits a limited time for it.
 */
#include "mqttdoor.h"

#include "messages/layoutmessages.h"
#include "messages/sourcemessages.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <mosquitto.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Seconds between the client's pings; the broker says the last will when one and a half go by
// without a word.
constexpr int kKeepAliveSeconds = 30;
// The pause before connecting again: doubled after each failure up to the largest, and back to
// the first after a connect.
constexpr int kFirstPauseMs = 1000;
// With doubling from 1000 the pauses run 1000, 2000, 4000, 8000, 16000 and then 30000 ms, since
// 32000 is cut to this limit.
constexpr int kLongestPauseMs = 30000;
// At the end: how long the door waits for offline to go out and its thread to end.
constexpr auto kEndWait = std::chrono::seconds(3);

// These two words are both the payloads on the availability topic and the values the discovery
// configs name, so Home Assistant compares against exactly what is published.
const QByteArray kOnline = "online";
const QByteArray kOffline = "offline";

QByteArray MqttJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Whole mebibytes are shortened and other sizes stay exact: 2097152 gives "2 MiB", while 1572864
// gives "1572864 bytes" because half a mebibyte is left over.
QString MqttSize(qint64 bytes)
{
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
    return QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace

// What the door and libmosquitto's thread share. The thread owns the client: it ends it when
// it ends, which may be after the door is gone (a connect that blocks on a silent network).
struct MqttDoor::Link
{
    std::mutex mutex;
    // Used in both directions: the destructor wakes a pausing thread with it, and the thread
    // reports its end with it.
    std::condition_variable wake;
    // The condition the pause in Run waits on. It is set together with stopping, which holds the
    // same news for places that look without taking the mutex.
    bool stop = false; // under mutex
    bool finished = false; // under mutex
    MqttDoor *door = nullptr; // under mutex; null once the door is gone
    std::atomic<bool> stopping { false };
    std::atomic<int> pauseMs { kFirstPauseMs };
    // Made in Open and destroyed at the end of Run. Run leaves its loop only after the destructor
    // has set stopping, so the door may use this pointer until then.
    mosquitto *client = nullptr;
    // Host, port and subscriptions are filled in before the thread starts and not reassigned
    // afterwards, which is why the thread reads them without the mutex.
    QByteArray host;
    int port = 0;
    QList<QByteArray> subscriptions;
    std::atomic<int> subscribeMid { 0 }; // the subscription Connected waits for
    // Must be joined or detached before the Link goes, because destroying a joinable std::thread
    // ends the process.
    std::thread thread;

    // f(door) on the door's thread, as long as the door is there.
    template<typename F> void Post(F f)
    {
        // Held across both the test and the queuing, so the destructor cannot clear door in
        // between. The call is queued, so f never runs under this lock; if the door is destroyed
        // first, Qt discards the calls still waiting for it.
        const std::lock_guard<std::mutex> lock(mutex);
        if (door)
            QMetaObject::invokeMethod(
                door, [d = door, f = std::move(f)] { f(*d); }, Qt::QueuedConnection);
    }

    // Call this straight after the failing library call: for MOSQ_ERR_ERRNO the real cause is in
    // errno, which a later system call may overwrite.
    static QString Reason(int code)
    {
        if (code == MOSQ_ERR_ERRNO)
            return QString::fromLocal8Bit(std::strerror(errno));
        return QString::fromUtf8(mosquitto_strerror(code));
    }

    // Runs inside mosquitto_loop on the client's thread. A refusal by the broker arrives here with
    // a code other than 0 although mosquitto_connect succeeded; the pause is then not reset, so
    // repeated refusals are spaced out like failed connects.
    static void OnConnect(mosquitto *client, void *self, int code)
    {
        Link &link = *static_cast<Link *>(self);
        if (code == 0) {
            link.pauseMs = kFirstPauseMs;
            // Connected is told once the broker has the subscriptions: a producer that
            // publishes on seeing it must not be lost.
            std::vector<char *> topics;
            // The library wants an array of mutable C strings. The pointers lead into the Link's
            // own byte arrays, which outlive the call.
            for (QByteArray &topic : link.subscriptions)
                topics.push_back(topic.data());
            int mid = 0;
            if (mosquitto_subscribe_multiple(client, &mid, int(topics.size()), topics.data(), 1, 0,
                                             nullptr)
                == MOSQ_ERR_SUCCESS) {
                // Setting the id after the call is early enough: the broker's acknowledgement is
                // handled by a later step of the loop on this same thread, once this callback has
                // returned.
                link.subscribeMid = mid;
                return;
            }
        }
        const QString detail = QString::fromUtf8(mosquitto_connack_string(code));
        link.Post([code, detail](MqttDoor &door) { door.OnConnected(code, detail); });
    }

    static void OnSubscribe(mosquitto *, void *self, int mid, int, const int *)
    {
        Link &link = *static_cast<Link *>(self);
        // Taking the id and leaving 0 in one step means one acknowledgement yields one
        // OnConnected, even if the same id came again.
        if (mid != link.subscribeMid.exchange(0))
            return;
        const QString detail = QString::fromUtf8(mosquitto_connack_string(0));
        link.Post([detail](MqttDoor &door) { door.OnConnected(0, detail); });
    }

    static void OnDisconnect(mosquitto *, void *self, int code)
    {
        Link &link = *static_cast<Link *>(self);
        // Code 0 means this side asked to disconnect, and stopping means the door is leaving;
        // neither is a lost connection worth reporting.
        if (code == 0 || link.stopping)
            return;
        const QString detail = Reason(code);
        link.Post([detail](MqttDoor &door) { door.OnDisconnected(detail); });
    }

    static void OnMessage(mosquitto *, void *self, const mosquitto_message *message)
    {
        Link &link = *static_cast<Link *>(self);
        // Topic and payload belong to the library and are freed after the callback, so the queued
        // call has to carry its own copies.
        const QByteArray topic(message->topic);
        const qint64 size = message->payloadlen;
        // Too large a payload is not copied; only its size is told.
        const QByteArray payload = size > MqttTopics::kMaxPayloadBytes
            ? QByteArray()
            : QByteArray(static_cast<const char *>(message->payload), qsizetype(size));
        link.Post([topic, payload, size](MqttDoor &door) { door.OnMessage(topic, payload, size); });
    }

    // The thread: connects, runs the client, and connects again after a pause when it fails.
    static void Run(std::shared_ptr<Link> link)
    {
        mosquitto *client = link->client;
        for (;;) {
            if (link->stopping)
                break;
            int code
                = mosquitto_connect(client, link->host.constData(), link->port, kKeepAliveSeconds);
            if (code != MOSQ_ERR_SUCCESS) {
                const QString detail = Reason(code);
                link->Post([detail](MqttDoor &door) { door.OnUnreachable(detail); });
            }
            // Each turn waits at most 1000 ms for traffic, so stopping is noticed within about a
            // second even when the connection is quiet. An error ends the inner loop and leads to
            // the pause and a new connect.
            while (code == MOSQ_ERR_SUCCESS && !link->stopping)
                code = mosquitto_loop(client, 1000, 1);
            if (link->stopping)
                break;
            std::unique_lock<std::mutex> lock(link->mutex);
            // The current pause is used and the next one stored already doubled; OnConnect puts it
            // back to the first value. A connection that worked and then broke is therefore
            // retried after 1000 ms.
            const int pause = link->pauseMs;
            link->pauseMs = std::min(pause * 2, kLongestPauseMs);
            // The predicate matters: a stop set before the wait begins would otherwise have sent
            // its wake-up to nobody, and the thread would sleep out the pause.
            link->wake.wait_for(lock, std::chrono::milliseconds(pause), [&] { return link->stop; });
        }
        // What the door queued last (offline, the disconnect) goes out before the end.
        for (int turns = 0; turns < 20 && mosquitto_want_write(client); ++turns)
            if (mosquitto_loop(client, 100, 1) != MOSQ_ERR_SUCCESS)
                break;
        // Destroyed before finished is set, so a door that sees finished knows that no callback
        // can still be running.
        mosquitto_destroy(client);
        const std::lock_guard<std::mutex> lock(link->mutex);
        link->finished = true;
        link->wake.notify_all();
    }
};

// Splits the text into host and port. "[::1]:1884" gives "::1" and 1884; "broker:1884" is cut at
// its single colon; "fe80::1" has several colons and no brackets, so it is taken whole as a host.
// A bad host leaves settings as they were, while a bad port is found only after the host has been
// stored, so use settings only when this returns true.
bool MqttDoor::ParseBroker(const QString &text, Settings &settings)
{
    QString host = text;
    QString port;
    if (text.startsWith(u'[')) {
        const qsizetype end = text.indexOf(u']');
        if (end < 0)
            return false;
        host = text.mid(1, end - 1);
        const QString rest = text.mid(end + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return false;
            port = rest.mid(1);
        }
    } else if (text.count(u':') == 1) {
        host = text.section(u':', 0, 0);
        port = text.section(u':', 1);
    }
    // Colons are allowed for IPv6 addresses. An empty host, as from "[]", fails here too.
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9_.:-]{1,253}$"));
    if (!hostName.match(host).hasMatch())
        return false;
    settings.host = host;
    // 0 stands for no port given and lets Settings::Port() choose by TLS. That is why a 0 written
    // out by the user is refused below.
    settings.port = 0;
    if (!port.isNull()) {
        bool ok = false;
        const uint number = port.toUInt(&ok);
        if (!ok || number == 0 || number > 65535)
            return false;
        settings.port = quint16(number);
    }
    return true;
}

MqttDoor::MqttDoor(DisplayService &service, const Settings &settings, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_settings(settings)
{
    // Lets Told's argument be copied into a queued connection.
    qRegisterMetaType<MqttDoor::Event>();
    connect(&m_service, &DisplayService::Done, this, &MqttDoor::OnDone);
    connect(&m_service, &DisplayService::StateChanged, this, &MqttDoor::PublishState);
    // A sent frame changes both topics, so the picture goes out and then the state that counts it.
    // StateChanged alone republishes just the state.
    connect(&m_service, &DisplayService::Told, this, [this](const ServiceEvent &event) {
        if (event.kind != ServiceEvent::Kind::Sent)
            return;
        PublishFrame();
        PublishState();
    });
}

MqttDoor::~MqttDoor()
{
    // Without a successful Open there is no thread and no client to end.
    if (!m_link)
        return;
    if (m_connected) {
        // Said by the service itself on its way out; the last will only when it cannot. The
        // thread goes on until told to stop below, so the client is still there for these.
        Publish(m_settings.names.Topic(QStringLiteral("availability")), kOffline, true);
        mosquitto_disconnect(m_link->client);
    }
    std::unique_lock<std::mutex> lock(m_link->mutex);
    // From here Post does nothing, so the thread cannot reach an object that is being destroyed.
    // The wait below gives up the mutex while it sleeps, which the thread needs in order to set
    // finished.
    m_link->door = nullptr;
    m_link->stopping = true;
    m_link->stop = true;
    m_link->wake.notify_all();
    const bool finished
        = m_link->wake.wait_for(lock, kEndWait, [this] { return m_link->finished; });
    lock.unlock();
    // A thread still in a connect to a silent broker ends by itself, after the door.
    if (finished)
        m_link->thread.join();
    else
        m_link->thread.detach();
}

bool MqttDoor::Open()
{
    // The library is started once per process, by the first door opened, and later calls reuse
    // that result.
    static const bool initialised = mosquitto_lib_init() == MOSQ_ERR_SUCCESS;
    if (!initialised) {
        m_problem = tr("libmosquitto cannot start.");
        return false;
    }
    auto link = std::make_shared<Link>();
    link->door = this;
    link->host = m_settings.host.toUtf8();
    link->port = m_settings.Port();
    for (const QString &topic : m_settings.names.Subscriptions())
        link->subscriptions << topic.toUtf8();
    // A client name of the library's choosing: two services never push each other off.
    link->client = mosquitto_new(nullptr, true, link.get());
    if (!link->client) {
        m_problem = tr("libmosquitto cannot make a client (%1).")
                        .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    mosquitto *client = link->client;
    // The library's calls from this thread (publish, disconnect) wake its thread.
    mosquitto_threaded_set(client, true);
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    const QByteArray availability = m_settings.names.Topic(QStringLiteral("availability")).toUtf8();
    // The will travels with the connect request, so it has to be set before the thread starts.
    // From here each setting is tried only if those before it succeeded, and code keeps the first
    // failure.
    int code = mosquitto_will_set(client, availability.constData(), int(kOffline.size()),
                                  kOffline.constData(), 1, true);
    if (code == MOSQ_ERR_SUCCESS && !m_settings.user.isEmpty())
        code = mosquitto_username_pw_set(
            client, m_settings.user.toUtf8().constData(),
            m_settings.password.isNull() ? nullptr : m_settings.password.constData());
    if (code == MOSQ_ERR_SUCCESS && m_settings.tls) {
        // The broker's certificate is checked, and its name against the host given.
        if (m_settings.caFile.isEmpty())
            code = mosquitto_int_option(client, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        else
            code = mosquitto_tls_set(client, QFile::encodeName(m_settings.caFile).constData(),
                                     nullptr, nullptr, nullptr, nullptr);
    }
    if (code != MOSQ_ERR_SUCCESS) {
        m_problem = Link::Reason(code);
        // No thread has taken over the client yet, so it is ended here. m_link is still null,
        // which leaves the destructor nothing to do.
        mosquitto_destroy(client);
        return false;
    }
    mosquitto_connect_callback_set(client, &Link::OnConnect);
    mosquitto_disconnect_callback_set(client, &Link::OnDisconnect);
    mosquitto_message_callback_set(client, &Link::OnMessage);
    mosquitto_subscribe_callback_set(client, &Link::OnSubscribe);
    // Started after the callbacks are in place, so the first connect cannot be missed. The thread
    // may post before m_link is set below, but those calls are queued and run only once control is
    // back in the event loop.
    link->thread = std::thread(&Link::Run, link);
    m_link = std::move(link);
    return true;
}

// Code 0 means the door may publish; another code is the broker's refusal. What changed while
// there was no connection was dropped by Publish, so the whole retained picture is sent afresh
// here.
void MqttDoor::OnConnected(int code, const QString &detail)
{
    if (code != 0) {
        // Tried again after each pause: said once while it stays so.
        m_connected = false;
        if (detail == m_toldUnreachable)
            return;
        m_toldUnreachable = detail;
        emit Told({ Event::Kind::Refused, detail, {} });
        return;
    }
    // Set before the first Publish below, which would otherwise discard its message.
    m_connected = true;
    // Forgetting the old reason lets the same failure be told again if it returns after this
    // connect.
    m_toldUnreachable.clear();
    emit Told({ Event::Kind::Connected, {}, {} });
    Publish(m_settings.names.Topic(QStringLiteral("availability")), kOnline, true);
    if (m_settings.haDiscovery)
        for (const auto &[topic, config] : DiscoveryConfigs())
            Publish(topic, config, true);
    PublishFrame();
    PublishState();
}

void MqttDoor::OnDisconnected(const QString &detail)
{
    m_connected = false;
    emit Told({ Event::Kind::Lost, detail, {} });
}

void MqttDoor::OnUnreachable(const QString &detail)
{
    m_connected = false;
    // Refusals and failed connects share this remembered text, so a change from one reason to
    // another is told, while a repeat is not.
    if (detail == m_toldUnreachable)
        return;
    m_toldUnreachable = detail;
    emit Told({ Event::Kind::Unreachable, detail, {} });
}

// Turns one message into a Show on the service. Topics the names do not recognise are ignored
// silently; other failures go through Report, so the producer can read them in last_error.
void MqttDoor::OnMessage(const QByteArray &topicBytes, const QByteArray &payload, qint64 size)
{
    const std::optional<MqttTopics::Ending> ending = m_settings.names.EndingOf(topicBytes);
    if (!ending)
        return;
    const QString topic = QString::fromUtf8(topicBytes);
    // Has to come before the payload is read: Link::OnMessage passes an oversized payload on as
    // empty, which would otherwise be taken for an empty message.
    if (size > MqttTopics::kMaxPayloadBytes) {
        MqttTopics::Problem problem;
        problem.kind = MqttTopics::Problem::Kind::TooLarge;
        problem.bytes = size;
        problem.limit = MqttTopics::kMaxPayloadBytes;
        Report(topic, Words(problem));
        return;
    }
    const MqttTopics::Read read = MqttTopics::ReadPayload(*ending, payload,
                                                          *ending == MqttTopics::Ending::Layout
                                                              ? tr("the layout published over MQTT")
                                                              : tr("published over MQTT"));
    if (!read.Ok()) {
        Report(topic, Words(read.problem));
        return;
    }
    Source source = read.source;
    SourceLook look;
    // Values carry no layout of their own: they are inserted into a copy of the last layout's
    // source and shown with that layout's look. Before any layout there is nothing to fill, and
    // the message is reported instead.
    if (*ending == MqttTopics::Ending::Values) {
        const std::optional<Source> layout = m_service.LastLayout();
        if (!layout) {
            MqttTopics::Problem problem;
            problem.kind = MqttTopics::Problem::Kind::NoLayout;
            Report(topic, Words(problem));
            return;
        }
        source = *layout;
        source.values.insert(read.values);
        look = m_service.LastLayoutLook();
    } else if (*ending == MqttTopics::Ending::Picture) {
        source.origin = tr("the picture published on %1").arg(topic);
    }
    const quint64 ticket = m_service.Show(source, look, tr("MQTT %1").arg(topic));
    // Remembers the topic until OnDone, which takes the entry out again whatever the outcome.
    m_tickets.insert(ticket, topic);
}

void MqttDoor::OnDone(quint64 ticket, DisplayService::Outcome outcome, const SourceProblem &problem)
{
    const QString topic = m_tickets.take(ticket);
    // The service announces tickets from its other callers as well; those are not in the table and
    // give a null topic. Of this door's own, only a source that produced no frame is an error to
    // publish.
    if (topic.isNull() || outcome != DisplayService::Outcome::NoFrame)
        return;
    // The service's log says it already; the state says it to those who published.
    m_lastError = SourceMessage(problem, Messages::Reader::CommandLine);
    PublishState();
}

// For payloads that never reached Show. The words are stored before PublishState, so the state
// that goes out already contains them.
void MqttDoor::Report(const QString &topic, const QString &words)
{
    m_lastError = words;
    emit Told({ Event::Kind::BadPayload, words, topic });
    PublishState();
}

QByteArray MqttDoor::StateJson() const
{
    QJsonObject state = m_service.CurrentState().ToJson();
    // Null in the JSON until the first error. After that the text stays, also through later
    // successes, until another error replaces it.
    state.insert(QStringLiteral("last_error"),
                 m_lastError.isNull() ? QJsonValue() : QJsonValue(m_lastError));
    return MqttJson(state);
}

void MqttDoor::PublishState()
{
    Publish(m_settings.names.Topic(QStringLiteral("state")), StateJson(), true);
}

void MqttDoor::PublishFrame()
{
    const QImage frame = m_service.Frame();
    // There is no picture to publish until the service has a frame.
    if (frame.isNull())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    frame.save(&buffer, "PNG");
    Publish(m_settings.names.Topic(QStringLiteral("frame")), png, true);
}

// Call it on the door's thread, since m_connected is not protected by the mutex. The library
// copies topic and payload, so temporaries may be passed; delivery is at least once (QoS 1).
void MqttDoor::Publish(const QString &topic, const QByteArray &payload, bool retain)
{
    if (!m_connected || !m_link)
        return;
    mosquitto_publish(m_link->client, nullptr, topic.toUtf8().constData(), int(payload.size()),
                      payload.constData(), 1, retain);
}

QList<QPair<QString, QByteArray>> MqttDoor::DiscoveryConfigs() const
{
    const MqttTopics::Names &names = m_settings.names;
    // Home Assistant takes [A-Za-z0-9_-] in a node's and an object's id.
    QString node = names.prefix + u'_' + names.name;
    static const QRegularExpression notInId(QStringLiteral("[^A-Za-z0-9_-]"));
    node.replace(notInId, QStringLiteral("_"));
    const QJsonObject device {
        { QStringLiteral("identifiers"), QJsonArray { node } },
        { QStringLiteral("name"), names.name },
        { QStringLiteral("manufacturer"), QStringLiteral("Morvane") },
        { QStringLiteral("model"),
          QStringLiteral("%1x%2 serial display")
              .arg(m_service.Options().frame.width())
              .arg(m_service.Options().frame.height()) },
        { QStringLiteral("sw_version"), QCoreApplication::applicationVersion() },
    };
    // Adds the keys the three entities share to each one's own. The common device block makes Home
    // Assistant group them under one device.
    const auto config = [&](const QString &object, const QString &name, QJsonObject keys) {
        keys.insert(QStringLiteral("name"), name);
        keys.insert(QStringLiteral("unique_id"), node + u'_' + object);
        keys.insert(QStringLiteral("object_id"), node + u'_' + object);
        keys.insert(QStringLiteral("availability_topic"),
                    names.Topic(QStringLiteral("availability")));
        keys.insert(QStringLiteral("payload_available"), QString::fromLatin1(kOnline));
        keys.insert(QStringLiteral("payload_not_available"), QString::fromLatin1(kOffline));
        keys.insert(QStringLiteral("device"), device);
        return MqttJson(keys);
    };
    // "homeassistant" is Home Assistant's default discovery prefix; with another prefix set there,
    // these configs are not seen.
    const auto topic = [&](const char *component, const char *object) {
        return QStringLiteral("homeassistant/%1/%2/%3/config")
            .arg(QLatin1String(component), node, QLatin1String(object));
    };
    return {
        { topic("text", "text"),
          config(QStringLiteral("text"), QStringLiteral("Text"),
                 { { QStringLiteral("command_topic"), names.Topic(QStringLiteral("text")) },
                   { QStringLiteral("mode"), QStringLiteral("text") },
                   { QStringLiteral("max"), 255 },
                   { QStringLiteral("icon"), QStringLiteral("mdi:message-text") } }) },
        { topic("image", "frame"),
          config(QStringLiteral("frame"), QStringLiteral("Frame"),
                 { { QStringLiteral("image_topic"), names.Topic(QStringLiteral("frame")) },
                   { QStringLiteral("content_type"), QStringLiteral("image/png") } }) },
        { topic("sensor", "frames_sent"),
          config(QStringLiteral("frames_sent"), QStringLiteral("Frames sent"),
                 { { QStringLiteral("state_topic"), names.Topic(QStringLiteral("state")) },
                   { QStringLiteral("value_template"),
                     QStringLiteral("{{ value_json.frames_sent }}") },
                   { QStringLiteral("state_class"), QStringLiteral("total_increasing") },
                   { QStringLiteral("icon"), QStringLiteral("mdi:counter") } }) },
    };
}

// The wording goes to the log and to last_error alike. TooLarge and NoLayout are raised by
// OnMessage itself, while ReadPayload hands over its own problem.
QString MqttDoor::Words(const MqttTopics::Problem &problem) const
{
    using Kind = MqttTopics::Problem::Kind;
    switch (problem.kind) {
    case Kind::None:
        return {};
    case Kind::TooLarge:
        return tr("The message of %1 bytes is larger than %2: it is ignored.")
            .arg(problem.bytes)
            .arg(MqttSize(problem.limit));
    case Kind::NotUtf8:
        return tr("The text is not UTF-8.");
    case Kind::TooLong:
        return tr("The text is longer than %1 characters.").arg(Content::kMaxTextChars);
    case Kind::Empty:
        return tr("The text is empty: send the words to show.");
    case Kind::NoPicture:
        return tr("The message holds no picture.");
    case Kind::NoPattern:
        return tr("\"%1\" is no pattern: give checker, stripes, border, grid, ramp, corners, "
                  "black or white.")
            .arg(problem.word);
    case Kind::Layout:
        return LayoutMessage(problem.layout, Messages::Reader::CommandLine);
    case Kind::LayoutNamesFile:
        return tr("A layout sent over MQTT names no files of this machine: leave out its "
                  "picture element (element %1).")
            .arg(problem.element);
    case Kind::Values:
        return ValuesMessage(problem.values, Messages::Reader::CommandLine);
    case Kind::NoLayout:
        // Names this display's own layout topic, even when the values came in on a topic shared by
        // several displays.
        return tr("No layout has been shown yet: publish one on %1 first.")
            .arg(m_settings.names.Topic(QStringLiteral("layout")));
    }
    return {};
}

#include "moc_mqttdoor.cpp"
