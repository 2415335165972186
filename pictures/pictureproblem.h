#pragma once
#include <QByteArray>
#include <QMetaType>
#include <QSize>
#include <QString>

// The largest picture loaded, checked against its header before anything is decoded, so
// that no file can exhaust memory. 25 million dots hold an ordinary photo; a side stays
// below the 32767 dots a painter can address.
inline constexpr int kMaxPictureSide = 30000;
inline constexpr qint64 kMaxPictureDots = 25'000'000;
inline constexpr qint64 kMaxPictureFileBytes = 128 * 1024 * 1024;

// Real progressive JPEGs are made of about ten scans (the usual encoders write 6 to 10, the
// most careful settings a few dozen). Each scan makes the decoder visit every block of the
// picture again, about 10 ms for 25 million dots here, so a file of thousands of empty scans
// costs a minute while showing nothing more. Scans are counted before decoding, and a file
// with more than this is refused at once.
inline constexpr int kMaxJpegScans = 100;

// An animated GIF's frames are decoded one after the other, each costing the dots of its own
// images. Frames are cheap and many (a 46 KB file can hold 2,000 of them, and an image of a few
// bytes can claim 65535 x 65535 dots), so the dots of all of a file's images are counted as
// they are decoded, and the images past this many (as many dots as 20 of the largest pictures,
// a few seconds of decoding) are refused. An ordinary animation stays far below: 1,000 frames
// of 640 x 480 hold 307 million.
inline constexpr qint64 kMaxGifDots = 500'000'000;

// An SVG is drawn element by element, each at a cost; a drawing of a hundred thousand is
// far past what a 240 x 128 frame shows, and would take seconds to draw.
inline constexpr qint64 kMaxSvgElements = 100'000;

// Why a picture file was refused, as facts; the words are made where they are shown.
struct PictureProblem
{
    enum class Kind {
        None,
        Gone, // moved or deleted after the list was read
        NoSuchFile, // a path given (handed over, dropped, typed) that names nothing
        NotAFile, // a folder, FIFO, device or socket
        Unreadable, // detail: the system's reason
        TooManyBytes, // bytes: the file's size, against kMaxPictureFileBytes
        Empty,
        NotAPicture, // no BMP, GIF, JPEG, PNG, WebP or SVG data
        OtherFormat, // format: the picture format it holds, e.g. "PPM"
        UnsupportedKind, // a sound BMP of a kind the decoder does not read: see unsupported
        Damaged, // see damage
        TooLarge, // size: the picture's size, against kMaxPictureSide and kMaxPictureDots
        TooMuchWork, // see work
    };

    // What is damaged, for Damaged.
    enum class Damage {
        None,
        NoValidSize, // the header gives no valid size
        Undecodable, // the decoder refuses the dots
        SizeMismatch, // the header and the decoded dots disagree
        BmpHeaderCutShort,
        BmpNoValidSize,
        BmpHeaderInconsistent,
        BmpColourTable,
        BmpPixelsCutShort,
        BmpRunLengthCutShort,
        BmpRunLengthOutside, // the run-length data paints outside the picture
        GifCutShort,
        GifNoPicture,
        GifDamaged,
        JpegCutShort,
        JpegCorrupt, // detail: the decoder's own words
        PngCutShort, // a chunk runs past the file's end
        BmpIndexOutsidePalette, // a dot names a colour past the end of the colour table
    };

    // What is of a rare kind, for UnsupportedKind.
    enum class Unsupported { None, BmpHeader, BmpDepthOrCompression };

    // What would cost too much, for TooMuchWork.
    enum class Work {
        None,
        JpegScans, // count: the scans counted (up to one past the limit); limit: kMaxJpegScans
        PngImageData, // limit: the bytes that the size in the header needs; count: limit + 1
        GifDots, // limit: kMaxGifDots; count: the frames shown before the refusal
        SvgElements, // count: the elements counted (up to one past the limit); limit:
                     // kMaxSvgElements
    };

    Kind kind = Kind::None;
    QString file; // the path as shown: bytes that are not UTF-8 show as replacement characters
    QString detail;
    Damage damage = Damage::None;
    Unsupported unsupported = Unsupported::None;
    Work work = Work::None;
    QSize size;
    qint64 bytes = 0;
    qint64 count = 0;
    qint64 limit = 0;
    QByteArray format;

    bool IsNone() const { return kind == Kind::None; }
};
Q_DECLARE_METATYPE(PictureProblem)

// What became of the picture folder at start-up, or what stands in the way of its list.
struct FolderProblem
{
    enum class Kind {
        None,
        Created, // a notice, not a fault
        FileInTheWay, // a file of the folder's name is in its place
        DanglingLink, // a link of the folder's name leads nowhere
        CannotCreate, // detail: the system's reason
        NamesUnopenable, // count names in the folder cannot be opened; detail: the system's reason
    };

    Kind kind = Kind::None;
    QString folder; // as shown
    QString detail;
    int count = 0;

    bool IsNone() const { return kind == Kind::None; }
    friend bool operator==(const FolderProblem &, const FolderProblem &) = default;
};
Q_DECLARE_METATYPE(FolderProblem)
