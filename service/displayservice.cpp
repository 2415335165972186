/*
 * Keeps one display showing the newest source. Show() hands it to the session, OnDrawn() and
 * OnSourceChanged() turn the result into m_current, and Pump() sends one frame at a time. m_phase
 * goes from Idle to Sending to Draining and back, and Pump() does nothing outside Idle. A ticket
 * moves from m_drawing through m_drawn and m_current to m_inFlight, and Finish() reports it at
 * whichever stage it ends. A lost line sets m_resend, so that the current frame goes out again
 * once the line is back.
 */
#include "displayservice.h"

#include "sentframe.h"

namespace {

// Problems that mean the device is not there (yet): waited for rather than refused.
bool Absent(const LinkProblem &problem)
{
    using Kind = LinkProblem::Kind;
    // A URL's host that does not answer or refuses the connection may be starting up.
    return problem.kind == Kind::NotFound || problem.kind == Kind::Gone
        || problem.kind == Kind::CannotOpen || problem.kind == Kind::NoAnswer;
}

ServiceEvent Event(ServiceEvent::Kind kind, const LinkProblem &link = {})
{
    ServiceEvent event;
    event.kind = kind;
    event.link = link;
    return event;
}

ServiceEvent NoFrame(const SourceProblem &problem, const QString &origin)
{
    ServiceEvent event = Event(ServiceEvent::Kind::NoFrame);
    event.source = problem;
    event.origin = origin;
    return event;
}

} // namespace

DisplayService::DisplayService(const DisplayOptions &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_session(options.device)
{
    qRegisterMetaType<ServiceEvent>();
    qRegisterMetaType<SourceProblem>();
    m_session.SetListener(this);
    m_session.SetFrameSize(options.frame);
    m_session.Engine().SetColorMode(options.invert ? ColorMode::Inverted : ColorMode::Normal);
    m_session.Host().SetRowPause(options.rowDelayMs);
    m_session.Host().SetPaceMode(options.pace);
    connect(&m_session, &SendSession::Drawn, this, &DisplayService::OnDrawn);
    connect(&m_session, &SendSession::SourceChanged, this, &DisplayService::OnSourceChanged);
    connect(&m_session, &SendSession::FollowBroken, this, &DisplayService::OnFollowBroken);
    connect(&m_session.Link(), &SerialLink::Lost, this, &DisplayService::OnLost);
    connect(&m_session.Link(), &SerialLink::OpenEnded, this, &DisplayService::OnOpenEnded);
    m_retry.setInterval(1000);
    connect(&m_retry, &QTimer::timeout, this, &DisplayService::Retry);
    m_check.setInterval(1000);
    connect(&m_check, &QTimer::timeout, this, &DisplayService::Check);
    m_drain.setInterval(5);
    connect(&m_drain, &QTimer::timeout, this, &DisplayService::Drained);
}

DisplayService::~DisplayService()
{
    // m_session is destroyed after the members declared below it, so it must not report to this
    // object while they go.
    m_session.SetListener(nullptr);
}

bool DisplayService::Start()
{
    if (m_session.OpenPort(m_options.settings)) {
        m_connected = true;
        m_check.start();
        emit StateChanged();
        return true;
    }
    // Only an absent device starts the retry timer. Any other problem makes Start() fail with no
    // timer running.
    const LinkProblem problem = m_session.Link().LastProblem();
    if (!Absent(problem)) {
        m_startProblem = problem;
        return false;
    }
    Tell(Event(ServiceEvent::Kind::Waiting, problem));
    m_retry.start();
    return true;
}

quint64 DisplayService::Show(const Source &source, const SourceLook &look, const QString &origin,
                             SendSession::Follow follow)
{
    std::vector<Ticket> ticket { { ++m_lastTicket, origin, look,
                                   follow == SendSession::Follow::Yes } };
    if (m_ending) {
        Finish(ticket, Outcome::Ending);
        return m_lastTicket;
    }
    // Only a ticket still being drawn is replaced here. One in m_drawn or m_current keeps its
    // place until the newer source has given a frame.
    if (m_drawing) {
        std::vector<Ticket> older { *std::exchange(m_drawing, std::nullopt) };
        Finish(older, Outcome::Replaced);
    }
    // Set before SetSource(), which may reach OnDrawn() before it returns: without the ticket the
    // result would pass for a redraw.
    m_drawing = ticket.front();
    // Remembered before it is drawn, so even a layout that gives no frame becomes the last one.
    if (source.kind == SourceKind::Layout) {
        m_lastLayout = source;
        m_lastLayoutLook = look;
    }
    m_session.SetConversion(Choice(look));
    m_session.SetTone(look.tone);
    // Drawn at once for a text or a pattern, off this thread for a picture: OnDrawn() either way.
    m_session.SetSource(source, follow);
    return m_lastTicket;
}

DisplayService::State DisplayService::CurrentState() const
{
    State state;
    state.display = m_options.name.isEmpty() ? m_options.device : m_options.name;
    state.port = m_options.device;
    state.connected = m_connected;
    state.framesSent = m_framesSent;
    state.lastCrc = m_lastCrc;
    state.lastSent = m_lastSentAt;
    return state;
}

QJsonObject DisplayService::State::ToJson() const
{
    // The checksum is padded to eight hex digits, so 0x1a2b reads "00001a2b". It and the time are
    // null before the first frame.
    return {
        { QStringLiteral("display"), display },
        { QStringLiteral("port"), port },
        { QStringLiteral("connected"), connected },
        { QStringLiteral("frames_sent"), framesSent },
        { QStringLiteral("last_crc32"),
          lastCrc ? QJsonValue(QStringLiteral("%1").arg(*lastCrc, 8, 16, QLatin1Char('0')))
                  : QJsonValue() },
        { QStringLiteral("last_sent"),
          lastSent.isValid() ? QJsonValue(lastSent.toString(Qt::ISODateWithMs)) : QJsonValue() },
    };
}

void DisplayService::Resend()
{
    Tell(Event(ServiceEvent::Kind::Resumed));
    m_resend = true;
    QueuePump();
}

void DisplayService::End()
{
    m_ending = true;
    // Tickets in m_current are left to Pump(), and those in flight to the end of their frame.
    for (std::optional<Ticket> *waiting : { &m_drawing, &m_drawn }) {
        if (*waiting) {
            std::vector<Ticket> ticket { **waiting };
            waiting->reset();
            Finish(ticket, Outcome::Ending);
        }
    }
    m_retry.stop();
    if (m_session.Link().IsOpening()) {
        // Dropped: the service ends without the device.
        m_opening = false;
        m_session.Link().SetDevice(m_options.device);
    }
    QueuePump();
}

void DisplayService::Problem(const SendProblem &problem)
{
    // Only stored here: FrameEnded() reads it, and Pump() clears it before the next frame.
    m_frameProblem = problem;
}

void DisplayService::Ended()
{
    // Told from inside the engine's step: the frame is looked at once the step is over.
    QTimer::singleShot(0, this, &DisplayService::FrameEnded);
}

void DisplayService::OnDrawn(const DrawnSource &drawn)
{
    if (!m_drawing) {
        // Drawn again by itself, as its time came: a followed file that stays unreadable is
        // said by FollowBroken() instead, once.
        if (!drawn.Ok() && !drawn.reload)
            Tell(NoFrame(drawn.problem, m_currentOrigin));
        return;
    }
    const Ticket ticket = *std::exchange(m_drawing, std::nullopt);
    // A followed source takes over look and origin even without a frame, so the restore below then
    // sets its own look, not the older one's.
    if (ticket.followed || drawn.Ok()) {
        m_currentLook = ticket.look;
        m_currentOrigin = ticket.origin;
    }
    if (!drawn.Ok()) {
        // The source before stays, drawn as it was if its time or file asks.
        m_session.SetConversion(Choice(m_currentLook));
        m_session.SetTone(m_currentLook.tone);
        Tell(NoFrame(drawn.problem, ticket.origin));
        std::vector<Ticket> tickets { ticket };
        Finish(tickets, Outcome::NoFrame, drawn.problem);
        return;
    }
    if (m_drawn) {
        std::vector<Ticket> older { *m_drawn };
        Finish(older, Outcome::Replaced);
    }
    m_drawn = ticket;
    // Queued as Done() is, so Show() can return the number first, and Taken() comes before the
    // Done() of the same ticket.
    QMetaObject::invokeMethod(
        this, [this, number = ticket.number] { emit Taken(number); }, Qt::QueuedConnection);
}

void DisplayService::OnSourceChanged(const QImage &placed)
{
    if (placed.isNull())
        return;
    Dots dots { SentFrame::BlackDots(placed), {}, m_currentOrigin };
    // A redraw has no ticket here, yet its dots still become the current ones.
    if (m_drawn) {
        dots.tickets.push_back(*m_drawn);
        m_drawn.reset();
    }
    // Pump() has moved the tickets of a frame in flight out of m_current, so this tells only those
    // whose frame has not started.
    if (m_current)
        Finish(m_current->tickets, Outcome::Replaced);
    m_current = std::move(dots);
    QueuePump();
}

void DisplayService::OnFollowBroken(const SourceProblem &problem)
{
    Tell(NoFrame(problem, m_currentOrigin));
}

void DisplayService::OnLost()
{
    // A failed send calls this as well as Lost(), so a second call for the same loss must do
    // nothing.
    if (!m_connected)
        return;
    m_connected = false;
    m_check.stop();
    m_resend = true;
    Tell(Event(ServiceEvent::Kind::Lost, m_session.Link().LastProblem()));
    if (!m_ending)
        m_retry.start();
    emit StateChanged();
    QueuePump();
}

void DisplayService::Retry()
{
    // A far host that does not answer takes seconds to give up on: the doors are served
    // meanwhile, and the next try waits for this one.
    if (std::exchange(m_opening, true))
        return;
    m_session.Link().BeginOpen(m_options.settings);
}

void DisplayService::OnOpenEnded(bool opened)
{
    // Ignores a result when no try is under way, as after End() has dropped one.
    if (!std::exchange(m_opening, false) || m_ending)
        return;
    if (opened) {
        m_retry.stop();
        m_connected = true;
        m_toldRefusal.reset();
        m_check.start();
        // Whatever the display showed may be gone with its power.
        m_resend = true;
        Tell(Event(ServiceEvent::Kind::Back));
        emit StateChanged();
        QueuePump();
        return;
    }
    const LinkProblem problem = m_session.Link().LastProblem();
    // Retries go on every second, so a refusal is told only when its kind differs from the last
    // one told. A successful opening forgets it.
    if (!Absent(problem) && m_toldRefusal != problem.kind) {
        m_toldRefusal = problem.kind;
        Tell(Event(ServiceEvent::Kind::Refused, problem));
    }
}

void DisplayService::Check()
{
    m_session.Link().CheckDevice();
}

void DisplayService::QueuePump()
{
    if (std::exchange(m_pumpQueued, true))
        return;
    QTimer::singleShot(0, this, [this] {
        // Cleared before Pump() runs, so that a request made during it queues another run.
        m_pumpQueued = false;
        Pump();
    });
}

void DisplayService::Pump()
{
    // A request that arrives during a send is not lost: FrameEnded() or Drained() queues a new run
    // when the frame is over.
    if (m_phase != Phase::Idle)
        return;
    if (m_ending) {
        if (m_current)
            Finish(m_current->tickets, Outcome::Ending);
        // Later runs may come here again; Stopped() is emitted once.
        if (!std::exchange(m_ended, true))
            emit Stopped();
        return;
    }
    if (!m_current)
        return;
    if (!m_connected) {
        // Only the tickets end here. The dots stay in m_current and go out when the line is back.
        Finish(m_current->tickets, Outcome::Gone);
        return;
    }
    // After a broken send m_lastSent still holds the last whole frame, which the display may no
    // longer show, so m_resend overrides the comparison.
    if (m_current->black == m_lastSent && !m_resend) {
        Finish(m_current->tickets, Outcome::Shown);
        return;
    }
    m_inFlight.black = m_current->black;
    m_inFlight.origin = m_current->origin;
    // The tickets move but the dots are copied, so m_current can be compared or sent again later.
    m_inFlight.tickets = std::exchange(m_current->tickets, {});
    // Cleared before the send starts, so that a loss or a Resend() during it forces another frame.
    m_resend = false;
    m_frameProblem.reset();
    m_phase = Phase::Sending;
    m_frameClock.start();
    m_session.Start();
}

void DisplayService::FrameEnded()
{
    if (m_phase != Phase::Sending || m_session.Sending())
        return;
    // Without a problem the engine is finished, but bytes may still be queued on the link:
    // Drained() waits for them before the frame counts as sent.
    if (!m_frameProblem && !m_session.LastProblem()) {
        m_phase = Phase::Draining;
        m_drain.start();
        return;
    }
    m_phase = Phase::Idle;
    // The display holds part of a frame now: the whole one goes out once the line is back.
    m_resend = true;
    Finish(m_inFlight.tickets, Outcome::Gone);
    // A write the line refused is told there, not through Lost(); any refusal ends the line
    // until it opens again, so a device that keeps refusing is not sent to without a pause.
    if (m_session.Link().IsOpen())
        m_session.Link().SetDevice(m_options.device);
    OnLost();
    // Needed besides OnLost(), which returns without queuing a run when the loss is already known.
    QueuePump();
}

void DisplayService::Drained()
{
    // A line that closes before its queue is empty counts as a failed frame, and m_lastSent stays
    // as it was.
    if (!m_session.Link().IsOpen()) {
        m_drain.stop();
        m_phase = Phase::Idle;
        m_resend = true;
        Finish(m_inFlight.tickets, Outcome::Gone);
        OnLost();
        QueuePump();
        return;
    }
    if (m_session.Link().QueuedBytes() > 0)
        return;
    m_drain.stop();
    m_phase = Phase::Idle;
    // Changed only after the last byte has left the queue, so picture, checksum and count describe
    // whole frames.
    m_lastSent = m_inFlight.black;
    m_frame = SentFrame::Picture(m_lastSent, m_options.frame);
    m_lastCrc = SentFrame::Checksum(m_lastSent, m_options.frame,
                                    m_options.invert ? ColorMode::Inverted : ColorMode::Normal);
    m_lastSentAt = QDateTime::currentDateTimeUtc();
    ++m_framesSent;
    ServiceEvent sent = Event(ServiceEvent::Kind::Sent);
    sent.frame = m_framesSent;
    sent.crc = *m_lastCrc;
    // Counted from Pump(), so it includes the wait for the queue to empty.
    sent.milliseconds = m_frameClock.elapsed();
    sent.origin = m_inFlight.origin;
    Tell(sent);
    Finish(m_inFlight.tickets, Outcome::Sent);
    emit StateChanged();
    QueuePump();
}

void DisplayService::Finish(std::vector<Ticket> &tickets, Outcome outcome,
                            const SourceProblem &problem)
{
    // Told from the event loop, never from inside Show(): the one who handed the source in
    // knows its number first.
    for (const Ticket &ticket : tickets)
        QMetaObject::invokeMethod(
            this,
            [this, number = ticket.number, outcome, problem] {
                emit Done(number, outcome, problem);
            },
            Qt::QueuedConnection);
    // The queued calls hold their own copies of the numbers. Emptying the list keeps a later stage
    // from telling the same ticket twice.
    tickets.clear();
}

void DisplayService::Tell(ServiceEvent event)
{
    emit Told(event);
}

Convert::Choice DisplayService::Choice(const SourceLook &look) const
{
    Convert::Choice choice = look.choice;
    // Such a frame already has the display's turn and mirror in it; applying them again would turn
    // it twice.
    if (look.mounted) {
        choice.rotation = 0;
        choice.mirror = false;
    } else {
        // The two turns add up and wrap: 270 and 180 give 90.
        choice.rotation = (m_options.rotation + look.choice.rotation) % 360;
        choice.mirror = m_options.mirror;
    }
    return choice;
}

#include "moc_displayservice.cpp"
