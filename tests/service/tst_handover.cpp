// The local socket's protocol: messages read whole from pieces of any size, and every stream
// that breaks it refused before more than one message's worth is kept.
#include "service/handover.h"

#include <QtEndian>
#include <QtTest>

namespace {

// Writes a length as the protocol does, in four bytes with the highest first: Length(2) is 00 00
// 00 02. It lets a test announce a size without sending the bytes it speaks of.
QByteArray Length(quint32 length)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(length, bytes.data());
    return bytes;
}

// Builds a message by hand instead of through HandOver::Encode, so a header can be something no
// encoder would write. Raw("{}", {}) is 4 + 2 + 4 = 10 bytes, the last four being the body's
// length of zero.
QByteArray Raw(const QByteArray &header, const QByteArray &body)
{
    return Length(quint32(header.size())) + header + Length(quint32(body.size())) + body;
}

// Everything the reader makes of a stream fed `piece` bytes at a time.
struct Read
{
    QList<HandOver::Message> messages;
    HandOver::Reader::Problem problem = HandOver::Reader::Problem::None;
};

// Plays the part of the socket. Feed may take fewer bytes than it is offered, so the position
// moves by what it took. `piece` has to be positive, as an empty piece would never move it.
Read ReadAll(const QByteArray &stream, qsizetype piece)
{
    Read read;
    HandOver::Reader reader;
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype taken = reader.Feed(
            QByteArrayView(stream).sliced(at).first(std::min(piece, stream.size() - at)));
        at += taken;
        // One piece can complete more than one message, so Next is asked until it has none before
        // further bytes are offered.
        while (const std::optional<HandOver::Message> message = reader.Next())
            read.messages << *message;
        // If nothing was taken even though the finished messages were just fetched, the next round
        // would offer the same bytes again, without end.
        if (reader.LastProblem() != HandOver::Reader::Problem::None || taken == 0)
            break;
    }
    // The problem is kept beside the messages, so a test can see both what was read before a
    // stream went bad and how it went bad.
    read.problem = reader.LastProblem();
    return read;
}

} // namespace

// Lets the test table hold the enum in a column. The macro specialises a template of Qt's, so it
// stands outside the unnamed namespace.
Q_DECLARE_METATYPE(HandOver::Reader::Problem)

class TestHandOver : public QObject
{
    Q_OBJECT
private slots:
    void streams_data();
    void streams();
    void wordsReadBack();
    void helloOfAnotherDisplayIsRefused_data();
    void helloOfAnotherDisplayIsRefused();
};

void TestHandOver::streams_data()
{
    using Problem = HandOver::Reader::Problem;
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("messages");
    QTest::addColumn<QByteArray>("lastBody");
    QTest::addColumn<Problem>("problem");

    const QByteArray frame = HandOver::Encode(HandOver::FrameMessage("PNG bytes"));
    QTest::newRow("one message") << frame << 1 << QByteArray("PNG bytes") << Problem::None;
    QTest::newRow("two back to back") << frame + HandOver::Encode(HandOver::FrameMessage("more"))
                                      << 2 << QByteArray("more") << Problem::None;
    // The smallest message there is here: an object with no members and no body still counts as
    // one.
    QTest::newRow("an empty body") << Raw("{}", {}) << 1 << QByteArray() << Problem::None;
    // A stream that ends a byte early breaks no rule. The reader reports no problem and waits for
    // the rest.
    QTest::newRow("cut short: nothing yet")
        << frame.first(frame.size() - 1) << 0 << QByteArray() << Problem::None;
    QTest::newRow("a header longer than the limit")
        << Length(HandOver::kMaxHeaderBytes + 1) + QByteArray(100, '{') << 0 << QByteArray()
        << Problem::HeaderTooLarge;
    // The first six bytes are the header's length and the header itself, 4 + 2. That drops the
    // body's length of zero, and one over the limit takes its place.
    QTest::newRow("a body longer than the limit")
        << Raw("{}", {}).first(6) + Length(HandOver::kMaxBodyBytes + 1) + "x" << 0 << QByteArray()
        << Problem::BodyTooLarge;
    // The largest value the four bytes can hold. Adding even the four bytes of the length field to
    // it in 32 bits would wrap round to 3. Nothing follows it, so the length alone has to be
    // refused.
    QTest::newRow("a length of 4 GiB - 1")
        << Length(0xffffffffu) << 0 << QByteArray() << Problem::HeaderTooLarge;
    QTest::newRow("a header that is no JSON")
        << Raw("{not json", "x") << 0 << QByteArray() << Problem::NotAnObject;
    QTest::newRow("a header that is an array")
        << Raw("[1, 2]", "x") << 0 << QByteArray() << Problem::NotAnObject;
    QTest::newRow("an empty header") << Raw({}, "x") << 0 << QByteArray() << Problem::NotAnObject;
    // The header `null` is valid JSON but no object. The message before it must still come out.
    QTest::newRow("a good message, then a bad one")
        << frame + Raw("null", {}) << 1 << QByteArray("PNG bytes") << Problem::NotAnObject;
}

// The same messages whether the bytes come whole, one at a time or in uneven pieces.
void TestHandOver::streams()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, messages);
    QFETCH(QByteArray, lastBody);
    QFETCH(HandOver::Reader::Problem, problem);
    // Single bytes split every length field, and sevens cut at places that shift. The ten bytes of
    // Raw("{}", {}) are cut after the first byte of the body's length.
    for (const qsizetype piece : { stream.size(), qsizetype(1), qsizetype(7) }) {
        const Read read = ReadAll(stream, std::max<qsizetype>(piece, 1));
        QCOMPARE(read.messages.size(), messages);
        QCOMPARE(read.problem, problem);
        // last() may not be called on an empty list.
        if (messages > 0)
            QCOMPARE(read.messages.last().body, lastBody);
    }
}

// What the service says comes back as it was said.
void TestHandOver::wordsReadBack()
{
    // Each member set here is compared below, so one lost on the way out or back shows up.
    HandOver::Hello hello;
    hello.display.name = QStringLiteral("hall");
    hello.display.device = QStringLiteral("/dev/ttyUSB0");
    hello.display.settings = QStringLiteral("9600,e,7,2");
    hello.display.frame = QSize(120, 64);
    hello.display.invert = true;
    hello.display.rotation = 270;
    hello.display.mirror = true;
    hello.display.rowDelayMs = 5;
    hello.connected = true;
    // Pieces of three bytes are shorter than a length field, so no length arrives in one piece.
    const Read said = ReadAll(HandOver::Encode(HandOver::HelloMessage(hello)), 3);
    QCOMPARE(said.messages.size(), 1);
    const std::optional<HandOver::Hello> heard = HandOver::ReadHello(said.messages.first());
    QVERIFY(heard);
    QCOMPARE(heard->display.name, hello.display.name);
    QCOMPARE(heard->display.device, hello.display.device);
    QCOMPARE(heard->display.settings, hello.display.settings);
    QCOMPARE(heard->display.frame, hello.display.frame);
    QCOMPARE(heard->display.invert, true);
    QCOMPARE(heard->display.rotation, 270);
    QCOMPARE(heard->display.mirror, true);
    QCOMPARE(heard->display.rowDelayMs, 5);
    QCOMPARE(heard->connected, true);

    for (const HandOver::Answer answer :
         { HandOver::Answer::Sent, HandOver::Answer::Shown, HandOver::Answer::Replaced,
           HandOver::Answer::Gone, HandOver::Answer::NoFrame, HandOver::Answer::Ending,
           HandOver::Answer::Refused }) {
        HandOver::Reply reply;
        reply.answer = answer;
        reply.frame = 12;
        reply.crc = QStringLiteral("123dd661");
        reply.message = QStringLiteral("why");
        // value(0) gives a default message when none was read, where first() would reach into an
        // empty list.
        const std::optional<HandOver::Reply> back = HandOver::ReadReply(
            ReadAll(HandOver::Encode(HandOver::ReplyMessage(reply)), 5).messages.value(0));
        QVERIFY(back);
        QCOMPARE(back->answer, answer);
        QCOMPARE(back->message, reply.message);
        // The frame's number and checksum are compared for Sent only. The message text must
        // survive with every answer in the list.
        if (answer == HandOver::Answer::Sent) {
            QCOMPARE(back->frame, 12);
            QCOMPARE(back->crc, reply.crc);
        }
    }
    // Each reader turns away the other kind of message: a frame is no reply, and a reply is no
    // frame.
    QVERIFY(!HandOver::ReadReply(HandOver::FrameMessage("x")));
    QVERIFY(!HandOver::ReadFrame(HandOver::ReplyMessage({})));
}

void TestHandOver::helloOfAnotherDisplayIsRefused_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("no frame width") << "width" << QJsonValue(0);
    QTest::newRow("a frame too tall") << "height" << QJsonValue(242);
    QTest::newRow("a turn of 45") << "rotate" << QJsonValue(45);
    QTest::newRow("a reply other than hello") << "reply" << QJsonValue("sent");
}

// A sender draws for what the hello says: a display it could not draw for is none.
void TestHandOver::helloOfAnotherDisplayIsRefused()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    // The hello is accepted before the change, so the refusal after it can only come from the one
    // key the row replaced.
    HandOver::Message message = HandOver::HelloMessage({});
    QVERIFY(HandOver::ReadHello(message));
    message.header[key] = value;
    QVERIFY(!HandOver::ReadHello(message));
}

QTEST_GUILESS_MAIN(TestHandOver)
#include "tst_handover.moc"
