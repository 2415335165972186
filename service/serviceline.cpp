/*
 * Finds the running service that owns a device and hands it frames over a local socket. The
 * sockets are tried in turn, blocking, until one connects and greets; only then are the socket's
 * signals connected, and replies are read as they arrive. The greeting and the replies pass
 * through one reader, which keeps a message that has come only in part.
 */
#include "serviceline.h"

#include "sentframe.h"
#include "socketfolder.h"

#include "send/sourcepicture.h"

#include <QBuffer>
#include <QDeadlineTimer>

ServiceLine::ServiceLine(const QString &path)
    : m_path(path)
{
    m_socket.setReadBufferSize(1024 * 1024);
}

std::unique_ptr<ServiceLine> ServiceLine::Find(const QString &device, int timeoutMs)
{
    for (const QString &path : SocketFolder::SocketsThere(device)) {
        std::unique_ptr<ServiceLine> line(new ServiceLine(path));
        line->m_socket.connectToServer(path);
        if (line->m_socket.waitForConnected(timeoutMs) && line->Greeted(timeoutMs)) {
            // Connected only after the greeting: a wait inside Greeted() emits readyRead, and
            // Read() would then take the hello out of the reader.
            connect(&line->m_socket, &QLocalSocket::readyRead, line.get(), &ServiceLine::Read);
            connect(&line->m_socket, &QLocalSocket::disconnected, line.get(), [l = line.get()] {
                // The flag is set as it is tested, so Broken() goes out once at most.
                if (!std::exchange(l->m_broken, true))
                    emit l->Broken();
            });
            return line;
        }
    }
    return nullptr;
}

bool ServiceLine::Greeted(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (m_socket.bytesAvailable() == 0
            && !m_socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
        // Peeked, then skipped by what Feed() took: bytes it did not take stay in the socket for
        // the next round.
        const qsizetype taken = m_reader.Feed(m_socket.peek(m_socket.bytesAvailable()));
        m_socket.skip(taken);
        if (m_reader.LastProblem() != HandOver::Reader::Problem::None)
            return false;
        if (const std::optional<HandOver::Message> message = m_reader.Next()) {
            const std::optional<HandOver::Hello> hello = HandOver::ReadHello(*message);
            if (!hello)
                return false;
            m_hello = *hello;
            return true;
        }
    }
    return false;
}

void ServiceLine::Hand(const QImage &placed)
{
    // The dots as the engine would read them (transparent and grey dots are white), black on
    // white: the service takes the picture as it is, and sends the same bytes.
    const QImage dots = SentFrame::Picture(SentFrame::BlackDots(placed),
                                           QSize(SourcePicture::kWidth, SourcePicture::kHeight));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    dots.save(&buffer, "PNG");
    m_socket.write(HandOver::Encode(HandOver::FrameMessage(png)));
    m_socket.flush();
}

void ServiceLine::Read()
{
    while (m_socket.bytesAvailable() > 0) {
        const qsizetype taken = m_reader.Feed(m_socket.peek(m_socket.bytesAvailable()));
        m_socket.skip(taken);
        if (m_reader.LastProblem() != HandOver::Reader::Problem::None) {
            m_socket.abort();
            return;
        }
        const std::optional<HandOver::Message> message = m_reader.Next();
        if (!message) {
            // Nothing taken and no message made: another round would see the same bytes and never
            // end.
            if (taken == 0)
                return;
            continue;
        }
        if (const std::optional<HandOver::Reply> reply = HandOver::ReadReply(*message))
            emit Answered(*reply);
    }
}

#include "moc_serviceline.cpp"
