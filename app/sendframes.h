#pragma once
#include "convert/conversion.h"
#include "pictures/pictureframes.h"
#include "quitonsignal.h"
#include "send/sendsession.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class FrameTaker;

// Frames one after another on one open line or output file, each with its own progress
// line on standard error. Ctrl-C or SIGTERM stops a frame at once, and ends a pause or a watch
// between frames; a line that hangs up between frames is noticed too.
class FrameSender : private SendSession::Listener
{
public:
    // preview: each frame in braille on standard error before it is sent, its dark dots as
    // the mode shows them. service: a `morvane serve` that owns the device takes the frames
    // instead of the line.
    FrameSender(SendSession &session, QString device, bool quiet,
                std::optional<ColorMode> preview = std::nullopt, FrameTaker *service = nullptr);
    ~FrameSender() override;

    // ExitStatus::kDone once the frame has left the machine; else the status to end with,
    // its message said.
    int Send(const QImage &placed);
    // Waits between frames (an output file is written without pauses); ends early on a
    // signal or a lost line, with its status.
    int Pause(int milliseconds);
    // Runs until the loop is quit by its owner, a signal or a lost line.
    int Wait(QEventLoop &loop);
    // The output file written whole, or its failure said.
    int Close();

private:
    void Progress(int rows, int points) override;
    void Problem(const SendProblem &problem) override;
    void Ended() override;

    int Outcome();
    int Settled();
    int Interrupted();
    int OutputFailed();
    int LineFailed();

    SendSession &m_session;
    QString m_device;
    bool m_quiet;
    std::optional<ColorMode> m_preview;
    FrameTaker *m_service;
    class ProgressLine *m_progress = nullptr; // of the frame being sent
    QuitOnSignal m_signal;
    QTimer m_check;
    QEventLoop *m_loop = nullptr;
    bool m_interrupted = false;
    int m_framesSent = 0;
};

// A picture's frame placed for the line. planes: what placing the frame before it of the same
// picture left (a fresh one for a picture's first), so that only the dots `changed` since that
// frame are read again.
using PlaceFrame = std::function<QImage(const QImage &image, const std::vector<QRect> &changed,
                                        Convert::FramePlanes &planes)>;

// A picture named on the command line, read once: a file, or standard input for "-". The frame
// checked before the line is touched is kept as placed, and is the one sent: a picture is not
// decoded again for its send (an animation's later frames are composed as they are sent, by
// the reader that checked the first when it was kept).
struct NamedPicture
{
    QByteArray data;
    QString shownPath;
    QImage placed; // the checked frame (the first, or --frame's), placed in the frame
    int delayMs = 0; // how long the file shows it
    bool more = false; // an animation: frames follow it
    Convert::FramePlanes planes; // what placing the checked frame left, for the frame after it
    // The reader that checked an animation's first frame, at the frame after it; taken by the
    // send that goes on from it (a later turn reads the picture again).
    std::shared_ptr<PictureFrames> frames;
};

// Decodes and checks frame `number` (from 1) of a picture and keeps it placed; how many frames
// the picture was found to have when it has fewer (nothing kept), and the problem of a frame
// that does not decode. With `goOn` (the part of each picture that place reads), an
// animation's first frame keeps its reader too, for the send to go on from.
struct CheckedFrame
{
    PictureProblem problem;
    int frames = 0;
    bool Kept(const NamedPicture &picture) const
    {
        return problem.IsNone() && !picture.placed.isNull();
    }
};
CheckedFrame KeepFrame(NamedPicture &picture, const DecodeSize &decodeSize, int number,
                       const PlaceFrame &place, const PictureFrames::ShownPart &goOn = {});
void SayNoSuchFrame(const NamedPicture &picture, int frames, int number);

struct Sequence
{
    std::optional<int> intervalMs; // else an animation's own delays, and none between pictures
    std::optional<int> frameNumber; // only this frame of each picture
    bool loop = false;
};

// The pictures in turn, each frame of an animation after the delay the file gives it, over
// and over with a loop.
// shown: the part of each picture that place reads.
int SendInTurn(FrameSender &sender, std::vector<NamedPicture> &pictures,
               const DecodeSize &decodeSize, const PictureFrames::ShownPart &shown,
               const PlaceFrame &place, const Sequence &sequence);

// Frames already placed (texts), in turn, over and over with a loop.
int SendPlacedInTurn(FrameSender &sender, const std::vector<QImage> &frames,
                     const Sequence &sequence);

// The current source drawn for the frame before the line is touched; waits for a draw off this
// thread.
DrawnSource DrawCurrent(SendSession &session, const Source &source, SendSession::Follow follow);

// The frame drawn first, then again each time the session draws its followed source anew; the
// same dots as last sent are not sent again, and changes during a send merge into one send
// after it.
int SendOnEveryChange(FrameSender &sender, SendSession &session, const DrawnSource &first);
