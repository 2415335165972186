#include "servecommand.h"

#include "commandline.h"
#include "exitstatus.h"
#include "quitonsignal.h"
#include "sendoptions.h"

#include "engine/framesize.h"
#include "messages/messages.h"
#include "messages/sourcemessages.h"
#include "send/sourcekinds.h"
#include "serial/portsettings.h"
#include "service/bearertoken.h"
#include "service/displayservice.h"
#include "service/httpdoor.h"
#include "service/localdoor.h"
#include "service/suspendwatch.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>

#include <memory>
#include <optional>
#include <variant>

using CommandLine::PrintError;

namespace {

// The context of these words, named so that lupdate finds them.
struct ServeText
{
    Q_DECLARE_TR_FUNCTIONS(ServeText)
};

QCommandLineOption Option(const char *name, const QString &help, const char *value = nullptr,
                          const char *byDefault = nullptr)
{
    return QCommandLineOption(QString::fromLatin1(name), help,
                              value ? QString::fromLatin1(value) : QString(),
                              byDefault ? QString::fromLatin1(byDefault) : QString());
}

// The options of `morvane serve`, in the order the help lists them: the display, the doors,
// then the source shown first (as send takes it).
struct ServeOptions
{
    const QCommandLineOption port
        = Option("port", ServeText::tr("Serial device of the display."), "DEVICE");
    const QCommandLineOption settings = Option(
        "settings",
        SendText::tr("Port settings: baud rate, parity, data bits, stop bits (default: %1).")
            .arg(DefaultSettingsText()),
        "SETTINGS");
    const QCommandLineOption size = CommandLine::FrameSizeOption();
    const QCommandLineOption invert
        = Option("invert", SendText::tr("Send a black dot as 1 (the inverted mode)."));
    const QCommandLineOption rotate = Option(
        "rotate", ServeText::tr("The display is mounted turned clockwise: 0, 90, 180 or 270."),
        "DEGREES");
    const QCommandLineOption mirror = Option(
        "mirror", ServeText::tr("The display is seen from behind: left and right swapped."));
    const QCommandLineOption rowDelay = Option(
        "row-delay", SendText::tr("Pause after each row, in milliseconds (0 to 1000; default 0)."),
        "MS");
    const QCommandLineOption quiet
        = Option("quiet", ServeText::tr("Print no line for each frame sent; problems still."));
    const QCommandLineOption http
        = Option("http",
                 ServeText::tr("Take sources over HTTP too, on PORT of this machine only, or on "
                               "ADDR:PORT (then --token-file is needed)."),
                 "[ADDR:]PORT");
    const QCommandLineOption tokenFile
        = Option("token-file",
                 ServeText::tr("HTTP: every request but the page's must carry the token in FILE "
                               "(its first line, 16 characters or more; the file chmod 600) as "
                               "\"Authorization: Bearer TOKEN\"."),
                 "FILE");

    const QCommandLineOption text = Option(
        "text",
        ServeText::tr("Show TEXT first, black on white (\\n or a line break starts a new line)."),
        "TEXT");
    const QCommandLineOption textFile
        = Option("text-file",
                 ServeText::tr("Show the text of FILE (UTF-8) first, and again each time the "
                               "file changes."),
                 "FILE");
    const QCommandLineOption pattern = Option(
        "pattern",
        ServeText::tr("Show a test pattern first: checker, stripes, border, grid, ramp, corners, "
                      "black or white."),
        "NAME");
    const QCommandLineOption convert
        = Option("convert",
                 SendText::tr("How dots become black: exact (only pure black, the default), "
                              "threshold[=N], floyd, atkinson or bayer."),
                 "HOW", "exact");
    const QCommandLineOption fit = Option("fit",
                                          SendText::tr("Placement in the frame: actual (the "
                                                       "default), fit, fill or stretch."),
                                          "HOW", "actual");
    const QCommandLineOption brightness
        = Option("brightness",
                 SendText::tr("Converted modes: brighter or darker, -100 to 100 (default 0; "
                              "each 25 doubles or halves the light)."),
                 "N", "0");
    const QCommandLineOption contrast = Option(
        "contrast",
        SendText::tr("Converted modes: more or less contrast, -100 to 100 (default 0)."), "N", "0");
    const QCommandLineOption gamma
        = Option("gamma",
                 SendText::tr("Converted modes: gamma, 0.2 to 5 (default 1; above 1 lifts the "
                              "mid-tones)."),
                 "G", "1");
    const QCommandLineOption autoLevels
        = Option("auto-levels",
                 SendText::tr("Converted modes: stretch the picture's own range, its darkest "
                              "0.5 % of dots to black and brightest 0.5 % to white."));
    const QCommandLineOption align = Option(
        "align", SendText::tr("Text: left, centre (the default) or right."), "HOW", "centre");
    const QCommandLineOption fontSize
        = Option("font-size",
                 SendText::tr("Text: the font size in dots, %1 to %2 (default: the largest "
                              "that fits).")
                     .arg(Content::kMinTextSize)
                     .arg(Content::kMaxTextSize),
                 "DOTS");
    const QCommandLineOption font = Option(
        "font",
        SendText::tr("Text: the font family (default: %1).").arg(QStringLiteral("AR PL UMing CN")),
        "FAMILY");

    void AddTo(QCommandLineParser &parser) const
    {
        parser.addOptions(
            { port, settings, size, invert, rotate, mirror, rowDelay, quiet, http, tokenFile });
        parser.addOptions({ text, textFile, pattern, convert, fit, brightness, contrast, gamma,
                            autoLevels, align, fontSize, font });
        parser.addHelpOption();
    }
};

// What `morvane serve` was asked to do, every argument checked.
struct ServeRequest
{
    DisplayOptions display;
    bool quiet = false;
    std::optional<HttpDoor::Address> http;
    QByteArray token; // empty: none asked
    std::optional<Source> source; // shown first
    SourceLook look;
};

// Each check reads the parsed arguments into the request; a usage problem comes back in
// words, empty when there is none.
struct Reading
{
    const QCommandLineParser &parser;
    const ServeOptions &o;
    ServeRequest &request;

    bool Set(const QCommandLineOption &option) const { return parser.isSet(option); }
    QString Value(const QCommandLineOption &option) const { return parser.value(option); }

    QString Display() const;
    QString Http() const;
    QString Source() const;
    QString Look() const;
    QString Style(Content::TextStyle &style) const;
};

QString Reading::Display() const
{
    DisplayOptions &d = request.display;
    if (!Set(o.port))
        return ServeText::tr("Name the display's serial device with --port.");
    d.device = Value(o.port);
    if (Set(o.settings)) {
        const ParsedPortSettings parsed = ParsePortSettings(Value(o.settings));
        if (!parsed.settings)
            return Messages::Settings(parsed.problem);
        d.settings = Value(o.settings);
    }
    if (Set(o.size)) {
        const std::optional<QSize> frame = CommandLine::ParseFrameSize(Value(o.size));
        if (!frame)
            return CommandLine::FrameSizeProblem(Value(o.size));
        d.frame = *frame;
    }
    if (Set(o.rotate)) {
        const std::optional<int> degrees = Convert::ParseRotation(Value(o.rotate));
        if (!degrees)
            return SendText::tr("The rotation \"%1\" is not valid: give 0, 90, 180 or 270.")
                .arg(Value(o.rotate));
        d.rotation = *degrees;
    }
    if (Set(o.rowDelay)) {
        bool ok = false;
        d.rowDelayMs = Value(o.rowDelay).toInt(&ok);
        if (!ok || d.rowDelayMs < 0 || d.rowDelayMs > 1000)
            return SendText::tr("The row delay \"%1\" is not valid: give milliseconds from 0 to "
                                "1000.")
                .arg(Value(o.rowDelay));
    }
    d.invert = d.invert || Set(o.invert);
    d.mirror = d.mirror || Set(o.mirror);
    request.quiet = Set(o.quiet);
    if (Set(o.http))
        d.http = Value(o.http);
    return Http();
}

// The HTTP door: beyond this machine only with a token.
QString Reading::Http() const
{
    const QString &given = request.display.http;
    if (given.isEmpty()) {
        if (Set(o.tokenFile))
            return ServeText::tr("--token-file goes with --http.");
        return Source();
    }
    request.http = HttpDoor::ParseAddress(given);
    if (!request.http)
        return ServeText::tr("--http \"%1\" is not valid: give a port (8080, this machine only) "
                             "or an address and a port (192.168.1.5:8080, [::]:8080).")
            .arg(given);
    if (Set(o.tokenFile)) {
        const BearerToken::Read read = BearerToken::FromFile(Value(o.tokenFile));
        switch (read.problem) {
        case BearerToken::Read::Problem::None:
            request.token = read.token;
            break;
        case BearerToken::Read::Problem::Unreadable:
            return ServeText::tr("--token-file %1 cannot be read (%2).")
                .arg(Value(o.tokenFile), read.detail);
        case BearerToken::Read::Problem::OpenToOthers:
            return ServeText::tr("--token-file %1 may be read by others (mode %2): chmod 600 %1.")
                .arg(Value(o.tokenFile))
                .arg(read.mode, 3, 8, QLatin1Char('0'));
        case BearerToken::Read::Problem::TooShort:
            return ServeText::tr("--token-file %1 holds no token of %2 to %3 characters on its "
                                 "first line (head -c 24 /dev/urandom | base64 makes one).")
                .arg(Value(o.tokenFile))
                .arg(BearerToken::kMinBytes)
                .arg(BearerToken::kMaxBytes);
        }
    } else if (!request.http->host.isLoopback()) {
        return ServeText::tr("--http %1 is open beyond this machine: give --token-file FILE too.")
            .arg(given);
    }
    return Source();
}

// At most one source, as send takes it: a picture, a text, a text file or a pattern.
QString Reading::Source() const
{
    const QStringList pictures = parser.positionalArguments();
    int given = int(pictures.size());
    for (const QCommandLineOption *option : { &o.text, &o.textFile, &o.pattern })
        given += int(parser.values(*option).size());
    if (given > 1)
        return ServeText::tr("Give one source to show first: a picture, --text, --text-file or "
                             "--pattern.");
    Content::TextStyle style;
    if (const QString problem = Style(style); !problem.isEmpty())
        return problem;
    if (!pictures.isEmpty()) {
        const QString &name = pictures.first();
        if (name != QLatin1String("-")) {
            request.source = ::Source::Picture(PictureFile::FromPath(name));
        } else {
            QFile in;
            in.open(stdin, QIODevice::ReadOnly);
            const QByteArray bytes = in.read(kMaxInputBytes + 1);
            if (bytes.size() > kMaxInputBytes)
                return SendText::tr("Standard input holds more than %1 MiB: that is no picture "
                                    "to send.")
                    .arg(kMaxInputBytes / (1024 * 1024));
            request.source = ::Source::PictureData(bytes, SendText::tr("standard input"));
        }
    } else if (Set(o.text)) {
        const QString text = Content::Unescaped(Value(o.text));
        if (text.size() > kMaxTextChars)
            return SendText::tr("--text is longer than %1 characters.").arg(kMaxTextChars);
        if (text.trimmed().isEmpty())
            return SendText::tr("--text is empty: give the words to show.");
        request.source = ::Source::Text(text, style);
    } else if (Set(o.textFile)) {
        request.source = ::Source::TextFile(Value(o.textFile), style);
    } else if (Set(o.pattern)) {
        const std::optional<Content::Pattern> pattern = Content::ParsePattern(Value(o.pattern));
        if (!pattern)
            return SendText::tr("--pattern \"%1\" is not known: give checker, stripes, border, "
                                "grid, ramp, corners, black or white.")
                .arg(Value(o.pattern));
        request.source = ::Source::Pattern(*pattern);
    }
    return Look();
}

// A picture's conversion and tone, refused with a source that is no picture.
QString Reading::Look() const
{
    Convert::Choice &choice = request.look.choice;
    if (const auto mode = Convert::ParseMode(Value(o.convert)))
        choice = *mode;
    else
        return SendText::tr("The conversion \"%1\" is not valid: give exact, threshold, "
                            "threshold=N (N from 0 to 255), floyd, atkinson or bayer.")
            .arg(Value(o.convert));
    if (const auto placement = Convert::ParseFit(Value(o.fit)))
        choice.fit = *placement;
    else
        return SendText::tr("The placement \"%1\" is not valid: give actual, fit, fill or "
                            "stretch.")
            .arg(Value(o.fit));
    Convert::Tone &tone = request.look.tone;
    for (const QCommandLineOption *option : { &o.brightness, &o.contrast }) {
        const auto level = Convert::ParseToneLevel(Value(*option));
        if (!level)
            return SendText::tr("--%1 \"%2\" is not valid: give a whole number from -100 to "
                                "100.")
                .arg(option->names().constFirst(), Value(*option));
        (option == &o.brightness ? tone.brightness : tone.contrast) = *level;
    }
    if (const auto g = Convert::ParseGamma(Value(o.gamma)))
        tone.gamma = *g;
    else
        return SendText::tr("--gamma \"%1\" is not valid: give a number from 0.2 to 5, such as "
                            "1.8.")
            .arg(Value(o.gamma));
    tone.autoLevels = Set(o.autoLevels);
    const bool picture = request.source && request.source->IsPicture();
    for (const QCommandLineOption *option :
         { &o.convert, &o.fit, &o.brightness, &o.contrast, &o.gamma, &o.autoLevels }) {
        if (Set(*option) && !picture)
            return ServeText::tr("--%1 applies to a picture shown first.")
                .arg(option->names().constFirst());
        const bool toned = option != &o.convert && option != &o.fit;
        if (Set(*option) && toned && choice.mode == Convert::Mode::AsDrawn)
            return SendText::tr("--%1 changes the converted modes only; add --convert floyd (or "
                                "threshold, atkinson, bayer).")
                .arg(option->names().constFirst());
    }
    return {};
}

QString Reading::Style(Content::TextStyle &style) const
{
    for (const QCommandLineOption *option : { &o.align, &o.fontSize, &o.font }) {
        if (Set(*option) && !Set(o.text) && !Set(o.textFile))
            return SendText::tr("--%1 applies to --text only.").arg(option->names().constFirst());
    }
    if (const auto how = Content::ParseAlign(Value(o.align)))
        style.align = *how;
    else
        return SendText::tr("--align \"%1\" is not valid: give left, centre or right.")
            .arg(Value(o.align));
    if (Set(o.fontSize)) {
        bool ok = false;
        style.size = Value(o.fontSize).toInt(&ok);
        if (!ok || style.size < Content::kMinTextSize || style.size > Content::kMaxTextSize)
            return SendText::tr("--font-size \"%1\" is not valid: give dots from %2 to %3.")
                .arg(Value(o.fontSize))
                .arg(Content::kMinTextSize)
                .arg(Content::kMaxTextSize);
    }
    if (Set(o.font)) {
        const auto family = Content::InstalledFamily(Value(o.font));
        if (!family)
            return SendText::tr("--font \"%1\" is not installed (fc-list lists the fonts there "
                                "are).")
                .arg(Value(o.font));
        style.family = *family;
    }
    return {};
}

int Usage(const QString &problem)
{
    CommandLine::PrintUsageError(QStringLiteral("serve"), problem);
    return ExitStatus::kUsage;
}

std::variant<ServeRequest, int> ReadServeArguments(int argc, char *argv[])
{
    QCommandLineParser parser;
    parser.setApplicationDescription(ServeText::tr(
        "Owns the display and shows what producers hand it: `morvane send --port DEVICE` hands "
        "its frames over, and with --http, POST /text, /picture and /pattern; the newest wins. "
        "Goes on when the device goes away, and sends the current frame again when it is back. "
        "Ends after the frame in progress on Ctrl-C or SIGTERM."));
    parser.addPositionalArgument(
        QStringLiteral("PICTURE"),
        ServeText::tr("A picture to show first (BMP, GIF, JPEG or PNG), and again each time its "
                      "file changes."),
        QStringLiteral("[PICTURE]"));
    const ServeOptions options;
    options.AddTo(parser);
    if (!parser.parse(CommandLine::CommandArguments(argc, argv)))
        return Usage(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        CommandLine::PrintLine(CommandLine::CommandHelp(parser, QStringLiteral("serve")));
        return ExitStatus::kDone;
    }
    if (parser.isSet(QStringLiteral("help-all")))
        CommandLine::ShowHelpAll(parser, QStringLiteral("serve"), true);
    ServeRequest request;
    const Reading reading { parser, options, request };
    if (const QString problem = reading.Display(); !problem.isEmpty())
        return Usage(problem);
    return request;
}

// The service's events, one line each on standard error, as a journal keeps them.
void Say(const ServiceEvent &event, const DisplayOptions &display, bool quiet)
{
    using Kind = ServiceEvent::Kind;
    switch (event.kind) {
    case Kind::Waiting:
        PrintError(ServeText::tr("The serial port %1 is not there; the frames wait for it, and "
                                 "the service looks for it every second.")
                       .arg(display.device));
        return;
    case Kind::Lost:
        PrintError(ServeText::tr("The serial port %1 stopped working (%2): the device was "
                                 "unplugged or hung up. The frames wait for it, and the service "
                                 "looks for it every second.")
                       .arg(display.device, event.link.osError));
        return;
    case Kind::Refused:
        PrintError(ServeText::tr("%1 The service tries again every second.")
                       .arg(Messages::Link(event.link, Messages::Reader::CommandLine)));
        return;
    case Kind::Back:
        PrintError(ServeText::tr("The serial port %1 is back: the current frame goes out.")
                       .arg(display.device));
        return;
    case Kind::Resumed:
        PrintError(ServeText::tr("The machine woke from a suspend: the current frame goes out "
                                 "again."));
        return;
    case Kind::Sent:
        if (!quiet)
            PrintError(ServeText::tr("Frame %1 sent to %2 in %3 s (from %4), dots crc32 %5.")
                           .arg(event.frame)
                           .arg(display.device)
                           .arg(event.milliseconds / 1000.0, 0, 'f', 2)
                           .arg(event.origin)
                           .arg(event.crc, 8, 16, QLatin1Char('0')));
        return;
    case Kind::NoFrame:
        PrintError(
            ServeText::tr("Nothing shown from %1: %2")
                .arg(event.origin, SourceMessage(event.source, Messages::Reader::CommandLine)));
        return;
    }
}

// The source shown first, drawn before the line is touched: a wrong one is said at once.
int CheckSource(const ServeRequest &request)
{
    if (!request.source)
        return ExitStatus::kDone;
    SourceFrame frame;
    frame.area = QSize(std::min(request.display.frame.width(), int(SourcePicture::kWidth)),
                       std::min(request.display.frame.height(), int(SourcePicture::kHeight)));
    frame.choice = request.look.choice;
    frame.choice.rotation = (request.display.rotation + frame.choice.rotation) % 360;
    frame.choice.mirror = request.display.mirror;
    frame.tone = request.look.tone;
    const DrawnSource drawn = DrawSource(*request.source, frame);
    if (drawn.Ok())
        return ExitStatus::kDone;
    PrintError(SourceMessage(drawn.problem, Messages::Reader::CommandLine));
    return request.source->IsPicture() ? ExitStatus::kPicture : ExitStatus::kUsage;
}

// Where the HTTP door listens, and who may use it.
void SayHttp(const HttpDoor &http, const ServeRequest &request)
{
    const HttpDoor::Address at = http.Listening();
    const QString host = at.host.protocol() == QAbstractSocket::IPv6Protocol
        ? QStringLiteral("[%1]").arg(at.host.toString())
        : at.host.toString();
    const QString url = QStringLiteral("http://%1:%2/").arg(host).arg(at.port);
    if (request.token.isEmpty())
        PrintError(ServeText::tr("HTTP on %1, for this machine only.").arg(url));
    else if (at.host.isLoopback())
        PrintError(ServeText::tr("HTTP on %1, for this machine only; every request but the "
                                 "page's must carry the token (Authorization: Bearer).")
                       .arg(url));
    else
        PrintError(ServeText::tr("HTTP on %1, open to the network: every request but the page's "
                                 "must carry the token (Authorization: Bearer). The token goes "
                                 "unencrypted: use it on a network you trust.")
                       .arg(url));
}

// The HTTP door open when asked for, or why not said.
bool OpenHttpDoor(DisplayService &service, const ServeRequest &request,
                  std::unique_ptr<HttpDoor> &http)
{
    if (!request.http)
        return true;
    http = std::make_unique<HttpDoor>(service);
    if (!request.token.isEmpty())
        http->RequireToken(request.token);
    if (http->Listen(*request.http))
        return true;
    PrintError(ServeText::tr("HTTP cannot listen on %1 (%2).")
                   .arg(request.display.http, http->ListenError()));
    return false;
}

// The local door open, or why not said.
bool OpenLocalDoor(LocalDoor &door)
{
    if (door.Open())
        return true;
    const LocalDoor::Problem problem = door.LastProblem();
    switch (problem.kind) {
    case LocalDoor::Problem::Kind::None:
        break;
    case LocalDoor::Problem::Kind::NoFolder:
        PrintError(ServeText::tr("The folder %1 for the service's socket cannot be used (%2). It "
                                 "must be yours and closed to others (chmod 700).")
                       .arg(problem.path, problem.detail));
        break;
    case LocalDoor::Problem::Kind::Taken:
        PrintError(ServeText::tr("Another morvane serve (process %1) owns this display already "
                                 "(%2).")
                       .arg(problem.pid)
                       .arg(problem.path));
        break;
    case LocalDoor::Problem::Kind::CannotListen:
        PrintError(ServeText::tr("The service's socket %1 cannot be made (%2).")
                       .arg(problem.path, problem.detail));
        break;
    }
    return false;
}

} // namespace

int RunServeCommand(int argc, char *argv[])
{
    // Texts need the system's fonts, which Qt reaches through a window-system plugin: the one
    // that draws off screen, so that the service needs no display. What Qt remarks on while it
    // starts it (no XDG_RUNTIME_DIR under a system service) concerns desktop sessions.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(previous);
    QCoreApplication::setApplicationName(QStringLiteral("morvane"));
    Messages::InstallTranslations();

    const std::variant<ServeRequest, int> read = ReadServeArguments(argc, argv);
    if (const int *status = std::get_if<int>(&read))
        return *status;
    const ServeRequest &request = std::get<ServeRequest>(read);

    DisplayService service(request.display);
    if (const int status = CheckSource(request); status != ExitStatus::kDone)
        return status;
    QObject::connect(&service, &DisplayService::Told, &app, [&](const ServiceEvent &event) {
        Say(event, request.display, request.quiet);
    });
    if (!service.Start()) {
        PrintError(Messages::Link(service.StartProblem(), Messages::Reader::CommandLine));
        return ExitStatus::kPort;
    }
    LocalDoor door(service);
    std::unique_ptr<HttpDoor> http;
    if (!OpenLocalDoor(door) || !OpenHttpDoor(service, request, http))
        return ExitStatus::kPort;
    PrintError(ServeText::tr("Serving %1 (%2x%3, %4): morvane send --port %1 hands its frames "
                             "over.")
                   .arg(request.display.device)
                   .arg(request.display.frame.width())
                   .arg(request.display.frame.height())
                   .arg(request.display.settings));
    if (http)
        SayHttp(*http, request);

    // The first signal ends the service after the frame in progress; a second at once.
    QuitOnSignal signal;
    int caught = 0;
    QObject::connect(&signal, &QuitOnSignal::Caught, &app, [&] {
        if (++caught > 1)
            QCoreApplication::exit(ExitStatus::kInterrupted);
        else
            service.End();
    });
    QObject::connect(&service, &DisplayService::Stopped, &app, [] { QCoreApplication::exit(0); });
    SuspendWatch suspend;
    QObject::connect(&suspend, &SuspendWatch::Resumed, &service, &DisplayService::Resend);

    if (request.source)
        service.Show(*request.source, request.look, ServeText::tr("the command line"),
                     SendSession::Follow::Yes);
    return app.exec();
}
