#include "sendcommand.h"

#include "exitstatus.h"

#include "commandline.h"
#include "content/pattern.h"
#include "content/textframe.h"
#include "convert/conversion.h"
#include "engine/framesize.h"
#include "engine/lineprotocol.h"
#include "messages/messages.h"
#include "messages/picturemessages.h"
#include "pictures/pictureframes.h"
#include "pictures/pictureloader.h"
#include "pictures/picturewatch.h"
#include "quitonsignal.h"
#include "send/sendhost.h"
#include "serial/seriallink.h"
#include "ui/preferences.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

class SendText
{
    Q_DECLARE_TR_FUNCTIONS(SendText)
};

// The send as the command line shows it: progress on standard error, problems kept for the
// exit status. With an output file the frame is written there at once, without pacing.
class CommandHost : public SendHost
{
public:
    CommandHost(SerialLink *link, QIODevice *output, QSize frame)
        : SendHost(link)
        , m_output(output)
        , m_width(std::to_string(frame.width()))
        , m_height(std::to_string(frame.height()))
    { }

    void PlotPreviewDot(int, int, Colour) override { }
    void SetLight(Colour) override { }
    std::string WidthText() override { return m_width; }
    std::string HeightText() override { return m_height; }
    void SetProgressWidth(int) override
    {
        if (m_onRow)
            m_onRow(Engine().State().ScanY);
    }
    void ShowProblem(const SendProblem &problem) override
    {
        m_problem = problem;
        SetPacing(false);
        if (m_onEnd)
            m_onEnd();
    }

    bool PortWrite(std::string_view text) override
    {
        if (!m_output) {
            const bool taken = SendHost::PortWrite(text);
            if (taken)
                m_bytesWritten += qint64(text.size());
            return taken;
        }
        // A write the disk takes only in part is tried again for the rest, so that the
        // failure comes back with its reason (a full disk) rather than as a short count.
        for (std::string_view rest = text; !rest.empty();) {
            const qint64 written = m_output->write(rest.data(), qint64(rest.size()));
            if (written <= 0)
                return false;
            m_bytesWritten += written;
            rest.remove_prefix(std::size_t(written));
        }
        return true;
    }

    // Rows whose bytes have reached the system: what is still in the program's own queue is
    // lost when the program ends.
    // A new frame: its rows are counted from here.
    void StartFrame()
    {
        m_problem.reset();
        m_frameStart = m_bytesWritten;
    }
    int RowsHandedOver(int rowBytes) const
    {
        const qint64 handed = m_bytesWritten - m_frameStart - (Link() ? Link()->HeldBytes() : 0)
            - qint64(LineProtocol::kStartCommand.size());
        return int(std::max<qint64>(0, handed) / rowBytes);
    }
    std::size_t QueuedBytes() override { return m_output ? 0 : SendHost::QueuedBytes(); }
    void SetPacing(bool run) override
    {
        if (!m_output)
            SendHost::SetPacing(run);
        if (!run && !m_problem && m_onEnd)
            m_onEnd();
    }

    std::function<void(int rows)> m_onRow;
    std::function<void()> m_onEnd;
    std::optional<SendProblem> m_problem;
    qint64 m_bytesWritten = 0;
    qint64 m_frameStart = 0;

private:
    QIODevice *m_output;
    std::string m_width;
    std::string m_height;
};

// One line on standard error that redraws itself on a terminal, like curl or pv; elsewhere
// only the last state, once.
class Progress
{
public:
    Progress(int rows, int rowBytes, bool quiet, QString device)
        : m_rows(rows)
        , m_rowBytes(rowBytes)
        , m_quiet(quiet)
        , m_terminal(::isatty(STDERR_FILENO) == 1)
        , m_device(std::move(device))
    {
        m_clock.start();
    }

    void Row(int done)
    {
        m_done = done;
        if (m_quiet || !m_terminal
            || (done < m_rows && m_lastDraw.isValid() && m_lastDraw.elapsed() < 100))
            return;
        m_lastDraw.start();
        std::fprintf(stderr, "\r%s\033[K", qPrintable(Line()));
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
        return qint64(LineProtocol::kStartCommand.size()) + qint64(m_done) * m_rowBytes;
    }

    QString Line() const
    {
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

// Where --output writes. A file is written whole or not at all: the frame goes to a temporary
// file beside it that replaces it only once every byte is on disk, so a full disk leaves no
// piece of a frame. Standard output, a device or a pipe is written directly.
std::unique_ptr<QFileDevice> OpenOutput(const QString &path)
{
    if (path == QLatin1String("-")) {
        auto out = std::make_unique<QFile>();
        out->open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered,
                  QFileDevice::DontCloseHandle);
        return out;
    }
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        auto out = std::make_unique<QFile>(path);
        out->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        return out;
    }
    // Unbuffered: a buffered short write is not always reported, and each failure must be.
    auto out = std::make_unique<QSaveFile>(path);
    out->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return out;
}

// false: the bytes did not all arrive; errorString() says why.
bool CloseOutput(QFileDevice &file)
{
    if (auto *whole = qobject_cast<QSaveFile *>(&file))
        return whole->commit();
    if (!file.flush())
        return false;
    file.close();
    return file.error() == QFileDevice::NoError;
}

int Usage(const QCommandLineParser &, const QString &problem)
{
    CommandLine::PrintUsageError(QStringLiteral("send"), problem);
    return ExitStatus::kUsage;
}

// Text needs the system's fonts, which Qt reaches only through a window-system plugin: the one
// that draws off screen, so that a text is drawn alike with or without a display.
bool WantsText(int argc, char *argv[])
{
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--")
            break;
        if (argument == "--text" || argument.starts_with("--text="))
            return true;
    }
    return false;
}

std::unique_ptr<QCoreApplication> MakeApplication(int &argc, char *argv[])
{
    if (!WantsText(argc, argv))
        return std::make_unique<QCoreApplication>(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // What Qt remarks on while it starts that plugin (no XDG_RUNTIME_DIR over ssh or in cron)
    // concerns desktop sessions, not a send.
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    qInstallMessageHandler(previous);
    return app;
}

// More than a frame of 240 x 128 dots can show at the smallest size, many times over.
constexpr qsizetype kMaxTextChars = 10000;

// `--text -`: the text from standard input, without the line breaks that end it (as a shell's
// $(...) drops them). Null when it is longer than any frame could show.
std::optional<QString> ReadTextFromInput()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = in.read(kMaxTextChars * 4 + 1);
    if (bytes.size() > kMaxTextChars * 4)
        return std::nullopt;
    QString text = QString::fromUtf8(bytes);
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

// Nothing dark as drawn: said, for a picture that shows something, before the send begins.
void WarnIfNothingDark(const QImage &placed, QSize area)
{
    if (Convert::ShowsNothingDark(placed, area))
        CommandLine::PrintError(
            SendText::tr("Warning: nothing will show dark. As drawn (the default) only pure black "
                         "is sent as black, and this picture has no pure black dot in the frame. "
                         "Convert it: --convert floyd for photos, --convert threshold for "
                         "drawings and screenshots."));
}

// Waits until the bytes of the frame have left the machine, as far as the driver tells,
// while they keep moving: first the program's own queue, as the window's close box does,
// then the driver's buffer.
bool WaitUntilSent(SerialLink &link)
{
    link.Drain();
    constexpr int kStillMs = 5000;
    QElapsedTimer still;
    still.start();
    qint64 last = link.QueuedBytes();
    while (link.IsOpen() && last > 0) {
        link.CheckDevice();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const qint64 now = link.QueuedBytes();
        if (now < last)
            still.restart();
        else if (still.elapsed() > kStillMs)
            return false;
        last = now;
        if (now > 0)
            ::usleep(2000);
    }
    return link.IsOpen();
}

// Frames one after another on one open line or output file, each with its own progress
// line. Ctrl-C or SIGTERM stops a frame at once, and ends a pause or a watch between frames;
// a line that hangs up between frames is noticed too.
class FrameSender
{
public:
    FrameSender(SerialLink *link, QFileDevice *file, QSize frame, QString device, bool inverted,
                int rowDelayMs, bool quiet)
        : m_link(link)
        , m_file(file)
        , m_frame(frame)
        , m_device(std::move(device))
        , m_quiet(quiet)
        , m_host(link, file, frame)
    {
        m_host.Engine().SetColorMode(inverted ? ColorMode::Inverted : ColorMode::Normal);
        m_host.SetRowPause(rowDelayMs);
        QObject::connect(&m_signal, &QuitOnSignal::Caught, [this] {
            m_interrupted = true;
            m_host.SetPacing(false); // nothing more is scanned or written
            if (m_loop)
                m_loop->quit();
        });
        if (m_link) {
            QObject::connect(&m_check, &QTimer::timeout, m_link, &SerialLink::CheckDevice);
            QObject::connect(m_link, &SerialLink::Lost, [this] {
                if (m_loop)
                    m_loop->quit();
            });
            m_check.start(250);
        }
    }

    // ExitStatus::kDone once the frame has left the machine; else the status to end with,
    // its message said.
    int Send(const QImage &placed)
    {
        if (m_interrupted)
            return Interrupted();
        m_host.Source().SetPicture(placed);
        m_host.StartFrame();
        Progress progress(m_frame.height(), m_frame.width() + 1, m_quiet, m_device);
        QEventLoop loop;
        m_host.m_onRow = [&](int rows) { progress.Row(rows); };
        m_host.m_onEnd = [&] { QTimer::singleShot(0, &loop, &QEventLoop::quit); };
        m_host.Engine().StartSend();
        if (m_file) {
            while (m_host.Engine().SendStep()) { }
        } else if (m_host.Engine().State().SendActive) {
            m_loop = &loop;
            loop.exec();
            m_loop = nullptr;
        }
        m_host.m_onRow = {};
        m_host.m_onEnd = {};
        progress.Clear();
        if (m_interrupted) {
            CommandLine::PrintError(
                SendText::tr("Interrupted: the send to %1 stopped after %2 of %3 rows; nothing "
                             "more was written.")
                    .arg(m_device)
                    .arg(m_host.RowsHandedOver(m_frame.width() + 1))
                    .arg(m_frame.height()));
            return ExitStatus::kInterrupted;
        }
        if (m_file && m_host.m_problem)
            return OutputFailed();
        if (m_host.m_problem) {
            CommandLine::PrintError(Messages::Send(*m_host.m_problem, m_link->LastProblem(),
                                                   Messages::Reader::CommandLine));
            return ExitStatus::kDeviceGone;
        }
        if (m_link && !WaitUntilSent(*m_link))
            return LineFailed();
        ++m_framesSent;
        progress.Finish();
        return ExitStatus::kDone;
    }

    // Waits between frames (an output file is written without pauses); ends early on a signal
    // or a lost line, with its status.
    int Pause(int milliseconds)
    {
        // A signal arrives through the event loop, also when there is nothing to wait for.
        QCoreApplication::processEvents();
        if (m_file || milliseconds <= 0)
            return Settled();
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        return Wait(loop);
    }

    // Runs until the loop is quit by its owner, a signal or a lost line.
    int Wait(QEventLoop &loop)
    {
        if (const int status = Settled(); status != ExitStatus::kDone)
            return status;
        m_loop = &loop;
        loop.exec();
        m_loop = nullptr;
        return Settled();
    }

    // The output file written whole, or its failure said.
    int Close()
    {
        if (m_file && !CloseOutput(*m_file))
            return OutputFailed();
        return ExitStatus::kDone;
    }

private:
    int Settled()
    {
        if (m_interrupted)
            return Interrupted();
        if (m_link && !m_link->IsOpen())
            return LineFailed();
        return ExitStatus::kDone;
    }

    // Between frames: what was sent has been handed over already.
    int Interrupted()
    {
        if (m_link)
            m_link->Drain();
        CommandLine::PrintError(
            SendText::tr("Interrupted after %n whole frame(s) to %1.", nullptr, m_framesSent)
                .arg(m_device));
        return ExitStatus::kInterrupted;
    }

    int OutputFailed()
    {
        CommandLine::PrintError(SendText::tr("The output file %1 could not be written (%2).")
                                    .arg(m_device, m_file->errorString()));
        return ExitStatus::kPort;
    }

    int LineFailed()
    {
        CommandLine::PrintError(
            Messages::Send({ SendProblem::Reason::LineFailed, {}, true, m_frame.height() },
                           m_link->LastProblem(), Messages::Reader::CommandLine));
        return ExitStatus::kDeviceGone;
    }

    SerialLink *m_link;
    QFileDevice *m_file;
    QSize m_frame;
    QString m_device;
    bool m_quiet;
    CommandHost m_host;
    QuitOnSignal m_signal;
    QTimer m_check;
    QEventLoop *m_loop = nullptr;
    bool m_interrupted = false;
    int m_framesSent = 0;
};

// A picture named on the command line, read once: a file, or standard input for "-".
struct NamedPicture
{
    QByteArray data;
    QString shownPath;
};

constexpr qint64 kMaxInputBytes = 64 * 1024 * 1024;
constexpr int kMaxIntervalSeconds = 86400;

// What standard input holds, up to its end; nothing when it holds more than kMaxInputBytes.
std::optional<QByteArray> ReadPictureFromInput()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return QByteArray();
    QByteArray data;
    while (data.size() <= kMaxInputBytes) {
        const QByteArray piece = in.read(1024 * 1024);
        if (piece.isEmpty())
            break;
        data += piece;
    }
    if (data.size() > kMaxInputBytes)
        return std::nullopt;
    return data;
}

// The dots sent of a placed picture, black or not, as the engine reads them: what decides
// "the same dots as last sent".
QByteArray SentDots(const QImage &placed)
{
    SourcePicture source;
    source.SetPicture(placed);
    QByteArray dots(qsizetype(SourcePicture::kWidth) * SourcePicture::kHeight, '\0');
    for (int y = 0; y < SourcePicture::kHeight; ++y)
        for (int x = 0; x < SourcePicture::kWidth; ++x)
            dots[y * SourcePicture::kWidth + x] = source.ReadDot(x, y) == kBlack ? 1 : 0;
    return dots;
}

using PlaceFrame = std::function<QImage(const QImage &)>;

// Frame `number` (from 1) of a picture, and how many frames it was found to have: a null
// image with no problem when it has fewer.
std::pair<LoadedPicture, int> FrameOf(const NamedPicture &picture, const DecodeSize &decodeSize,
                                      int number)
{
    PictureFrames frames(picture.data, picture.shownPath, decodeSize);
    for (int at = 1;; ++at) {
        PictureFrames::Frame frame = frames.Next();
        if (frame.End())
            return { {}, at - 1 };
        if (!frame.picture.Ok() || at == number)
            return { frame.picture, at };
    }
}

void SayNoSuchFrame(const NamedPicture &picture, int frames, int number)
{
    CommandLine::PrintError(
        SendText::tr("%1 has %n frame(s): there is no frame %2.", nullptr, frames)
            .arg(picture.shownPath)
            .arg(number));
}

struct Sequence
{
    std::optional<int> intervalMs; // else an animation's own delays, and none between pictures
    std::optional<int> frameNumber; // only this frame of each picture
    bool loop = false;
};

// The pictures in turn, each frame of an animation after the delay the file gives it, over
// and over with a loop.
int SendInTurn(FrameSender &sender, const std::vector<NamedPicture> &pictures,
               const DecodeSize &decodeSize, const PlaceFrame &place, const Sequence &sequence)
{
    bool first = true;
    int pauseMs = 0;
    const auto sendNext = [&](const QImage &image, int shownMs) {
        if (!std::exchange(first, false)) {
            if (const int status = sender.Pause(pauseMs); status != ExitStatus::kDone)
                return status;
        }
        pauseMs = sequence.intervalMs.value_or(shownMs);
        return sender.Send(place(image));
    };
    do {
        for (const NamedPicture &picture : pictures) {
            if (sequence.frameNumber) {
                // Found whole before the line was touched.
                const LoadedPicture frame
                    = FrameOf(picture, decodeSize, *sequence.frameNumber).first;
                if (const int status = sendNext(frame.image, 0); status != ExitStatus::kDone)
                    return status;
                continue;
            }
            PictureFrames frames(picture.data, picture.shownPath, decodeSize);
            for (PictureFrames::Frame frame = frames.Next(); !frame.End(); frame = frames.Next()) {
                if (!frame.picture.Ok()) {
                    CommandLine::PrintError(
                        PictureMessage(frame.picture.problem, Messages::Reader::CommandLine));
                    return ExitStatus::kPicture;
                }
                if (const int status = sendNext(frame.picture.image, frame.delayMs);
                    status != ExitStatus::kDone)
                    return status;
            }
        }
    } while (sequence.loop);
    return ExitStatus::kDone;
}

// The picture, then again each time its file changes and loads whole; the same dots as last
// sent are not sent again, and changes during a send merge into one send after it.
int SendOnEveryChange(FrameSender &sender, NamedPicture picture, const DecodeSize &decodeSize,
                      const PlaceFrame &place, int frameNumber)
{
    PictureWatch watch(QFile::decodeName(PictureFile::FromPath(picture.shownPath).nativePath));
    QEventLoop waiting;
    bool changed = false;
    PictureProblem problem;
    QObject::connect(&watch, &PictureWatch::Settled, [&] {
        changed = true;
        waiting.quit();
    });
    QObject::connect(&watch, &PictureWatch::Broken, [&] {
        CommandLine::PrintError(SendText::tr("%1 The watch goes on.")
                                    .arg(PictureMessage(problem, Messages::Reader::CommandLine)));
    });
    QByteArray lastSent;
    for (;;) {
        const auto [frame, frames] = FrameOf(picture, decodeSize, frameNumber);
        if (!frame.Ok() || frame.image.isNull()) {
            problem = frame.problem;
            if (frame.Ok()) { // a shorter animation than before: as a broken file
                problem.kind = PictureProblem::Kind::Damaged;
                problem.file = picture.shownPath;
            }
            watch.Unloadable();
        } else {
            watch.Loaded();
            const QImage placed = place(frame.image);
            const QByteArray dots = SentDots(placed);
            if (dots != lastSent) {
                if (const int status = sender.Send(placed); status != ExitStatus::kDone)
                    return status;
                lastSent = dots;
            }
        }
        if (!std::exchange(changed, false)) {
            if (const int status = sender.Wait(waiting); status != ExitStatus::kDone)
                return status;
            changed = false;
        }
        const PictureFile file = PictureFile::FromPath(picture.shownPath);
        if (PictureProblem read = ReadPictureFile(file, picture.data); !read.IsNone())
            picture.data.clear(); // refused as empty, and tried again
    }
}

} // namespace

int RunSendCommand(int argc, char *argv[])
{
    const std::unique_ptr<QCoreApplication> app = MakeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvane"));
    Messages::InstallTranslations();

    QCommandLineParser parser;
    parser.setApplicationDescription(
        SendText::tr("Sends pictures to the display, as the window would: a frame each, an "
                     "animation frame by frame."));
    parser.addPositionalArgument(
        QStringLiteral("PICTURE..."),
        SendText::tr("The pictures (BMP, GIF, JPEG or PNG), in turn; - reads one from standard "
                     "input."),
        QStringLiteral("PICTURE..."));
    const QCommandLineOption port(
        QStringLiteral("port"),
        SendText::tr("Serial device of the display (default: the one the window used last; else "
                     "the one USB serial adapter present; else %1).")
            .arg(SerialLink::DefaultDevice()),
        QStringLiteral("DEVICE"));
    const QCommandLineOption settings(
        QStringLiteral("settings"),
        SendText::tr("Port settings: baud rate, parity, data bits, stop bits (default: %1).")
            .arg(DefaultSettingsText()),
        QStringLiteral("SETTINGS"), DefaultSettingsText());
    const QCommandLineOption invert(QStringLiteral("invert"),
                                    SendText::tr("Send a black dot as 1 (the inverted mode)."));
    const QCommandLineOption size = CommandLine::FrameSizeOption();
    const QCommandLineOption output(
        { QStringLiteral("o"), QStringLiteral("output") },
        SendText::tr("Write the bytes to FILE instead of a port, without pacing (- is standard "
                     "output)."),
        QStringLiteral("FILE"));
    const QCommandLineOption quiet({ QStringLiteral("q"), QStringLiteral("quiet") },
                                   SendText::tr("Print nothing but errors."));
    const QCommandLineOption rowDelay(QStringLiteral("row-delay"),
                                      SendText::tr("Pause after each row, in milliseconds (0 to "
                                                   "1000; default 0)."),
                                      QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption convert(
        QStringLiteral("convert"),
        SendText::tr("How dots become black: exact (only pure black, the default), "
                     "threshold[=N], floyd, atkinson or bayer."),
        QStringLiteral("HOW"), QStringLiteral("exact"));
    const QCommandLineOption fit(QStringLiteral("fit"),
                                 SendText::tr("Placement in the frame: actual (the default), "
                                              "fit, fill or stretch."),
                                 QStringLiteral("HOW"), QStringLiteral("actual"));
    const QCommandLineOption rotate(QStringLiteral("rotate"),
                                    SendText::tr("Turn the picture clockwise: 0, 90, 180 or 270."),
                                    QStringLiteral("DEGREES"), QStringLiteral("0"));
    const QCommandLineOption mirror(QStringLiteral("mirror"),
                                    SendText::tr("Swap left and right (after the rotation)."));
    const QCommandLineOption brightness(
        QStringLiteral("brightness"),
        SendText::tr("Converted modes: brighter or darker, -100 to 100 (default 0; each 25 "
                     "doubles or halves the light)."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption contrast(
        QStringLiteral("contrast"),
        SendText::tr("Converted modes: more or less contrast, -100 to 100 (default 0)."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption gamma(
        QStringLiteral("gamma"),
        SendText::tr("Converted modes: gamma, 0.2 to 5 (default 1; above 1 lifts the "
                     "mid-tones)."),
        QStringLiteral("G"), QStringLiteral("1"));
    const QCommandLineOption autoLevels(
        QStringLiteral("auto-levels"),
        SendText::tr("Converted modes: stretch the picture's own range, its darkest 0.5 % of "
                     "dots to black and brightest 0.5 % to white."));
    const QCommandLineOption text(
        QStringLiteral("text"),
        SendText::tr("Send TEXT instead of a picture, black on white (\\n or a line break "
                     "starts a new line; - reads it from standard input)."),
        QStringLiteral("TEXT"));
    const QCommandLineOption align(QStringLiteral("align"),
                                   SendText::tr("Text: left, centre (the default) or right."),
                                   QStringLiteral("HOW"), QStringLiteral("centre"));
    const QCommandLineOption fontSize(
        QStringLiteral("font-size"),
        SendText::tr("Text: the font size in dots, %1 to %2 (default: the largest that fits).")
            .arg(Content::kMinTextSize)
            .arg(Content::kMaxTextSize),
        QStringLiteral("DOTS"));
    const QCommandLineOption font(
        QStringLiteral("font"),
        SendText::tr("Text: the font family (default: %1).").arg(QStringLiteral("AR PL UMing CN")),
        QStringLiteral("FAMILY"));
    const QCommandLineOption pattern(
        QStringLiteral("pattern"),
        SendText::tr("Send a test pattern instead of a picture: checker, stripes, border, grid, "
                     "ramp, corners, black or white."),
        QStringLiteral("NAME"));
    parser.addOptions(
        { port, settings, invert, size, output, quiet, rowDelay, convert, fit, rotate, mirror });
    const QCommandLineOption interval(
        QStringLiteral("interval"),
        SendText::tr("Pictures: the pause from the end of one frame to the start of the next, "
                     "in seconds (default 0; an animation's own delays unless given)."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption loop(QStringLiteral("loop"),
                                  SendText::tr("Pictures: start again after the last, until "
                                               "interrupted."));
    const QCommandLineOption onlyFrame(
        QStringLiteral("frame"),
        SendText::tr("Pictures: send only frame N of an animation (from 1)."), QStringLiteral("N"));
    const QCommandLineOption watch(QStringLiteral("watch"),
                                   SendText::tr("Send the picture, then again each time its file "
                                                "changes, until interrupted."));
    parser.addOptions(
        { brightness, contrast, gamma, autoLevels, text, align, fontSize, font, pattern });
    parser.addOptions({ interval, loop, onlyFrame, watch });
    parser.addHelpOption();

    if (!parser.parse(CommandLine::CommandArguments(argc, argv)))
        return Usage(parser, parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        CommandLine::PrintLine(CommandLine::CommandHelp(parser, QStringLiteral("send")));
        return ExitStatus::kDone;
    }
    if (parser.isSet(QStringLiteral("help-all")))
        CommandLine::ShowHelpAll(parser, QStringLiteral("send"), false);
    const QStringList pictures = parser.positionalArguments();
    const bool drawn = parser.isSet(text) || parser.isSet(pattern);
    if (parser.isSet(text) && parser.isSet(pattern))
        return Usage(parser, SendText::tr("Give --text or --pattern, not both."));
    if (drawn && !pictures.isEmpty())
        return Usage(
            parser,
            SendText::tr("%1 sends no picture: leave out \"%2\".")
                .arg(parser.isSet(text) ? QStringLiteral("--text") : QStringLiteral("--pattern"),
                     pictures.first()));
    if (!drawn && pictures.isEmpty())
        return Usage(parser, SendText::tr("Name the picture to send."));
    if (pictures.count(QStringLiteral("-")) > 1)
        return Usage(parser, SendText::tr("Standard input (-) can be read once only."));
    // An option that changes how a picture is read or sent, given with a text or a pattern.
    const auto forPicturesOnly = [&](const QCommandLineOption &option) {
        return SendText::tr("--%1 applies to pictures, not to --%2.")
            .arg(option.names().constFirst(),
                 parser.isSet(text) ? QStringLiteral("text") : QStringLiteral("pattern"));
    };
    for (const QCommandLineOption *option : { &interval, &loop, &onlyFrame, &watch }) {
        if (drawn && parser.isSet(*option))
            return Usage(parser, forPicturesOnly(*option));
    }
    if (parser.isSet(watch)) {
        if (pictures.size() != 1)
            return Usage(parser, SendText::tr("--watch follows one picture: name one only."));
        if (pictures.first() == QLatin1String("-"))
            return Usage(parser,
                         SendText::tr("--watch follows a file: standard input (-) "
                                      "cannot be watched."));
        if (parser.isSet(loop) || parser.isSet(interval))
            return Usage(parser,
                         SendText::tr("--watch sends when the file changes: leave out "
                                      "--loop and --interval."));
    }
    const bool endless = parser.isSet(loop) || parser.isSet(watch);
    if (endless && parser.isSet(output) && parser.value(output) != QLatin1String("-"))
        return Usage(parser,
                     SendText::tr("--loop and --watch never end: send to a port, or to "
                                  "standard output (-o -), not to a file."));
    std::optional<int> intervalMs;
    if (parser.isSet(interval)) {
        bool ok = false;
        const double seconds = parser.value(interval).toDouble(&ok);
        if (!ok || !(seconds >= 0) || seconds > kMaxIntervalSeconds)
            return Usage(parser,
                         SendText::tr("--interval \"%1\" is not valid: give seconds from 0 to "
                                      "%2, such as 0.5.")
                             .arg(parser.value(interval))
                             .arg(kMaxIntervalSeconds));
        intervalMs = int(std::lround(seconds * 1000));
    }
    std::optional<int> frameNumber;
    if (parser.isSet(onlyFrame)) {
        bool ok = false;
        frameNumber = parser.value(onlyFrame).toInt(&ok);
        if (!ok || *frameNumber < 1)
            return Usage(parser,
                         SendText::tr("--frame \"%1\" is not valid: give a frame number "
                                      "from 1.")
                             .arg(parser.value(onlyFrame)));
    }

    // Every argument is checked before the picture is read and long before the line is touched.
    const std::optional<QSize> frame = CommandLine::ParseFrameSize(parser.value(size));
    if (!frame)
        return Usage(parser,
                     SendText::tr("The frame size \"%1\" is not valid: give it as WxH, W "
                                  "from %2 to %3 and H from %4 to %5, such as %6x%7.")
                         .arg(parser.value(size))
                         .arg(FrameSize::kMinWidth)
                         .arg(FrameSize::kMaxWidth)
                         .arg(FrameSize::kMinHeight)
                         .arg(FrameSize::kMaxHeight)
                         .arg(FrameSize::kDefaultWidth)
                         .arg(FrameSize::kDefaultHeight));
    const ParsedPortSettings parsedSettings = ParsePortSettings(parser.value(settings));
    if (!parsedSettings.settings)
        return Usage(parser, Messages::Settings(parsedSettings.problem));
    bool delayOk = false;
    const int delayMs = parser.value(rowDelay).toInt(&delayOk);
    if (!delayOk || delayMs < 0 || delayMs > 1000)
        return Usage(parser,
                     SendText::tr("The row delay \"%1\" is not valid: give milliseconds "
                                  "from 0 to 1000.")
                         .arg(parser.value(rowDelay)));
    Convert::Choice choice;
    if (const auto mode = Convert::ParseMode(parser.value(convert)))
        choice = *mode;
    else
        return Usage(parser,
                     SendText::tr("The conversion \"%1\" is not valid: give exact, "
                                  "threshold, threshold=N (N from 0 to 255), floyd, "
                                  "atkinson or bayer.")
                         .arg(parser.value(convert)));
    if (const auto placement = Convert::ParseFit(parser.value(fit)))
        choice.fit = *placement;
    else
        return Usage(parser,
                     SendText::tr("The placement \"%1\" is not valid: give actual, fit, "
                                  "fill or stretch.")
                         .arg(parser.value(fit)));
    if (const auto degrees = Convert::ParseRotation(parser.value(rotate)))
        choice.rotation = *degrees;
    else
        return Usage(parser,
                     SendText::tr("The rotation \"%1\" is not valid: give 0, 90, 180 or "
                                  "270.")
                         .arg(parser.value(rotate)));
    choice.mirror = parser.isSet(mirror);

    // Tone and placement change a picture's dots; a text or a pattern is black and white at
    // the frame's size already. Tone acts in the converted modes only.
    for (const QCommandLineOption *option : { &convert, &fit }) {
        if (drawn && parser.isSet(*option))
            return Usage(parser, forPicturesOnly(*option));
    }
    Convert::Tone tone;
    for (const QCommandLineOption *option : { &brightness, &contrast }) {
        const auto level = Convert::ParseToneLevel(parser.value(*option));
        if (!level)
            return Usage(parser,
                         SendText::tr("--%1 \"%2\" is not valid: give a whole number from -100 "
                                      "to 100.")
                             .arg(option->names().constFirst(), parser.value(*option)));
        (option == &brightness ? tone.brightness : tone.contrast) = *level;
    }
    if (const auto g = Convert::ParseGamma(parser.value(gamma)))
        tone.gamma = *g;
    else
        return Usage(parser,
                     SendText::tr("--gamma \"%1\" is not valid: give a number from 0.2 to 5, "
                                  "such as 1.8.")
                         .arg(parser.value(gamma)));
    tone.autoLevels = parser.isSet(autoLevels);
    for (const QCommandLineOption *option : { &brightness, &contrast, &gamma, &autoLevels }) {
        if (parser.isSet(*option) && (drawn || choice.mode == Convert::Mode::AsDrawn))
            return Usage(parser,
                         drawn ? forPicturesOnly(*option)
                               : SendText::tr("--%1 changes the converted modes only; add "
                                              "--convert floyd (or threshold, atkinson, "
                                              "bayer).")
                                     .arg(option->names().constFirst()));
    }

    Content::TextStyle style;
    for (const QCommandLineOption *option : { &align, &fontSize, &font }) {
        if (parser.isSet(*option) && !parser.isSet(text))
            return Usage(
                parser,
                SendText::tr("--%1 applies to --text only.").arg(option->names().constFirst()));
    }
    if (const auto how = Content::ParseAlign(parser.value(align)))
        style.align = *how;
    else
        return Usage(parser,
                     SendText::tr("--align \"%1\" is not valid: give left, centre or right.")
                         .arg(parser.value(align)));
    if (parser.isSet(fontSize)) {
        bool ok = false;
        style.size = parser.value(fontSize).toInt(&ok);
        if (!ok || style.size < Content::kMinTextSize || style.size > Content::kMaxTextSize)
            return Usage(parser,
                         SendText::tr("--font-size \"%1\" is not valid: give dots from %2 to "
                                      "%3.")
                             .arg(parser.value(fontSize))
                             .arg(Content::kMinTextSize)
                             .arg(Content::kMaxTextSize));
    }
    std::optional<Content::Pattern> patternName;
    if (parser.isSet(pattern)) {
        patternName = Content::ParsePattern(parser.value(pattern));
        if (!patternName)
            return Usage(parser,
                         SendText::tr("--pattern \"%1\" is not known: give checker, stripes, "
                                      "border, grid, ramp, corners, black or white.")
                             .arg(parser.value(pattern)));
    }
    QString textToDraw;
    if (parser.isSet(text)) {
        if (parser.isSet(font)) {
            const auto family = Content::InstalledFamily(parser.value(font));
            if (!family)
                return Usage(parser,
                             SendText::tr("--font \"%1\" is not installed (fc-list lists the "
                                          "fonts there are).")
                                 .arg(parser.value(font)));
            style.family = *family;
        }
        if (parser.value(text) == QLatin1String("-")) {
            const std::optional<QString> read = ReadTextFromInput();
            if (!read)
                return Usage(parser,
                             SendText::tr("--text: the text on standard input is longer "
                                          "than %1 characters.")
                                 .arg(kMaxTextChars));
            textToDraw = *read;
        } else {
            textToDraw = Content::Unescaped(parser.value(text));
        }
        if (textToDraw.size() > kMaxTextChars)
            return Usage(parser,
                         SendText::tr("--text is longer than %1 characters.").arg(kMaxTextChars));
        if (textToDraw.trimmed().isEmpty())
            return Usage(parser, SendText::tr("--text is empty: give the words to show."));
    }

    // The frame as the source panel would show it after the same choices; a JPEG is decoded
    // only as large as the conversion needs.
    const QSize area(std::min(frame->width(), int(SourcePicture::kWidth)),
                     std::min(frame->height(), int(SourcePicture::kHeight)));
    QImage placed;
    const QSize upright = Content::UprightSize(area, choice.rotation);
    if (patternName) {
        placed = Content::Mounted(Content::DrawPattern(*patternName, upright), choice.rotation,
                                  choice.mirror);
    } else if (parser.isSet(text)) {
        const Content::TextFrame drawnText = Content::DrawText(textToDraw, upright, style);
        placed = Content::Mounted(drawnText.image, choice.rotation, choice.mirror);
        if (!parser.isSet(quiet)) {
            for (const QString &word : drawnText.cutWords)
                CommandLine::PrintError(
                    SendText::tr("Warning: \"%1\" does not fit the frame's width at %2 dots; "
                                 "it is cut at the edge.")
                        .arg(word)
                        .arg(drawnText.size));
            if (drawnText.cutLines > 0)
                CommandLine::PrintError(SendText::tr("Warning: %n line(s) of the text do not fit "
                                                     "the frame at %1 dots and are left out.",
                                                     nullptr, drawnText.cutLines)
                                            .arg(drawnText.size));
        }
    }

    // Each picture read whole and its first frame loaded before the line is touched: a wrong
    // name or a broken file is said before anything is sent. A JPEG is decoded only as large
    // as the conversion needs.
    const DecodeSize decodeSize
        = [&](QSize size) { return Convert::DecodeSizeFor(size, choice, area); };
    std::vector<NamedPicture> named;
    for (const QString &name : pictures) {
        NamedPicture picture;
        if (name == QLatin1String("-")) {
            picture.shownPath = SendText::tr("standard input");
            const std::optional<QByteArray> data = ReadPictureFromInput();
            if (!data) {
                CommandLine::PrintError(SendText::tr("Standard input holds more than %1 MiB: "
                                                     "that is no picture to send.")
                                            .arg(kMaxInputBytes / (1024 * 1024)));
                return ExitStatus::kPicture;
            }
            picture.data = *data;
        } else {
            const PictureFile file = PictureFile::FromPath(name);
            picture.shownPath = file.shownPath;
            if (PictureProblem problem = ReadPictureFile(file, picture.data); !problem.IsNone()) {
                CommandLine::PrintError(PictureMessage(problem, Messages::Reader::CommandLine));
                return ExitStatus::kPicture;
            }
        }
        const int number = frameNumber.value_or(1);
        const auto [first, frames] = FrameOf(picture, decodeSize, number);
        if (!first.Ok()) {
            CommandLine::PrintError(PictureMessage(first.problem, Messages::Reader::CommandLine));
            return ExitStatus::kPicture;
        }
        if (first.image.isNull()) {
            SayNoSuchFrame(picture, frames, number);
            return ExitStatus::kPicture;
        }
        named.push_back(std::move(picture));
    }
    bool warned = parser.isSet(quiet) || choice.mode != Convert::Mode::AsDrawn;
    const auto place = [&](const QImage &image) {
        QImage result = Convert::Place(image, choice, area, tone);
        if (!std::exchange(warned, true))
            WarnIfNothingDark(result, area);
        return result;
    };

    std::unique_ptr<QFileDevice> file;
    std::unique_ptr<SerialLink> link;
    QString device;
    if (parser.isSet(output)) {
        const QString path = parser.value(output);
        device = path == QLatin1String("-") ? SendText::tr("standard output") : path;
        file = OpenOutput(path);
        if (!file->isOpen()) {
            CommandLine::PrintError(SendText::tr("The output file %1 cannot be written (%2).")
                                        .arg(path, file->errorString()));
            return ExitStatus::kPort;
        }
    } else {
        // The window's rule: the device it used last, else the one USB adapter.
        link = std::make_unique<SerialLink>(
            parser.isSet(port) ? parser.value(port)
                               : SerialLink::StartDevice(Preferences::RememberedDevice()));
        device = link->Device();
        if (!link->OpenPort(parser.value(settings))) {
            CommandLine::PrintError(
                Messages::Link(link->LastProblem(), Messages::Reader::CommandLine));
            return ExitStatus::kPort;
        }
    }

    FrameSender sender(link.get(), file.get(), *frame, device, parser.isSet(invert), delayMs,
                       parser.isSet(quiet));
    int status = ExitStatus::kDone;
    if (drawn)
        status = sender.Send(placed);
    else if (parser.isSet(watch))
        status
            = SendOnEveryChange(sender, named.front(), decodeSize, place, frameNumber.value_or(1));
    else
        status = SendInTurn(sender, named, decodeSize, place,
                            { intervalMs, frameNumber, parser.isSet(loop) });
    if (status != ExitStatus::kDone)
        return status;
    return sender.Close();
}
