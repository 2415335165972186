#include "sendcommand.h"

#include "exitstatus.h"

#include "convert/conversion.h"
#include "display/commandline.h"
#include "display/quitonsignal.h"
#include "engine/lineprotocol.h"
#include "pictures/pictureloader.h"
#include "send/sendhost.h"
#include "serial/seriallink.h"
#include "ui/messages.h"
#include "ui/picturemessages.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <unistd.h>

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
    int RowsHandedOver(int rowBytes) const
    {
        const qint64 handed = m_bytesWritten - (Link() ? Link()->HeldBytes() : 0)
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
    Progress(int rows, int rowBytes, bool quiet)
        : m_rows(rows)
        , m_rowBytes(rowBytes)
        , m_quiet(quiet)
        , m_terminal(::isatty(STDERR_FILENO) == 1)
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

    void Finish(const QString &device)
    {
        if (m_quiet)
            return;
        if (m_drawn)
            std::fputs("\r\033[K", stderr);
        const double seconds = m_clock.elapsed() / 1000.0;
        CommandLine::PrintError(SendText::tr("Sent %1 rows (%2 bytes) to %3 in %4 s.")
                                    .arg(m_done)
                                    .arg(Bytes())
                                    .arg(device)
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
        return SendText::tr("%1/%2 rows  %3 bytes  %4 B/s  %5 s left")
            .arg(m_done)
            .arg(m_rows)
            .arg(Bytes())
            .arg(qint64(rate))
            .arg(left, 0, 'f', 1);
    }

    int m_rows;
    int m_rowBytes;
    bool m_quiet;
    bool m_terminal;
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

int Usage(const QCommandLineParser &parser, const QString &problem)
{
    CommandLine::PrintUsageError(parser, QStringLiteral("send"), problem);
    return ExitStatus::kUsage;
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

} // namespace

int RunSendCommand(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvane"));
    Messages::InstallTranslations();

    QCommandLineParser parser;
    parser.setApplicationDescription(
        SendText::tr("Sends one frame of a picture to the display, as the window would."));
    parser.addPositionalArgument(QStringLiteral("PICTURE"),
                                 SendText::tr("The picture (BMP, GIF, JPEG or PNG)."));
    const QCommandLineOption port(QStringLiteral("port"),
                                  SendText::tr("Serial device of the display (default: %1).")
                                      .arg(SerialLink::DefaultDevice()),
                                  QStringLiteral("DEVICE"), SerialLink::DefaultDevice());
    const QCommandLineOption settings(
        QStringLiteral("settings"),
        SendText::tr("Port settings: baud rate, parity, data bits, stop bits (default: %1).")
            .arg(StoredSettingsText()),
        QStringLiteral("SETTINGS"), StoredSettingsText());
    const QCommandLineOption invert(QStringLiteral("invert"),
                                    SendText::tr("Send a black dot as 1 (the inverted mode)."));
    const QCommandLineOption size(QStringLiteral("size"),
                                  SendText::tr("Frame size, W from 1 to 255, H from 1 to 241 "
                                               "(default: 240x128)."),
                                  QStringLiteral("WxH"), QStringLiteral("240x128"));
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
    parser.addOptions(
        { port, settings, invert, size, output, quiet, rowDelay, convert, fit, rotate, mirror });
    parser.addHelpOption();

    if (!parser.parse(CommandLine::CommandArguments(argc, argv)))
        return Usage(parser, parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        CommandLine::PrintLine(CommandLine::CommandHelp(parser, QStringLiteral("send")));
        return ExitStatus::kDone;
    }
    const QStringList pictures = parser.positionalArguments();
    if (pictures.size() != 1)
        return Usage(parser,
                     pictures.isEmpty() ? SendText::tr("Name the picture to send.")
                                        : SendText::tr("Name one picture only."));

    // Every argument is checked before the picture is read and long before the line is touched.
    const std::optional<QSize> frame = CommandLine::ParseFrameSize(parser.value(size));
    if (!frame)
        return Usage(parser,
                     SendText::tr("The frame size \"%1\" is not valid: give it as WxH, W "
                                  "from 1 to 255 and H from 1 to 241, such as 240x128.")
                         .arg(parser.value(size)));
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

    // The frame as the source panel would show it after the same choices; a JPEG is decoded
    // only as large as the conversion needs.
    const QSize area(std::min(frame->width(), int(SourcePicture::kWidth)),
                     std::min(frame->height(), int(SourcePicture::kHeight)));
    const LoadedPicture picture
        = LoadPicture(PictureFile::FromPath(pictures.first()),
                      [&](QSize size) { return Convert::DecodeSizeFor(size, choice, area); });
    if (!picture.ok()) {
        CommandLine::PrintError(PictureMessage(picture.problem));
        return ExitStatus::kPicture;
    }
    const QImage placed = Convert::Place(picture.image, choice, area);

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
        link = std::make_unique<SerialLink>(parser.value(port));
        device = link->Device();
        if (!link->OpenPort(parser.value(settings))) {
            CommandLine::PrintError(Messages::Link(link->LastProblem()));
            return ExitStatus::kPort;
        }
    }

    CommandHost host(link.get(), file.get(), *frame);
    host.Source().SetPicture(placed);
    host.Engine().SetColorMode(parser.isSet(invert) ? ColorMode::Inverted : ColorMode::Normal);
    host.SetRowPause(delayMs);

    Progress progress(frame->height(), frame->width() + 1, parser.isSet(quiet));
    QEventLoop loop;
    bool interrupted = false;
    host.m_onRow = [&](int rows) { progress.Row(rows); };
    host.m_onEnd = [&] { QTimer::singleShot(0, &loop, &QEventLoop::quit); };
    QuitOnSignal quitOnSignal;
    QObject::connect(&quitOnSignal, &QuitOnSignal::caught, &loop, [&] {
        interrupted = true;
        host.SetPacing(false); // nothing more is scanned or written
        loop.quit();
    });

    // A hung-up line is noticed also while nothing is being written (during a row pause).
    QTimer watch;
    if (link) {
        QObject::connect(&watch, &QTimer::timeout, link.get(), &SerialLink::CheckDevice);
        watch.start(250);
    }

    host.Engine().StartSend();
    if (file) {
        while (host.Engine().SendStep()) { }
    } else if (host.Engine().State().SendActive) {
        loop.exec();
    }
    const int rowsHandedOver = host.RowsHandedOver(frame->width() + 1);

    progress.Clear();
    if (interrupted) {
        CommandLine::PrintError(SendText::tr("Interrupted: the send to %1 stopped after %2 of %3 "
                                             "rows; nothing more was written.")
                                    .arg(device)
                                    .arg(rowsHandedOver)
                                    .arg(frame->height()));
        return ExitStatus::kInterrupted;
    }
    if (file) {
        // Written to the end, every byte checked up to the close: a full disk is a failure,
        // not a frame cut short.
        if (host.m_problem || !CloseOutput(*file)) {
            CommandLine::PrintError(SendText::tr("The output file %1 could not be written (%2).")
                                        .arg(device, file->errorString()));
            return ExitStatus::kPort;
        }
    } else if (host.m_problem) {
        CommandLine::PrintError(Messages::Send(*host.m_problem, link->LastProblem()));
        return ExitStatus::kDeviceGone;
    }
    if (link && !WaitUntilSent(*link)) {
        CommandLine::PrintError(Messages::Send(
            { SendProblem::Reason::LineFailed, {}, true, frame->height() }, link->LastProblem()));
        return ExitStatus::kDeviceGone;
    }
    progress.Finish(device);
    return ExitStatus::kDone;
}
