#include "pictureframes.h"

#include <utility>

namespace {

int ShownDelay(int delayMs)
{
    return delayMs < PictureFrames::kShortestDelayMs ? PictureFrames::kDefaultDelayMs : delayMs;
}

} // namespace

PictureFrames::PictureFrames(QByteArray data, QString shownPath, DecodeSize decodeSize)
    : m_data(std::move(data))
    , m_shownPath(std::move(shownPath))
    , m_decodeSize(std::move(decodeSize))
{ }

PictureFrames::~PictureFrames() = default;

void PictureFrames::Rewind()
{
    m_next = 0;
    m_reader.reset();
    m_buffer.reset();
}

PictureFrames::Frame PictureFrames::Next()
{
    if (m_next == 0) {
        // Every check a picture passes, on the whole file; only then are further frames read.
        Frame first { LoadPictureData(m_data, m_shownPath, m_decodeSize), 0 };
        if (!first.picture.Ok())
            return first;
        ++m_next;
        m_size = first.picture.image.size();
        m_buffer = std::make_unique<QBuffer>(&m_data);
        m_buffer->open(QIODevice::ReadOnly);
        m_still = QImageReader::imageFormat(m_buffer.get()) != "gif";
        if (!m_still) {
            m_buffer->seek(0);
            m_reader = std::make_unique<QImageReader>(m_buffer.get(), "gif");
            m_reader->setAutoDetectImageFormat(false);
            QImage skipped;
            m_still = !m_reader->read(&skipped) || m_reader->imageCount() == 1;
            first.delayMs = ShownDelay(m_reader->nextImageDelay());
        }
        return first;
    }
    if (m_still || !m_reader || !m_reader->canRead())
        return {};
    QImage frame;
    // A frame the decoder cannot read, or of another size than the first, ends the animation
    // where a browser stops showing it.
    if (!m_reader->read(&frame) || frame.size() != m_size)
        return {};
    ++m_next;
    frame = frame.convertToFormat(frame.hasAlphaChannel() ? QImage::Format_ARGB32
                                                          : QImage::Format_RGB32);
    return { { frame, {} }, ShownDelay(m_reader->nextImageDelay()) };
}
