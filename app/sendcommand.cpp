#include "sendcommand.h"

#include "exitstatus.h"

#include "content/pattern.h"
#include "content/textframe.h"
#include "convert/conversion.h"
#include "display/commandline.h"
#include "display/quitonsignal.h"
#include "engine/lineprotocol.h"
#include "pictures/pictureloader.h"
#include "send/sendhost.h"
#include "serial/seriallink.h"
#include "ui/messages.h"
#include "ui/picturemessages.h"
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

#include <cstdio>
#include <optional>
#include <string_view>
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

} // namespace

int RunSendCommand(int argc, char *argv[])
{
    const std::unique_ptr<QCoreApplication> app = MakeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvane"));
    Messages::InstallTranslations();

    QCommandLineParser parser;
    parser.setApplicationDescription(
        SendText::tr("Sends one frame of a picture to the display, as the window would."));
    parser.addPositionalArgument(QStringLiteral("PICTURE"),
                                 SendText::tr("The picture (BMP, GIF, JPEG or PNG)."));
    const QCommandLineOption port(
        QStringLiteral("port"),
        SendText::tr("Serial device of the display (default: the one the window used last; else "
                     "the one USB serial adapter present; else %1).")
            .arg(SerialLink::DefaultDevice()),
        QStringLiteral("DEVICE"));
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
    parser.addOptions(
        { brightness, contrast, gamma, autoLevels, text, align, fontSize, font, pattern });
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
    if (!drawn && pictures.size() != 1)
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

    // Tone and placement change a picture's dots; a text or a pattern is black and white at
    // the frame's size already. Tone acts in the converted modes only.
    for (const QCommandLineOption *option : { &convert, &fit }) {
        if (drawn && parser.isSet(*option))
            return Usage(
                parser,
                SendText::tr("--%1 applies to pictures, not to --%2.")
                    .arg(option->names().constFirst(),
                         parser.isSet(text) ? QStringLiteral("text") : QStringLiteral("pattern")));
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
                         drawn ? SendText::tr("--%1 applies to pictures, not to --%2.")
                                     .arg(option->names().constFirst(),
                                          parser.isSet(text) ? QStringLiteral("text")
                                                             : QStringLiteral("pattern"))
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
    } else {
        const LoadedPicture picture
            = LoadPicture(PictureFile::FromPath(pictures.first()),
                          [&](QSize size) { return Convert::DecodeSizeFor(size, choice, area); });
        if (!picture.ok()) {
            CommandLine::PrintError(PictureMessage(picture.problem, Messages::Reader::CommandLine));
            return ExitStatus::kPicture;
        }
        placed = Convert::Place(picture.image, choice, area, tone);
        if (choice.mode == Convert::Mode::AsDrawn && !parser.isSet(quiet))
            WarnIfNothingDark(placed, area);
    }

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

    CommandHost host(link.get(), file.get(), *frame);
    host.Source().SetPicture(placed);
    host.Engine().SetColorMode(parser.isSet(invert) ? ColorMode::Inverted : ColorMode::Normal);
    host.SetRowPause(delayMs);

    Progress progress(frame->height(), frame->width() + 1, parser.isSet(quiet), device);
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
        CommandLine::PrintError(
            Messages::Send(*host.m_problem, link->LastProblem(), Messages::Reader::CommandLine));
        return ExitStatus::kDeviceGone;
    }
    if (link && !WaitUntilSent(*link)) {
        CommandLine::PrintError(
            Messages::Send({ SendProblem::Reason::LineFailed, {}, true, frame->height() },
                           link->LastProblem(), Messages::Reader::CommandLine));
        return ExitStatus::kDeviceGone;
    }
    progress.Finish();
    return ExitStatus::kDone;
}
