#include "jpegdecode.h"

#include "picturecheck.h"

#include <QColorSpace>
#include <QSysInfo>
#include <QtEndian>

#include <turbojpeg.h>

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>

#include <jpeglib.h>

#include <memory>
#include <vector>

namespace {

using Damage = PictureProblem::Damage;

struct HandleCloser
{
    void operator()(void *handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// Profiles of matrices and curves, the kind Qt reads, take a few kilobytes; parts that add up
// to more are not put together.
constexpr qint64 kMaxIccProfileBytes = 4 * 1024 * 1024;

// libjpeg's warning for data that ends before the picture does; its other warnings and
// errors all mean damage of some other kind.
constexpr const char *kCutShortWarning = "Premature end of JPEG file";
DecodedJpeg Refused(tjhandle handle)
{
    DecodedJpeg out;
    const QString said = QString::fromLocal8Bit(tjGetErrorStr2(handle));
    out.problem.kind = PictureProblem::Kind::Damaged;
    out.problem.damage = said.contains(QLatin1String(kCutShortWarning)) ? Damage::JpegCutShort
                                                                        : Damage::JpegCorrupt;
    out.problem.detail = said;
    return out;
}

// The scans in a JPEG stream, counted up to one past limit by walking its segments: each
// segment has its length, and coded data after a scan header runs to the next marker (0xff
// then anything but 0x00, a fill 0xff or a restart marker). The walk judges nothing: where
// the stream is odd it stops, and the decoder says what is wrong.
int CountScans(const QByteArray &data, int limit)
{
    const auto byte = [&](qint64 at) { return quint8(data[at]); };
    const qint64 n = data.size();
    int scans = 0;
    qint64 pos = 2; // past the start marker
    while (scans <= limit) {
        while (pos < n && byte(pos) != 0xff)
            ++pos;
        while (pos < n && byte(pos) == 0xff)
            ++pos;
        if (pos >= n)
            break;
        const quint8 marker = byte(pos++);
        if (marker == 0xd9) // end of picture
            break;
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8))
            continue; // markers without a length
        if (pos + 2 > n)
            break;
        pos += qFromBigEndian<quint16>(data.constData() + pos);
        if (marker != 0xda)
            continue;
        ++scans;
        while (pos + 1 < n) {
            if (byte(pos) == 0xff) {
                const quint8 next = byte(pos + 1);
                if (next != 0x00 && next != 0xff && (next < 0xd0 || next > 0xd7))
                    break;
            }
            ++pos;
        }
    }
    return scans;
}

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back
// to the read, which gives up. Its warnings and messages are not printed.
struct QuietErrors
{
    jpeg_error_mgr manager {};
    std::jmp_buf back {};
};

[[noreturn]] void JumpBack(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<QuietErrors *>(info->err)->back, 1);
}

void SayNothing(j_common_ptr, int) { }

// The ICC profile a JPEG carries in APP2 segments before its first scan, put together by
// libjpeg. Empty when there is none, when its parts do not make one whole profile (a part
// missing or given twice, counts that disagree) or when they add up to more than
// kMaxIccProfileBytes: such a profile is ignored, as a broken one is.
QByteArray IccProfile(const QByteArray &data)
{
    constexpr unsigned kApp2 = JPEG_APP0 + 2;
    constexpr unsigned kMarkerMax = 0xffff;
    jpeg_decompress_struct info {};
    QuietErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpBack;
    errors.manager.emit_message = SayNothing;
    JOCTET *profile = nullptr;
    unsigned int length = 0;
    // Nothing with a destructor lives between setjmp and a jump back to it.
    if (setjmp(errors.back) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()),
                     static_cast<unsigned long>(data.size()));
        jpeg_save_markers(&info, kApp2, kMarkerMax);
        jpeg_read_header(&info, TRUE);
        qint64 stored = 0;
        for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
            stored += m->marker == kApp2 ? m->data_length : 0;
        if (stored <= kMaxIccProfileBytes && !jpeg_read_icc_profile(&info, &profile, &length))
            profile = nullptr;
    }
    jpeg_destroy_decompress(&info);
    QByteArray out;
    if (profile)
        out = QByteArray(reinterpret_cast<const char *>(profile), qsizetype(length));
    std::free(profile);
    return out;
}

// The colour space of a JPEG's profile, when Qt reads it and it is of the kind of dots
// decoded (a grey profile for grey dots, a colour one for colour dots); else none, and the
// dots are taken as sRGB, as they are without a profile.
QColorSpace ProfileSpace(const QByteArray &data, bool grey)
{
    const QByteArray profile = IccProfile(data);
    // The header names the profile's colour space at bytes 16 to 19.
    constexpr qsizetype kSpaceAt = 16;
    if (profile.mid(kSpaceAt, 4) != (grey ? "GRAY" : "RGB "))
        return {};
    return QColorSpace::fromIccProfile(profile);
}

// CMYK as Adobe's programs store it (inverted), turned into RGB the way Qt's own JPEG
// reader does, so such files look as they did before.
QImage FromInvertedCmyk(const std::vector<uchar> &cmyk, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    const uchar *in = cmyk.data();
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x, in += 4) {
            const int k = in[3];
            row[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
        }
    }
    return image;
}

} // namespace

DecodedJpeg DecodeJpeg(const QByteArray &data, QSize wanted)
{
    const Handle handle(tjInitDecompress());
    if (!handle) {
        DecodedJpeg out;
        out.problem.kind = PictureProblem::Kind::Damaged;
        out.problem.damage = Damage::Undecodable;
        return out;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    const auto size = static_cast<unsigned long>(data.size());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourSpace = 0;
    if (tjDecompressHeader3(handle.get(), bytes, size, &width, &height, &subsampling, &colourSpace)
        != 0)
        return Refused(handle.get());
    const QSize dots(width, height);
    if (dots.isEmpty()) {
        DecodedJpeg out;
        out.problem.kind = PictureProblem::Kind::Damaged;
        out.problem.damage = Damage::NoValidSize;
        return out;
    }
    if (PictureProblem tooLarge = PictureCheck::CheckSize(dots); !tooLarge.IsNone())
        return { QImage(), tooLarge };

    if (const int scans = CountScans(data, kMaxJpegScans); scans > kMaxJpegScans) {
        DecodedJpeg out;
        out.problem.kind = PictureProblem::Kind::TooMuchWork;
        out.problem.work = PictureProblem::Work::JpegScans;
        out.problem.count = scans;
        out.problem.limit = kMaxJpegScans;
        return out;
    }

    if (wanted.isValid() && !wanted.isEmpty()) {
        int factors = 0;
        const tjscalingfactor *factor = tjGetScalingFactors(&factors);
        for (int i = 0; factor && i < factors; ++i) {
            const tjscalingfactor f = factor[i];
            if (f.num > f.denom)
                continue; // only ever smaller
            const int w = TJSCALED(dots.width(), f);
            const int h = TJSCALED(dots.height(), f);
            if (w >= wanted.width() && h >= wanted.height()
                && w * qint64(h) < width * qint64(height)) {
                width = w;
                height = h;
            }
        }
    }

    // Any warning refuses the file: libjpeg-turbo warns of data cut short or corrupt and goes
    // on decoding, which would show garbage. Its own limit of scans is a second guard.
    const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    DecodedJpeg out;
    if (colourSpace == TJCS_CMYK || colourSpace == TJCS_YCCK) {
        std::vector<uchar> cmyk(std::size_t(width) * height * 4);
        if (tjDecompress2(handle.get(), bytes, size, cmyk.data(), width, width * 4, height,
                          TJPF_CMYK, flags)
            != 0)
            return Refused(handle.get());
        out.image = FromInvertedCmyk(cmyk, width, height);
        return out;
    }
    const bool grey = colourSpace == TJCS_GRAY;
    // Format_RGB32 holds 0xffRRGGBB in a 32-bit word: B, G, R, X in memory on a
    // little-endian machine. The decoder fills X with 0xff.
    const int pixelFormat = grey
        ? TJPF_GRAY
        : (QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB);
    QImage image(width, height, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (image.isNull()) {
        out.problem.kind = PictureProblem::Kind::Damaged;
        out.problem.damage = Damage::Undecodable;
        return out;
    }
    if (tjDecompress2(handle.get(), bytes, size, image.bits(), width, int(image.bytesPerLine()),
                      height, pixelFormat, flags)
        != 0)
        return Refused(handle.get());
    // Kept with the dots, as Qt's PNG decoder keeps a PNG's: the conversion turns them into
    // sRGB before it judges them.
    if (const QColorSpace space = ProfileSpace(data, grey); space.isValid())
        image.setColorSpace(space);
    out.image = std::move(image);
    return out;
}
