#include "sendcommand.h"

#include "exitstatus.h"
#include "sendframes.h"
#include "sendoptions.h"
#include "waitforfile.h"

#include "commandline.h"
#include "messages/messages.h"
#include "messages/picturemessages.h"
#include "pictures/picturewatch.h"
#include "send/sendsession.h"
#include "ui/preferences.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Text needs the system's fonts, which Qt reaches only through a window-system plugin: the one
// that draws off screen, so that a text is drawn alike with or without a display.
bool WantsText(int argc, char *argv[])
{
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--")
            break;
        if (argument == "--text" || argument.starts_with("--text=") || argument == "--text-file"
            || argument.starts_with("--text-file="))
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

// A picture named on the command line, read whole; false when it cannot be, said.
bool ReadNamed(const QString &name, NamedPicture &picture)
{
    if (name == QLatin1String("-")) {
        picture.shownPath = SendText::tr("standard input");
        const std::optional<QByteArray> data = ReadPictureFromInput();
        if (!data) {
            CommandLine::PrintError(SendText::tr("Standard input holds more than %1 MiB: that "
                                                 "is no picture to send.")
                                        .arg(kMaxInputBytes / (1024 * 1024)));
            return false;
        }
        picture.data = *data;
        return true;
    }
    const PictureFile file = PictureFile::FromPath(name);
    picture.shownPath = file.shownPath;
    if (PictureProblem problem = ReadPictureFile(file, picture.data); !problem.IsNone()) {
        CommandLine::PrintError(PictureMessage(problem, Messages::Reader::CommandLine));
        return false;
    }
    return true;
}

// Each picture read whole and its frame found before the line is touched: a wrong name or a
// broken file is said before anything is sent. A JPEG is decoded only as large as the
// conversion needs.
bool ReadPictures(const SendRequest &request, const DecodeSize &decodeSize,
                  std::vector<NamedPicture> &named)
{
    for (const QString &name : request.pictures) {
        NamedPicture picture;
        if (!ReadNamed(name, picture))
            return false;
        const int number = request.frameNumber.value_or(1);
        const auto [first, frames] = FrameOf(picture, decodeSize, number);
        if (!first.Ok()) {
            CommandLine::PrintError(PictureMessage(first.problem, Messages::Reader::CommandLine));
            return false;
        }
        if (first.image.isNull()) {
            SayNoSuchFrame(picture, frames, number);
            return false;
        }
        named.push_back(std::move(picture));
    }
    return true;
}

// A text drawn for the frame, its cuts warned of unless quiet.
QImage DrawText(SendSession &session, const QString &text, const SendRequest &request, bool warn)
{
    const Content::TextFrame drawn = session.SetText(text, request.style);
    if (!warn || request.quiet)
        return drawn.image;
    for (const QString &word : drawn.cutWords)
        CommandLine::PrintError(SendText::tr("Warning: \"%1\" does not fit the frame's width at "
                                             "%2 dots; it is cut at the edge.")
                                    .arg(word)
                                    .arg(drawn.size));
    if (drawn.cutLines > 0)
        CommandLine::PrintError(SendText::tr("Warning: %n line(s) of the text do not fit the "
                                             "frame at %1 dots and are left out.",
                                             nullptr, drawn.cutLines)
                                    .arg(drawn.size));
    return drawn.image;
}

// The port or the output file opened; false when it cannot be, said.
bool OpenLine(SendSession &session, const SendRequest &request, QString &device)
{
    if (request.output) {
        const QString &path = *request.output;
        device = path == QLatin1String("-") ? SendText::tr("standard output") : path;
        if (!session.OpenOutput(path)) {
            CommandLine::PrintError(SendText::tr("The output file %1 cannot be written (%2).")
                                        .arg(path, session.OutputError()));
            return false;
        }
        return true;
    }
    // The window's rule: the device it used last, else the one USB adapter.
    session.Link().SetDevice(
        request.port.value_or(SerialLink::StartDevice(Preferences::RememberedDevice())));
    device = session.Link().Device();
    if (!session.OpenPort(request.settings)) {
        CommandLine::PrintError(
            Messages::Link(session.Link().LastProblem(), Messages::Reader::CommandLine));
        return false;
    }
    return true;
}

// The text file as a frame, for a watch: its problem in words when it gives none now.
FrameLoad TextFileFrame(SendSession &session, const SendRequest &request, bool warn)
{
    QString problem;
    const std::optional<QString> text = ReadTextFile(request.textFile, &problem);
    if (!text)
        return { {}, problem };
    return { DrawText(session, *text, request, warn), {} };
}

// A pattern, the texts or the text file drawn before the line is touched, their cuts said.
std::vector<QImage> DrawFrames(SendSession &session, const SendRequest &request)
{
    std::vector<QImage> frames;
    if (request.pattern)
        frames.push_back(session.SetPattern(*request.pattern));
    QStringList texts = request.texts;
    if (!request.textFile.isEmpty()) {
        QString problem;
        texts << ReadTextFile(request.textFile, &problem).value_or(QString());
    }
    for (const QString &text : texts)
        frames.push_back(DrawText(session, text, request, true));
    return frames;
}

// The drawn frames in turn, or the text file's drawn again each time it changes.
int SendDrawn(FrameSender &sender, SendSession &session, const SendRequest &request,
              const std::vector<QImage> &frames, const Sequence &sequence)
{
    if (!request.watch)
        return SendPlacedInTurn(sender, frames, sequence);
    bool first = true;
    return SendOnEveryChange(sender, request.textFile, [&] {
        if (std::exchange(first, false))
            return FrameLoad { frames.front(), {} };
        return TextFileFrame(session, request, false);
    });
}

// The pictures in turn, or the one followed as its file changes.
int SendPictures(FrameSender &sender, SendSession &session, const SendRequest &request,
                 const std::vector<NamedPicture> &named, const Sequence &sequence)
{
    bool warned = request.quiet || request.choice.mode != Convert::Mode::AsDrawn;
    const PlaceFrame place = [&](const QImage &image) {
        QImage placed = session.Place(image);
        if (!std::exchange(warned, true))
            WarnIfNothingDark(placed, session.FrameArea());
        return placed;
    };
    if (!request.watch)
        return SendInTurn(sender, named, session.Decoding(), place, sequence);
    NamedPicture picture = named.front();
    const int number = request.frameNumber.value_or(1);
    bool first = true;
    return SendOnEveryChange(
        sender, QFile::decodeName(PictureFile::FromPath(picture.shownPath).nativePath), [&] {
            const PictureFile file = PictureFile::FromPath(picture.shownPath);
            // The first time as read before the line was touched.
            if (!std::exchange(first, false)) {
                // Tried again when the file next changes; said in its own words if it stays so.
                if (PictureProblem read = ReadPictureFile(file, picture.data); !read.IsNone())
                    return FrameLoad { {}, PictureMessage(read, Messages::Reader::CommandLine) };
            }
            const auto [frame, frames] = FrameOf(picture, session.Decoding(), number);
            PictureProblem problem = frame.problem;
            if (frame.Ok() && frame.image.isNull()) { // a shorter animation than before
                problem.kind = PictureProblem::Kind::Damaged;
                problem.file = picture.shownPath;
            }
            if (!problem.IsNone() || frame.image.isNull())
                return FrameLoad { {}, PictureMessage(problem, Messages::Reader::CommandLine) };
            return FrameLoad { place(frame.image), {} };
        });
}

// A watched file that is not there yet, waited for until it reads.
int WaitForWatched(const SendRequest &request)
{
    if (!request.textFile.isEmpty()) {
        return WaitForFile(request.textFile, request.quiet, [&] {
            QString problem;
            return ReadTextFile(request.textFile, &problem).has_value();
        });
    }
    const QString &path = request.pictures.front();
    return WaitForFile(path, request.quiet, [&] { return LoadPicture(path).Ok(); });
}

} // namespace

int RunSendCommand(int argc, char *argv[])
{
    const std::unique_ptr<QCoreApplication> app = MakeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvane"));
    Messages::InstallTranslations();

    const std::variant<SendRequest, int> read = ReadSendArguments(argc, argv);
    if (const int *status = std::get_if<int>(&read))
        return *status;
    const SendRequest &request = std::get<SendRequest>(read);

    if (request.watch) {
        if (const int status = WaitForWatched(request); status != ExitStatus::kDone)
            return status;
    }
    SendSession session;
    session.SetFrameSize(request.frame);
    session.SetConversion(request.choice);
    session.SetTone(request.tone);
    const std::vector<QImage> drawn = DrawFrames(session, request);
    std::vector<NamedPicture> named;
    if (drawn.empty() && !ReadPictures(request, session.Decoding(), named))
        return ExitStatus::kPicture;

    QString device;
    if (!OpenLine(session, request, device))
        return ExitStatus::kPort;
    session.Engine().SetColorMode(request.invert ? ColorMode::Inverted : ColorMode::Normal);
    session.Host().SetRowPause(request.rowDelayMs);

    FrameSender sender(session, device, request.quiet);
    const Sequence sequence { request.intervalMs, request.frameNumber, request.loop };
    const int status = drawn.empty() ? SendPictures(sender, session, request, named, sequence)
                                     : SendDrawn(sender, session, request, drawn, sequence);
    if (status != ExitStatus::kDone)
        return status;
    return sender.Close();
}
