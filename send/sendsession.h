#pragma once
#include "sendhost.h"

#include "content/pattern.h"
#include "content/textframe.h"
#include "convert/conversion.h"
#include "pictures/pictureloader.h"
#include "serial/seriallink.h"

#include <QImage>
#include <QObject>
#include <QSize>

#include <memory>
#include <optional>
#include <string>

class PictureLoads;
class QFileDevice;

// One send from any source to the line, as the window and the command line both run it: the
// serial link (or an output file in its place), the send's host with its engine and pacer, and
// the way from a source to the dots that go out (read at the size the conversion needs,
// converted, placed in the frame). What happens is told as data to a Listener; the words are
// the front end's.
class SendSession : public QObject
{
    Q_OBJECT
public:
    // What a front end shows of a send. Every call has a default that shows nothing.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void PreviewDot(int /*x*/, int /*y*/, Colour /*colour*/) { }
        // rows: the rows of this frame scanned so far; points: the progress bar's width.
        virtual void Progress(int /*rows*/, int /*points*/) { }
        virtual void Light(Colour /*colour*/) { }
        // The send did not start, or stopped: told once.
        virtual void Problem(const SendProblem & /*problem*/) { }
        // The pacing stopped: the frame was sent, stopped or ended by a problem.
        virtual void Ended() { }
    };

    explicit SendSession(const QString &device = QString(), QObject *parent = nullptr);
    ~SendSession() override;

    void SetListener(Listener *listener);

    // The line. OpenPort(): false, see Link().LastProblem().
    SerialLink &Link() { return m_link; }
    bool OpenPort(const QString &settings);
    // The bytes go to a file, a device or standard output ("-") instead of the line, without
    // pacing. A regular file is written whole or not at all (see CloseOutput()). false:
    // OutputError() says why.
    bool OpenOutput(const QString &path);
    bool WritesToOutput() const { return m_output != nullptr; }
    QString OutputError() const;
    // The output file written whole; false: OutputError().
    bool CloseOutput();

    // The frame's size as the X and Y boxes hold it; the engine checks the text when a send
    // starts and at each step. Boxes that hold no size mean the default frame.
    void SetFrameText(const QString &width, const QString &height);
    void SetFrameSize(QSize frame);
    // The frame's size as given (the default where a box holds none).
    QSize FrameSize() const;
    // The part of the frame the source panel holds: where a source is placed.
    QSize FrameArea() const;

    // A new conversion: the picture as last read must be converted again (the tone alone no
    // longer redraws it).
    void SetConversion(const Convert::Choice &choice);
    const Convert::Choice &Conversion() const { return m_choice; }
    void SetTone(const Convert::Tone &tone) { m_tone = tone; }
    const Convert::Tone &Tone() const { return m_tone; }
    // How large a picture need be decoded for the conversion and the frame (a JPEG is decoded
    // scaled down towards it).
    DecodeSize Decoding() const;

    // A picture as decoded, converted and placed in the frame: the dots it would send.
    QImage Place(const QImage &decoded) const;

    // The sources. Each makes the dots that will be sent (the placed picture), makes them the
    // source the engine reads and gives them back; during a send they wait for its end
    // (SourceChanged() tells when they are taken).
    // A picture as decoded: converted and placed.
    QImage SetPicture(const QImage &decoded);
    // Picture bytes already in memory (pasted, dropped, read from standard input).
    LoadedPicture SetPictureData(const QByteArray &data, const QString &shownPath);
    // A picture file, read, decoded and converted off this thread: a large or hostile file
    // must not stop the window or a running send. Loaded() gives the outcome; a picture that
    // loads becomes the source. Only the newest request counts.
    void LoadPictureFile(const PictureFile &file);
    bool Loading() const;
    // A text or a test pattern, drawn upright for the frame and turned as the display is
    // mounted.
    Content::TextFrame SetText(const QString &text, const Content::TextStyle &style = {});
    QImage SetPattern(Content::Pattern pattern);
    // Dots already placed (a text or a frame made before): the source as they are.
    void SetPlaced(const QImage &placed);
    // The picture last set, converted again with the tone: a slider is followed without
    // reading the picture again. Null when the source is no picture (or none is read yet).
    QImage Retone(const Convert::Tone &tone);

    // The send.
    SendHost &Host();
    SendEngine &Engine();
    bool Sending() const;
    // Starts a frame from the source; to an output file the frame is written at once.
    void Start();
    // Nothing more is scanned or written.
    void Stop();
    // What the program has queued is handed to the system, bounded (see SerialLink::Drain()).
    bool Drain();
    // Waits until the frame's bytes have left the machine, as far as the driver tells, while
    // they keep moving. false: the line failed or stood still for kStillMs.
    bool Finish();
    static constexpr int kStillMs = 5000;
    // The problem that ended the frame last started, if one did.
    std::optional<SendProblem> LastProblem() const;
    // Rows of the frame last started whose bytes have reached the system: what is still in
    // the program's own queue is lost when the program ends.
    int RowsHandedOver() const;

signals:
    // The source the engine reads is now these dots.
    void SourceChanged(const QImage &placed);
    // A picture file asked for with LoadPictureFile(), converted and placed (image), or why
    // not.
    void Loaded(const LoadedPicture &picture);

private:
    class SessionHost;

    QImage Mount(const QImage &upright) const;
    void TakeSource(const QImage &placed);
    void OnLoaded(const LoadedPicture &picture);

    SerialLink m_link;
    std::unique_ptr<QFileDevice> m_output;
    std::unique_ptr<SessionHost> m_host;
    PictureLoads *m_loads = nullptr;
    std::string m_widthText = "240";
    std::string m_heightText = "128";
    Convert::Choice m_choice;
    Convert::Tone m_tone;
    // The picture as read and placed before its tone, for a change of tone; and where the
    // load in progress leaves its own.
    std::shared_ptr<const Convert::Prepared> m_prepared;
    std::shared_ptr<std::shared_ptr<const Convert::Prepared>> m_preparing;
    std::optional<QImage> m_waiting; // taken once the send has ended
};
