#include "qrcode.h"

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace Content {

namespace {

struct FreeCode
{
    void operator()(QRcode *code) const { QRcode_free(code); }
};
using Symbol = std::unique_ptr<QRcode, FreeCode>;

// libqrencode picks the smallest version for the level, and numeric or alphanumeric segments
// where they are shorter; the rest goes as 8-bit bytes, which readers take as UTF-8.
Symbol Encode(const QByteArray &utf8, QRecLevel level)
{
    // A C string cannot hold a NUL; such bytes go as one 8-bit segment.
    if (utf8.contains('\0'))
        return Symbol(QRcode_encodeData(
            int(utf8.size()), reinterpret_cast<const unsigned char *>(utf8.constData()), 0, level));
    return Symbol(QRcode_encodeString(utf8.constData(), 0, level, QR_MODE_8, 1));
}

constexpr QRecLevel kLevels[] = { QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H };

} // namespace

QrCode FitQr(const QString &text, int room, int scale)
{
    QrCode best;
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty()) {
        best.problem.kind = QrProblem::Kind::Empty;
        return best;
    }
    if (utf8.size() > kMaxQrDigits) {
        best.problem = { QrProblem::Kind::TooLong, utf8.size(), 0, 0 };
        return best;
    }
    int smallest = 0; // modules of the smallest symbol that holds the text
    for (const QRecLevel level : kLevels) {
        const Symbol symbol = Encode(utf8, level);
        if (!symbol)
            break; // a higher level holds less
        const int side = symbol->width + 2 * kQrQuietModules;
        if (smallest == 0)
            smallest = symbol->width;
        const int fitted = scale > 0 ? (side * scale <= room ? scale : 0) : room / side;
        // Larger modules first; at the same size, more error correction.
        if (fitted == 0 || fitted < best.scale)
            continue;
        best.modules = symbol->width;
        best.scale = fitted;
        best.level = int(level);
        best.dark.assign(std::size_t(symbol->width) * symbol->width, false);
        for (std::size_t i = 0; i < best.dark.size(); ++i)
            best.dark[i] = symbol->data[i] & 1; // bit 0: a dark module
    }
    if (smallest == 0) {
        // Numeric or alphanumeric text is packed tighter than bytes, so only what fails to
        // encode at the lowest level is too long.
        best.problem = { QrProblem::Kind::TooLong, utf8.size(), 0, 0 };
    } else if (best.scale == 0) {
        best.problem = { QrProblem::Kind::NoRoom, 0, std::max(room, 0),
                         (smallest + 2 * kQrQuietModules) * std::max(scale, 1) };
    }
    return best;
}

void PaintQr(QImage &image, QPoint at, const QrCode &code)
{
    const int side = code.Side();
    for (int y = 0; y < side; ++y) {
        const int py = at.y() + y;
        if (py < 0 || py >= image.height())
            continue;
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(py));
        const int my = y / code.scale - kQrQuietModules;
        for (int x = 0; x < side; ++x) {
            const int px = at.x() + x;
            if (px < 0 || px >= image.width())
                continue;
            const int mx = x / code.scale - kQrQuietModules;
            const bool dark
                = mx >= 0 && my >= 0 && mx < code.modules && my < code.modules && code.Dark(mx, my);
            row[px] = dark ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    }
}

QrFrame DrawQr(const QString &text, QSize size)
{
    QrFrame frame;
    const QrCode code = FitQr(text, std::min(size.width(), size.height()));
    frame.problem = code.problem;
    if (!code.Ok())
        return frame;
    frame.scale = code.scale;
    frame.image = QImage(size, QImage::Format_RGB32);
    frame.image.fill(Qt::white);
    PaintQr(frame.image,
            QPoint((size.width() - code.Side()) / 2, (size.height() - code.Side()) / 2), code);
    return frame;
}

} // namespace Content
