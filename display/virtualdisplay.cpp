#include "virtualdisplay.h"

#include "framepicture.h"

#include <QDir>

namespace {

constexpr int kQuietMs = 300;

} // namespace

VirtualDisplay::VirtualDisplay(int width, int height, ColorMode mode, QObject *parent)
    : QObject(parent)
    , m_decoder(m_events, width, height)
    , m_mode(mode)
{
    m_frameClock.start();
    // Bytes after a frame (an LF after its last row, say) are reported once the sender pauses,
    // not only when its next frame begins.
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietMs);
    connect(&m_quiet, &QTimer::timeout, this, [this] { m_decoder.ReportStrayBytes(); });
}

QString VirtualDisplay::savedFrameName(int number)
{
    return QStringLiteral("frame-%1.png").arg(number, 4, 10, QLatin1Char('0'));
}

void VirtualDisplay::feed(const QByteArray &bytes)
{
    m_decoder.Feed(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    m_quiet.start();
    emit updated();
}

void VirtualDisplay::frameDone(const DecodedFrame &frame)
{
    ++m_framesEnded;
    if (frame.complete && !m_saveFolder.isEmpty()) {
        const QString path = QDir(m_saveFolder).filePath(savedFrameName(frame.number));
        if (!FramePicture(frame, m_mode).save(path, "PNG"))
            emit saveFailed(path);
    }
    emit frameEnded(frame, m_frameClock.elapsed(), DotsChecksum(frame));
}
