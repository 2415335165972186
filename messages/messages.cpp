/*
 * Turns the problem records of the engine, the serial line and the settings file into finished
 * sentences. Send() deals with a bad size box itself and leaves a failed line to Link(), which
 * tries UrlLink() for a port named by URL, then takes CommandLineLink() or its own window wording.
 * Settings(), Refusal(), PortUrl() and FieldName() supply the parts set into those sentences. The
 * class keeps no state, but each text is translated at the moment it is made, so
 * InstallTranslations() has to run before the first message that should appear in the user's
 * language.
 */
#include "messages.h"

#include "content/pattern.h"
#include "convert/conversion.h"
#include "engine/framesize.h"
#include "serial/urlport.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <algorithm>
#include <climits>

namespace {

// Serves both size boxes: the caller passes the box's name, already translated, and its limits, so
// the width and the height are told in the same words.
QString BoxProblem(const QString &box, int min, int max, const std::string &typed)
{
    const QString text = QString::fromStdString(typed);
    // A blank box gets its own sentence, because quoting it would only show a pair of quotes with
    // nothing readable between them.
    if (FrameSize::IsBlank(typed))
        return Messages::tr("The %1 must hold a whole number from %2 to %3; it is empty.")
            .arg(box)
            .arg(min)
            .arg(max);
    // The typed text goes in last. Each single arg() replaces the lowest marker left in the whole
    // string, so a typed "%3" put in before the limits would itself be replaced by a number.
    return Messages::tr("The %1 must hold a whole number from %2 to %3; it holds \"%4\".")
        .arg(box)
        .arg(min)
        .arg(max)
        .arg(text);
}

} // namespace

// A bad box returns at once and never looks at the line, so the line argument matters only for
// LineFailed.
QString Messages::Send(const SendProblem &problem, const LinkProblem &line, Reader reader)
{
    switch (problem.reason) {
    case SendProblem::Reason::BadWidth:
        return BoxProblem(tr("width box (X)"), FrameSize::kMinWidth, FrameSize::kMaxWidth,
                          problem.boxText);
    case SendProblem::Reason::BadHeight:
        return BoxProblem(tr("height box (Y)"), FrameSize::kMinHeight, FrameSize::kMaxHeight,
                          problem.boxText);
    case SendProblem::Reason::LineFailed:
        break;
    }
    // The line's own problem comes first and is told to the same reader; the row count is only a
    // second sentence added to it.
    QString message = Link(line, reader);
    // Rows are mentioned only if the send had begun. tr() fills %n itself and picks the plural
    // form by it, so 1 gives "1 row" and 5 gives "5 rows" once a translation with plural forms is
    // loaded.
    if (problem.wasSending) {
        // What was handed to the system may still have been lost on the way: a hang-up
        // throws away what the driver held.
        message += QLatin1Char(' ')
            + tr("The send stopped after %n row(s) had been handed to the serial port; the "
                 "device may have received fewer.",
                 nullptr, problem.rowsHandedOver);
    }
    return message;
}

QString Messages::Link(const LinkProblem &p, Reader reader)
{
    // Tried before the reader is looked at, because UrlLink() words its advice for both readers.
    // An empty answer means it has no special words for this kind, and the serial port wording
    // below is used with the URL as the port's name: a WriteRefused on a URL port ends there.
    if (IsPortUrl(p.device)) {
        if (QString words = UrlLink(p, reader); !words.isEmpty())
            return words;
    }
    if (reader == Reader::CommandLine)
        return CommandLineLink(p);
    using Kind = LinkProblem::Kind;
    // A tail for sentences that end in a comma, such as "Close that program, then press ...". It
    // starts in lower case and brings its own full stop, so the texts that take it add none after
    // it.
    const QString again = tr("then press \"ok\" to open the port.");
    switch (p.kind) {
    // A send can fail with no kind recorded for the line; Send() still needs a first sentence
    // then, so None has words here, unlike in Settings() and PortUrl(), where it gives an empty
    // text.
    case Kind::None:
        return tr("The serial port %1 did not take the data. Check the device and its cable, "
                  "then start the send again.")
            .arg(p.device);
    case Kind::BadSettings:
        // Both values go in by one arg() call, which fills the markers in a single pass: a "%2"
        // inside the device name or the typed settings stays as it is. The same holds for the
        // other calls here with several strings.
        return (p.whileOpening ? tr("The serial port %1 was not opened: %2")
                               : tr("Settings not applied to the serial port %1: %2"))
            .arg(p.device, Settings(p.settings));
    case Kind::NotFound:
        return tr("The serial port %1 does not exist. Connect the device, %2 (Another device can "
                  "be named with --port when the program starts.)")
            .arg(p.device, again);
    case Kind::NoPermission:
        return tr("You may not use the serial port %1: your user must be in the \"dialout\" "
                  "group (sudo usermod -aG dialout $USER, then log out and in again). After "
                  "that, %2")
            .arg(p.device, again);
    case Kind::Busy:
        return tr("The serial port %1 is in use by another program. Close that program, %2")
            .arg(p.device, again);
    case Kind::NotSerialPort:
        return tr("%1 is not a serial port (%2). Name the serial port of the device with --port "
                  "when the program starts.")
            .arg(p.device, p.osError);
    case Kind::CannotOpen:
        return tr("The serial port %1 cannot be opened (%2). Check the device, %3")
            .arg(p.device, p.osError, again);
    case Kind::Refused:
    // Refusal() tells the two kinds apart. What differs here is the outcome: while opening, the
    // port stays closed; on an open port the former settings remain, so they are shown from
    // p.kept. Refusal() ends its sentence itself, hence no full stop after %2.
    case Kind::NotTaken: {
        const QString what = Refusal(p);
        if (p.whileOpening)
            return tr("The serial port %1 was not opened: %2").arg(p.device, what);
        return tr("Settings not applied to the serial port %1: %2 The port keeps \"%3\".")
            .arg(p.device, what, p.kept);
    }
    case Kind::Gone:
        return tr("The serial port %1 stopped working (%2): the device was unplugged or hung up. "
                  "Connect it again and press \"ok\" to reopen the port.")
            .arg(p.device, p.osError);
    case Kind::NotOpen:
        return tr("The serial port %1 is not open. Connect the device and press \"ok\" to open "
                  "it.")
            .arg(p.device);
    case Kind::WriteRefused:
        return tr("The serial port %1 did not take the data: %2.").arg(p.device, p.osError);
    // For a name that IsPortUrl() accepts, these five were answered at the top, since UrlLink()
    // has words for each of them. They get here only with a name that it does not accept.
    case Kind::BadUrl:
    case Kind::NoAnswer:
    case Kind::NoComPort:
    case Kind::NoReply:
    case Kind::NoLineSettings:
        return UrlLink(p, reader);
    }
    // Reached only by a value that no case lists. With no default in the switch, the compiler's
    // switch warning can point out a kind added to the enum but not worded here.
    return {};
}

// The same problems told to a command line's user, who starts the program again with other
// options rather than pressing a button.
QString Messages::CommandLineLink(const LinkProblem &p)
{
    using Kind = LinkProblem::Kind;
    // A closing sentence for the texts where another port may be the answer. It follows a
    // semicolon, so it starts with the command's name and ends the whole message.
    const QString list = tr("'morvane ports' lists the serial ports.");
    switch (p.kind) {
    case Kind::None:
        return tr("The serial port %1 did not take the data. Check the device and its cable, "
                  "then run the command again.")
            .arg(p.device);
    case Kind::BadSettings:
        return tr("The serial port %1 was not opened: %2").arg(p.device, Settings(p.settings));
    case Kind::NotFound:
        return tr("The serial port %1 does not exist. Connect the device, or name its serial "
                  "port with --port; %2")
            .arg(p.device, list);
    case Kind::NoPermission:
        return tr("You may not use the serial port %1: your user must be in the \"dialout\" "
                  "group (sudo usermod -aG dialout $USER, then log out and in again). 'morvane "
                  "ports' tells which ports you may open.")
            .arg(p.device);
    case Kind::Busy:
        return tr("The serial port %1 is in use by another program. Close that program and run "
                  "the command again, or name another port with --port.")
            .arg(p.device);
    case Kind::NotSerialPort:
        return tr("%1 is not a serial port (%2). Name the serial port of the device with --port; "
                  "%3")
            .arg(p.device, p.osError, list);
    case Kind::CannotOpen:
        return tr("The serial port %1 cannot be opened (%2). Check the device, then run the "
                  "command again.")
            .arg(p.device, p.osError);
    case Kind::Refused:
    // Both kinds are told as a failed opening, without looking at p.whileOpening or p.kept as the
    // window's wording does; the advice is to start again with other settings.
    case Kind::NotTaken:
        return tr("The serial port %1 was not opened: %2 Give other --settings.")
            .arg(p.device, Refusal(p));
    case Kind::Gone:
        return tr("The serial port %1 stopped working (%2): the device was unplugged or hung up. "
                  "Connect it again and run the command again.")
            .arg(p.device, p.osError);
    case Kind::NotOpen:
        return tr("The serial port %1 is not open. Connect the device and run the command again.")
            .arg(p.device);
    case Kind::WriteRefused:
        return tr("The serial port %1 did not take the data: %2.").arg(p.device, p.osError);
    case Kind::BadUrl:
    case Kind::NoAnswer:
    case Kind::NoComPort:
    case Kind::NoReply:
    case Kind::NoLineSettings:
        // The reader is fixed here because this function is only entered for the command line and
        // takes no reader of its own.
        return UrlLink(p, Reader::CommandLine);
    }
    return {};
}

// The empty result is a signal and not an error: Link() takes it as leave to use the serial port
// wording. A kind given words here therefore changes what both readers see for URL ports, ahead of
// the two other tables.
QString Messages::UrlLink(const LinkProblem &p, Reader reader)
{
    using Kind = LinkProblem::Kind;
    // The reader changes nothing but this tail; the causes themselves read the same in the window
    // and on the command line.
    const QString again = reader == Reader::Window ? tr("then press \"ok\" to connect again.")
                                                   : tr("then run the command again.");
    switch (p.kind) {
    case Kind::BadUrl:
        return tr("%1 names no port: %2").arg(p.device, PortUrl(p.url));
    case Kind::CannotOpen:
        return tr("The port %1 cannot be reached (%2). Check that the machine is on and that its "
                  "port server (ser2net) listens on that port, %3")
            .arg(p.device, p.osError, again);
    case Kind::NoAnswer:
        // The time limit comes from the constant that UrlPort declares, so the text follows a
        // change of it. The division is between whole numbers: 2500 ms would read as 2 s.
        return tr("The port %1 cannot be reached: its machine did not answer within %2 s. Check "
                  "the host's name and the network, %3")
            .arg(p.device)
            .arg(UrlPort::kConnectMs / 1000)
            .arg(again);
    case Kind::Gone:
        return tr("The connection to the port %1 was lost (%2): the port server stopped or the "
                  "network went away. Check the far machine, %3")
            .arg(p.device, p.osError, again);
    case Kind::NoComPort:
        return tr("The server at %1 does not set serial lines (it refused RFC 2217 COM-PORT "
                  "control). Give its port as socket://, or let its ser2net accept "
                  "telnet(rfc2217).")
            .arg(p.device);
    case Kind::NoReply:
        // The three strings are filled in one pass as %1 to %3, which leaves %4 as the lowest
        // marker for the number in the next call.
        return tr("The server at %1 did not answer the %2 \"%3\" within %4 s; the port was not "
                  "used.")
            .arg(p.device, FieldName(p.field), p.wanted)
            .arg(UrlPort::kReplyMs / 1000);
    case Kind::NoLineSettings:
        return tr("%1 carries only the bytes: its line settings are set on its server (the "
                  "connector of ser2net). Give the port as rfc2217:// to set them from here.")
            .arg(p.device);
    case Kind::NotTaken:
        // While opening there are no earlier settings to fall back on, so only the wanted and the
        // reported value are told; on an open port p.kept is added as the fifth value.
        if (p.whileOpening)
            return tr("The port %1 was not used: its server does not take the %2 \"%3\"; it "
                      "says \"%4\".")
                .arg(p.device, FieldName(p.field), p.wanted, p.actual);
        return tr("Settings not applied to the port %1: its server does not take the %2 \"%3\"; "
                  "it says \"%4\". The port keeps \"%5\".")
            .arg(p.device, FieldName(p.field), p.wanted, p.actual, p.kept);
    // Kinds such as Busy, NotOpen or Refused end here on purpose, so unlike the other switches
    // this one will not draw a compiler warning for a new kind; that kind simply gets the serial
    // port wording.
    default:
        return {};
    }
}

// Gives the part after "names no port:" in UrlLink(), so most texts start in lower case, and each
// ends with its own full stop.
QString Messages::PortUrl(const PortUrlProblem &p)
{
    using Kind = PortUrlProblem::Kind;
    // Kept out of tr() because it is syntax to be typed exactly; a translator sees only the marker
    // and cannot alter the forms.
    const QString forms = QStringLiteral("socket://HOST:PORT, rfc2217://HOST:PORT");
    switch (p.kind) {
    case Kind::None:
        return {};
    case Kind::Scheme:
        return tr("\"%1\" is no kind of port; give %2.").arg(p.text, forms);
    case Kind::NoHost:
        return tr("the host is missing; give %1.").arg(forms);
    case Kind::BadHost:
        return tr("\"%1\" is no host name or address (an IPv6 address goes in brackets: "
                  "[::1]).")
            .arg(p.text);
    case Kind::NoPort:
        return tr("the TCP port is missing; give %1.").arg(forms);
    case Kind::BadPort:
        return tr("the TCP port \"%1\" is not a number from 1 to 65535.").arg(p.text);
    case Kind::Extra:
        return tr("\"%1\" after the port means nothing here; give %2.").arg(p.text, forms);
    }
    return {};
}

QString Messages::SetOnServer()
{
    return tr("set on the server");
}

QString Messages::Refusal(const LinkProblem &p)
{
    // Callers pass only Refused or NotTaken, as any other kind would be worded as the second.
    // Refused carries the system's error, NotTaken the value the device reports: wanted "7" with
    // actual "8" for the data bits gives: the device does not take the data bits "7"; it stays at
    // "8".
    return p.kind == LinkProblem::Kind::Refused
        ? tr("the device refused the %1 \"%2\" (%3).").arg(FieldName(p.field), p.wanted, p.osError)
        : tr("the device does not take the %1 \"%2\"; it stays at \"%3\".")
              .arg(FieldName(p.field), p.wanted, p.actual);
}

// Each text is a complete sentence with a capital and a full stop, so it can be shown alone or
// after the colon in Link().
QString Messages::Settings(const SettingsProblem &p)
{
    using Kind = SettingsProblem::Kind;
    const QString example = QStringLiteral("\"115200,n,8,1\"");
    switch (p.kind) {
    case Kind::None:
        return {};
    case Kind::Empty:
        return tr("No settings were typed. Type the baud rate, parity, data bits and stop bits, "
                  "separated by commas, as in %1.")
            .arg(example);
    case Kind::FieldCount:
        // tr() puts the count in for %n before arg() runs, so a "%n" in what the user typed is
        // left alone. With "9600,n" and a count of 2, the text says that the settings "9600,n"
        // have 2 fields.
        return tr("The settings \"%1\" have %n field(s); type four, separated by commas: baud "
                  "rate, parity, data bits and stop bits, as in %2.",
                  nullptr, p.fieldCount)
            .arg(p.text, example);
    case Kind::BaudRate:
        return tr("The baud rate \"%1\" is not valid: type a whole number from 1 to 2147483647, "
                  "such as 9600 or 115200.")
            .arg(p.text);
    case Kind::Parity:
        return tr("The parity \"%1\" is not valid: type n (none), e (even), o (odd), m (mark) or "
                  "s (space).")
            .arg(p.text);
    case Kind::DataBits:
        return tr("The data bits \"%1\" are not valid: type 5, 6, 7 or 8.").arg(p.text);
    // Kept apart from StopBits because 1.5 is a real setting elsewhere: calling it invalid would
    // mislead, so the text names the system as the reason.
    case Kind::OneAndHalfStop:
        return tr("1.5 stop bits cannot be set on this system: type 1 or 2 for the stop bits.");
    case Kind::StopBits:
        return tr("The stop bits \"%1\" are not valid: type 1 or 2.").arg(p.text);
    }
    return {};
}

// Bare nouns in lower case, without an article, because they are set into the middle of sentences
// after "the".
QString Messages::FieldName(PortField field)
{
    switch (field) {
    case PortField::BaudRate:
        return tr("baud rate");
    case PortField::Parity:
        return tr("parity");
    case PortField::DataBits:
        return tr("data bits");
    case PortField::StopBits:
        return tr("stop bits");
    }
    return {};
}

QString Messages::Closed()
{
    return tr("closed");
}

QString Messages::MakerPageUnavailable(const QString &url)
{
    return tr("The maker's web page %1 could not be opened: this desktop has no web browser set "
              "up to open it.")
        .arg(url);
}

QString Messages::Remembered(const PreferencesProblem &p)
{
    using Kind = PreferencesProblem::Kind;
    // Used only where the device was forgotten, since then a port has to be picked again; the two
    // file problems do not take it.
    const QString pick = tr("Right-click the port settings to pick the port.");
    switch (p.kind) {
    case Kind::None:
        return {};
    // The new name is told so that the user can still find the old settings. When the move failed
    // too, the next case can name only the original file.
    case Kind::FileSetAside:
        return tr("The settings file %1 could not be read, so it was moved to %2; the settings "
                  "start afresh.")
            .arg(p.file, p.movedTo);
    case Kind::FileUnreadable:
        return tr("The settings file %1 could not be read, nor moved aside; the settings start "
                  "afresh.")
            .arg(p.file);
    case Kind::DeviceNotAPath:
        // The value itself is not shown: it may be megabytes long or move the terminal.
        return tr("The serial device remembered in %1 is not a usable path (too long, or with "
                  "control characters), so it was forgotten. %2")
            .arg(p.file, pick);
    case Kind::DeviceNotADevice:
        return tr("The remembered serial device %1 is not a device but a file, a folder or "
                  "something else, so it was forgotten. %2")
            .arg(p.device, pick);
    }
    return {};
}

void Messages::InstallTranslations()
{
    // Qt's own words (the OK of a message box) come from Qt's translations, ours from the
    // program's resources. The sources are English but for the messages that count
    // ("%n row(s)"): morvane_en holds only their English forms, for every language that
    // has no translation of its own.
    const QString ours = QStringLiteral(":/i18n");
    // Makes a translator, lets the given function load it, and installs it only on success. The
    // application object is its parent and deletes it at exit; one that loaded nothing is deleted
    // at once.
    const auto install = [](const auto &load) {
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (load(*translator))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    };
    // The second load runs only if the first finds no file for the user's language, so one
    // translator holds either a real translation or the English plural forms, never both.
    install([&](QTranslator &t) {
        return t.load(QLocale(), QStringLiteral("morvane"), QStringLiteral("_"), ours)
            || t.load(QStringLiteral("morvane_en"), ours);
    });
    // There is no fallback here: if Qt has no file for the language, its own words stay as they
    // are in its source, in English.
    install([](QTranslator &t) {
        return t.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    });
}

int Messages::PluralCount(qint64 count)
{
    // Without the clamp, the conversion of a large count would wrap: 3000000000 would become
    // -1294967296 and pick a plural form for a negative number. The type is spelled out because
    // the limits are int and the count is qint64.
    return int(std::clamp<qint64>(count, INT_MIN, INT_MAX));
}

QString Messages::Alternatives(const QStringList &words)
{
    // value(0) gives the single word, or an empty text for an empty list, where first() and
    // constLast() below need at least one word.
    if (words.size() < 2)
        return words.value(0);
    // All words but the last are joined by the separator, then the last follows "or". Two words
    // give "a or b" with no comma. The second argument of tr() is a note that lets translators
    // choose another separator for this use.
    return tr("%1 or %2")
        .arg(words.first(words.size() - 1).join(tr(", ", "between choices")), words.constLast());
}

QString Messages::PatternWords()
{
    QStringList words;
    // The words come from the list that Content declares, so a pattern added there shows up in the
    // sentence without a change here.
    for (Content::Pattern pattern : Content::kPatterns)
        words << Content::PatternText(pattern);
    return Alternatives(words);
}

QString Messages::ConversionWords()
{
    QStringList words;
    for (Convert::Mode mode : Convert::kModes) {
        words << Convert::ModeText({ .mode = mode });
        // Threshold gives two entries: its plain word from ModeText() and the form with a number.
        // The list is thus one longer than kModes.
        if (mode == Convert::Mode::Threshold)
            words << tr("threshold=N (N from 0 to 255)");
    }
    return Alternatives(words);
}

QString Messages::FitWords()
{
    QStringList words;
    for (Convert::Fit fit : Convert::kFits)
        words << Convert::FitText(fit);
    return Alternatives(words);
}

QString Messages::Printable(const QString &text)
{
    const auto escaped = [](char32_t c) {
        // Tested first, because both lie below 0x20 and would otherwise be caught by the range of
        // control characters.
        if (c == u'\n' || c == u'\t')
            return false;
        // C0, DEL and C1 controls; the marks and isolates that reorder what follows them.
        return c < 0x20 || (c >= 0x7f && c < 0xa0) || (c >= 0x202a && c <= 0x202e)
            || (c >= 0x2066 && c <= 0x2069);
    };
    // Works on whole code points, so a character that takes two UTF-16 units, such as an emoji, is
    // tested and copied as one.
    const QList<uint> points = text.toUcs4();
    // Ordinary text, the usual case, is returned as it came, without being built again.
    if (std::none_of(points.begin(), points.end(), escaped))
        return text;
    QString shown;
    shown.reserve(text.size() + 8);
    for (const uint point : points) {
        if (!escaped(point))
            shown += QString::fromUcs4(reinterpret_cast<const char32_t *>(&point), 1);
        else if (point < 0x80)
            shown += QStringLiteral("\\%1").arg(point, 3, 8, QLatin1Char('0'));
        else
            shown += QStringLiteral("\\u%1").arg(point, 4, 16, QLatin1Char('0'));
    }
    return shown;
}
