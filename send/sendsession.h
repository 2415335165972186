#pragma once
#include "sendhost.h"
#include "source.h"

#include "content/pattern.h"
#include "content/textframe.h"
#include "convert/conversion.h"
#include "pictures/pictureframes.h"
#include "pictures/pictureloader.h"
#include "serial/seriallink.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PictureWatch;
class WholeFile;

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
        // count dots of row y from column x: a frame sent without pacing, a row at a time.
        virtual void PreviewRow(int /*x*/, int /*y*/, int /*count*/, const Colour * /*colours*/) { }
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

    // A new conversion: the source is drawn again with it (see Redraw()).
    void SetConversion(const Convert::Choice &choice);
    const Convert::Choice &Conversion() const { return m_choice; }
    void SetTone(const Convert::Tone &tone) { m_tone = tone; }
    const Convert::Tone &Tone() const { return m_tone; }
    // How large a picture need be decoded for the conversion and the frame (a JPEG is decoded
    // scaled down towards it).
    DecodeSize Decoding() const;
    // The part of a picture that placing reads for the conversion and the frame: an
    // animation's later frames need be composed only there.
    PictureFrames::ShownPart Showing() const;
    // The frame's facts as a source is drawn for them now.
    SourceFrame Frame() const;

    // A picture as decoded, converted and placed: the dots it would send.
    QImage Place(const QImage &decoded) const;
    // Place() for the frames of an animation in turn, each read again only where it changed:
    // `planes` keeps what the frame before left (see Convert::FramePlanes).
    QImage PlaceNext(const QImage &decoded, const std::vector<QRect> &changed,
                     Convert::FramePlanes &planes) const;

    // The current source: what the frame shows now, drawn for the frame and made the source
    // the engine reads. A kind that may read large files is drawn off this thread (a large or
    // hostile file must not stop the window or a running send); Drawn() tells each outcome,
    // and a source that gives no frame leaves the dots as they were. During a send the new
    // dots wait for its end (SourceChanged() tells when they are taken), the newest winning.
    // Followed: once it draws, the files it is drawn from are watched, and it is drawn again
    // once a change has settled (a change that does not draw yet is tried again;
    // FollowBroken() says when it stays so), and again when a frame that changes with time is
    // due.
    enum class Follow { No, Yes };
    void SetSource(const Source &source, Follow follow = Follow::No);
    const Source &CurrentSource() const { return m_source; }
    // The current source drawn again, for a new frame size or conversion.
    void Redraw();
    // A draw of the current source has not been told yet.
    bool Drawing() const { return m_drawing; }
    // The source drawn as SetSource() would, without making it current (texts in turn).
    DrawnSource Draw(const Source &source) const;
    // A picture already decoded (an animation's frame) as the source.
    QImage SetPicture(const QImage &decoded);
    // Dots already placed (a frame drawn before): the source as they are.
    void SetPlaced(const QImage &placed);
    // The picture last drawn, converted again with the tone: a slider is followed without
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
    // How a draw of the current source ended: its dots, or why it gives none now.
    void Drawn(const DrawnSource &drawn);
    // A followed file has given no frame for PictureWatch::kBrokenMs since it changed.
    void FollowBroken(const SourceProblem &problem);

private:
    class SessionHost;

    // Current: the current source drawn again; Reload: the same after a followed file
    // changed; Tentative: a new source, taken only once it draws; Followed: the same, its
    // files followed from then on.
    enum class DrawKind { Current, Reload, Tentative, Followed };
    void Take(const Source &source, bool following);
    void StartDraw(const Source &source, DrawKind kind);
    void Deliver(DrawnSource drawn, quint64 generation, const Source &source, DrawKind kind);
    void Watch(const QStringList &paths);
    void TakeSource(const QImage &placed);

    SerialLink m_link;
    std::unique_ptr<WholeFile> m_output;
    std::unique_ptr<SessionHost> m_host;
    QThreadPool m_pool;
    std::string m_widthText = "240";
    std::string m_heightText = "128";
    Convert::Choice m_choice;
    Convert::Tone m_tone;
    Source m_source;
    bool m_following = false;
    std::vector<std::unique_ptr<PictureWatch>> m_watches;
    PictureWatch *m_changed = nullptr; // the watch whose change is being drawn
    SourceProblem m_followProblem; // the problem of the last draw after a change
    QTimer m_due; // a frame that changes with time
    std::atomic<quint64> m_generation = 0; // of the newest draw asked for
    bool m_drawing = false;
    // A new source being drawn, taken once it draws: drawing the current one again meanwhile
    // would drop it.
    std::optional<Source> m_tentative;
    DrawKind m_tentativeKind = DrawKind::Tentative;
    bool m_reloadWaiting = false; // a followed file changed meanwhile
    // The picture as read and placed before its tone, for a change of tone.
    std::shared_ptr<const Convert::Prepared> m_prepared;
    std::optional<QImage> m_waiting; // taken once the send has ended
};
