#include "gifframes.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

constexpr int kDisposeToBackground = 2;
constexpr int kDisposeToPrevious = 3;
constexpr quint8 kExtension = 0x21;
constexpr quint8 kImage = 0x2c;
constexpr quint8 kGraphicControl = 0xf9;
constexpr quint8 kApplication = 0xff;

quint8 GifByte(const QByteArray &data, qint64 at)
{
    return quint8(data[at]);
}

quint32 GifU16(const QByteArray &data, qint64 at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

// Past sub-blocks (a length byte, that many bytes, until a length of 0); false when the data
// ends first.
bool SkipBlocks(const QByteArray &data, qint64 &pos)
{
    const qint64 n = data.size();
    while (pos < n) {
        const quint8 length = GifByte(data, pos++);
        if (length == 0)
            return true;
        pos += length;
    }
    return false;
}

// A palette of 2 to 256 colours as the file holds it; empty when it runs past the end.
std::vector<QRgb> ReadPalette(const QByteArray &data, qint64 &pos, quint8 flags)
{
    const qint64 colours = qint64(1) << ((flags & 7) + 1);
    if (pos + 3 * colours > data.size()) {
        pos = data.size();
        return {};
    }
    std::vector<QRgb> palette(static_cast<std::size_t>(colours));
    for (qint64 i = 0; i < colours; ++i, pos += 3)
        palette[std::size_t(i)]
            = qRgb(GifByte(data, pos), GifByte(data, pos + 1), GifByte(data, pos + 2));
    return palette;
}

// How the file means its images to be shown, read from its blocks before any is decoded.
struct Timing
{
    bool timed = false; // some image is shown for a time
    bool loops = false; // an application block asks for the file to be played again
    bool animated = false; // more than one frame
};

Timing ReadTiming(const QByteArray &data, qint64 pos)
{
    const qint64 n = data.size();
    Timing timing;
    int images = 0;
    int delayed = 0; // images shown for a time
    bool lastDelayed = false;
    bool delay = false; // the graphic control block before the next image gives one
    while (pos < n) {
        const quint8 introducer = GifByte(data, pos++);
        if (introducer == kExtension && pos < n) {
            const quint8 label = GifByte(data, pos++);
            if (label == kGraphicControl && pos + 4 < n && GifByte(data, pos) >= 4)
                delay = GifU16(data, pos + 2) != 0;
            if (label == kApplication && pos + 12 <= n && GifByte(data, pos) == 11) {
                const QByteArray name = data.mid(pos + 1, 11);
                timing.loops |= name == "NETSCAPE2.0" || name == "ANIMEXTS1.0";
            }
            if (!SkipBlocks(data, pos))
                break;
        } else if (introducer == kImage && pos + 9 <= n) {
            const quint8 flags = GifByte(data, pos + 8);
            pos += 9;
            if (flags & 0x80)
                pos += 3 << ((flags & 7) + 1);
            ++pos; // the first code size
            ++images;
            delayed += delay ? 1 : 0;
            lastDelayed = delay;
            delay = false;
            if (!SkipBlocks(data, pos))
                break;
        } else {
            break; // the end, or damage that the decoder meets in its turn
        }
    }
    timing.timed = delayed > 0;
    timing.animated
        = timing.timed ? delayed - (lastDelayed ? 1 : 0) > 0 : timing.loops && images > 1;
    return timing;
}

// An image's LZW data, read dot by dot from its sub-blocks. Each code costs the dots it gives
// and nothing more: starting the table afresh resets two counters, never the table.
class LzwDots
{
public:
    LzwDots(const QByteArray &data, qint64 pos, int codeSize)
        : m_data(data)
        , m_pos(pos)
        , m_rootBits(codeSize)
    {
        if (codeSize < 1 || codeSize > 8)
            return; // no codes can be read: the first read fails
        m_clear = 1 << codeSize;
        for (int i = 0; i < m_clear; ++i) {
            m_suffix[std::size_t(i)] = quint8(i);
            m_first[std::size_t(i)] = quint8(i);
            m_length[std::size_t(i)] = 1;
        }
        Restart();
        m_usable = true;
    }

    // Fills count dots; false when the data is damaged or ends before them (the dots given
    // until then stay in row, and given says how many).
    bool Read(quint8 *row, int count, int &given)
    {
        given = 0;
        if (!m_usable)
            return false;
        while (given < count) {
            if (m_pending > 0) {
                const int now = std::min(m_pending, count - given);
                for (int i = 0; i < now; ++i)
                    row[given++] = m_stack[std::size_t(--m_pending)];
                continue;
            }
            if (!NextString())
                return false;
        }
        return true;
    }

    // Where the data after the image begins: past its remaining sub-blocks.
    bool SkipRest(qint64 &pos)
    {
        if (m_blockLeft > 0)
            m_pos += m_blockLeft;
        m_blockLeft = 0;
        pos = m_pos;
        return m_endOfBlocks || SkipBlocks(m_data, pos);
    }

private:
    void Restart()
    {
        m_bits = m_rootBits + 1;
        m_next = m_clear + 2;
        m_previous = -1;
    }

    // The next code of m_bits bits, least significant bit first; -1 when the data ends.
    int NextCode()
    {
        while (m_held < m_bits) {
            if (m_blockLeft == 0) {
                if (m_endOfBlocks || m_pos >= m_data.size())
                    return -1;
                m_blockLeft = GifByte(m_data, m_pos++);
                if (m_blockLeft == 0) {
                    m_endOfBlocks = true;
                    return -1;
                }
            }
            if (m_pos >= m_data.size())
                return -1;
            m_buffer |= quint32(GifByte(m_data, m_pos++)) << m_held;
            m_held += 8;
            --m_blockLeft;
        }
        const int code = int(m_buffer & ((1u << m_bits) - 1));
        m_buffer >>= m_bits;
        m_held -= m_bits;
        return code;
    }

    // Puts the next code's string on the stack, last dot first.
    bool NextString()
    {
        while (true) {
            const int code = NextCode();
            if (code < 0 || code == m_clear + 1)
                return false; // cut short, or the end of the image's data before its last dot
            if (code == m_clear) {
                Restart();
                continue;
            }
            if (m_previous < 0) {
                if (code >= m_clear)
                    return false;
                Push(code, 0);
                m_previous = code;
                return true;
            }
            int added = -1;
            if (code < m_next) {
                Push(code, 0);
                added = m_first[std::size_t(code)];
            } else if (code == m_next && m_next < kCodes) {
                // The string being defined: the previous one and its own first dot, which
                // comes out last and so lies at the bottom of the stack.
                added = m_first[std::size_t(m_previous)];
                m_stack[0] = quint8(added);
                Push(m_previous, 1);
            } else {
                return false; // a code not yet defined
            }
            if (m_next < kCodes) {
                m_prefix[std::size_t(m_next)] = quint16(m_previous);
                m_suffix[std::size_t(m_next)] = quint8(added);
                m_first[std::size_t(m_next)] = m_first[std::size_t(m_previous)];
                m_length[std::size_t(m_next)] = quint16(m_length[std::size_t(m_previous)] + 1);
                ++m_next;
                if (m_next == (1 << m_bits) && m_bits < 12)
                    ++m_bits;
            }
            m_previous = code;
            return true;
        }
    }

    // The code's string on the stack above `below` entries, its last dot lowest, so that
    // popping gives its first dot first.
    void Push(int code, int below)
    {
        int at = below;
        for (int left = m_length[std::size_t(code)]; left > 0; --left) {
            m_stack[std::size_t(at++)] = m_suffix[std::size_t(code)];
            code = m_prefix[std::size_t(code)];
        }
        m_pending = at;
    }

    static constexpr int kCodes = 4096;
    const QByteArray &m_data;
    qint64 m_pos;
    int m_blockLeft = 0;
    bool m_endOfBlocks = false;
    quint32 m_buffer = 0;
    int m_held = 0;
    int m_rootBits;
    int m_clear = 0;
    int m_bits = 0;
    int m_next = 0;
    int m_previous = -1;
    bool m_usable = false;
    std::array<quint16, kCodes> m_prefix {};
    std::array<quint8, kCodes> m_suffix {};
    std::array<quint8, kCodes> m_first {};
    std::array<quint16, kCodes> m_length {};
    std::array<quint8, kCodes + 1> m_stack {};
    int m_pending = 0;
};

void CopyDots(const QImage &from, QImage &to, const QRect &rect)
{
    const qsizetype bytes = qsizetype(rect.width()) * 4;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        std::memcpy(to.scanLine(y) + qsizetype(rect.left()) * 4,
                    from.constScanLine(y) + qsizetype(rect.left()) * 4, bytes);
    }
}

} // namespace

GifFrames::GifFrames(QByteArray data, QSize screen, qint64 dotBudget)
    : m_data(std::move(data))
    , m_screen(screen)
    , m_area(QPoint(0, 0), screen)
    , m_budget(dotBudget)
{
    constexpr qint64 kScreenEnd = 13; // signature, version, size, flags, background, aspect
    if (m_data.size() < kScreenEnd) {
        m_pos = m_data.size();
        return;
    }
    m_pos = kScreenEnd;
    const quint8 flags = GifByte(m_data, 10);
    if (flags & 0x80)
        m_palette = ReadPalette(m_data, m_pos, flags);
    const Timing timing = ReadTiming(m_data, m_pos);
    m_timed = timing.timed;
    m_loops = timing.loops;
    m_animated = timing.animated;
}

GifFrames::~GifFrames() = default;

void GifFrames::KeepOnly(QRect area)
{
    area &= m_area;
    if (area.isEmpty() || area == m_area)
        return;
    const QPoint shift = area.topLeft() - m_area.topLeft(); // in the old canvas's dots
    const QRect kept(shift, area.size());
    m_area = area;
    if (m_shown >= 0) {
        // The other canvas is made again from this one before the next frame is drawn.
        m_canvas[m_shown] = m_canvas[m_shown].copy(kept);
        m_canvas[1 - m_shown] = QImage();
        m_behind.clear();
        m_areaTaken = true;
    }
    const QRect disposal = m_disposalRect & kept;
    if (!m_under.isNull())
        m_under = m_under.copy(disposal.translated(-m_disposalRect.topLeft()));
    m_disposalRect = disposal.translated(-shift);
}

bool GifFrames::EndsFrame(const Control &control) const
{
    return m_timed ? control.delayMs > 0 : m_loops;
}

void GifFrames::Dispose(QImage &canvas, std::vector<QRect> &changed)
{
    const QRect rect = std::exchange(m_disposalRect, QRect());
    const int disposal = std::exchange(m_disposal, 0);
    const QImage under = std::exchange(m_under, QImage());
    if (rect.isEmpty())
        return;
    if (disposal == kDisposeToBackground) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb *>(canvas.scanLine(y)) + rect.left(), rect.width(),
                        qRgba(0, 0, 0, 0));
        changed.push_back(rect);
    } else if (disposal == kDisposeToPrevious && !under.isNull()) {
        for (int y = 0; y < rect.height(); ++y)
            std::memcpy(canvas.scanLine(rect.top() + y) + qsizetype(rect.left()) * 4,
                        under.constScanLine(y), qsizetype(rect.width()) * 4);
        changed.push_back(rect);
    }
}

bool GifFrames::DrawImage(const Control &control, QImage &canvas, std::vector<QRect> &changed,
                          qint64 &dots)
{
    dots = 0;
    const qint64 n = m_data.size();
    if (m_pos + 9 > n)
        return false;
    // In the canvas's dots: the screen's less the top-left of the area kept.
    const QRect placed = QRect(int(GifU16(m_data, m_pos)), int(GifU16(m_data, m_pos + 2)),
                               int(GifU16(m_data, m_pos + 4)), int(GifU16(m_data, m_pos + 6)))
                             .translated(-m_area.topLeft());
    const quint8 flags = GifByte(m_data, m_pos + 8);
    m_pos += 9;
    const std::vector<QRgb> local
        = (flags & 0x80) ? ReadPalette(m_data, m_pos, flags) : std::vector<QRgb>();
    if (m_pos >= n)
        return false;
    const int codeSize = GifByte(m_data, m_pos++);

    // Dots of a colour the palette lacks, and transparent dots, leave the dot below: a
    // colour of alpha 0 is never painted.
    std::array<QRgb, 256> colours {};
    const std::vector<QRgb> &palette = (flags & 0x80) ? local : m_palette;
    std::copy_n(palette.begin(), std::min<std::size_t>(palette.size(), 256), colours.begin());
    if (control.transparent >= 0)
        colours[std::size_t(control.transparent)] = 0;

    const QRect drawn = placed & canvas.rect();
    m_disposal = control.disposal;
    m_disposalRect = drawn;
    if (control.disposal == kDisposeToPrevious && !drawn.isEmpty())
        m_under = canvas.copy(drawn);
    if (!drawn.isEmpty())
        changed.push_back(drawn);

    LzwDots lzw(m_data, m_pos, codeSize);
    std::vector<quint8> line(std::size_t(placed.width()));
    const auto drawRow = [&](int row) {
        int given = 0;
        const bool whole = lzw.Read(line.data(), placed.width(), given);
        dots += given;
        const int y = placed.top() + row;
        if (y < drawn.top() || y > drawn.bottom())
            return whole;
        auto *out = reinterpret_cast<QRgb *>(canvas.scanLine(y));
        const int end = std::min(drawn.right(), placed.left() + given - 1);
        for (int x = drawn.left(); x <= end; ++x) {
            const QRgb colour = colours[line[std::size_t(x - placed.left())]];
            if (qAlpha(colour) != 0)
                out[x] = colour;
        }
        return whole;
    };
    bool whole = true;
    if (!(flags & 0x40)) {
        for (int row = 0; row < placed.height() && whole; ++row)
            whole = drawRow(row);
    } else {
        // Interlaced rows come every 8th from row 0, every 8th from 4, every 4th from 2, then
        // every 2nd from 1.
        static constexpr int kStart[4] = { 0, 4, 2, 1 };
        static constexpr int kStep[4] = { 8, 8, 4, 2 };
        for (int pass = 0; pass < 4 && whole; ++pass) {
            for (int row = kStart[pass]; row < placed.height() && whole; row += kStep[pass])
                whole = drawRow(row);
        }
    }
    return lzw.SkipRest(m_pos) && whole;
}

GifFrames::Frame GifFrames::Next()
{
    Frame frame;
    if (m_ended)
        return frame;
    const auto damaged = [&] {
        m_ended = true;
        if (m_frames == 0) {
            frame.problem.kind = PictureProblem::Kind::Damaged;
            frame.problem.damage = PictureProblem::Damage::GifDamaged;
        }
        return std::move(frame);
    };
    if (m_screen.isEmpty())
        return damaged();

    // Drawn on the canvas not given out last, first brought up to the one that was.
    int target = 0;
    if (m_shown < 0) {
        m_canvas[0] = QImage(m_area.size(), QImage::Format_ARGB32);
        if (m_canvas[0].isNull())
            return damaged();
        m_canvas[0].fill(0);
    } else {
        target = 1 - m_shown;
        if (m_canvas[target].isNull()) {
            m_canvas[target] = m_canvas[m_shown].copy();
        } else {
            for (const QRect &rect : m_behind)
                CopyDots(m_canvas[m_shown], m_canvas[target], rect);
        }
    }
    QImage &canvas = m_canvas[target];

    const qint64 n = m_data.size();
    std::vector<QRect> changed;
    bool drawn = false;
    int delayMs = 0;
    Control control;
    while (!m_ended) {
        if (m_pos >= n) {
            m_ended = true; // cut short between blocks: what came before stands
            break;
        }
        const quint8 introducer = GifByte(m_data, m_pos++);
        if (introducer == kExtension) {
            if (m_pos >= n) {
                m_ended = true;
                break;
            }
            const quint8 label = GifByte(m_data, m_pos++);
            // Graphic control: flags (disposal in bits 2 to 4, a transparent index in bit 0),
            // the delay in hundredths of a second, the transparent index.
            if (label == kGraphicControl && m_pos + 5 <= n && GifByte(m_data, m_pos) >= 4) {
                const quint8 flags = GifByte(m_data, m_pos + 1);
                control.disposal = (flags >> 2) & 7;
                control.delayMs = int(GifU16(m_data, m_pos + 2)) * 10;
                control.transparent = (flags & 1) ? GifByte(m_data, m_pos + 4) : -1;
            }
            if (!SkipBlocks(m_data, m_pos))
                m_ended = true;
        } else if (introducer == kImage) {
            if (m_pos + 9 > n) {
                m_ended = true;
                break;
            }
            const qint64 area = qint64(GifU16(m_data, m_pos + 4)) * GifU16(m_data, m_pos + 6);
            if (area > m_budget - m_dots) {
                m_ended = true;
                frame.problem.kind = PictureProblem::Kind::TooMuchWork;
                frame.problem.work = PictureProblem::Work::GifDots;
                frame.problem.limit = m_budget;
                frame.problem.count = m_frames;
                return frame;
            }
            m_dots += area;
            Dispose(canvas, changed);
            qint64 dots = 0;
            const bool whole = DrawImage(control, canvas, changed, dots);
            drawn |= whole || dots > 0;
            delayMs = control.delayMs;
            const bool ends = EndsFrame(control);
            control = {};
            if (!whole)
                m_ended = true; // what it completed stays; nothing after it can be found
            else if (ends)
                break;
        } else {
            m_ended = true; // the end of the file, or damage
        }
    }
    if (!drawn)
        return damaged();

    m_shown = target;
    m_behind = changed;
    frame.image = canvas;
    frame.delayMs = delayMs;
    frame.changed = m_frames == 0 || std::exchange(m_areaTaken, false)
        ? std::vector<QRect> { canvas.rect() }
        : std::move(changed);
    ++m_frames;
    return frame;
}
