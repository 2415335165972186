#include "sendsession.h"

#include "engine/framesize.h"
#include "engine/lineprotocol.h"
#include "picturesource.h"
#include "sourcekinds.h"

#include "pictures/picturewatch.h"
#include "pictures/wholefile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>

#include <algorithm>
#include <unistd.h>

// The host the session's engine talks to: the line or an output file, the frame's size as
// last given, and what a send shows handed on to the listener.
class SendSession::SessionHost : public SendHost
{
public:
    SessionHost(SendSession &session, SerialLink *link)
        : SendHost(link)
        , m_session(session)
    { }

    void PlotPreviewDot(int x, int y, Colour colour) override
    {
        m_listener->PreviewDot(x, y, colour);
    }
    void PlotPreviewRow(int x, int y, int count, const Colour *colours) override
    {
        m_listener->PreviewRow(x, y, count, colours);
    }
    std::string WidthText() override { return m_session.m_widthText; }
    std::string HeightText() override { return m_session.m_heightText; }
    void SetProgressWidth(int points) override
    {
        m_listener->Progress(Engine().State().ScanY, points);
    }
    void SetLight(Colour colour) override { m_listener->Light(colour); }
    void ShowProblem(const SendProblem &problem) override
    {
        m_problem = problem;
        m_listener->Problem(problem);
        m_listener->Ended();
    }

    bool PortWrite(std::string_view text) override
    {
        WholeFile *output = m_session.m_output.get();
        if (!output) {
            const bool taken = SendHost::PortWrite(text);
            if (taken)
                m_bytesWritten += qint64(text.size());
            return taken;
        }
        // Handed to the file a frame at a time (or a piece of kOutputPiece bytes): a system
        // call for each row would cost more than making the row.
        m_pending.append(text);
        return m_pending.size() < kOutputPiece || WritePending(*output);
    }
    std::size_t QueuedBytes() override { return m_session.m_output ? 0 : SendHost::QueuedBytes(); }
    void SetPacing(bool run) override
    {
        WholeFile *output = m_session.m_output.get();
        if (!output)
            SendHost::SetPacing(run);
        if (run)
            return;
        // The frame ended: its last rows reach the file before it is told sent, or the file's
        // failure is told as a row it did not take would be.
        if (output && !WritePending(*output) && !m_problem) {
            ShowProblem({ SendProblem::Reason::LineFailed, {}, true, m_session.RowsHandedOver() });
            return;
        }
        if (!m_problem)
            m_listener->Ended();
    }

    // A new frame: its rows are counted from here.
    void StartFrame()
    {
        m_problem.reset();
        m_frameStart = m_bytesWritten;
    }

    // What goes to an output file at most in one piece.
    static constexpr std::size_t kOutputPiece = 64 * 1024;

    bool WritePending(WholeFile &output)
    {
        if (m_pending.empty())
            return true;
        const bool written = output.Write(m_pending.data(), qint64(m_pending.size()));
        if (written)
            m_bytesWritten += qint64(m_pending.size());
        m_pending.clear();
        return written;
    }

    Listener *m_listener = nullptr;
    std::optional<SendProblem> m_problem;
    std::string m_pending; // rows for the output file not written yet
    qint64 m_bytesWritten = 0;
    qint64 m_frameStart = 0;

private:
    SendSession &m_session;
};

namespace {
SendSession::Listener g_nobody;
}

SendSession::SendSession(const QString &device, QObject *parent)
    : QObject(parent)
    , m_link(device)
    , m_host(std::make_unique<SessionHost>(*this, &m_link))
{
    m_host->m_listener = &g_nobody;
    m_due.setSingleShot(true);
    connect(&m_due, &QTimer::timeout, this, &SendSession::Redraw);
    // A source picked during a send waits for the send's end, the newest pick winning: the
    // frame on the wire is the picture shown when its send began.
    connect(m_host.get(), &SendHost::PacingStopped, this, [this] {
        if (m_waiting)
            TakeSource(*std::exchange(m_waiting, std::nullopt));
    });
}

SendSession::~SendSession()
{
    ++m_generation; // a draw not yet started is skipped
    m_pool.waitForDone();
}

void SendSession::SetListener(Listener *listener)
{
    m_host->m_listener = listener ? listener : &g_nobody;
}

bool SendSession::OpenPort(const QString &settings)
{
    return m_link.OpenPort(settings);
}

bool SendSession::OpenOutput(const QString &path)
{
    // Standard output by its descriptor: through stdio's FILE the last piece of each frame
    // would wait in stdio's buffer until the next frame, though the frame is reported sent. A
    // device or a pipe is written directly; a regular file replaces its name only once every
    // byte is on disk, so a full disk leaves no piece of a frame.
    m_output = std::make_unique<WholeFile>(
        path == QLatin1String("-") ? WholeFile::Descriptor(STDOUT_FILENO) : WholeFile(path));
    return m_output->Open();
}

QString SendSession::OutputError() const
{
    return m_output ? m_output->ErrorString() : QString();
}

bool SendSession::CloseOutput()
{
    return !m_output || m_output->Commit();
}

void SendSession::SetFrameText(const QString &width, const QString &height)
{
    m_widthText = width.toStdString();
    m_heightText = height.toStdString();
}

void SendSession::SetFrameSize(QSize frame)
{
    SetFrameText(QString::number(frame.width()), QString::number(frame.height()));
}

QSize SendSession::FrameSize() const
{
    return { ::FrameSize::ParseWidth(m_widthText).value_or(::FrameSize::kDefaultWidth),
             ::FrameSize::ParseHeight(m_heightText).value_or(::FrameSize::kDefaultHeight) };
}

QSize SendSession::FrameArea() const
{
    const QSize frame = FrameSize();
    return { std::min(frame.width(), int(SourcePicture::kWidth)),
             std::min(frame.height(), int(SourcePicture::kHeight)) };
}

void SendSession::SetConversion(const Convert::Choice &choice)
{
    m_choice = choice;
    m_prepared.reset();
}

DecodeSize SendSession::Decoding() const
{
    return [frame = Frame()](QSize size) { return frame.DecodeSize(size); };
}

PictureFrames::ShownPart SendSession::Showing() const
{
    return [choice = m_choice, area = FrameArea()](QSize size) {
        return Convert::ShownPart(size, choice, area);
    };
}

SourceFrame SendSession::Frame() const
{
    return { FrameArea(), m_choice, m_tone };
}

QImage SendSession::Place(const QImage &decoded) const
{
    return Convert::Place(decoded, m_choice, FrameArea(), m_tone);
}

QImage SendSession::PlaceNext(const QImage &decoded, const std::vector<QRect> &changed,
                              Convert::FramePlanes &planes) const
{
    return Convert::Finish(planes.Prepare(decoded, m_choice, FrameArea(), changed), m_tone);
}

void SendSession::SetSource(const Source &source, Follow follow)
{
    // Taken, and its files followed, once it draws: a source refused leaves the one before as
    // it was, its file still followed.
    const bool followed = follow == Follow::Yes && SourceKindOf(source.kind).watched;
    StartDraw(source, followed ? DrawKind::Followed : DrawKind::Tentative);
}

void SendSession::Redraw()
{
    StartDraw(m_source, DrawKind::Current);
}

DrawnSource SendSession::Draw(const Source &source) const
{
    return DrawSource(source, Frame());
}

void SendSession::Take(const Source &source, bool following)
{
    m_source = source;
    m_following = following;
    m_watches.clear();
    m_changed = nullptr;
    m_due.stop();
    if (following)
        Watch(source.FollowedPaths());
}

void SendSession::StartDraw(const Source &source, DrawKind kind)
{
    // A new source on its way wins: a redraw (a new frame size, conversion or time) draws it
    // for the new frame instead, and a followed file's change waits to see whether it draws.
    const bool isNew = kind == DrawKind::Tentative || kind == DrawKind::Followed;
    if (!isNew && m_tentative) {
        if (kind == DrawKind::Reload)
            m_reloadWaiting = true;
        else
            StartDraw(Source(*m_tentative), m_tentativeKind);
        return;
    }
    if (isNew) {
        m_tentative = source;
        m_tentativeKind = kind;
    }
    const quint64 generation = ++m_generation;
    m_drawing = true;
    if (!SourceKindOf(source.kind).slow) {
        DrawnSource drawn = Draw(source);
        drawn.reload = kind == DrawKind::Reload;
        Deliver(std::move(drawn), generation, source, kind);
        return;
    }
    // Only the newest draw counts: one asked for earlier is dropped when it ends, and
    // skipped when it has not started. The answer comes back on this object's thread, and
    // never once the session is gone.
    m_pool.start([this, generation, kind, source, frame = Frame()] {
        if (generation != m_generation)
            return;
        DrawnSource drawn = DrawSource(source, frame);
        drawn.reload = kind == DrawKind::Reload;
        QMetaObject::invokeMethod(
            this,
            [this, drawn, generation, source, kind] { Deliver(drawn, generation, source, kind); },
            Qt::QueuedConnection);
    });
}

void SendSession::Deliver(DrawnSource drawn, quint64 generation, const Source &source,
                          DrawKind kind)
{
    if (generation != m_generation)
        return;
    m_drawing = false;
    const bool isNew = kind == DrawKind::Tentative || kind == DrawKind::Followed;
    if (isNew)
        m_tentative.reset();
    PictureWatch *changed = kind == DrawKind::Reload ? std::exchange(m_changed, nullptr) : nullptr;
    if (!drawn.Ok()) {
        // A source that gives no frame leaves the one before as it was, its file followed.
        if (changed) {
            m_followProblem = drawn.problem;
            changed->Unloadable();
        }
        emit Drawn(drawn);
        if (isNew && std::exchange(m_reloadWaiting, false))
            StartDraw(m_source, DrawKind::Reload);
        return;
    }
    if (isNew) {
        m_reloadWaiting = false;
        Take(source, kind == DrawKind::Followed);
    }
    m_prepared = drawn.prepared;
    // The tone may have moved while the picture was read.
    if (m_prepared)
        drawn.placed = Convert::Finish(*m_prepared, m_tone);
    if (m_following)
        Watch(drawn.files);
    if (changed)
        changed->Loaded();
    if (drawn.redrawAt)
        m_due.start(int(std::clamp<qint64>(QDateTime::currentDateTime().msecsTo(*drawn.redrawAt), 0,
                                           24 * 3600 * 1000)));
    // Told before the dots are taken: a front end has the drawing's facts when they come.
    emit Drawn(drawn);
    TakeSource(drawn.placed);
}

void SendSession::Watch(const QStringList &paths)
{
    for (const QString &path : paths) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        const bool watched = std::any_of(m_watches.begin(), m_watches.end(),
                                         [&](const auto &w) { return w->Path() == absolute; });
        if (watched)
            continue;
        auto watch = std::make_unique<PictureWatch>(path);
        PictureWatch *w = watch.get();
        connect(w, &PictureWatch::Settled, this, [this, w] {
            m_changed = w;
            StartDraw(m_source, DrawKind::Reload);
        });
        connect(w, &PictureWatch::Broken, this, [this] { emit FollowBroken(m_followProblem); });
        m_watches.push_back(std::move(watch));
    }
}

QImage SendSession::SetPicture(const QImage &decoded)
{
    const DrawnSource drawn = DrawDecoded(decoded, Frame());
    m_prepared = drawn.prepared;
    TakeSource(drawn.placed);
    return drawn.placed;
}

void SendSession::SetPlaced(const QImage &placed)
{
    m_prepared.reset();
    TakeSource(placed);
}

QImage SendSession::Retone(const Convert::Tone &tone)
{
    m_tone = tone;
    if (!m_prepared)
        return {};
    const QImage placed = Convert::Finish(*m_prepared, tone);
    TakeSource(placed);
    return placed;
}

void SendSession::TakeSource(const QImage &placed)
{
    if (Sending()) {
        m_waiting = placed;
        return;
    }
    m_waiting.reset();
    m_host->Source().SetPicture(placed);
    emit SourceChanged(placed);
}

SendHost &SendSession::Host()
{
    return *m_host;
}

SendEngine &SendSession::Engine()
{
    return m_host->Engine();
}

bool SendSession::Sending() const
{
    return m_host->Engine().State().SendActive;
}

void SendSession::Start()
{
    m_host->StartFrame();
    m_host->Engine().StartSend();
    if (m_output)
        m_host->Engine().SendRest();
}

void SendSession::Stop()
{
    m_host->SetPacing(false);
}

bool SendSession::Drain()
{
    return m_link.Drain();
}

bool SendSession::Finish()
{
    if (m_output)
        return true;
    // First the program's own queue, as the window's close box does, then the driver's
    // buffer.
    m_link.Drain();
    QElapsedTimer still;
    still.start();
    qint64 last = m_link.QueuedBytes();
    while (m_link.IsOpen() && last > 0) {
        m_link.CheckDevice();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const qint64 now = m_link.QueuedBytes();
        if (now < last)
            still.restart();
        else if (still.elapsed() > kStillMs)
            return false;
        last = now;
        if (now > 0)
            ::usleep(2000);
    }
    return m_link.IsOpen();
}

std::optional<SendProblem> SendSession::LastProblem() const
{
    return m_host->m_problem;
}

int SendSession::RowsHandedOver() const
{
    const int rowBytes = FrameSize().width() + 1;
    const qint64 handed = m_host->m_bytesWritten - m_host->m_frameStart
        - (m_output ? 0 : m_link.HeldBytes()) - qint64(LineProtocol::kStartCommand.size());
    return int(std::max<qint64>(0, handed) / rowBytes);
}

#include "moc_sendsession.cpp"
