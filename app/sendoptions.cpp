/*
 * Turns the command line of `morvane send`, or of another command that shares its options, into a
 * SendRequest or the exit status to end with. SendOptions declares the options, two tables say
 * which sources exclude each other and which options go with which source, and Reading holds the
 * checks, which fill the request as they go. ReadSendArguments runs them in a fixed order, because
 * later checks rely on what earlier ones refused or stored, and stops at the first problem. A
 * display's profile and a command's own options come after them.
 */
#include "sendoptions.h"

#include "profileoptions.h"

#include "content/textfile.h"
#include "messages/layoutmessages.h"
#include "messages/sourcemessages.h"
#include "send/displayoptions.h"
#include "send/source.h"

#include "exitstatus.h"

#include "commandline.h"
#include "engine/framesize.h"
#include "messages/messages.h"
#include "pictures/regularfile.h"
#include "serial/portsettings.h"
#include "serial/porturl.h"
#include "serial/seriallink.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// An option without a value name is a plain switch to the parser, so `value` must be given for
// each option that reads an argument. It is also the word the help shows for that argument.
QCommandLineOption Option(const char *name, const QString &help, const char *value = nullptr,
                          const char *byDefault = nullptr)
{
    return QCommandLineOption(QString::fromLatin1(name), help,
                              value ? QString::fromLatin1(value) : QString(),
                              byDefault ? QString::fromLatin1(byDefault) : QString());
}

// The placements, the first named as the default.
QStringList FitWordsByDefault()
{
    QStringList words;
    for (Convert::Fit fit : Convert::kFits)
        words << Convert::FitText(fit);
    // Marks whichever placement comes first, so Convert::kFits has to begin with the one that
    // --fit takes as its default below; otherwise the help would name the wrong one.
    words.first() = SendText::tr("%1 (the default)").arg(words.first());
    return words;
}

// The options of `morvane send`, in the order the help lists them.
struct SendOptions
{
    const QCommandLineOption port = Option(
        "port",
        SendText::tr("Serial device of the display (default: the one the window used last; else "
                     "the one USB serial adapter present; else %1).")
            .arg(SerialLink::DefaultDevice()),
        "DEVICE");
    const QCommandLineOption display
        = Option("display",
                 SendText::tr("The display kept under NAME (morvane displays lists them): its "
                              "port and options, where not given here."),
                 "NAME");
    // A default is returned by Value but does not make the option count as set. Line relies on
    // that: it parses the settings in any case, but refuses them for a socket only when they were
    // asked for.
    const QCommandLineOption settings {
        QStringLiteral("settings"),
        SendText::tr("Port settings: baud rate, parity, data bits, stop bits (default: %1).")
            .arg(DefaultSettingsText()),
        QStringLiteral("SETTINGS"), DefaultSettingsText()
    };
    const QCommandLineOption invert
        = Option("invert", SendText::tr("Send a black dot as 1 (the inverted mode)."));
    const QCommandLineOption size = CommandLine::FrameSizeOption();
    // The long name stands last in the list. AddTo and Reading::Name take the last name, so with
    // the two swapped the messages would say "--o", and a command's `notTaken` and `help` would
    // not find the option by its long name.
    const QCommandLineOption output {
        { QStringLiteral("o"), QStringLiteral("output") },
        SendText::tr("Write the bytes to FILE instead of a port, without pacing (- is standard "
                     "output)."),
        QStringLiteral("FILE")
    };
    const QCommandLineOption quiet { { QStringLiteral("q"), QStringLiteral("quiet") },
                                     SendText::tr("Print nothing but errors.") };
    // The default goes through the same parsing as a given value, so it has to be a text that
    // CommandLine::ParseRowDelay accepts. The same holds for the other options with a default that
    // are parsed whether given or not, such as --pace, --fit and --gamma.
    const QCommandLineOption rowDelay = Option("row-delay",
                                               SendText::tr("Pause after each row, in "
                                                            "milliseconds (0 to %1; default "
                                                            "0).")
                                                   .arg(kMaxRowDelayMs),
                                               "MS", "0");
    const QCommandLineOption pace
        = Option("pace",
                 SendText::tr("How fast the rows go: nominal (65,000 dots a second, the "
                              "default) or line (as fast as the line takes them, for lines "
                              "faster than about 650,000 baud)."),
                 "HOW", "nominal");
    const QCommandLineOption convert
        = Option("convert",
                 SendText::tr("How dots become black: exact (only pure black, the default), "
                              "threshold[=N], floyd, atkinson or bayer."),
                 "HOW", "exact");
    const QCommandLineOption fit = Option("fit",
                                          SendText::tr("Placement in the frame: %1.")
                                              .arg(Messages::Alternatives(FitWordsByDefault())),
                                          "HOW", "actual");
    const QCommandLineOption rotate = Option(
        "rotate", SendText::tr("Turn the picture clockwise: 0, 90, 180 or 270."), "DEGREES", "0");
    const QCommandLineOption mirror
        = Option("mirror", SendText::tr("Swap left and right (after the rotation)."));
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
    const QCommandLineOption text
        = Option("text",
                 SendText::tr("Send TEXT instead of a picture, black on white (\\n or a line "
                              "break starts a new line; - reads it from standard input). "
                              "Given again, the texts are sent in turn."),
                 "TEXT");
    const QCommandLineOption textFile
        = Option("text-file",
                 SendText::tr("Send the text of FILE (UTF-8), as --text sends its text; with "
                              "--watch, again each time the file changes."),
                 "FILE");
    const QCommandLineOption align = Option(
        "align", SendText::tr("Text: left, centre (the default) or right."), "HOW", "centre");
    // Has no default value, unlike --margin: Style reads it only when it is given, and the style
    // otherwise keeps the size it starts with.
    const QCommandLineOption fontSize
        = Option("font-size",
                 SendText::tr("Text: the font size in dots, %1 to %2 (default: the largest "
                              "that fits).")
                     .arg(Content::kMinTextSize)
                     .arg(Content::kMaxTextSize),
                 "DOTS");
    const QCommandLineOption font
        = Option("font",
                 SendText::tr("Text: the font family, with one of its styles if wanted, such as "
                              "\"DejaVu Sans Bold\" (default: a font made for pixels from %1 to "
                              "%2 dots, a plain sans at other sizes).")
                     .arg(Content::kPixelFontFrom)
                     .arg(Content::kPixelFontBelow - 1),
                 "FONT");
    const QCommandLineOption bold
        = Option("bold",
                 SendText::tr("Text: bold letters (a font without a bold face is drawn with "
                              "wider strokes)."));
    const QCommandLineOption margin
        = Option("margin",
                 SendText::tr("Text: keep DOTS clear along each edge of the frame, 0 to %1 "
                              "(default 0).")
                     .arg(Content::kMaxTextMargin),
                 "DOTS", "0");
    const QCommandLineOption pattern = Option(
        "pattern",
        SendText::tr("Send a test pattern instead of a picture: %1.").arg(Messages::PatternWords()),
        "NAME");
    const QCommandLineOption qr = Option(
        "qr", SendText::tr("Send a QR code of TEXT instead of a picture, as large as fits."),
        "TEXT");
    const QCommandLineOption layout
        = Option("layout",
                 SendText::tr("Send the layout FILE (JSON: texts, lines, boxes, bars, QR codes, "
                              "pictures, clocks) instead of a picture; with --watch, again when "
                              "it, its values or its pictures change, and when a clock's minute "
                              "changes."),
                 "FILE");
    const QCommandLineOption set
        = Option("set",
                 SendText::tr("Layout: the value of a {NAME} placeholder (given again for "
                              "others; over --values)."),
                 "NAME=VALUE");
    const QCommandLineOption values = Option(
        "values", SendText::tr("Layout: the placeholders' values from FILE (a JSON object)."),
        "FILE");
    const QCommandLineOption preview
        = Option("preview",
                 SendText::tr("Print each frame in braille on standard error before it is sent "
                              "(with -o /dev/null: a dry run)."));
    // Without a default, so that an interval of 0 can be told from none: 0 overrides an
    // animation's own delays, none leaves them in force.
    const QCommandLineOption interval
        = Option("interval",
                 SendText::tr("Pictures and texts: the pause from the end of one frame to the "
                              "start of the next, in seconds (default 0; an animation's own "
                              "delays unless given)."),
                 "SECONDS");
    const QCommandLineOption loop
        = Option("loop",
                 SendText::tr("Pictures and texts: start again after the last, until "
                              "interrupted."));
    const QCommandLineOption onlyFrame = Option(
        "frame", SendText::tr("Pictures: send only frame N of an animation (from 1)."), "N");
    const QCommandLineOption watch
        = Option("watch",
                 SendText::tr("Send the picture (or --text-file), then again each time its "
                              "file changes, until interrupted."));

    // notTaken: options read (so that a check asking for them gets an answer) but not listed;
    // help: descriptions of another command's own.
    void AddTo(QCommandLineParser &parser, const QStringList &notTaken = {},
               const QMap<QString, QString> &help = {}) const
    {
        // The groups only split a long list; the help follows them in order. An option declared
        // above has to be named here too, or the parser does not know it and refuses it on the
        // command line.
        for (const QList<QCommandLineOption> &group :
             { QList { port, display, settings, invert, size, output, quiet, rowDelay, pace,
                       convert, fit, rotate, mirror },
               QList { brightness, contrast, gamma, autoLevels, text, textFile, align, fontSize,
                       font, bold, margin, pattern },
               QList { qr, layout, set, values, preview },
               QList { interval, loop, onlyFrame, watch } }) {
            // A copy of each option, since hiding it or changing its description is meant for this
            // parser alone and the members are const.
            for (QCommandLineOption option : group) {
                const QString name = option.names().constLast();
                if (notTaken.contains(name))
                    option.setFlags(QCommandLineOption::HiddenFromHelp);
                if (help.contains(name))
                    option.setDescription(help.value(name));
                parser.addOption(option);
            }
        }
        parser.addHelpOption();
    }
};

// What a frame is made from: pictures, or one source that draws it.
enum SourceKind : unsigned {
    // One bit for each kind, so that a Combination can name several at once: kPictures | kTexts |
    // kLayout is 1 + 2 + 4 + 32 = 39.
    kPictures = 1,
    kText = 2,
    kTextFile = 4,
    kPattern = 8,
    kQr = 16,
    kLayout = 32,
};
constexpr unsigned kTexts = kText | kTextFile;

// Names an option by pointer to member, so that the table can be constexpr and is applied with
// `o.*` to the SendOptions at hand. The kind is what Combinations compares with its masks.
struct DrawnSource
{
    const QCommandLineOption SendOptions::*option;
    SourceKind kind;
};
// The sources that draw the frame instead of a picture, at most one at a time. Two given are
// named in this order ("Give --text-file or --pattern, not both.").
constexpr DrawnSource kDrawnSources[] = {
    { &SendOptions::qr, kQr },
    { &SendOptions::layout, kLayout },
    { &SendOptions::textFile, kTextFile },
    { &SendOptions::text, kText },
    { &SendOptions::pattern, kPattern },
};

// Which sources each option goes with; an option not listed goes with any. A new option that
// applies to some sources only is one row here.
struct Combination
{
    const QCommandLineOption SendOptions::*option;
    // A mask of SourceKind bits. Besides deciding what is allowed it picks the wording of the
    // refusal, see Combinations.
    unsigned goesWith;
};
// Each row is tested by itself and has to hold, so all the sources of an option belong in one row;
// a second row for the same option would narrow the first, not widen it. When several options do
// not fit, the first row that fails is the one reported.
constexpr Combination kCombinations[] = {
    { &SendOptions::set, kLayout },
    { &SendOptions::values, kLayout },
    // Texts take turns and loops as pictures do; a pattern is one frame, and only a picture
    // has frames of its own or (as a text file or a layout) a file to watch.
    { &SendOptions::interval, kPictures | kTexts | kLayout },
    { &SendOptions::loop, kPictures | kTexts | kLayout },
    { &SendOptions::onlyFrame, kPictures },
    { &SendOptions::watch, kPictures | kTextFile | kLayout },
    // Tone and placement change a picture's dots; a drawn frame is black and white at the
    // frame's size already.
    { &SendOptions::convert, kPictures },
    { &SendOptions::fit, kPictures },
    { &SendOptions::brightness, kPictures },
    { &SendOptions::contrast, kPictures },
    { &SendOptions::gamma, kPictures },
    { &SendOptions::autoLevels, kPictures },
    { &SendOptions::align, kTexts },
    { &SendOptions::fontSize, kTexts },
    { &SendOptions::font, kTexts },
    { &SendOptions::bold, kTexts },
    { &SendOptions::margin, kTexts },
};

// Each check reads the parsed arguments into the request; a usage problem comes back in
// words, empty when there is none.
struct Reading
{
    // The references must outlive this object. The checks are const members and still write to the
    // request, which is only referred to.
    const QCommandLineParser &parser;
    const SendOptions &o;
    SendRequest &request;
    // Null for `morvane send` itself, so it is tested before each use.
    const SourceCommand *command = nullptr;

    bool Set(const QCommandLineOption &option) const { return parser.isSet(option); }
    // The source that draws the frame, or nothing for pictures.
    const DrawnSource *Drawn() const
    {
        // The first source given, in the order of the table. Before Sources has refused a pair
        // there may be a second one; after that the answer is the only one.
        for (const DrawnSource &source : kDrawnSources) {
            if (Set(o.*source.option))
                return &source;
        }
        return nullptr;
    }
    QString Value(const QCommandLineOption &option) const { return parser.value(option); }
    static QString Name(const QCommandLineOption &option) { return option.names().constLast(); }

    // ReadSendArguments calls Sources, Watch, Line, Conversion and Style; the others are reached
    // from the last lines of these. Sources goes on to Combinations, Watch to Timing, Conversion
    // to Tone, and Style to Pattern, which goes on to Layout, TextFile or Texts.
    QString Combinations() const;
    QString Sources() const;
    QString Watch() const;
    QString Timing() const;
    QString Line() const;
    QString Conversion() const;
    QString Tone() const;
    QString Style() const;
    QString Pattern() const;
    QString Texts() const;
    QString TextFile() const;
    QString Layout() const;
};

QString Reading::Sources() const
{
    const QStringList &pictures = request.pictures;
    for (const DrawnSource &own : kDrawnSources) {
        // Starts behind `own`, so that each pair is tried once and no source is compared with
        // itself.
        for (const DrawnSource *other = &own + 1; other != std::end(kDrawnSources); ++other) {
            if (Set(o.*own.option) && Set(o.*other->option))
                return SendText::tr("Give --%1 or --%2, not both.")
                    .arg(Name(o.*own.option), Name(o.*other->option));
        }
    }
    const DrawnSource *drawn = Drawn();
    if (drawn && !pictures.isEmpty())
        return SendText::tr("%1 sends no picture: leave out \"%2\".")
            .arg(QStringLiteral("--") + Name(o.*drawn->option), pictures.first());
    // A command with an optional source may come through with neither a picture nor a drawn
    // source, so the later checks cannot count on request.pictures having an entry.
    if (!drawn && pictures.isEmpty() && !(command && command->sourceOptional))
        return SendText::tr("Name the picture to send.");
    // The first reader takes the input to its end, and a second one would find nothing. Pictures
    // and texts are counted apart because the test above has already refused the two together.
    if (pictures.count(QStringLiteral("-")) > 1
        || parser.values(o.text).count(QStringLiteral("-")) > 1)
        return SendText::tr("Standard input (-) can be read once only.");
    return Combinations();
}

QString Reading::Combinations() const
{
    const DrawnSource *drawn = Drawn();
    // No drawn source means pictures, also when none is named.
    const unsigned source = drawn ? drawn->kind : kPictures;
    for (const Combination &rule : kCombinations) {
        const QCommandLineOption &option = o.*rule.option;
        if (!Set(option) || (rule.goesWith & source))
            continue;
        // A row that allows pictures fails only when a source is drawn, so `drawn` is not null
        // here. With --qr and --loop the source is 16 and the row's mask 39; they share no bit,
        // and the answer is that --loop applies to pictures, not to --qr.
        if (rule.goesWith & kPictures)
            return SendText::tr("--%1 applies to pictures, not to --%2.")
                .arg(Name(option), Name(o.*drawn->option));
        if (rule.goesWith == kLayout)
            return SendText::tr("--%1 applies to --layout only.").arg(Name(option));
        return SendText::tr("--%1 applies to --text only.").arg(Name(option));
    }
    return {};
}

QString Reading::Watch() const
{
    // Combinations has refused --watch for the other drawn sources by now, so pictures are what is
    // left. The count is tested first, which also makes sure that first() has an entry to return.
    if (Set(o.watch) && !Set(o.textFile) && !Set(o.layout)) {
        if (request.pictures.size() != 1)
            return SendText::tr("--watch follows one picture: name one only.");
        if (request.pictures.first() == QLatin1String("-"))
            return SendText::tr("--watch follows a file: standard input (-) cannot be watched.");
    }
    if (Set(o.watch) && (Set(o.loop) || Set(o.interval)))
        return SendText::tr("--watch sends when the file changes: leave out --loop and "
                            "--interval.");
    const bool endless = Set(o.loop) || Set(o.watch);
    // Any named file is refused, /dev/null included; only "-" passes, as standard output can be
    // read while it is written.
    if (endless && Set(o.output) && Value(o.output) != QLatin1String("-"))
        return SendText::tr("--loop and --watch never end: send to a port, or to standard "
                            "output (-o -), not to a file.");
    request.loop = Set(o.loop);
    request.watch = Set(o.watch);
    return Timing();
}

QString Reading::Timing() const
{
    if (Set(o.interval)) {
        bool ok = false;
        const double seconds = Value(o.interval).toDouble(&ok);
        // Written as !(seconds >= 0) because a NaN compares false with everything: it is refused
        // here, while seconds < 0 would let it through.
        if (!ok || !(seconds >= 0) || seconds > kMaxIntervalSeconds)
            return SendText::tr("--interval \"%1\" is not valid: give seconds from 0 to %2, "
                                "such as 0.5.")
                .arg(Value(o.interval))
                .arg(kMaxIntervalSeconds);
        // Rounded rather than cut off: 0.0296 s becomes 30 ms, not 29. Without --interval the
        // field stays unset, and the frames' own delays apply.
        request.intervalMs = int(std::lround(seconds * 1000));
    }
    if (Set(o.onlyFrame)) {
        bool ok = false;
        // Stored before it is checked, which does no harm: a request with a problem is not handed
        // back to the caller.
        request.frameNumber = Value(o.onlyFrame).toInt(&ok);
        if (!ok || *request.frameNumber < 1)
            return SendText::tr("--frame \"%1\" is not valid: give a frame number from 1.")
                .arg(Value(o.onlyFrame));
    }
    return {};
}

// Every argument is checked before the picture is read and long before the line is touched.
QString Reading::Line() const
{
    const std::optional<QSize> frame = CommandLine::ParseFrameSize(Value(o.size));
    if (!frame)
        return SendText::tr("The frame size \"%1\" is not valid: give it as WxH, W from %2 to "
                            "%3 and H from %4 to %5, such as %6x%7.")
            .arg(Value(o.size))
            .arg(FrameSize::kMinWidth)
            .arg(FrameSize::kMaxWidth)
            .arg(FrameSize::kMinHeight)
            .arg(FrameSize::kMaxHeight)
            .arg(FrameSize::kDefaultWidth)
            .arg(FrameSize::kDefaultHeight);
    request.frame = *frame;
    // Parsed here only to refuse what is not valid; the request carries the text as it was given.
    const ParsedPortSettings parsedSettings = ParsePortSettings(Value(o.settings));
    if (!parsedSettings.settings)
        return Messages::Settings(parsedSettings.problem);
    request.settings = Value(o.settings);
    const std::optional<int> rowDelay = CommandLine::ParseRowDelay(Value(o.rowDelay));
    if (!rowDelay)
        return CommandLine::RowDelayProblem(Value(o.rowDelay));
    request.rowDelayMs = *rowDelay;
    const std::optional<PaceMode> pace = ParsePaceMode(Value(o.pace));
    if (!pace)
        return SendText::tr("--pace \"%1\" is not valid: give nominal or line.").arg(Value(o.pace));
    request.pace = *pace;
    // Asks whether --pace was given, not what its value is: the default "nominal" is there in any
    // case and must not be refused together with --output.
    if (Set(o.pace) && Set(o.output))
        return SendText::tr("--pace sets how fast a port is sent to; --output writes without "
                            "pacing: leave out --pace.");
    // Without --port the request's port is left unset here, which is not the same as an empty
    // path.
    if (Set(o.port)) {
        request.port = CommandLine::PortPath(Value(o.port));
        if (IsPortUrl(*request.port)) {
            const ParsedPortUrl url = ParsePortUrl(*request.port);
            if (!url.url)
                return Messages::PortUrl(url.problem).prepend(QStringLiteral("--port: "));
            // Settings asked for and silently not set would surprise at the display.
            if (Set(o.settings) && url.url->scheme == PortUrl::Scheme::Socket) {
                // The refusal is built as a link problem, so that it is worded by Messages::Link
                // like any other problem of the line. Default settings do not come here, only
                // those given with --settings.
                LinkProblem problem;
                problem.kind = LinkProblem::Kind::NoLineSettings;
                problem.device = *request.port;
                return Messages::Link(problem, Messages::Reader::CommandLine);
            }
        }
    }
    if (Set(o.output))
        request.output = Value(o.output);
    request.invert = Set(o.invert);
    request.quiet = Set(o.quiet);
    request.preview = Set(o.preview);
    return {};
}

QString Reading::Conversion() const
{
    Convert::Choice &choice = request.choice;
    // Replaces the whole choice, so the placement, rotation and mirroring have to be set after it;
    // set before, they would be lost.
    if (const auto mode = Convert::ParseMode(Value(o.convert)))
        choice = *mode;
    else
        return SendText::tr("The conversion \"%1\" is not valid: give %2.")
            .arg(Value(o.convert), Messages::ConversionWords());
    if (const auto placement = Convert::ParseFit(Value(o.fit)))
        choice.fit = *placement;
    else
        return SendText::tr("The placement \"%1\" is not valid: give %2.")
            .arg(Value(o.fit), Messages::FitWords());
    if (const auto degrees = Convert::ParseRotation(Value(o.rotate)))
        choice.rotation = *degrees;
    else
        return SendText::tr("The rotation \"%1\" is not valid: give 0, 90, 180 or 270.")
            .arg(Value(o.rotate));
    choice.mirror = Set(o.mirror);
    return Tone();
}

// Tone acts in the converted modes only.
QString Reading::Tone() const
{
    Convert::Tone &tone = request.tone;
    // The two options share a range and a parser; the address of the option tells which field the
    // level belongs to.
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
    // Needs the mode that Conversion has just stored. What counts is that the option was given,
    // not its value, so --brightness 0 is refused in the exact mode too.
    for (const QCommandLineOption *option :
         { &o.brightness, &o.contrast, &o.gamma, &o.autoLevels }) {
        if (Set(*option) && request.choice.mode == Convert::Mode::AsDrawn)
            return SendText::tr("--%1 changes the converted modes only; add --convert floyd (or "
                                "threshold, atkinson, bayer).")
                .arg(option->names().constFirst());
    }
    return {};
}

QString Reading::Style() const
{
    Content::TextStyle &style = request.style;
    // The style is read for pictures as well, where Combinations has refused the text options and
    // only the defaults are parsed here.
    if (const auto how = Content::ParseAlign(Value(o.align)))
        style.align = *how;
    else
        return SendText::tr("--align \"%1\" is not valid: give left, centre or right.")
            .arg(Value(o.align));
    if (Set(o.fontSize)) {
        bool ok = false;
        style.size = Value(o.fontSize).toInt(&ok);
        // The range is tested besides `ok`, which only says that the text is a whole number that
        // fits an int.
        if (!ok || style.size < Content::kMinTextSize || style.size > Content::kMaxTextSize)
            return SendText::tr("--font-size \"%1\" is not valid: give dots from %2 to %3.")
                .arg(Value(o.fontSize))
                .arg(Content::kMinTextSize)
                .arg(Content::kMaxTextSize);
    }
    bool marginOk = false;
    style.margin = Value(o.margin).toInt(&marginOk);
    if (!marginOk || style.margin < 0 || style.margin > Content::kMaxTextMargin)
        return SendText::tr("--margin \"%1\" is not valid: give dots from 0 to %2.")
            .arg(Value(o.margin))
            .arg(Content::kMaxTextMargin);
    style.bold = Set(o.bold);
    return Pattern();
}

QString Reading::Pattern() const
{
    if (Set(o.pattern)) {
        request.pattern = Content::ParsePattern(Value(o.pattern));
        if (!request.pattern)
            return SendText::tr("--pattern \"%1\" is not known: give %2.")
                .arg(Value(o.pattern), Messages::PatternWords());
    }
    // The name given is looked up as a whole and comes back as a family and a style, which the
    // request keeps apart. The lookup is done only when a text is to be drawn.
    if (Set(o.font) && (Set(o.text) || Set(o.textFile))) {
        const auto face = Content::InstalledFont(Value(o.font));
        if (!face)
            return SendText::tr("--font \"%1\" is not installed: give an installed family, with "
                                "one of its styles if wanted, such as \"DejaVu Sans Bold\" "
                                "(fc-list : family style lists them).")
                .arg(Value(o.font));
        request.style.family = face->family;
        request.style.fontStyle = face->style;
    }
    if (Set(o.qr)) {
        // Escapes are resolved first, as for --text, so that the test for an empty text sees what
        // would be encoded.
        request.qr = Content::Unescaped(Value(o.qr));
        if (request.qr->isEmpty())
            return SendText::tr("--qr is empty: give the text to encode.");
    }
    if (Set(o.layout))
        return Layout();
    // Texts is also where pictures, patterns and QR codes end up. No --text is given with them, so
    // its loop has nothing to go through and no problem is found.
    return Set(o.textFile) ? TextFile() : Texts();
}

// The layout's values as given; the layout itself is read and drawn before the line is touched.
QString Reading::Layout() const
{
    request.layout = Value(o.layout);
    // Empty when --values is not given.
    request.valuesFile = Value(o.values);
    // Settings are added in the order given, and a NAME given twice is kept twice; nothing is
    // merged here. The first one that cannot be parsed ends the reading.
    for (const QString &text : parser.values(o.set)) {
        Content::ValuesProblem problem;
        const std::optional<Content::Setting> setting = Content::ParseSetting(text, &problem);
        if (!setting)
            return ValuesMessage(problem, Messages::Reader::CommandLine);
        request.settingsOfLayout << *setting;
    }
    return {};
}

// `--text -`: the text from standard input, without the line breaks that end it (as a shell's
// $(...) drops them). Null when it is longer than any frame could show. The bytes read are
// added to `read`.
std::optional<QString> ReadTextFromInput(QByteArray &read)
{
    QFile in;
    // An input that cannot be opened counts as an empty text, not as one that is too long, for
    // which nullopt is kept.
    if (!in.open(stdin, QIODevice::ReadOnly))
        return QString();
    // A character takes at most four bytes in UTF-8, so a text within the limit fits in four times
    // as many. The one byte more shows that the input goes on, without reading all of it: for a
    // limit of 100, up to 401 bytes are read and 401 is too long. Fewer bytes can still hold too
    // many characters, which Texts tests.
    const QByteArray bytes = in.read(kMaxTextChars * 4 + 1);
    // Added before the length is judged and before the line breaks are dropped, so that it holds
    // the bytes exactly as they came.
    read += bytes;
    if (bytes.size() > kMaxTextChars * 4)
        return std::nullopt;
    QString text = QString::fromUtf8(bytes);
    // Takes off every line break at the end, "\r\n" in two steps; those within the text stay.
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

QString Reading::Texts() const
{
    for (const QString &value : parser.values(o.text)) {
        QString text;
        if (value == QLatin1String("-")) {
            // Created as soon as standard input is read, so an input that was empty can be told
            // from one that was not read.
            if (!request.inputRead)
                request.inputRead.emplace();
            const std::optional<QString> read = ReadTextFromInput(*request.inputRead);
            if (!read)
                return SendText::tr("--text: the text on standard input is longer than %1 "
                                    "characters.")
                    .arg(kMaxTextChars);
            text = *read;
        } else {
            // Only a text typed as an argument has its escapes resolved; one from standard input
            // has real line breaks and keeps its backslashes.
            text = Content::Unescaped(value);
        }
        // Applies to both ways of giving a text. size() counts UTF-16 units, so a character
        // outside the basic plane, such as most emoji, counts as two.
        if (text.size() > kMaxTextChars)
            return SendText::tr("--text is longer than %1 characters.").arg(kMaxTextChars);
        if (!Content::HasPrintable(text))
            return SendText::tr("--text is empty: give the words to show.");
        request.texts << text;
    }
    return {};
}

QString Reading::TextFile() const
{
    request.textFile = Value(o.textFile);
    // Read only to find a problem early: the request keeps the path, not the text. With --watch a
    // missing file alone is let through; any other problem is still refused.
    const Content::TextFileRead read = Content::ReadTextFile(request.textFile);
    // A watched file that is not there yet is waited for before anything is drawn.
    if (!read.Ok() && !(read.problem == Content::TextFileRead::Problem::Missing && Set(o.watch)))
        return SourceMessage(TextFileProblem(request.textFile, read),
                             Messages::Reader::CommandLine);
    return {};
}

} // namespace

// Compares exactly, so "Line" or an empty text gives nullopt. PaceModeName gives back the words
// read here, and a new mode needs a line in both.
std::optional<PaceMode> ParsePaceMode(const QString &text)
{
    if (text == QLatin1String("nominal"))
        return PaceMode::Nominal;
    if (text == QLatin1String("line"))
        return PaceMode::Line;
    return std::nullopt;
}

QString PaceModeName(PaceMode mode)
{
    return mode == PaceMode::Line ? QStringLiteral("line") : QStringLiteral("nominal");
}

// `command` is null for `morvane send`; another command brings its own word, descriptions and
// options, and the shared options it does not take. The result is an int when the program should
// end, a request when it should go on.
std::variant<SendRequest, int> ReadSendArguments(int argc, char *argv[],
                                                 const SourceCommand *command)
{
    const QString word = command ? command->word : QStringLiteral("send");
    CommandLine::Preamble preamble(word);
    QCommandLineParser &parser = preamble.Parser();
    parser.setApplicationDescription(
        command ? command->description
                : SendText::tr("Sends pictures to the display, as the window would: a frame "
                               "each, an animation frame by frame."));
    parser.addPositionalArgument(
        QStringLiteral("PICTURE..."),
        command ? command->picturesHelp
                : SendText::tr("The pictures (BMP, GIF, JPEG, PNG, WebP or SVG), in turn; - reads "
                               "one from standard input."),
        QStringLiteral("PICTURE..."));
    // Added before the shared options, so the help lists a command's own ones first.
    if (command)
        parser.addOptions(command->own);
    const SendOptions options;
    options.AddTo(parser, command ? command->notTaken : QStringList(),
                  command ? command->help : QMap<QString, QString>());

    // Nothing may be asked of the parser before this. A status means that the command ends here,
    // with nothing checked.
    if (const std::optional<int> status = preamble.Parse(argc, argv))
        return *status;
    // Comes before the checks, so that the user hears that the command does not take the option
    // rather than how to combine it.
    for (const QString &name : command ? command->notTaken : QStringList()) {
        if (parser.isSet(name))
            return preamble.Usage(SendText::tr("morvane %1 takes no --%2.").arg(word, name));
    }

    SendRequest request;
    request.pictures = parser.positionalArguments();
    // Refers to the request above, so the steps below fill that very object.
    const Reading reading { parser, options, request, command };
    // Sources comes first because it settles what the frame is made from; Watch counts on
    // Combinations having run, which Sources calls at its end. Style comes last, so standard input
    // is read for a text only after the other arguments have passed.
    for (QString (Reading::*step)() const : { &Reading::Sources, &Reading::Watch, &Reading::Line,
                                              &Reading::Conversion, &Reading::Style }) {
        if (const QString problem = (reading.*step)(); !problem.isEmpty())
            return preamble.Usage(problem);
    }
    if (parser.isSet(options.display)) {
        // Gets the parser besides the request, because the request already holds defaults such as
        // the port settings, and only the parser can tell those from options that were given.
        if (const QString problem = ApplyDisplayProfile(parser, request); !problem.isEmpty())
            return preamble.Usage(problem);
    }
    // Runs last, so a command's own reading sees the request with the display's values in it.
    if (command && command->readOwn) {
        if (const QString problem = command->readOwn(parser, request); !problem.isEmpty())
            return preamble.Usage(problem);
    }
    return request;
}
