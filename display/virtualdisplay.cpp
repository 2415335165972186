#include "virtualdisplay.h"

#include "framepicture.h"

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

void VirtualDisplay::Feed(const QByteArray &bytes)
{
    m_decoder.Feed(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    m_quiet.start();
    emit Updated();
}

void VirtualDisplay::FrameDone(const DecodedFrame &frame)
{
    ++m_framesEnded;
    // After a failure the frames would only be saved with gaps, or fail one by one: told
    // once, saving stops.
    if (frame.complete && m_saver.IsOpen() && !m_saveFailed
        && !m_saver.Save(FramePicture(frame, m_mode), frame.number)) {
        m_saveFailed = true;
        emit SaveFailed(m_saver.Path(), m_saver.OsError());
    }
    emit FrameEnded(frame, m_frameClock.elapsed(), DotsChecksum(frame));
}

#include "moc_virtualdisplay.cpp"
