// The display service on a pseudo-terminal, in process: sources that arrive during a send
// merge into one send after it, the same dots are not sent twice, a pulled device is waited
// for and sent the current frame when it is back, and the service ends after its frame.
#include "ptypair.h"

#include "engine/streamdecoder.h"
#include "service/displayservice.h"
#include "service/sentframe.h"
#include "service/suspendwatch.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

#include <vector>

namespace {

constexpr int kWaitMs = 30000;
constexpr qsizetype kFrameBytes = 2 + 128 * 241;

using Outcome = DisplayService::Outcome;

// The frames a stream holds, as the device reads them: complete or not, and their checksum.
struct Frame
{
    bool complete = false;
    qint64 findings = 0;
    quint32 crc = 0;
};

std::vector<Frame> Frames(const QByteArray &stream, QSize size = QSize(240, 128))
{
    struct Collect : StreamDecoder::Listener
    {
        std::vector<Frame> frames;
        void FrameEnded(const DecodedFrame &frame) override
        {
            const auto crc = ::crc32(::crc32(0, nullptr, 0),
                                     reinterpret_cast<const Bytef *>(frame.dots.data()),
                                     uInt(frame.dots.size()));
            frames.push_back({ frame.complete, frame.findings, quint32(crc) });
        }
    } collect;
    StreamDecoder decoder(collect, size.width(), size.height());
    decoder.Feed(std::string_view(stream.constData(), std::size_t(stream.size())));
    decoder.Finish();
    return collect.frames;
}

// The outcomes the service told, by ticket.
struct Outcomes
{
    explicit Outcomes(DisplayService &service)
    {
        QObject::connect(&service, &DisplayService::Done,
                         [this](quint64 ticket, Outcome outcome, const SourceProblem &) {
                             told[ticket] = outcome;
                         });
    }
    std::optional<Outcome> Of(quint64 ticket) const
    {
        const auto at = told.find(ticket);
        return at == told.end() ? std::nullopt : std::optional(at->second);
    }
    std::map<quint64, Outcome> told;
};

Source PatternSource(Content::Pattern pattern)
{
    return Source::Pattern(pattern);
}

DisplayOptions On(const QString &device)
{
    DisplayOptions options;
    options.device = device;
    return options;
}

QList<ServiceEvent::Kind> Kinds(const QSignalSpy &spy)
{
    QList<ServiceEvent::Kind> kinds;
    for (const QList<QVariant> &arguments : spy)
        kinds << arguments.first().value<ServiceEvent>().kind;
    return kinds;
}

} // namespace

class TestDisplayService : public QObject
{
    Q_OBJECT
private slots:
    void sourcesDuringASendMergeIntoOneAfterIt();
    void sameDotsAreNotSentAgain();
    void sourceWithoutAFrameLeavesTheCurrentOne();
    void pulledDeviceIsWaitedForAndSentItsFrame();
    void deviceNotThereAtStartIsWaitedFor();
    void resendSendsTheSameDotsAgain();
    void endWaitsForTheFrameInProgress();
    void stateAndFrameFollowTheLastFrameSent();
    void suspendWatchTellsOfASleep();
};

// Three sources arrive while the first frame is on the line: the newest goes out once after
// it, the two between are told they were replaced, and every frame on the wire is whole.
void TestDisplayService::sourcesDuringASendMergeIntoOneAfterIt()
{
    PtyPair pty;
    pty.StartReading();
    DisplayService service(On(pty.SlavePath()));
    Outcomes outcomes(service);
    QVERIFY(service.Start());
    const quint64 first = service.Show(PatternSource(Content::Pattern::Border), {}, "a");
    QTRY_VERIFY_WITH_TIMEOUT(pty.Received().size() > 0, kWaitMs);
    const quint64 second = service.Show(PatternSource(Content::Pattern::Grid), {}, "b");
    const quint64 third = service.Show(PatternSource(Content::Pattern::Checker), {}, "c");
    const quint64 fourth = service.Show(PatternSource(Content::Pattern::Corners), {}, "d");
    QTRY_VERIFY_WITH_TIMEOUT(outcomes.Of(fourth).has_value(), kWaitMs);
    QCOMPARE(outcomes.Of(first), Outcome::Sent);
    QCOMPARE(outcomes.Of(second), Outcome::Replaced);
    QCOMPARE(outcomes.Of(third), Outcome::Replaced);
    QCOMPARE(outcomes.Of(fourth), Outcome::Sent);
    QTRY_COMPARE_WITH_TIMEOUT(pty.Received().size(), 2 * kFrameBytes, kWaitMs);
    const std::vector<Frame> frames = Frames(pty.Received());
    QCOMPARE(frames.size(), std::size_t(2));
    for (const Frame &frame : frames)
        QVERIFY(frame.complete && frame.findings == 0);
    QCOMPARE(frames.back().crc, *service.CurrentState().lastCrc);
    QCOMPARE(service.CurrentState().framesSent, 2);
}

// The dots the display shows already are not sent again, however the source came.
void TestDisplayService::sameDotsAreNotSentAgain()
{
    PtyPair pty;
    pty.StartReading();
    DisplayService service(On(pty.SlavePath()));
    Outcomes outcomes(service);
    QVERIFY(service.Start());
    const quint64 first = service.Show(PatternSource(Content::Pattern::Black), {}, "a");
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.Of(first), Outcome::Sent, kWaitMs);
    // A text of nothing but spaces would be refused; a white frame drawn another way is not
    // black: the same pattern again is the plain case.
    const quint64 again = service.Show(PatternSource(Content::Pattern::Black), {}, "b");
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.Of(again), Outcome::Shown, kWaitMs);
    QCOMPARE(pty.Received().size(), kFrameBytes);
    QCOMPARE(service.CurrentState().framesSent, 1);
}

// A picture that does not load is told as such and sends nothing; the frame shown stays, and
// the next source is sent as usual.
void TestDisplayService::sourceWithoutAFrameLeavesTheCurrentOne()
{
    PtyPair pty;
    pty.StartReading();
    DisplayService service(On(pty.SlavePath()));
    Outcomes outcomes(service);
    QSignalSpy told(&service, &DisplayService::Told);
    QVERIFY(service.Start());
    const quint64 first = service.Show(PatternSource(Content::Pattern::Border), {}, "a");
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.Of(first), Outcome::Sent, kWaitMs);
    const quint64 broken = service.Show(Source::PictureData("no picture", "b"), {}, "b");
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.Of(broken), Outcome::NoFrame, kWaitMs);
    QVERIFY(Kinds(told).contains(ServiceEvent::Kind::NoFrame));
    const quint64 next = service.Show(PatternSource(Content::Pattern::Grid), {}, "c");
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.Of(next), Outcome::Sent, kWaitMs);
    QCOMPARE(pty.Received().size(), 2 * kFrameBytes);
}

// The device goes away (its pseudo-terminal closed) and comes back at the same path (a link
// made again to a new one): sources meanwhile are told the device is gone, said once; the
// newest goes out whole as soon as the device is back.
void TestDisplayService::pulledDeviceIsWaitedForAndSentItsFrame()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("display"));
    auto pty = std::make_unique<PtyPair>();
    QVERIFY(QFile::link(pty->SlavePath(), link));
    pty->StartReading();
    DisplayService service(On(link));
    Outcomes outcomes(service);
    QSignalSpy told(&service, &DisplayService::Told);
    QVERIFY(service.Start());
    const quint64 first = service.Show(PatternSource(Content::Pattern::Border), {}, "a");
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.Of(first), Outcome::Sent, kWaitMs);

    pty->CloseMaster();
    QTRY_VERIFY_WITH_TIMEOUT(!service.CurrentState().connected, kWaitMs);
    const quint64 during = service.Show(PatternSource(Content::Pattern::Grid), {}, "b");
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.Of(during), Outcome::Gone, kWaitMs);
    const quint64 newest = service.Show(PatternSource(Content::Pattern::Corners), {}, "c");
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.Of(newest), Outcome::Gone, kWaitMs);
    QTest::qWait(2500); // looked for twice meanwhile, said once
    QCOMPARE(Kinds(told).count(ServiceEvent::Kind::Lost), 1);

    PtyPair back;
    back.StartReading();
    QVERIFY(QFile::remove(link) && QFile::link(back.SlavePath(), link));
    QTRY_COMPARE_WITH_TIMEOUT(back.Received().size(), kFrameBytes, kWaitMs);
    QVERIFY(service.CurrentState().connected);
    const std::vector<Frame> frames = Frames(back.Received());
    QCOMPARE(frames.size(), std::size_t(1));
    QVERIFY(frames.front().complete && frames.front().findings == 0);
    // The last byte can reach the far end before the service has seen the line drain and
    // counted the frame as sent.
    QTRY_COMPARE_WITH_TIMEOUT(service.CurrentState().lastCrc.value_or(0), frames.front().crc,
                              kWaitMs);
    QCOMPARE(Kinds(told).count(ServiceEvent::Kind::Back), 1);
    QTest::qWait(1500); // and no second copy
    QCOMPARE(back.Received().size(), kFrameBytes);
}

// A service started before its device is there takes the source and sends it when the device
// appears.
void TestDisplayService::deviceNotThereAtStartIsWaitedFor()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("display"));
    DisplayService service(On(link));
    QSignalSpy told(&service, &DisplayService::Told);
    QVERIFY(service.Start());
    QCOMPARE(Kinds(told), QList { ServiceEvent::Kind::Waiting });
    service.Show(PatternSource(Content::Pattern::Corners), {}, "a");
    PtyPair pty;
    pty.StartReading();
    QVERIFY(QFile::link(pty.SlavePath(), link));
    QTRY_COMPARE_WITH_TIMEOUT(pty.Received().size(), kFrameBytes, kWaitMs);
}

// After a suspend the frame goes out again, the same dots and all.
void TestDisplayService::resendSendsTheSameDotsAgain()
{
    PtyPair pty;
    pty.StartReading();
    DisplayService service(On(pty.SlavePath()));
    Outcomes outcomes(service);
    QVERIFY(service.Start());
    const quint64 first = service.Show(PatternSource(Content::Pattern::Ramp), {}, "a");
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.Of(first), Outcome::Sent, kWaitMs);
    service.Resend();
    QTRY_COMPARE_WITH_TIMEOUT(pty.Received().size(), 2 * kFrameBytes, kWaitMs);
    QVERIFY(pty.Received().first(kFrameBytes) == pty.Received().sliced(kFrameBytes));
}

// Ending during a frame: the frame goes out whole first; what comes after is refused.
void TestDisplayService::endWaitsForTheFrameInProgress()
{
    PtyPair pty;
    pty.StartReading();
    DisplayService service(On(pty.SlavePath()));
    Outcomes outcomes(service);
    QSignalSpy stopped(&service, &DisplayService::Stopped);
    QVERIFY(service.Start());
    const quint64 first = service.Show(PatternSource(Content::Pattern::Border), {}, "a");
    QTRY_VERIFY_WITH_TIMEOUT(pty.Received().size() > 0, kWaitMs);
    const quint64 waiting = service.Show(PatternSource(Content::Pattern::Grid), {}, "b");
    service.End();
    const quint64 late = service.Show(PatternSource(Content::Pattern::Black), {}, "c");
    QVERIFY(stopped.wait(kWaitMs));
    QCOMPARE(pty.Received().size(), kFrameBytes);
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.Of(first), Outcome::Sent, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.Of(waiting), Outcome::Ending, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.Of(late), Outcome::Ending, kWaitMs);
}

// The state and the frame picture tell the last frame sent whole, as the device shows it: the
// checksum as decode prints it, whatever the polarity, and the frame turned as mounted.
void TestDisplayService::stateAndFrameFollowTheLastFrameSent()
{
    PtyPair pty;
    pty.StartReading();
    DisplayOptions options = On(pty.SlavePath());
    options.invert = true;
    options.rotation = 180;
    options.frame = QSize(100, 50);
    DisplayService service(options);
    Outcomes outcomes(service);
    QVERIFY(service.Start());
    QVERIFY(service.Frame().isNull());
    QVERIFY(!service.CurrentState().lastCrc && !service.CurrentState().lastSent.isValid());
    const quint64 first = service.Show(PatternSource(Content::Pattern::Corners), {}, "a");
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.Of(first), Outcome::Sent, kWaitMs);
    const std::vector<Frame> frames = Frames(pty.Received(), options.frame);
    QCOMPARE(frames.size(), std::size_t(1));
    QVERIFY(frames.front().complete);
    QCOMPARE(*service.CurrentState().lastCrc, frames.front().crc);
    QVERIFY(service.CurrentState().lastSent.isValid());
    const QImage frame = service.Frame();
    QCOMPARE(frame.size(), QSize(100, 50));
    // The corners pattern turned 180: its filled square is at the bottom right now.
    QCOMPARE(frame.pixelColor(98, 48), QColor(Qt::black));
    QCOMPARE(frame.pixelColor(50, 25), QColor(Qt::white));
}

// The boot clock runs on while the machine sleeps; the monotonic one does not.
void TestDisplayService::suspendWatchTellsOfASleep()
{
    qint64 slept = 100;
    SuspendWatch watch(nullptr, [&] { return slept; });
    QSignalSpy resumed(&watch, &SuspendWatch::Resumed);
    slept += 20; // drift
    QVERIFY(!resumed.wait(SuspendWatch::kCheckMs + 500));
    slept += 60000;
    QVERIFY(resumed.wait(SuspendWatch::kCheckMs + 2000));
    QCOMPARE(resumed.count(), 1);
}

QTEST_MAIN(TestDisplayService)
#include "tst_displayservice.moc"
