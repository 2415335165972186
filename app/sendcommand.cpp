#include "sendcommand.h"

#include "exitstatus.h"
#include "handover.h"
#include "sendframes.h"
#include "sendoptions.h"
#include "waitforfile.h"

#include "commandline.h"
#include "messages/layoutmessages.h"
#include "messages/messages.h"
#include "messages/picturemessages.h"
#include "messages/sourcemessages.h"
#include "messages/textmessages.h"
#include "send/preferences.h"
#include "send/sendsession.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Text (and a layout's, and an SVG picture's) needs the system's fonts, which Qt reaches only
// through a window-system plugin: the one that draws off screen, so that a text is drawn alike
// with or without a display.
bool WantsText(int argc, char *argv[])
{
    bool optionsEnded = false;
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (QByteArray(argv[i]).toLower().endsWith(".svg"))
            return true;
        if (argument == "--")
            optionsEnded = true;
        for (const std::string_view option : { "--text", "--text-file", "--layout" }) {
            if (optionsEnded)
                break;
            if (argument == option
                || (argument.starts_with(option) && argument.size() > option.size()
                    && argument[option.size()] == '='))
                return true;
        }
    }
    return false;
}

// What would surprise on the display, said before the send begins: a frame blank or mostly
// white as drawn, a picture cut at the frame's edge.
void WarnOfFindings(const Convert::Findings &found)
{
    if (found.NothingDark())
        CommandLine::PrintError(
            SendText::tr("Warning: nothing will show dark. As drawn (the default) only pure black "
                         "is sent as black, and this picture has no pure black dot in the frame. "
                         "Convert it: --convert floyd for photos, --convert threshold for "
                         "drawings and screenshots."));
    else if (found.MostlyNotBlack())
        CommandLine::PrintError(
            SendText::tr("Warning: only %1 dots will show dark, of %2 dark pixels in the frame. "
                         "As drawn (the default) only pure black is sent as black, and most of "
                         "this picture's dark pixels are not pure black (a JPEG's edges, smoothed "
                         "lines). Convert it: --convert threshold for drawings and screenshots, "
                         "--convert floyd for photos.")
                .arg(found.shownDots)
                .arg(found.darkPixels));
    if (found.Cut())
        CommandLine::PrintError(
            SendText::tr("Warning: the picture (%1x%2) is larger than the frame (%3x%4); at "
                         "actual size (the default) only its top-left %5 % shows. Show it whole "
                         "with --fit fit.")
                .arg(found.picture.width())
                .arg(found.picture.height())
                .arg(found.frame.width())
                .arg(found.frame.height())
                .arg(100.0 * found.shownShare, 0, 'f', found.shownShare < 0.01 ? 2 : 0));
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

// Each picture read whole and its frame decoded, checked and placed before the line is
// touched: a wrong name or a broken file is said before anything is sent, and the frame kept
// is the one sent. A JPEG is decoded only as large as the conversion needs.
bool ReadPictures(const SendRequest &request, const DecodeSize &decodeSize,
                  const PictureFrames::ShownPart &shown, const PlaceFrame &place,
                  std::vector<NamedPicture> &named)
{
    for (const QString &name : request.pictures) {
        NamedPicture picture;
        if (!ReadNamed(name, picture))
            return false;
        const int number = request.frameNumber.value_or(1);
        // The first picture, sent at once, keeps its reader: later ones are read again in
        // their turn, so that no more than one animation's frames are held at a time.
        const CheckedFrame checked = KeepFrame(picture, decodeSize, number, place,
                                               named.empty() ? shown : PictureFrames::ShownPart());
        if (!checked.problem.IsNone()) {
            CommandLine::PrintError(PictureMessage(checked.problem, Messages::Reader::CommandLine));
            return false;
        }
        if (!checked.Kept(picture)) {
            SayNoSuchFrame(picture, checked.frames, number);
            return false;
        }
        named.push_back(std::move(picture));
    }
    return true;
}

Source LayoutSource(const SendRequest &request)
{
    return Source::Layout(request.layout, request.valuesFile, request.settingsOfLayout);
}

// A text drawn for the frame, its cuts warned of unless quiet.
void WarnOfCuts(const DrawnSource &drawn, const SendRequest &request)
{
    if (request.quiet)
        return;
    for (const Content::LayoutProblem &warning : drawn.warnings)
        CommandLine::PrintError(
            SendText::tr("Warning: %1").arg(LayoutMessage(warning, Messages::Reader::CommandLine)));
    for (const QString &word : drawn.cutWords)
        CommandLine::PrintError(SendText::tr("Warning: \"%1\" does not fit the frame's width at "
                                             "%2 dots; it is cut at the edge.")
                                    .arg(word)
                                    .arg(drawn.textSize));
    if (drawn.cutLines > 0)
        CommandLine::PrintError(SendText::tr("Warning: %n line(s) of the text do not fit the "
                                             "frame at %1 dots and are left out.",
                                             nullptr, drawn.cutLines)
                                    .arg(drawn.textSize));
}

// The sender of the frames, the line set as asked.
FrameSender MakeSender(SendSession &session, const SendRequest &request, const QString &device,
                       FrameTaker *service)
{
    session.Engine().SetColorMode(request.invert ? ColorMode::Inverted : ColorMode::Normal);
    session.Host().SetRowPause(request.rowDelayMs);
    session.Host().SetPaceMode(request.pace);
    std::optional<ColorMode> preview;
    if (request.preview)
        preview = request.invert ? ColorMode::Inverted : ColorMode::Normal;
    return FrameSender(session, device, request.quiet, preview, service);
}

// The port or the output file opened; false when it cannot be, said. A service that owns the
// port takes the frames instead.
bool OpenLine(SendSession &session, const SendRequest &request, QString &device,
              FrameTaker *service)
{
    if (service) {
        device = request.port.value_or(service->Device());
        return true;
    }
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
    session.Link().SetDevice(DeviceToOpen(request));
    device = session.Link().Device();
    if (!session.OpenPort(request.settings)) {
        CommandLine::PrintError(
            Messages::Link(session.Link().LastProblem(), Messages::Reader::CommandLine));
        return false;
    }
    return true;
}

// A pattern, the texts or the text file drawn before the line is touched, their cuts said.
std::optional<std::vector<QImage>> DrawFrames(SendSession &session, const SendRequest &request)
{
    std::vector<QImage> frames;
    std::optional<Source> whole; // a frame of its own, drawn or refused whole
    if (request.pattern)
        whole = Source::Pattern(*request.pattern);
    if (request.qr)
        whole = Source::Qr(*request.qr);
    if (!request.layout.isEmpty())
        whole = LayoutSource(request);
    if (whole) {
        const DrawnSource drawn = session.Draw(*whole);
        if (!drawn.Ok()) {
            CommandLine::PrintError(SourceMessage(drawn.problem, Messages::Reader::CommandLine));
            return std::nullopt;
        }
        WarnOfCuts(drawn, request);
        frames.push_back(drawn.placed);
    }
    QStringList texts = request.texts;
    if (!request.textFile.isEmpty())
        texts << Content::ReadTextFile(request.textFile).text;
    for (const QString &text : texts) {
        const DrawnSource drawn = session.Draw(Source::Text(text, request.style));
        if (!drawn.Ok()) {
            CommandLine::PrintError(SourceMessage(drawn.problem, Messages::Reader::CommandLine));
            return std::nullopt;
        }
        WarnOfCuts(drawn, request);
        frames.push_back(drawn.placed);
    }
    return frames;
}

// The one file a watch follows, as the source the session draws and follows.
Source WatchedSource(const SendRequest &request)
{
    if (!request.layout.isEmpty())
        return LayoutSource(request);
    if (!request.textFile.isEmpty())
        return Source::TextFile(request.textFile, request.style);
    return Source::Picture(PictureFile::FromPath(request.pictures.front()),
                           request.frameNumber.value_or(1));
}

// A picture's frame placed for the line; the first placed is warned of unless quiet.
PlaceFrame Placer(SendSession &session, const SendRequest &request)
{
    return [&session, &request, warned = request.quiet](const QImage &image,
                                                        const std::vector<QRect> &changed,
                                                        Convert::FramePlanes &planes) mutable {
        const QImage placed = session.PlaceNext(image, changed, planes);
        const QRect frame(QPoint(0, 0), session.FrameArea());
        if (!std::exchange(warned, true))
            WarnOfFindings(Convert::Assess(placed, image.size(), request.choice, frame.size()));
        // At actual size the placed picture is the picture itself, which may be far larger
        // than the frame: only the frame's part is sent, so only that is kept until then.
        return frame.contains(placed.rect()) ? placed : placed.copy(placed.rect() & frame);
    };
}

// A watched file: drawn and checked before the line is touched, then sent on every change.
int SendWatched(SendSession &session, const SendRequest &request, FrameTaker *service)
{
    const Source source = WatchedSource(request);
    const DrawnSource first = DrawCurrent(session, source, SendSession::Follow::Yes);
    if (!first.Ok()) {
        CommandLine::PrintError(SourceMessage(first.problem, Messages::Reader::CommandLine));
        return source.IsPicture() ? ExitStatus::kPicture : ExitStatus::kUsage;
    }
    WarnOfCuts(first, request);
    if (first.findings && !request.quiet)
        WarnOfFindings(*first.findings);
    QString device;
    if (!OpenLine(session, request, device, service))
        return ExitStatus::kPort;
    FrameSender sender = MakeSender(session, request, device, service);
    const int status = SendOnEveryChange(sender, session, first);
    if (status != ExitStatus::kDone)
        return status;
    return sender.Close();
}

// A watched file that is not there yet, waited for until it reads.
int WaitForWatched(const SendRequest &request)
{
    if (!request.layout.isEmpty()) {
        if (const int status
            = WaitForFile(request.layout, request.quiet,
                          [&] { return Content::ReadLayoutFile(request.layout).Ok(); });
            status != ExitStatus::kDone || request.valuesFile.isEmpty())
            return status;
        return WaitForFile(request.valuesFile, request.quiet,
                           [&] { return Content::ReadValuesFile(request.valuesFile).Ok(); });
    }
    if (!request.textFile.isEmpty()) {
        return WaitForFile(request.textFile, request.quiet,
                           [&] { return Content::ReadTextFile(request.textFile).Ok(); });
    }
    const QString &path = request.pictures.front();
    return WaitForFile(path, request.quiet, [&] { return LoadPicture(path).Ok(); });
}

} // namespace

int RunSendCommand(int argc, char *argv[])
{
    const std::unique_ptr<QCoreApplication> app
        = CommandLine::MakeApplication(argc, argv, WantsText(argc, argv));

    const std::variant<SendRequest, int> read = ReadSendArguments(argc, argv);
    if (const int *status = std::get_if<int>(&read))
        return *status;
    SendRequest request = std::get<SendRequest>(read);
    // A `morvane serve` that owns the port takes the frames, drawn for its display.
    std::variant<std::unique_ptr<FrameTaker>, int> found = FindService(request, argc, argv);
    if (const int *status = std::get_if<int>(&found))
        return *status;
    FrameTaker *service = std::get<std::unique_ptr<FrameTaker>>(found).get();

    if (request.watch) {
        if (const int status = WaitForWatched(request); status != ExitStatus::kDone)
            return status;
    }
    SendSession session;
    session.SetFrameSize(request.frame);
    session.SetConversion(request.choice);
    session.SetTone(request.tone);
    if (request.watch)
        return SendWatched(session, request, service);
    const std::optional<std::vector<QImage>> frames = DrawFrames(session, request);
    if (!frames)
        return ExitStatus::kUsage;
    const std::vector<QImage> &drawn = *frames;
    std::vector<NamedPicture> named;
    const PlaceFrame place = Placer(session, request);
    if (drawn.empty()
        && !ReadPictures(request, session.Decoding(), session.Showing(), place, named))
        return ExitStatus::kPicture;

    QString device;
    if (!OpenLine(session, request, device, service))
        return ExitStatus::kPort;
    FrameSender sender = MakeSender(session, request, device, service);
    const Sequence sequence { request.intervalMs, request.frameNumber, request.loop };
    const int status = drawn.empty()
        ? SendInTurn(sender, named, session.Decoding(), session.Showing(), place, sequence)
        : SendPlacedInTurn(sender, drawn, sequence);
    if (status != ExitStatus::kDone)
        return status;
    return sender.Close();
}
