#pragma once
#include "send/displayoptions.h"
#include "send/sendsession.h"
#include "send/source.h"
#include "serial/linkproblem.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include <optional>
#include <vector>

// How a source handed in is made into dots: a picture's conversion and tone, and a turn of its
// own on top of the display's mounting. A frame already drawn for the display (a send's) is
// taken as it is.
struct SourceLook
{
    Convert::Choice choice; // mode, threshold, fit; the rotation is added to the display's
    Convert::Tone tone;
    bool mounted = false;
};

// What the service reports for its log, as facts.
struct ServiceEvent
{
    enum class Kind {
        Waiting, // the device is not there (yet): link; checked every second
        Lost, // the device went away: link; checked every second
        Refused, // the device is there again but cannot be opened: link
        Back, // the device is there again: the current frame goes out
        Resumed, // the machine woke from a suspend: the current frame goes out again
        Sent, // a frame went out whole: frame, crc, milliseconds, origin
        NoFrame, // a source gave no frame: source, origin
    };
    Kind kind = Kind::Sent;
    LinkProblem link;
    SourceProblem source;
    QString origin; // who handed the source in ("HTTP POST /text", "send", ...)
    qint64 frame = 0;
    quint32 crc = 0;
    qint64 milliseconds = 0;
};
Q_DECLARE_METATYPE(ServiceEvent)

// One display kept up by one process: the line owned for good, sources taken from every
// producer, the newest winning. A source that arrives during a send waits for its end, and
// those that arrive meanwhile merge into one send; a frame with the dots the display shows
// already is not sent again. When the device goes away the service goes on taking sources,
// looks for the device every second, and sends the current frame as soon as it is back.
class DisplayService : public QObject, private SendSession::Listener
{
    Q_OBJECT
public:
    // What became of a source handed in, told once for each.
    enum class Outcome {
        Sent, // its frame went out whole
        Shown, // the display shows these dots already: nothing was sent
        Replaced, // a newer source took its place before it went out
        Gone, // the device is gone: the frame goes out once it is back
        NoFrame, // it gives no frame: the problem says why
        Ending, // the service is ending
    };
    Q_ENUM(Outcome)

    struct State
    {
        QString display; // the profile's name, else the device as given
        QString port;
        bool connected = false;
        qint64 framesSent = 0;
        std::optional<quint32> lastCrc;
        QDateTime lastSent; // invalid before the first frame
        // {"display", "port", "connected", "frames_sent", "last_crc32", "last_sent"}, as the
        // doors publish it.
        QJsonObject ToJson() const;
    };

    explicit DisplayService(const DisplayOptions &options, QObject *parent = nullptr);
    ~DisplayService() override;

    // Opens the port. false: it is there but cannot be used (busy, no permission, refused
    // settings); StartProblem() says why. A device not there yet is waited for.
    bool Start();
    LinkProblem StartProblem() const { return m_startProblem; }

    // A source to show; the number Done() tells its outcome by. Followed: its files are
    // watched and it is drawn and sent again as they change.
    quint64 Show(const Source &source, const SourceLook &look, const QString &origin,
                 SendSession::Follow follow = SendSession::Follow::No);

    const DisplayOptions &Options() const { return m_options; }
    // The layout handed in last, with its look: values given later are merged into it.
    std::optional<Source> LastLayout() const { return m_lastLayout; }
    SourceLook LastLayoutLook() const { return m_lastLayoutLook; }
    State CurrentState() const;
    // The frame the display shows now, one pixel a dot; null before the first.
    QImage Frame() const { return m_frame; }
    // The current frame again, although the display should show it: after a suspend.
    void Resend();
    // Ends after the frame in progress; Stopped() then. Sources handed in from now on are
    // refused (Ending).
    void End();

signals:
    // The source gave its frame: it is the current one, sent after the frame in progress.
    void Taken(quint64 ticket);
    void Done(quint64 ticket, DisplayService::Outcome outcome, const SourceProblem &problem);
    void Told(const ServiceEvent &event);
    void StateChanged();
    void Stopped();

private:
    struct Ticket
    {
        quint64 number = 0;
        QString origin;
        SourceLook look;
        bool followed = false;
    };
    // Dots the session has taken as its source, and the tickets they answer.
    struct Dots
    {
        QByteArray black;
        std::vector<Ticket> tickets;
        QString origin;
    };
    enum class Phase { Idle, Sending, Draining };

    // SendSession::Listener
    void Problem(const SendProblem &problem) override;
    void Ended() override;

    void OnDrawn(const DrawnSource &drawn);
    void OnSourceChanged(const QImage &placed);
    void OnFollowBroken(const SourceProblem &problem);
    void OnLost();
    void Retry();
    void OnOpenEnded(bool opened);
    void Check();
    void QueuePump();
    void Pump();
    void FrameEnded();
    void Drained();
    void Finish(std::vector<Ticket> &tickets, Outcome outcome, const SourceProblem &problem = {});
    void Tell(ServiceEvent event);
    Convert::Choice Choice(const SourceLook &look) const;

    DisplayOptions m_options;
    SendSession m_session;
    LinkProblem m_startProblem;
    bool m_connected = false;
    std::optional<LinkProblem::Kind> m_toldRefusal; // said once while it stays so
    QTimer m_retry; // while the device is gone: open it again every second
    bool m_opening = false; // a try to open it is under way
    QTimer m_check; // while it is there: is it still?
    QTimer m_drain; // the frame's last bytes leaving the machine

    quint64 m_lastTicket = 0;
    std::optional<Ticket> m_drawing; // handed in, being drawn
    std::optional<Ticket> m_drawn; // drawn; its dots wait for the send in progress
    SourceLook m_currentLook; // of the current source, put back when a newer gives no frame
    std::optional<Source> m_lastLayout;
    SourceLook m_lastLayoutLook;
    QString m_currentOrigin;
    std::optional<Dots> m_current; // the session's source now
    bool m_resend = false; // the display may not show what was last sent

    Phase m_phase = Phase::Idle;
    bool m_pumpQueued = false;
    std::optional<SendProblem> m_frameProblem;
    Dots m_inFlight;
    QElapsedTimer m_frameClock;

    QByteArray m_lastSent; // black dots of the last frame sent whole
    QImage m_frame;
    qint64 m_framesSent = 0;
    std::optional<quint32> m_lastCrc;
    QDateTime m_lastSentAt;
    bool m_ending = false;
    bool m_ended = false;
};
