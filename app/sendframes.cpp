/*
 * Sends placed frames one after another through a SendSession, to a serial line, an output file or
 * a service, and turns each way a send can end into an exit status. SendInTurn, SendPlacedInTurn
 * and SendOnEveryChange drive one FrameSender, with Send for a frame and Pause or Wait between
 * frames, and return at the first status other than kDone. Waits run in local event loops
 * published through m_loop, so that a signal or a lost line can end the one running. KeepFrame
 * decodes and places a picture's checked frame beforehand; SendFrames composes an animation's
 * later frames as they are sent.
 */
#include "sendframes.h"

#include "exitstatus.h"
#include "handover.h"
#include "sendoptions.h"

#include "commandline.h"
#include "content/braille.h"
#include "engine/lineprotocol.h"
#include "messages/messages.h"
#include "messages/picturemessages.h"
#include "messages/sourcemessages.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

// One line on standard error that redraws itself on a terminal, like curl or pv; elsewhere
// only the last state, once.
class ProgressLine
{
public:
    ProgressLine(int rows, int rowBytes, bool quiet, QString device)
        : m_rows(rows)
        , m_rowBytes(rowBytes)
        , m_quiet(quiet)
        , m_terminal(::isatty(STDERR_FILENO) == 1)
        , m_device(std::move(device))
    {
        // Runs from construction, which Send does just before it starts the session, so the rate
        // and the total time cover the whole send.
        m_clock.start();
    }

    void Row(int done)
    {
        m_done = done;
        // At most one redraw per 100 ms. The first row gets through because m_lastDraw is not
        // valid until something was drawn, and the last because done == m_rows skips the time
        // test; m_done is kept up to date even when nothing is drawn.
        if (m_quiet || !m_terminal
            || (done < m_rows && m_lastDraw.isValid() && m_lastDraw.elapsed() < 100))
            return;
        m_lastDraw.start();
        // The carriage return goes back to the line's start and the escape sequence erases to its
        // end, so a shorter text leaves nothing of a longer one behind. Without a newline the next
        // draw lands on the same line.
        std::fprintf(stderr, "\r%s\033[K", qPrintable(Messages::Printable(Line())));
        std::fflush(stderr);
        m_drawn = true;
    }

    void Finish()
    {
        if (m_quiet)
            return;
        if (m_drawn)
            std::fputs("\r\033[K", stderr);
        const double seconds = m_clock.elapsed() / 1000.0;
        CommandLine::PrintError(SendText::tr("Sent %1 rows (%2 bytes) to %3 in %4 s.")
                                    .arg(m_done)
                                    .arg(Bytes())
                                    .arg(m_device)
                                    .arg(seconds, 0, 'f', 2));
    }

    // Clears a drawn line so that a message starts at the line's beginning.
    void Clear()
    {
        if (m_drawn && !m_quiet)
            std::fputs("\r\033[K", stderr);
        m_drawn = false;
    }

private:
    qint64 Bytes() const
    {
        // The start command counts once, each row m_rowBytes. Send passes the frame's width plus
        // one for that, so 10 rows of a 128-dot frame are 10 * 129 = 1290 bytes on top of the
        // command.
        return qint64(LineProtocol::kStartCommand.size()) + qint64(m_done) * m_rowBytes;
    }

    QString Line() const
    {
        // Counted as 1 ms at least, so that the rate never divides by zero. The time left supposes
        // that the remaining rows go as fast as those done: 16 of 64 rows in 2 s leave 2 * 48 / 16
        // = 6 s.
        const double seconds = std::max<qint64>(1, m_clock.elapsed()) / 1000.0;
        const double rate = Bytes() / seconds;
        const double left = m_done > 0 ? seconds * (m_rows - m_done) / m_done : 0.0;
        return SendText::tr("%1/%2 rows to %3  %4 bytes  %5 B/s  %6 s left")
            .arg(m_done)
            .arg(m_rows)
            .arg(m_device)
            .arg(Bytes())
            .arg(qint64(rate))
            .arg(left, 0, 'f', 1);
    }

    int m_rows;
    int m_rowBytes;
    bool m_quiet;
    bool m_terminal;
    QString m_device;
    int m_done = 0;
    bool m_drawn = false;
    QElapsedTimer m_clock;
    QElapsedTimer m_lastDraw;
};

// The session is held by reference and is told of this listener here and in the destructor, so it
// must outlive the sender.
FrameSender::FrameSender(SendSession &session, QString device, bool quiet,
                         std::optional<ColorMode> preview, FrameTaker *service)
    : m_session(session)
    , m_device(std::move(device))
    , m_quiet(quiet)
    , m_preview(preview)
    , m_service(service)
{
    m_session.SetListener(this);
    // m_loop is null while nothing waits. The flag stays set, so the next Send, Pause or Wait
    // finds the interruption before it does anything else.
    QObject::connect(&m_signal, &QuitOnSignal::Caught, [this] {
        m_interrupted = true;
        m_session.Stop(); // nothing more is scanned or written
        if (m_loop)
            m_loop->quit();
    });
    // Only a line of our own is checked, four times a second; an output file or a service's device
    // is not this link's to lose. The timer needs a running event loop, so it acts during sends
    // and waits.
    if (!m_session.WritesToOutput() && !m_service) {
        SerialLink *link = &m_session.Link();
        QObject::connect(&m_check, &QTimer::timeout, link, &SerialLink::CheckDevice);
        QObject::connect(link, &SerialLink::Lost, [this] {
            if (m_loop)
                m_loop->quit();
        });
        m_check.start(250);
    }
}

FrameSender::~FrameSender()
{
    m_session.SetListener(nullptr);
}

void FrameSender::Progress(int rows, int)
{
    if (m_progress)
        m_progress->Row(rows);
}

void FrameSender::Problem(const SendProblem &)
{
    // Only stops the frame. Outcome reads the problem back from the session and words it.
    m_session.Stop();
}

void FrameSender::Ended()
{
    // The quit is queued rather than called, so it takes effect after the session's own call has
    // returned. Being bound to the loop, it is dropped if the loop is destroyed first, as when the
    // send ends within Start.
    if (m_loop)
        QTimer::singleShot(0, m_loop, &QEventLoop::quit);
}

int FrameSender::Send(const QImage &placed)
{
    if (m_interrupted)
        return Interrupted();
    // Comes before the preview, which reads the picture back out of the session.
    m_session.SetPlaced(placed);
    const QSize frame = m_session.FrameSize();
    if (m_preview) {
        std::fputs(Content::Braille(m_session.Host().Source().Image(), frame, *m_preview)
                       .toUtf8()
                       .constData(),
                   stderr);
        std::fflush(stderr);
    }
    // The service's wait uses the loop given to it, which a signal can quit through m_loop. An
    // interruption does not take the frame back, as the message says, and the frame is not counted
    // as sent.
    if (m_service) {
        QEventLoop loop;
        m_loop = &loop;
        const std::optional<HandOver::Reply> reply = m_service->Hand(placed, loop);
        m_loop = nullptr;
        if (m_interrupted) {
            CommandLine::PrintError(SendText::tr("Interrupted: the service on %1 has the frame "
                                                 "and sends it in its turn.")
                                        .arg(m_device));
            return ExitStatus::kInterrupted;
        }
        const int status = HandedOver(reply, m_device, m_quiet);
        m_framesSent += status == ExitStatus::kDone ? 1 : 0;
        return status;
    }
    ProgressLine progress(frame.height(), frame.width() + 1, m_quiet, m_device);
    m_progress = &progress;
    QEventLoop loop;
    m_loop = &loop;
    m_session.Start();
    // Asked after Start, because a send that has already ended would leave nothing to quit the
    // loop. An output is not waited for at all.
    if (m_session.Sending() && !m_session.WritesToOutput())
        loop.exec();
    // Both pointers refer to locals of this call and must not outlast it; callbacks test them for
    // null.
    m_loop = nullptr;
    m_progress = nullptr;
    progress.Clear();
    const int status = Outcome();
    if (status == ExitStatus::kDone) {
        ++m_framesSent;
        progress.Finish();
    }
    return status;
}

// How the frame last started ended, said when it did not reach the machine's edge.
int FrameSender::Outcome()
{
    // The order decides the status: an interruption wins over a problem of the same send, and only
    // a frame with neither goes on to Finish, which can still fail after the last row was handed
    // over.
    if (m_interrupted) {
        const QSize frame = m_session.FrameSize();
        CommandLine::PrintError(
            SendText::tr("Interrupted: the send to %1 stopped after %2 of %3 rows; nothing "
                         "more was written.")
                .arg(m_device)
                .arg(m_session.RowsHandedOver())
                .arg(frame.height()));
        return ExitStatus::kInterrupted;
    }
    const std::optional<SendProblem> problem = m_session.LastProblem();
    if (m_session.WritesToOutput() && problem)
        return OutputFailed();
    if (problem) {
        CommandLine::PrintError(Messages::Send(*problem, m_session.Link().LastProblem(),
                                               Messages::Reader::CommandLine));
        return ExitStatus::kDeviceGone;
    }
    if (!m_session.Finish())
        return LineFailed();
    return ExitStatus::kDone;
}

int FrameSender::Pause(int milliseconds)
{
    // A signal arrives through the event loop, also when there is nothing to wait for.
    QCoreApplication::processEvents();
    // No wait is needed here, but Settled still reports a signal that processEvents has just
    // delivered.
    if (m_session.WritesToOutput() || milliseconds <= 0)
        return Settled();
    QEventLoop loop;
    // Bound to the loop, so a wait that ends early takes its timer with it.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    return Wait(loop);
}

int FrameSender::Wait(QEventLoop &loop)
{
    // Tested before the loop is entered: an interruption or a loss noticed earlier has already
    // given its signal and would not quit the loop again. Afterwards Settled is asked once more,
    // since the loop does not tell who quit it.
    if (const int status = Settled(); status != ExitStatus::kDone)
        return status;
    m_loop = &loop;
    loop.exec();
    m_loop = nullptr;
    return Settled();
}

int FrameSender::Close()
{
    if (!m_session.CloseOutput())
        return OutputFailed();
    return ExitStatus::kDone;
}

int FrameSender::Settled()
{
    if (m_interrupted)
        return Interrupted();
    if (!m_session.WritesToOutput() && !m_service && !m_session.Link().IsOpen())
        return LineFailed();
    return ExitStatus::kDone;
}

// Between frames: what was sent has been handed over already.
int FrameSender::Interrupted()
{
    if (!m_session.WritesToOutput() && !m_service)
        m_session.Drain();
    CommandLine::PrintError(
        SendText::tr("Interrupted after %n whole frame(s) to %1.", nullptr, m_framesSent)
            .arg(m_device));
    return ExitStatus::kInterrupted;
}

int FrameSender::OutputFailed()
{
    CommandLine::PrintError(SendText::tr("The output file %1 could not be written (%2).")
                                .arg(m_device, m_session.OutputError()));
    return ExitStatus::kPort;
}

int FrameSender::LineFailed()
{
    // Made up here, as the session reported no problem of its own: the loss showed between frames
    // or in Finish. It therefore carries the full frame height.
    CommandLine::PrintError(Messages::Send(
        { SendProblem::Reason::LineFailed, {}, true, m_session.FrameSize().height() },
        m_session.Link().LastProblem(), Messages::Reader::CommandLine));
    return ExitStatus::kDeviceGone;
}

CheckedFrame KeepFrame(NamedPicture &picture, const DecodeSize &decodeSize, int number,
                       const PlaceFrame &place, const PictureFrames::ShownPart &goOn)
{
    // Only a reader kept composes within the shown part: --frame N's picture is whole, so that
    // what it shows beyond the frame is judged as for a still.
    const bool keeps = number == 1 && goOn;
    auto frames = std::make_shared<PictureFrames>(picture.data, picture.shownPath, decodeSize,
                                                  keeps ? goOn : PictureFrames::ShownPart());
    // Frames are read from the first up to `number`, and one that fails on the way ends the
    // search. Asked for frame 5 of 3, the reader ends at 4 and the answer is 3 frames with no
    // problem; Kept is then false as long as `placed` was null before.
    for (int at = 1;; ++at) {
        PictureFrames::Frame frame = frames->Next();
        if (frame.End())
            return { {}, at - 1 };
        if (!frame.picture.Ok())
            return { frame.picture.problem, at };
        if (at == number) {
            // Emptied so that nothing from an earlier placing is taken for the frame before this
            // one.
            picture.planes = {};
            picture.placed = place(frame.picture.image, frame.changed, picture.planes);
            picture.delayMs = frame.delayMs;
            // Asked before the reader is moved into the picture, after which `frames` is null.
            picture.more = frames->More();
            if (keeps && picture.more)
                picture.frames = std::move(frames);
            return { {}, at };
        }
    }
}

void SayNoSuchFrame(const NamedPicture &picture, int frames, int number)
{
    CommandLine::PrintError(
        SendText::tr("%1 has %n frame(s): there is no frame %2.", nullptr, frames)
            .arg(picture.shownPath, QString::number(number)));
}

namespace {

// Sends frame after frame, the pause before each but the first.
class Turns
{
public:
    Turns(FrameSender &sender, const Sequence &sequence)
        : m_sender(sender)
        , m_sequence(sequence)
    { }

    // shownMs: how long the frame itself asks to be shown, when no interval is given.
    int Next(const QImage &placed, int shownMs)
    {
        // True for the first call only; one Turns serves the whole run, so the pause also falls
        // between pictures and between turns of a loop.
        if (!std::exchange(m_first, false)) {
            if (const int status = m_sender.Pause(m_pauseMs); status != ExitStatus::kDone)
                return status;
        }
        // Kept for the next call, since a frame's time passes after it is sent. Frames shown for
        // 100 and 300 ms give a pause of 100 before the second and 300 before the third; an
        // interval replaces both.
        m_pauseMs = m_sequence.intervalMs.value_or(shownMs);
        return m_sender.Send(placed);
    }

private:
    FrameSender &m_sender;
    const Sequence &m_sequence;
    bool m_first = true;
    int m_pauseMs = 0;
};

// Every frame of one picture, each after the delay the file gives it: the first as it was
// checked, the later ones of an animation composed from its bytes in turn, by the reader that
// checked the first when it was kept (once; a later turn reads the first frame again).
int SendFrames(Turns &turns, NamedPicture &picture, const DecodeSize &decodeSize,
               const PictureFrames::ShownPart &shown, const PlaceFrame &place)
{
    if (const int status = turns.Next(picture.placed, picture.delayMs);
        status != ExitStatus::kDone || !picture.more)
        return status;
    // Leaves null behind, so that a later turn of a loop makes a new reader instead of going on
    // with one read to its end.
    std::shared_ptr<PictureFrames> frames = std::exchange(picture.frames, nullptr);
    if (!frames) {
        frames
            = std::make_shared<PictureFrames>(picture.data, picture.shownPath, decodeSize, shown);
        frames->Next(); // the first frame, sent already as checked; the later ones are drawn on it
    }
    // A copy: each placing below changes it for the next frame, while the picture's own must still
    // describe the first frame when the next turn begins.
    Convert::FramePlanes planes = picture.planes; // as the checked frame left them, each turn
    for (PictureFrames::Frame frame = frames->Next(); !frame.End(); frame = frames->Next()) {
        if (!frame.picture.Ok()) {
            CommandLine::PrintError(
                PictureMessage(frame.picture.problem, Messages::Reader::CommandLine));
            return ExitStatus::kPicture;
        }
        if (const int status
            = turns.Next(place(frame.picture.image, frame.changed, planes), frame.delayMs);
            status != ExitStatus::kDone)
            return status;
    }
    return ExitStatus::kDone;
}

// The dots sent of a placed picture, black or not, as the engine reads them: what decides
// "the same dots as last sent".
QByteArray SentDots(const QImage &placed)
{
    SourcePicture source;
    source.SetPicture(placed);
    QByteArray dots(qsizetype(SourcePicture::kWidth) * SourcePicture::kHeight, '\0');
    // Any colour but black becomes 0, so pictures that differ only in other colours compare equal
    // and are not sent twice.
    for (int y = 0; y < SourcePicture::kHeight; ++y)
        for (int x = 0; x < SourcePicture::kWidth; ++x)
            dots[y * SourcePicture::kWidth + x] = source.ReadDot(x, y) == kBlack ? 1 : 0;
    return dots;
}

} // namespace

int SendInTurn(FrameSender &sender, std::vector<NamedPicture> &pictures,
               const DecodeSize &decodeSize, const PictureFrames::ShownPart &shown,
               const PlaceFrame &place, const Sequence &sequence)
{
    Turns turns(sender, sequence);
    do {
        for (NamedPicture &picture : pictures) {
            int status = ExitStatus::kDone;
            if (sequence.frameNumber) {
                // Found, decoded and placed before the line was touched.
                status = turns.Next(picture.placed, 0);
            } else {
                status = SendFrames(turns, picture, decodeSize, shown, place);
            }
            if (status != ExitStatus::kDone)
                return status;
        }
    } while (sequence.loop);
    return ExitStatus::kDone;
}

int SendPlacedInTurn(FrameSender &sender, const std::vector<QImage> &frames,
                     const Sequence &sequence)
{
    Turns turns(sender, sequence);
    do {
        for (const QImage &frame : frames) {
            if (const int status = turns.Next(frame, 0); status != ExitStatus::kDone)
                return status;
        }
    } while (sequence.loop);
    return ExitStatus::kDone;
}

DrawnSource DrawCurrent(SendSession &session, const Source &source, SendSession::Follow follow)
{
    std::optional<DrawnSource> outcome;
    QEventLoop loop;
    // Connected before SetSource, as the draw may be finished within that call. The outcome is
    // then there already and the loop is not entered, where it would wait for a signal that has
    // passed.
    const QMetaObject::Connection told
        = QObject::connect(&session, &SendSession::Drawn, &loop, [&](const DrawnSource &drawn) {
              outcome = drawn;
              loop.quit();
          });
    session.SetSource(source, follow);
    if (!outcome)
        loop.exec();
    QObject::disconnect(told);
    return *outcome;
}

int SendOnEveryChange(FrameSender &sender, SendSession &session, const DrawnSource &first)
{
    QEventLoop waiting;
    std::optional<QImage> newest = first.placed;
    // May arrive while Send runs its own loop. It then only replaces the waiting drawing, and the
    // loop below looks at `newest` before it waits again, so the last change is not missed.
    QObject::connect(&session, &SendSession::Drawn, &waiting, [&](const DrawnSource &drawn) {
        if (!drawn.Ok())
            return; // tried again as the file changes; said if it stays so
        newest = drawn.placed;
        waiting.quit();
    });
    QObject::connect(&session, &SendSession::FollowBroken, &waiting,
                     [](const SourceProblem &problem) {
                         CommandLine::PrintError(
                             SendText::tr("%1 The watch goes on.")
                                 .arg(SourceMessage(problem, Messages::Reader::CommandLine)));
                     });
    QByteArray lastSent;
    for (;;) {
        if (newest) {
            // Emptied before the send, so that a drawing which arrives during it counts as new
            // afterwards.
            const QImage placed = *std::exchange(newest, std::nullopt);
            const QByteArray dots = SentDots(placed);
            // `lastSent` starts empty and so differs from any frame's dots: the first frame is
            // sent in any case.
            if (dots != lastSent) {
                if (const int status = sender.Send(placed); status != ExitStatus::kDone)
                    return status;
                lastSent = dots;
            }
            continue;
        }
        if (const int status = sender.Wait(waiting); status != ExitStatus::kDone)
            return status;
    }
}
