#include "decodecommand.h"

#include "messages/messages.h"

#include "exitstatus.h"

#include "commandline.h"
#include "display/framepicture.h"
#include "messages/findingtext.h"

#include "engine/braille.h"
#include "engine/framesize.h"
#include "engine/streamdecoder.h"
#include "engine/streamshape.h"
#include "pictures/wholefile.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <utility>

using CommandLine::PrintError;

namespace {

// The context lupdate files these words under.
struct DecodeCommand
{
    Q_DECLARE_TR_FUNCTIONS(DecodeCommand)
};

constexpr qint64 kReadSize = 64 * 1024;

// OUT.png for a single frame; OUT-1.png, OUT-2.png, … when there are several.
QString OutputName(const QString &output, qint64 number, bool several)
{
    if (!several)
        return output;
    const QFileInfo info(output);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = output.left(output.size() - suffix.size());
    return stem + QLatin1Char('-') + QString::number(number) + suffix;
}

// Writes each frame's picture as the frame ends (when there is an output), shows it as braille
// on standard error (when asked), and tells every finding on standard error as it comes. What
// it keeps does not grow with the stream: the first frame's picture alone waits, until a
// second frame shows whether it is OUT.png or OUT-1.png.
class FrameWriter : public StreamDecoder::Listener
{
public:
    FrameWriter(QString source, QString output, ColorMode mode, int width, bool show)
        : m_source(std::move(source))
        , m_output(std::move(output))
        , m_mode(mode)
        , m_width(width)
        , m_show(show)
    { }

    void FrameStarted(const DecodedFrame &frame) override
    {
        if (frame.number == 2)
            WriteFirst(OutputName(m_output, 1, true));
    }
    void FrameEnded(const DecodedFrame &frame) override
    {
        ++m_frames;
        TellUntold();
        // The frame's braille lines and an empty line after them, as the device shows it.
        if (m_show)
            PrintError(QString::fromStdString(Braille::Lines(frame, m_mode)));
        if (Failed() || m_output.isEmpty())
            return;
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly)
            || !FramePicture(frame, m_mode).save(&buffer, "PNG")) {
            m_failure
                = DecodeCommand::tr("Could not make the picture of frame %1.").arg(frame.number);
            return;
        }
        if (frame.number == 1)
            m_first = png;
        else
            Write(OutputName(m_output, frame.number, true), png);
    }
    // The first few of each kind a frame, the rest counted (TellUntold()): a stream decoded at
    // the wrong size has a finding in every row.
    void Found(const Finding &finding) override
    {
        ++m_findings;
        if (m_tally.Tell(finding))
            PrintError(m_source + QStringLiteral(": ") + FindingText(finding, m_width));
    }

    // The stream has ended: a lone frame is OUT.png.
    void Finish()
    {
        TellUntold();
        if (m_frames == 1)
            WriteFirst(m_output);
    }

    // The pictures written reach the disk, all at once: each was whole when renamed over its
    // name, and one sync for the run costs what one for each picture would cost once.
    void Sync()
    {
        if (m_lastWritten.isEmpty() || !QFileInfo(m_lastWritten).isFile())
            return;
        const QString reason = WholeFile::SyncFolder(std::exchange(m_lastWritten, QString()));
        if (!reason.isEmpty() && !Failed())
            m_failure = DecodeCommand::tr("Could not write %1: %2.").arg(m_output, reason);
    }

    bool Failed() const { return !m_failure.isEmpty(); }
    QString Failure() const { return m_failure; }
    qint64 Frames() const { return m_frames; }
    qint64 Findings() const { return m_findings; }

private:
    void TellUntold()
    {
        for (const FindingTally::Untold &untold : m_tally.TakeUntold())
            PrintError(m_source + QStringLiteral(": ") + UntoldText(untold, m_width));
    }
    void WriteFirst(const QString &path)
    {
        if (!m_first.isNull())
            Write(path, std::exchange(m_first, QByteArray()));
    }
    void Write(const QString &path, const QByteArray &png)
    {
        if (Failed())
            return;
        const QString reason = WholeFile::WriteAll(path, png, WholeFile::Sync::Later);
        if (!reason.isEmpty())
            m_failure = DecodeCommand::tr("Could not write %1: %2.").arg(path, reason);
        else
            m_lastWritten = path;
    }

    QString m_source;
    QString m_output; // empty: no pictures
    ColorMode m_mode;
    int m_width;
    bool m_show = false;
    QByteArray m_first; // the first frame's picture, until its name is known
    QString m_lastWritten; // a picture written since the last Sync()
    QString m_failure;
    qint64 m_frames = 0;
    qint64 m_findings = 0;
    FindingTally m_tally;
};

// What the arguments ask for.
struct DecodeRequest
{
    QString source; // a path, or "-" for standard input
    QString output;
    QSize frameSize { FrameSize::kDefaultWidth, FrameSize::kDefaultHeight };
    ColorMode mode = ColorMode::Normal;
    bool show = false;
};

const QString kOutput = QStringLiteral("output");
const QString kShow = QStringLiteral("show");
const QString kSize = CommandLine::FrameSizeOption().names().first();
const QString kInvert = QStringLiteral("invert");

void Describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(DecodeCommand::tr(
        "Reads a stream (a file, or standard input) as the display device would, and writes "
        "each frame as a picture: black where the stream means a black dot."));
    parser.addHelpOption();
    parser.addOptions({
        { { QStringLiteral("o"), kOutput },
          DecodeCommand::tr(
              "The picture to write (PNG); several frames give OUT-1.png, OUT-2.png, ..."),
          QStringLiteral("OUT.png") },
        CommandLine::FrameSizeOption(),
        { kInvert,
          DecodeCommand::tr("A '1' is a black dot (the sender's inverted mode), not a '0'.") },
        { kShow,
          DecodeCommand::tr("Show each frame on standard error in braille characters, 2 x 4 "
                            "dots each, a raised dot for a dark one.") },
    });
    parser.addPositionalArgument(
        QStringLiteral("STREAM"),
        DecodeCommand::tr("The stream to read; standard input if none or \"-\"."),
        QStringLiteral("[STREAM]"));
}

// Reads the arguments into request; the exit status when the command ends there (a wrong
// one, --help).
std::optional<int> ReadArguments(int argc, char *argv[], DecodeRequest &request)
{
    CommandLine::Preamble preamble(QStringLiteral("decode"));
    const QCommandLineParser &parser = preamble.Parser();
    Describe(preamble.Parser());
    if (const std::optional<int> status = preamble.Parse(argc, argv))
        return status;
    const auto UsageError = [&](const QString &problem) { return preamble.Usage(problem); };
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return UsageError(DecodeCommand::tr("Only one stream at a time; it was given %1.")
                              .arg(positional.join(QLatin1String(", "))));
    request.show = parser.isSet(kShow);
    if (parser.isSet(kOutput) && parser.value(kOutput).isEmpty())
        return UsageError(DecodeCommand::tr("Say where the picture goes: -o OUT.png."));
    if (!parser.isSet(kOutput) && !request.show)
        return UsageError(DecodeCommand::tr(
            "Say where the picture goes: -o OUT.png; or see the frames with --show."));
    if (parser.isSet(kSize)) {
        const auto parsed = CommandLine::ParseFrameSize(parser.value(kSize));
        if (!parsed)
            return UsageError(CommandLine::FrameSizeProblem(parser.value(kSize)));
        request.frameSize = *parsed;
    }
    request.source = positional.value(0, QStringLiteral("-"));
    request.output = parser.value(kOutput);
    request.mode = parser.isSet(kInvert) ? ColorMode::Inverted : ColorMode::Normal;
    return std::nullopt;
}

// Feeds the whole stream through the decoder to the writer, until it ends or a picture cannot
// be written (the frames after it would be lost too); false when the stream could not be read.
bool DecodeStream(QFile &stream, StreamDecoder &decoder, FrameWriter &writer, StreamShape &shape)
{
    QByteArray block(kReadSize, Qt::Uninitialized);
    while (!writer.Failed()) {
        const qint64 n = stream.read(block.data(), kReadSize);
        if (n < 0)
            return false;
        if (n == 0) {
            decoder.Finish();
            shape.Finish();
            writer.Finish();
            break;
        }
        const std::string_view bytes(block.constData(), std::size_t(n));
        decoder.Feed(bytes);
        shape.Feed(bytes);
    }
    return true;
}

// Findings of a stream whose rows and frames all agree on another size than the one asked
// for: that size, in one line.
void SuggestSize(const FrameWriter &writer, const StreamShape &shape, QSize asked)
{
    const std::optional<StreamShape::Size> size = shape.Suggested();
    if (writer.Findings() == 0 || !size || QSize(size->width, size->height) == asked)
        return;
    PrintError(DecodeCommand::tr("Every row of the stream holds %1 dots and every frame %2 rows, "
                                 "not the %3x%4 it was decoded at: decode it with --size %1x%2.")
                   .arg(size->width)
                   .arg(size->height)
                   .arg(asked.width())
                   .arg(asked.height()));
}

// What the run came to, for the user and as the exit status.
int Report(const FrameWriter &writer, const QString &sourceName)
{
    if (writer.Failed()) {
        PrintError(writer.Failure());
        return ExitStatus::kFile;
    }
    if (writer.Frames() == 0) {
        PrintError(DecodeCommand::tr("%1 holds no start command, so no frame; no picture written.")
                       .arg(sourceName));
        return ExitStatus::kFindings;
    }
    if (writer.Findings() > 0) {
        const QString findings
            = DecodeCommand::tr("%n finding(s)", nullptr, Messages::PluralCount(writer.Findings()));
        const QString frames
            = DecodeCommand::tr("%n frame(s)", nullptr, Messages::PluralCount(writer.Frames()));
        PrintError(DecodeCommand::tr("%1: %2 in %3.").arg(sourceName, findings, frames));
        return ExitStatus::kFindings;
    }
    return ExitStatus::kDone;
}

} // namespace

int RunDecodeCommand(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    CommandLine::SetUpApplication();
    DecodeRequest request;
    if (const std::optional<int> status = ReadArguments(argc, argv, request))
        return *status;

    const bool standardInput = request.source == QLatin1String("-");
    const QString sourceName = standardInput ? DecodeCommand::tr("standard input") : request.source;
    QFile stream;
    if (!standardInput)
        stream.setFileName(request.source);
    const bool opened = standardInput ? stream.open(stdin, QIODevice::ReadOnly)
                                      : stream.open(QIODevice::ReadOnly);
    FrameWriter writer(sourceName, request.output, request.mode, request.frameSize.width(),
                       request.show);
    StreamDecoder decoder(writer, request.frameSize.width(), request.frameSize.height());
    StreamShape shape;
    const bool read = opened && DecodeStream(stream, decoder, writer, shape);
    const bool failedBefore = writer.Failed();
    writer.Sync(); // also the pictures before a failure: they stay written
    if (!read) {
        PrintError(
            DecodeCommand::tr("Could not read %1: %2.").arg(sourceName, stream.errorString()));
        if (writer.Failed() && !failedBefore)
            PrintError(writer.Failure());
        return ExitStatus::kFile;
    }
    SuggestSize(writer, shape, request.frameSize);
    return Report(writer, sourceName);
}
