#include "decodecommand.h"

#include "ui/messages.h"

#include "exitstatus.h"

#include "display/commandline.h"
#include "display/findingtext.h"
#include "display/framepicture.h"

#include "engine/framesize.h"
#include "engine/streamdecoder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <vector>

using CommandLine::PrintError;

namespace {

// The context lupdate files these words under.
struct DecodeCommand
{
    Q_DECLARE_TR_FUNCTIONS(DecodeCommand)
};

constexpr qint64 kReadSize = 64 * 1024;
// The stream cannot be read or a picture cannot be written: the status the other commands
// give for a file they cannot load.
constexpr int kFileProblem = ExitStatus::kPicture;

// Keeps a copy of every frame, and tells every finding on standard error as it comes.
class Collector : public StreamDecoder::Listener
{
public:
    explicit Collector(QString source)
        : m_source(std::move(source))
    { }

    void FrameEnded(const DecodedFrame &frame) override { frames.push_back(frame); }
    void Found(const Finding &finding) override
    {
        ++findings;
        PrintError(m_source + QStringLiteral(": ") + FindingText(finding, width));
    }

    std::vector<DecodedFrame> frames;
    int findings = 0;
    int width = 0;

private:
    QString m_source;
};

// OUT.png for a single frame; OUT-1.png, OUT-2.png, … when there are several.
QString OutputName(const QString &output, int number, bool several)
{
    if (!several)
        return output;
    const QFileInfo info(output);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = output.left(output.size() - suffix.size());
    return stem + QLatin1Char('-') + QString::number(number) + suffix;
}

int UsageError(const QCommandLineParser &parser, const QString &problem)
{
    CommandLine::PrintUsageError(parser, QStringLiteral("decode"), problem);
    return ExitStatus::kUsage;
}

} // namespace

int RunDecodeCommand(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Messages::InstallTranslations();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        DecodeCommand::tr("Reads a stream (a file, or standard input) as the display device would, and writes "
           "each frame as a picture: black where the stream means a black dot."));
    parser.addHelpOption();
    const QString output = QStringLiteral("output");
    const QString size = QStringLiteral("size");
    const QString invert = QStringLiteral("invert");
    parser.addOptions({
        { { QStringLiteral("o"), output },
          DecodeCommand::tr("The picture to write (PNG); several frames give OUT-1.png, OUT-2.png, ..."),
          QStringLiteral("OUT.png") },
        { size, DecodeCommand::tr("Frame size in dots, 1..255 x 1..241 (default 240x128)."),
          QStringLiteral("WxH") },
        { invert, DecodeCommand::tr("A '1' is a black dot (the sender's inverted mode), not a '0'.") },
    });
    parser.addPositionalArgument(QStringLiteral("STREAM"),
                                 DecodeCommand::tr("The stream to read; standard input if none or \"-\"."),
                                 QStringLiteral("[STREAM]"));

    if (!parser.parse(CommandLine::CommandArguments(argc, argv)))
        return UsageError(parser, parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        CommandLine::PrintLine(CommandLine::CommandHelp(parser, QStringLiteral("decode")));
        return ExitStatus::kDone;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return UsageError(parser,
                          DecodeCommand::tr("Only one stream at a time; it was given %1.")
                              .arg(positional.join(QLatin1String(", "))));
    if (!parser.isSet(output) || parser.value(output).isEmpty())
        return UsageError(parser, DecodeCommand::tr("Say where the picture goes: -o OUT.png."));
    QSize frameSize(FrameSize::kDefaultWidth, FrameSize::kDefaultHeight);
    if (parser.isSet(size)) {
        const auto parsed = CommandLine::ParseFrameSize(parser.value(size));
        if (!parsed)
            return UsageError(parser,
                              DecodeCommand::tr("--size takes WxH with a width of 1 to 255 and a height of 1 to "
                                 "241; it was given \"%1\".")
                                  .arg(parser.value(size)));
        frameSize = *parsed;
    }

    const QString source = positional.value(0, QStringLiteral("-"));
    const QString sourceName = source == QLatin1String("-") ? DecodeCommand::tr("standard input") : source;
    QFile stream;
    bool opened = false;
    if (source == QLatin1String("-")) {
        opened = stream.open(stdin, QIODevice::ReadOnly);
    } else {
        stream.setFileName(source);
        opened = stream.open(QIODevice::ReadOnly);
    }
    if (!opened) {
        PrintError(DecodeCommand::tr("Could not read %1: %2.").arg(sourceName, stream.errorString()));
        return kFileProblem;
    }

    Collector collector(sourceName);
    StreamDecoder decoder(collector, frameSize.width(), frameSize.height());
    collector.width = decoder.Current().width;
    QByteArray block(kReadSize, Qt::Uninitialized);
    for (;;) {
        const qint64 n = stream.read(block.data(), kReadSize);
        if (n < 0) {
            PrintError(DecodeCommand::tr("Could not read %1: %2.").arg(sourceName, stream.errorString()));
            return kFileProblem;
        }
        if (n == 0)
            break;
        decoder.Feed(std::string_view(block.constData(), std::size_t(n)));
    }
    decoder.Finish();

    if (collector.frames.empty()) {
        PrintError(
            DecodeCommand::tr("%1 holds no start command, so no frame; no picture written.").arg(sourceName));
        return ExitStatus::kFindings;
    }
    const bool several = collector.frames.size() > 1;
    const ColorMode mode = parser.isSet(invert) ? ColorMode::Inverted : ColorMode::Normal;
    for (const DecodedFrame &frame : collector.frames) {
        const QString path = OutputName(parser.value(output), frame.number, several);
        if (!FramePicture(frame, mode).save(path, "PNG")) {
            PrintError(DecodeCommand::tr("Could not write %1; check that its folder exists and can be written.")
                           .arg(path));
            return kFileProblem;
        }
    }
    if (collector.findings > 0) {
        const QString findings
            = collector.findings == 1 ? DecodeCommand::tr("1 finding") : DecodeCommand::tr("%1 findings").arg(collector.findings);
        const QString frames = collector.frames.size() == 1
            ? DecodeCommand::tr("1 frame")
            : DecodeCommand::tr("%1 frames").arg(collector.frames.size());
        PrintError(DecodeCommand::tr("%1: %2 in %3.").arg(sourceName, findings, frames));
        return ExitStatus::kFindings;
    }
    return ExitStatus::kDone;
}
