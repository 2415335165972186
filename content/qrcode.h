#pragma once
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <vector>

// QR codes as the frame's dots (libqrencode makes the symbol): as large as the room allows,
// each module a square of whole dots, with a white quiet zone so that a reader finds it.
namespace Content {

// Two modules of white around the symbol: readers find a code with that, and a small frame
// keeps more room for the modules than with the four that print asks for.
inline constexpr int kQrQuietModules = 2;
// The most a QR code holds: version 40 with the least error correction, as 8-bit bytes; digits
// alone are packed tighter.
inline constexpr int kMaxQrBytes = 2953;
inline constexpr int kMaxQrDigits = 7089;

// Why there is no code, as facts.
struct QrProblem
{
    enum class Kind {
        None,
        Empty, // nothing to encode
        TooLong, // bytes: the text's UTF-8 bytes, more than any QR code holds (kMaxQrBytes)
        NoRoom, // room: the side of the square there is; needed: the side the code needs
    };
    Kind kind = Kind::None;
    qint64 bytes = 0;
    int room = 0;
    int needed = 0;

    bool IsNone() const { return kind == Kind::None; }
};

// A symbol sized for its room: modules x modules, each scale x scale dots, inside a quiet zone.
struct QrCode
{
    int modules = 0; // the symbol's side, the quiet zone left out
    int scale = 0; // dots a module
    int level = 0; // error correction: 0 (L, about 7 %) to 3 (H, about 30 %)
    std::vector<bool> dark; // modules * modules, row by row
    QrProblem problem;

    bool Ok() const { return problem.IsNone(); }
    bool Dark(int mx, int my) const { return dark[std::size_t(my) * modules + mx]; }
    // The dots the code takes each way, quiet zone included.
    int Side() const { return (modules + 2 * kQrQuietModules) * scale; }
};

// The code for text (as UTF-8) in a square of `room` dots: at `scale` dots a module, or with
// scale 0 the largest whole scale that fits. Of the codes that come out that large, the one
// with the most error correction.
QrCode FitQr(const QString &text, int room, int scale = 0);

// Draws the code with its quiet zone (white), the quiet zone's top-left dot at `at`, into an
// image of Format_RGB32.
void PaintQr(QImage &image, QPoint at, const QrCode &code);

struct QrFrame
{
    QImage image; // Format_RGB32, black and white; null when there is a problem
    QrProblem problem;
    int scale = 0; // dots a module
    bool Ok() const { return problem.IsNone(); }
};

// A whole frame of `size` dots showing the code for text, as large as fits, centred.
QrFrame DrawQr(const QString &text, QSize size);

} // namespace Content
