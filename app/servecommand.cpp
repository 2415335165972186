/*
 * Runs the service that owns one serial display and shows what producers hand it over the local
 * socket, HTTP and MQTT. RunServeCommand first turns the command line into a ServeRequest:
 * ReadServeArguments passes a SourceCommand to send's own parser, which calls back to read the
 * door options and the first source. Each of these readers returns a problem in words, and an
 * empty string means it went well. The first source is then test-drawn, the service started, the
 * doors opened and the event loop entered, in that order, so that a bad argument or source ends
 * the program before the serial line is touched. From then on, events from the service and the
 * MQTT door become lines on standard error.
 */
#include "servecommand.h"

#include "commandline.h"
#include "exitstatus.h"
#include "quitonsignal.h"
#include "sendoptions.h"

#include "engine/framesize.h"
#include "messages/messages.h"
#include "messages/sourcemessages.h"
#include "resources/version.h"
#include "send/displayprofile.h"
#include "send/sourcekinds.h"
#include "send/sourcepicture.h"
#include "serial/porturl.h"
#include "service/bearertoken.h"
#include "service/displayservice.h"
#include "service/httpdoor.h"
#include "service/localdoor.h"
#include "service/mqttdoor.h"
#include "service/secretfile.h"
#include "service/suspendwatch.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <memory>
#include <optional>
#include <variant>

using CommandLine::PrintError;

namespace {

// The context of these words, named so that lupdate finds them.
struct ServeText
{
    // The macro adds a static tr() with this struct as its context, which lets the free functions
    // below translate without being members of a QObject.
    Q_DECLARE_TR_FUNCTIONS(ServeText)
};

// Each name is used both to declare the option in ReadServeArguments and to look it up in the
// readers. QCommandLineParser finds options by name, so a spelling that differed would compile and
// then read as not given.
const QString kHttp = QStringLiteral("http");
const QString kTokenFile = QStringLiteral("token-file");
const QString kMqtt = QStringLiteral("mqtt");
const QString kMqttUser = QStringLiteral("mqtt-user");
const QString kMqttPasswordFile = QStringLiteral("mqtt-password-file");
const QString kMqttTls = QStringLiteral("mqtt-tls");
const QString kMqttCa = QStringLiteral("mqtt-ca");
const QString kMqttPrefix = QStringLiteral("mqtt-prefix");
const QString kName = QStringLiteral("name");
const QString kHaDiscovery = QStringLiteral("ha-discovery");

// What `morvane serve` was asked to do, every argument checked.
struct ServeRequest
{
    // Filled in two steps: the readOwn callback sets name and http, and ReadServeArguments copies
    // the rest once the parser has returned.
    DisplayOptions display;
    bool quiet = false;
    // Set only from an address that parsed. Left empty, OpenHttpDoor makes no door and counts that
    // as success.
    std::optional<HttpDoor::Address> http;
    QByteArray token; // empty: none asked
    // Assigned at the very end of ReadMqtt, so it holds either fully checked settings or nothing.
    std::optional<MqttDoor::Settings> mqtt;
    std::optional<Source> source; // shown first
    // Rotation and mirror in here stay neutral, because those of --rotate and --mirror belong to
    // the display.
    SourceLook look;
};

// The HTTP door, from --http or the display's profile: beyond this machine only with a token.
QString ReadHttp(const QCommandLineParser &parser, const DisplayProfile::Read &profile,
                 ServeRequest &serve)
{
    // The option wins over the profile, and the profile over the systemd credential, which is
    // looked for only while no file is named.
    QString tokenFile = parser.isSet(kTokenFile) ? parser.value(kTokenFile) : profile.tokenFile;
    // Under systemd, a token handed over as a credential (LoadCredential=token:FILE), readable
    // by the service's own user only.
    const QString credentials = qEnvironmentVariable("CREDENTIALS_DIRECTORY");
    if (tokenFile.isEmpty() && !credentials.isEmpty()
        && QFileInfo::exists(credentials + QStringLiteral("/token")))
        tokenFile = credentials + QStringLiteral("/token");
    // The text is kept beside the parsed address because messages quote it, here and in
    // OpenHttpDoor.
    serve.display.http = parser.isSet(kHttp) ? parser.value(kHttp) : profile.display.http;
    if (serve.display.http.isEmpty()) {
        // The file may come from the option, the profile or the credential; from whichever it is,
        // a token file without an address is refused and not ignored.
        if (!tokenFile.isEmpty())
            return ServeText::tr("--token-file goes with --http.");
        return {};
    }
    serve.http = HttpDoor::ParseAddress(serve.display.http);
    if (!serve.http)
        return ServeText::tr("--http \"%1\" is not valid: give a port (8080, this machine only) "
                             "or an address and a port (192.168.1.5:8080, [::]:8080).")
            .arg(serve.display.http);
    if (tokenFile.isEmpty()) {
        if (!serve.http->host.isLoopback())
            return ServeText::tr("--http %1 is open beyond this machine: give --token-file FILE "
                                 "too.")
                .arg(serve.display.http);
        return {};
    }
    const BearerToken::Read read = BearerToken::FromFile(tokenFile);
    // The cases return on their own and there is no default, so a compiler that warns about
    // unhandled enumerators can point here when a problem is added.
    switch (read.problem) {
    case BearerToken::Read::Problem::None:
        serve.token = read.token;
        return {};
    case BearerToken::Read::Problem::Unreadable:
        return ServeText::tr("--token-file %1 cannot be read (%2).").arg(tokenFile, read.detail);
    // The mode is printed in octal, padded to three digits, as chmod writes it: 420 in decimal
    // comes out as 644.
    case BearerToken::Read::Problem::OpenToOthers:
        return ServeText::tr("--token-file %1 may be read by others (mode %2): chmod 600 %1.")
            .arg(tokenFile)
            .arg(read.mode, 3, 8, QLatin1Char('0'));
    case BearerToken::Read::Problem::TooShort:
        return ServeText::tr("--token-file %1 holds no token of %2 to %3 characters on its first "
                             "line (head -c 24 /dev/urandom | base64 makes one).")
            .arg(tokenFile)
            .arg(BearerToken::kMinBytes)
            .arg(BearerToken::kMaxBytes);
    }
    return {};
}

// A password's file: its first line, the file readable by its owner only. Opened once and
// asked about through the same descriptor, so the file checked is the file read.
QString ReadPasswordFile(const QString &path, QByteArray &password)
{
    constexpr qsizetype kMaxBytes = 65535; // MQTT's longest password
    // The two extra bytes leave room for "\r\n" after the longest password: 65535 + 2 = 65537
    // bytes.
    const SecretFile::Read file = SecretFile::FromFile(path, kMaxBytes + 2);
    switch (file.problem) {
    case SecretFile::Read::Problem::None:
        break;
    case SecretFile::Read::Problem::Unreadable:
        return ServeText::tr("--mqtt-password-file %1 cannot be read (%2).").arg(path, file.detail);
    case SecretFile::Read::Problem::OpenToOthers:
        return ServeText::tr("--mqtt-password-file %1 may be read by others (mode %2): chmod 600 "
                             "%1.")
            .arg(path)
            .arg(file.mode, 3, 8, QLatin1Char('0'));
    }
    const QByteArray &bytes = file.bytes;
    // A file without a newline is all password. With "secret\r\nnote" the newline is at index 7,
    // left(7) gives "secret\r", and dropping the carriage return leaves "secret". Spaces are kept,
    // as they may be part of the password.
    const qsizetype newline = bytes.indexOf('\n');
    password = newline < 0 ? bytes : bytes.left(newline);
    if (password.endsWith('\r'))
        password.chop(1);
    // Only the first line counts: a file that starts with an empty line is refused even if a
    // password follows on the second.
    if (password.isEmpty() || password.size() > kMaxBytes)
        return ServeText::tr("--mqtt-password-file %1 holds no password on its first line.")
            .arg(path);
    return {};
}

// The MQTT door's settings from --mqtt and the options that go with it.
QString ReadMqtt(const QCommandLineParser &parser, const DisplayProfile::Read &profile,
                 const QString &device, ServeRequest &serve)
{
    // Without --mqtt, an option that only makes sense with it is refused by name, so a forgotten
    // --mqtt does not go unnoticed. A display name in the profile is no reason to complain, since
    // the profile also serves without MQTT.
    if (!parser.isSet(kMqtt)) {
        for (const QString &option :
             { kMqttUser, kMqttPasswordFile, kMqttTls, kMqttCa, kMqttPrefix, kName, kHaDiscovery })
            if (parser.isSet(option))
                return ServeText::tr("--%1 goes with --mqtt.").arg(option);
        return {};
    }
    // Built in a local and handed to serve only when every check has passed.
    MqttDoor::Settings mqtt;
    if (!MqttDoor::ParseBroker(parser.value(kMqtt), mqtt))
        return ServeText::tr("--mqtt \"%1\" is not valid: give the broker's host, and a port "
                             "after a colon if it is not 1883 (broker.lan, 192.168.1.5:1884, "
                             "[::1]:1883).")
            .arg(parser.value(kMqtt));
    mqtt.user = parser.value(kMqttUser);
    QString passwordFile = parser.value(kMqttPasswordFile);
    // Under systemd, a password handed over as a credential (LoadCredential=mqtt-password:FILE).
    const QString credentials = qEnvironmentVariable("CREDENTIALS_DIRECTORY");
    // The credential is taken only when a user is given. A unit that passes one without
    // --mqtt-user therefore does not run into the refusal below, which is left for a
    // --mqtt-password-file given by hand.
    if (passwordFile.isEmpty() && !mqtt.user.isEmpty() && !credentials.isEmpty()
        && QFileInfo::exists(credentials + QStringLiteral("/mqtt-password")))
        passwordFile = credentials + QStringLiteral("/mqtt-password");
    if (!passwordFile.isEmpty()) {
        if (mqtt.user.isEmpty())
            return ServeText::tr("--mqtt-password-file goes with --mqtt-user.");
        if (const QString problem = ReadPasswordFile(passwordFile, mqtt.password);
            !problem.isEmpty())
            return problem;
    }
    mqtt.tls = parser.isSet(kMqttTls);
    mqtt.caFile = parser.value(kMqttCa);
    // Tested before the file itself, so that a certificate given without TLS is reported as the
    // missing option and not as a file problem.
    if (!mqtt.caFile.isEmpty() && !mqtt.tls)
        return ServeText::tr("--mqtt-ca goes with --mqtt-tls.");
    // Checked now so that an unreadable file is a usage problem at the start, not a failed
    // connection once the service runs.
    if (!mqtt.caFile.isEmpty() && !QFileInfo(mqtt.caFile).isReadable())
        return ServeText::tr("--mqtt-ca %1 cannot be read.").arg(mqtt.caFile);
    // The default stands in only when the option is absent. An empty --mqtt-prefix is kept as
    // given and left to ValidPrefix to judge.
    mqtt.names.prefix
        = parser.isSet(kMqttPrefix) ? parser.value(kMqttPrefix) : QStringLiteral("morvane");
    if (!MqttTopics::ValidPrefix(mqtt.names.prefix))
        return ServeText::tr("--mqtt-prefix \"%1\" is not valid: give one or more levels of "
                             "letters, digits, '_', '-' and '.' joined by '/' (home/displays); "
                             "no '+', '#' or empty level.")
            .arg(mqtt.names.prefix);
    // The name comes from --name, else from the profile, else from the device.
    if (parser.isSet(kName)) {
        mqtt.names.name = parser.value(kName);
    } else {
        mqtt.names.name = profile.display.name.isEmpty() ? MqttTopics::NameOfDevice(device)
                                                         : profile.display.name;
        // A name that did not come from --name is checked here, because the message further down
        // quotes an option the user never gave.
        if (!MqttTopics::ValidName(mqtt.names.name))
            return ServeText::tr("The device %1 gives no name for its MQTT topics: give one with "
                                 "--name (letters, digits, '_', '-' and '.').")
                .arg(device);
    }
    // Only a name from --name can fail here; one found in the other branch has already passed the
    // same check.
    if (!MqttTopics::ValidName(mqtt.names.name))
        return ServeText::tr("--name \"%1\" is not valid: give up to %2 letters, digits, '_', "
                             "'-' and '.' (no '/', '+' or '#'), and not \"all\", which every "
                             "display listens to.")
            .arg(mqtt.names.name)
            .arg(MqttTopics::kMaxLevelChars);
    mqtt.haDiscovery = parser.isSet(kHaDiscovery);
    serve.mqtt = mqtt;
    return {};
}

// The source shown first, as send takes it: one only, followed as its files change.
QString ReadSource(const SendRequest &request, ServeRequest &serve)
{
    // Pictures and texts are counted together, so two pictures, two texts, or one of each are all
    // refused.
    if (request.pictures.size() + request.texts.size() > 1)
        return ServeText::tr("Give one source to show first: one picture, one --text, or "
                             "--text-file, --pattern, --qr or --layout.");
    // The first kind that is set is taken, in the order of these branches. When none is,
    // serve.source stays empty and the service starts with nothing to show, which sourceOptional
    // allows.
    if (!request.pictures.isEmpty()) {
        const QString &name = request.pictures.first();
        if (name != QLatin1String("-")) {
            serve.source = Source::Picture(PictureFile::FromPath(name));
        } else {
            QFile in;
            in.open(stdin, QIODevice::ReadOnly);
            // Reading one byte more than allowed tells a full input from one that is too long:
            // 67108864 bytes pass, while 67108865 are refused without reading the rest.
            const QByteArray bytes = in.read(kMaxInputBytes + 1);
            if (bytes.size() > kMaxInputBytes)
                return SendText::tr("Standard input holds more than %1 MiB: that is no picture "
                                    "to send.")
                    .arg(kMaxInputBytes / (1024 * 1024));
            // The bytes themselves go into the source, since standard input has no path to open
            // again later.
            serve.source = Source::PictureData(bytes, SendText::tr("standard input"));
        }
    } else if (!request.texts.isEmpty()) {
        serve.source = Source::Text(request.texts.first(), request.style);
    } else if (!request.textFile.isEmpty()) {
        serve.source = Source::TextFile(request.textFile, request.style);
    } else if (request.pattern) {
        serve.source = Source::Pattern(*request.pattern);
    } else if (request.qr) {
        serve.source = Source::Qr(*request.qr);
    } else if (!request.layout.isEmpty()) {
        serve.source = Source::Layout(request.layout, request.valuesFile, request.settingsOfLayout);
    }
    // Turned and mirrored as the display is mounted, not on top of that.
    serve.look.choice = request.choice;
    // ReadServeArguments gives request.choice.rotation to the display, and CheckSource adds the
    // two together. Left in here as well, --rotate 90 would be drawn at 90 + 90 = 180 degrees.
    serve.look.choice.rotation = 0;
    serve.look.choice.mirror = false;
    serve.look.tone = request.tone;
    return {};
}

// Returns the checked request, or the exit status when the program should end. The readOwn
// callback writes into the local serve by reference while ReadSendArguments runs, so it must not
// be kept or called after this function has returned.
std::variant<ServeRequest, int> ReadServeArguments(int argc, char *argv[])
{
    ServeRequest serve;
    SourceCommand command;
    command.word = QStringLiteral("serve");
    command.description = ServeText::tr(
        "Owns the display and shows what producers hand it: `morvane send --port DEVICE` hands "
        "its frames over, and with --http, POST /text, /picture, /pattern, /qr, /layout and "
        "/values; the newest wins. Goes on when the device goes away, and sends the current "
        "frame again when it is back. Ends after the frame in progress on Ctrl-C or SIGTERM. "
        "The source options give what is shown first; a file it is drawn from is followed.");
    command.picturesHelp
        = ServeText::tr("A picture to show first (BMP, GIF, JPEG, PNG, WebP or SVG).");
    command.own = {
        { kHttp,
          ServeText::tr("Take sources over HTTP too, on PORT of this machine only, or on "
                        "ADDR:PORT (then --token-file is needed)."),
          QStringLiteral("[ADDR:]PORT") },
        { kTokenFile,
          ServeText::tr("HTTP: every request but the page's must carry the token in FILE (its "
                        "first line, 16 characters or more; the file chmod 600) as "
                        "\"Authorization: Bearer TOKEN\"."),
          QStringLiteral("FILE") },
        { kMqtt,
          ServeText::tr("Take sources over MQTT too, from the broker at HOST (port 1883, or "
                        "8883 with --mqtt-tls): PREFIX/NAME/text, /picture, /layout, /values, "
                        "/pattern, /qr and the same under PREFIX/all/; the state is published "
                        "on PREFIX/NAME/state."),
          QStringLiteral("HOST[:PORT]") },
        { kMqttUser, ServeText::tr("MQTT: log in to the broker as USER."), QStringLiteral("USER") },
        { kMqttPasswordFile,
          ServeText::tr("MQTT: the password is the first line of FILE (chmod 600); never on "
                        "the command line."),
          QStringLiteral("FILE") },
        { kMqttTls,
          ServeText::tr("MQTT: connect over TLS, the broker's certificate checked against the "
                        "system's authorities (or --mqtt-ca) and its host name.") },
        { kMqttCa,
          ServeText::tr("MQTT: the authority's certificate (PEM) the broker's is "
                        "checked against."),
          QStringLiteral("FILE") },
        { kMqttPrefix, ServeText::tr("MQTT: the topics' first levels (default morvane)."),
          QStringLiteral("PREFIX") },
        { kName,
          ServeText::tr("MQTT: the display's name in its topics (default the display's name "
                        "from --display, else the device's base name)."),
          QStringLiteral("NAME") },
        { kHaDiscovery,
          ServeText::tr("MQTT: publish Home Assistant discovery configs under homeassistant/: "
                        "a text, the frame as an image and a sensor of frames sent.") },
    };
    // --watch is not needed here, because RunServeCommand always shows the first source with
    // Follow::Yes.
    command.notTaken
        = { QStringLiteral("output"), QStringLiteral("interval"), QStringLiteral("loop"),
            QStringLiteral("frame"),  QStringLiteral("watch"),    QStringLiteral("preview") };
    // CheckSource and RunServeCommand both test for an empty source because of this.
    command.sourceOptional = true;
    command.help = {
        { QStringLiteral("port"), ServeText::tr("Serial device of the display.") },
        { QStringLiteral("quiet"),
          ServeText::tr("Print no line for each frame sent; problems still.") },
        { QStringLiteral("rotate"),
          ServeText::tr("The display is mounted turned clockwise: 0, 90, 180 or 270.") },
        { QStringLiteral("mirror"),
          ServeText::tr("The display is seen from behind: left and right swapped.") },
        { QStringLiteral("text"),
          ServeText::tr("Show TEXT first, black on white (\\n or a line break starts a new "
                        "line; - reads it from standard input).") },
        { QStringLiteral("text-file"),
          ServeText::tr("Show the text of FILE (UTF-8) first, and again each time the file "
                        "changes.") },
    };
    // Runs inside ReadSendArguments, before the fields of serve.display are copied below. That is
    // why the device is passed to ReadMqtt from request.port and not from serve.display.device,
    // which is still empty.
    command.readOwn = [&](const QCommandLineParser &parser, SendRequest &request) {
        // Must come first: request.port is dereferenced for ReadMqtt further down, and again
        // without a test after the parser returns.
        if (!request.port)
            return ServeText::tr("Name the display's serial device with --port, or the display "
                                 "with --display.");
        // Read once more for what only serve takes from it; send's options took theirs.
        DisplayProfile::Read profile;
        // Without --display the profile stays default-constructed, and the readers take its empty
        // fields as not given.
        if (parser.isSet(QStringLiteral("display"))) {
            profile = DisplayProfile::Load(parser.value(QStringLiteral("display")));
            serve.display.name = profile.display.name;
        }
        if (const QString problem = ReadHttp(parser, profile, serve); !problem.isEmpty())
            return problem;
        if (const QString problem = ReadMqtt(parser, profile, *request.port, serve);
            !problem.isEmpty())
            return problem;
        // Last, because it may wait for and read a whole picture from standard input; a wrong door
        // option is said before that.
        return ReadSource(request, serve);
    };
    const std::variant<SendRequest, int> read = ReadSendArguments(argc, argv, &command);
    // The help or the problem has already been printed, so the status is only passed on.
    if (const int *status = std::get_if<int>(&read))
        return *status;
    const SendRequest &request = std::get<SendRequest>(read);
    DisplayOptions &d = serve.display;
    d.device = *request.port;
    d.settings = request.settings;
    d.frame = request.frame;
    d.invert = request.invert;
    // Taken from request and not from serve.look, where ReadSource has set the rotation to 0 and
    // the mirror to false.
    d.rotation = request.choice.rotation;
    d.mirror = request.choice.mirror;
    d.rowDelayMs = request.rowDelayMs;
    d.pace = request.pace;
    serve.quiet = request.quiet;
    return serve;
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
        // A port reached by URL is a connection and not a device on this machine, so it gets a
        // message that does not speak of unplugging.
        if (IsPortUrl(display.device)) {
            PrintError(ServeText::tr("The connection to the port %1 was lost (%2). The frames "
                                     "wait for it, and the service connects again every second.")
                           .arg(display.device, event.link.osError));
            return;
        }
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
        // --quiet silences this line only; the other events are printed regardless. The time is
        // given in seconds with two decimals, 1234 ms as 1.23, and the checksum as eight hex
        // digits with leading zeros, 0x1a2b as 00001a2b.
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
    // Starting without a source is allowed, so there is nothing to check.
    if (!request.source)
        return ExitStatus::kDone;
    SourceFrame frame;
    // The source is drawn no larger than SourcePicture's own size, even when the display's frame
    // is. The casts give std::min two ints to compare.
    frame.area = QSize(std::min(request.display.frame.width(), int(SourcePicture::kWidth)),
                       std::min(request.display.frame.height(), int(SourcePicture::kHeight)));
    frame.choice = request.look.choice;
    // The mount's rotation and the source's add up within one turn: 270 + 90 gives 0. With a look
    // from ReadSource the second term is 0, so the sum is the display's rotation.
    frame.choice.rotation = (request.display.rotation + frame.choice.rotation) % 360;
    frame.choice.mirror = request.display.mirror;
    frame.tone = request.look.tone;
    // Only success or failure matters here and the drawing is dropped. RunServeCommand hands the
    // source itself to the service once that is running.
    const DrawnSource drawn = DrawSource(*request.source, frame);
    if (drawn.Ok())
        return ExitStatus::kDone;
    PrintError(SourceMessage(drawn.problem, Messages::Reader::CommandLine));
    // A picture that fails has an exit status of its own; a text, pattern, code or layout that
    // fails counts as a usage problem.
    return request.source->IsPicture() ? ExitStatus::kPicture : ExitStatus::kUsage;
}

// Where the HTTP door listens, and who may use it.
void SayHttp(const HttpDoor &http, const ServeRequest &request)
{
    // Asked of the door and not of the request, so the line names the address it reports listening
    // on.
    const HttpDoor::Address at = http.Listening();
    const QString host = at.host.protocol() == QAbstractSocket::IPv6Protocol
        ? QStringLiteral("[%1]").arg(at.host.toString())
        : at.host.toString();
    const QString url = QStringLiteral("http://%1:%2/").arg(host).arg(at.port);
    // No token implies a loopback address here, as ReadHttp refuses the other case.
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
    // A door nobody asked for is no failure. http stays null, and RunServeCommand tests that
    // before it calls SayHttp.
    if (!request.http)
        return true;
    http = std::make_unique<HttpDoor>(service);
    // Set before Listen, so that no request can be accepted while the door does not yet ask for
    // the token.
    if (!request.token.isEmpty())
        http->RequireToken(request.token);
    if (http->Listen(*request.http))
        return true;
    PrintError(ServeText::tr("HTTP cannot listen on %1 (%2).")
                   .arg(request.display.http, http->ListenError()));
    return false;
}

// The MQTT door's events, a line each.
void SayMqtt(const MqttDoor::Event &event, const MqttDoor::Settings &mqtt)
{
    using Kind = MqttDoor::Event::Kind;
    const QString broker = QStringLiteral("%1:%2").arg(mqtt.host).arg(mqtt.Port());
    switch (event.kind) {
    case Kind::Connected:
        // With an empty last level the topic ends in '/', which chopped(1) removes before "/+" is
        // added: prefix morvane and name desk print as morvane/desk/+.
        PrintError(
            ServeText::tr("MQTT: connected to %1; listening on %2/+ and %3/+.")
                .arg(broker, mqtt.names.Topic({}).chopped(1), mqtt.names.AllTopic({}).chopped(1)));
        return;
    case Kind::Unreachable:
        PrintError(ServeText::tr("MQTT: the broker %1 cannot be reached (%2); the service tries "
                                 "again, and shows what the other doors hand it meanwhile.")
                       .arg(broker, event.detail));
        return;
    case Kind::Refused:
        PrintError(ServeText::tr("MQTT: the broker %1 refused the connection (%2); check "
                                 "--mqtt-user and --mqtt-password-file. The service tries again.")
                       .arg(broker, event.detail));
        return;
    case Kind::Lost:
        PrintError(ServeText::tr("MQTT: the connection to %1 broke (%2); the service connects "
                                 "again.")
                       .arg(broker, event.detail));
        return;
    case Kind::BadPayload:
        PrintError(ServeText::tr("MQTT: nothing shown from %1: %2").arg(event.topic, event.detail));
        return;
    }
}

// The MQTT door started when asked for; a broker not there yet is tried again, not an end.
bool OpenMqttDoor(DisplayService &service, const ServeRequest &request,
                  std::unique_ptr<MqttDoor> &mqtt)
{
    if (!request.mqtt)
        return true;
    mqtt = std::make_unique<MqttDoor>(service, *request.mqtt);
    // Connected before Open so that no event of the first attempt is missed. The lambda holds its
    // own copy of the settings, and with the door as context the connection ends when the door
    // does.
    QObject::connect(
        mqtt.get(), &MqttDoor::Told, mqtt.get(),
        [settings = *request.mqtt](const MqttDoor::Event &event) { SayMqtt(event, settings); });
    if (mqtt->Open())
        return true;
    PrintError(ServeText::tr("MQTT cannot start (%1).").arg(mqtt->Problem()));
    return false;
}

// The local door open, or why not said.
bool OpenLocalDoor(LocalDoor &door)
{
    if (door.Open())
        return true;
    // Whatever the kind, the function goes on to return false; the switch only chooses the words.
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

// Returns the program's exit status. The order of the steps matters: arguments, test drawing,
// handlers, serial line, doors, first source, event loop.
int RunServeCommand(int argc, char *argv[])
{
    // Any source may be a text, so the service draws off screen and needs no display.
    const std::unique_ptr<QCoreApplication> app = CommandLine::MakeApplication(argc, argv, true);
    // Home Assistant shows the version of the program behind a display.
    QCoreApplication::setApplicationVersion(QLatin1String(Version::kText));

    const std::variant<ServeRequest, int> read = ReadServeArguments(argc, argv);
    if (const int *status = std::get_if<int>(&read))
        return *status;
    // A reference into read, which the event handlers below use as well, so read has to live until
    // the event loop has ended.
    const ServeRequest &request = std::get<ServeRequest>(read);

    DisplayService service(request.display);
    // The service exists by now but has not been started, so a source that cannot be drawn ends
    // the program with the line untouched.
    if (const int status = CheckSource(request); status != ExitStatus::kDone)
        return status;
    // Connected before Start, so that events raised while starting are printed too.
    QObject::connect(&service, &DisplayService::Told, app.get(), [&](const ServiceEvent &event) {
        Say(event, request.display, request.quiet);
    });
    // The first signal ends the service after the frame in progress; a second at once. Caught
    // from here on, before "Serving" is said: whoever waits for that line may stop the service
    // the moment it reads it, and must get the clean end (the socket removed, MQTT told).
    QuitOnSignal signal;
    int caught = 0;
    QObject::connect(&signal, &QuitOnSignal::Caught, app.get(), [&] {
        // The first signal makes caught 1 and asks the service to end, which leads to Stopped and
        // status 0. A second makes it 2 and leaves the event loop at once with kInterrupted.
        if (++caught > 1)
            QCoreApplication::exit(ExitStatus::kInterrupted);
        else
            service.End();
    });
    QObject::connect(&service, &DisplayService::Stopped, app.get(),
                     [] { QCoreApplication::exit(0); });
    if (!service.Start()) {
        PrintError(Messages::Link(service.StartProblem(), Messages::Reader::CommandLine));
        return ExitStatus::kPort;
    }
    // The doors are declared after the service they refer to, so they are destroyed before it on
    // every way out of this function.
    LocalDoor door(service);
    std::unique_ptr<HttpDoor> http;
    std::unique_ptr<MqttDoor> mqtt;
    // The local door goes first: if another serve owns the display, evaluation stops there and
    // neither HTTP nor MQTT is opened.
    if (!OpenLocalDoor(door) || !OpenHttpDoor(service, request, http)
        || !OpenMqttDoor(service, request, mqtt))
        return ExitStatus::kPort;
    // Said only once all requested doors are open, so a producer that waits for this line can
    // connect right away.
    PrintError(ServeText::tr("Serving %1 (%2x%3, %4): morvane send --port %1 hands its frames "
                             "over.")
                   .arg(request.display.device)
                   .arg(request.display.frame.width())
                   .arg(request.display.frame.height())
                   .arg(request.display.settings));
    if (http)
        SayHttp(*http, request);

    // After a suspend the display may no longer show the current frame, so it is sent again.
    SuspendWatch suspend;
    QObject::connect(&suspend, &SuspendWatch::Resumed, &service, &DisplayService::Resend);

    // Without a source nothing is shown until a producer hands something in.
    if (request.source)
        service.Show(*request.source, request.look, ServeText::tr("the command line"),
                     SendSession::Follow::Yes);
    // Returns what was passed to QCoreApplication::exit: 0 after a clean stop, kInterrupted after
    // a second signal.
    return app->exec();
}
