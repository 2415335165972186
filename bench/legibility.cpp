// How well text frames read, font by font and size by size: each sample is drawn as `send
// --text` draws it (Content::DrawText, black and white dots), each dot made a square of
// pixels as a display shows it, and read back by OCR (tesseract). The figure is the share of
// the sample's characters read correctly: its length less the edit distance between what was
// drawn and what was read, over its length. Not a test: it reports figures for the README.
//   legibility [--sizes 8,10,...] [--only latin|chinese] [--faces LABEL,...] [--blur]
//              [--keep DIR]
// --blur makes each dot a smooth spot instead, as the dots look from a little way off. A face
// that is not installed shows as "-"; a * marks a face drawn smaller than the size (a bitmap
// face without that size). Needs tesseract with its English and Simplified Chinese data
// (tesseract-ocr, tesseract-ocr-eng, tesseract-ocr-chi-sim); about ten minutes for all.
#include "content/textframe.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// Status-screen lines: readings, times, short words and codes that no dictionary guesses.
const QStringList kLatin = {
    QStringLiteral("Door A open 21.5 C"),    QStringLiteral("Battery 87% 3.92 V"),
    QStringLiteral("Next bus 14:05 line 7"), QStringLiteral("Guest code Kx7q2m"),
    QStringLiteral("Pump 2 fault E41"),      QStringLiteral("Hall light off"),
    QStringLiteral("Fridge 4.3 C ok"),       QStringLiteral("Queue 18 jobs"),
    QStringLiteral("Wind 12 km/h NW"),       QStringLiteral("Room B free until 3pm"),
    QStringLiteral("Disk 91% full"),         QStringLiteral("Tank level 640 l"),
    QStringLiteral("Gate closed at 06:30"),  QStringLiteral("Signal -71 dBm"),
    QStringLiteral("Printer jam tray 2"),    QStringLiteral("Version 1.0.9 ready"),
};
const QStringList kChinese = {
    QStringLiteral("会议室空闲到两点半"), QStringLiteral("门已关闭电量充足"),
    QStringLiteral("下一班车还有五分钟"), QStringLiteral("网络连接正常请勿关机"),
    QStringLiteral("室内温度湿度适中"),   QStringLiteral("水泵故障请检查"),
    QStringLiteral("今天晴转多云有风"),   QStringLiteral("打印机缺纸请添加"),
    QStringLiteral("仓库大门已经上锁"),   QStringLiteral("访客请在前台登记"),
    QStringLiteral("电梯维修暂停使用"),   QStringLiteral("明天早上八点开会"),
};

struct Sample
{
    QString name;
    QStringList lines;
    QString language; // tesseract's
    bool spaces; // whether spaces count (Chinese is read with spaces between characters)
};

struct Face
{
    QString label;
    Content::TextStyle style; // family and bold; the size is the row's
};

// The sample's lines, each drawn in its own frame as wide as the display's, stacked with a
// white gap, each dot `scale` pixels square.
QImage Sheet(const QStringList &lines, const Content::TextStyle &style, int scale, bool blur)
{
    std::vector<QImage> frames;
    int height = 0;
    for (const QString &line : lines) {
        // Tall enough for every wrapped line: none is left out.
        const QSize frame(240, std::max(16, style.size * 8));
        const Content::TextFrame drawn = Content::DrawText(line, frame, style);
        frames.push_back(
            drawn.image.scaled(drawn.image.size() * scale, Qt::IgnoreAspectRatio,
                               blur ? Qt::SmoothTransformation : Qt::FastTransformation));
        height += frames.back().height();
    }
    const int border = 16 * scale;
    QImage sheet(240 * scale + 2 * border, height + 2 * border, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int y = border;
    for (const QImage &frame : frames) {
        painter.drawImage(border, y, frame);
        y += frame.height();
    }
    return sheet;
}

QString Read(const QString &picture, const QString &language)
{
    QProcess ocr;
    // One thread: the pictures are small, and the machine may be shared.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    ocr.setProcessEnvironment(environment);
    ocr.start(QStringLiteral("tesseract"),
              { picture, QStringLiteral("stdout"), QStringLiteral("-l"), language,
                QStringLiteral("--psm"), QStringLiteral("6") });
    if (!ocr.waitForFinished(120000) || ocr.exitCode() != 0) {
        std::fprintf(stderr, "tesseract failed on %s: %s\n", qPrintable(picture),
                     ocr.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(ocr.readAllStandardOutput());
}

QString Normalised(const QString &text, bool spaces)
{
    QString out = text.simplified();
    if (!spaces)
        out.remove(u' ');
    return out;
}

int EditDistance(const QString &a, const QString &b)
{
    std::vector<int> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] = std::min(
                { row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1) });
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The share of the sample's characters read correctly, 0 to 1.
double Legibility(const Sample &sample, const Content::TextStyle &style, const QString &folder,
                  const QString &label, bool blur)
{
    // The letters about 48 pixels tall, as OCR reads best, each dot a square.
    const int scale = std::max(1, (48 + style.size / 2) / style.size);
    const QString picture = QDir(folder).filePath(
        QStringLiteral("%1-%2-%3.png").arg(sample.name, label).arg(style.size));
    Sheet(sample.lines, style, scale, blur).save(picture);
    const QString expected = Normalised(sample.lines.join(u' '), sample.spaces);
    const QString read = Normalised(Read(picture, sample.language), sample.spaces);
    const int wrong = std::min<int>(int(expected.size()), EditDistance(expected, read));
    return 1.0 - double(wrong) / double(expected.size());
}

// Terminus for comparison: Debian's fontconfig lets only its OpenType bitmap file through,
// whose sizes past the first (12 dots) Qt does not see; its X11 files (xfonts-terminus), one
// a size, are handed to Qt here.
void AddTerminus()
{
    const QStringList folders = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                          QStringLiteral("fonts/X11/misc"),
                                                          QStandardPaths::LocateDirectory);
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QString &name :
             dir.entryList({ QStringLiteral("ter-u*[nb]_unicode.pcf.gz") }, QDir::Files))
            QFontDatabase::addApplicationFont(dir.filePath(name));
    }
}

QString Family(const QString &name)
{
    const auto face = Content::InstalledFont(name);
    return face ? face->family : QString();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({ QStringLiteral("sizes"), QStringLiteral("Font sizes in dots."),
                       QStringLiteral("LIST"), QStringLiteral("8,10,12,13,14,16,18,20,24,32") });
    parser.addOption({ QStringLiteral("keep"), QStringLiteral("Keep the sheets in DIR."),
                       QStringLiteral("DIR") });
    parser.addOption(
        { QStringLiteral("only"), QStringLiteral("latin or chinese."), QStringLiteral("SAMPLE") });
    parser.addOption({ QStringLiteral("faces"), QStringLiteral("Only these faces (labels)."),
                       QStringLiteral("LIST") });
    parser.addOption({ QStringLiteral("blur"),
                       QStringLiteral("Upscale smoothly, as dots seen from afar, instead of as "
                                      "squares.") });
    parser.process(app);
    AddTerminus();

    std::vector<int> sizes;
    for (const QString &size : parser.value(QStringLiteral("sizes")).split(u','))
        sizes.push_back(size.toInt());
    QTemporaryDir temporary;
    const QString folder = parser.isSet(QStringLiteral("keep"))
        ? parser.value(QStringLiteral("keep"))
        : temporary.path();
    QDir().mkpath(folder);

    const auto face = [](const QString &label, const QString &family, bool bold = false) {
        Content::TextStyle style;
        style.family = family.isEmpty() ? QString() : Family(family);
        style.bold = bold;
        return Face { label, style };
    };
    const std::vector<Sample> samples = {
        { QStringLiteral("latin"), kLatin, QStringLiteral("eng"), true },
        { QStringLiteral("chinese"), kChinese, QStringLiteral("chi_sim"), false },
    };
    const std::vector<std::vector<Face>> faces = {
        {
            face(QStringLiteral("default"), {}),
            face(QStringLiteral("Terminus"), QStringLiteral("Terminus")),
            face(QStringLiteral("WQY-Bitmap"), QStringLiteral("WenQuanYi Bitmap Song")),
            face(QStringLiteral("Unifont"), QStringLiteral("Unifont")),
            face(QStringLiteral("DejaVu"), QStringLiteral("DejaVu Sans")),
            face(QStringLiteral("DejaVu-Bold"), QStringLiteral("DejaVu Sans"), true),
            face(QStringLiteral("UMing"), QStringLiteral("AR PL UMing CN")),
        },
        {
            face(QStringLiteral("default"), {}),
            face(QStringLiteral("WQY-Bitmap"), QStringLiteral("WenQuanYi Bitmap Song")),
            face(QStringLiteral("WQY-Bitmap-Bold"), QStringLiteral("WenQuanYi Bitmap Song"), true),
            face(QStringLiteral("Unifont"), QStringLiteral("Unifont")),
            face(QStringLiteral("ZenHei"), QStringLiteral("WenQuanYi Zen Hei")),
            face(QStringLiteral("Noto-CJK"), QStringLiteral("Noto Sans CJK SC")),
            face(QStringLiteral("Noto-CJK-Bold"), QStringLiteral("Noto Sans CJK SC"), true),
            face(QStringLiteral("UMing"), QStringLiteral("AR PL UMing CN")),
        },
    };

    const QString only = parser.value(QStringLiteral("only"));
    const bool blur = parser.isSet(QStringLiteral("blur"));
    const QStringList wanted
        = parser.value(QStringLiteral("faces")).split(u',', Qt::SkipEmptyParts);
    const auto shown = [&](const Face &f) { return wanted.isEmpty() || wanted.contains(f.label); };
    for (std::size_t s = 0; s < samples.size(); ++s) {
        const Sample &sample = samples[s];
        if (!only.isEmpty() && only != sample.name)
            continue;
        std::printf("\n%s: share of characters read correctly (%lld characters a sheet)\n",
                    qPrintable(sample.name),
                    qlonglong(Normalised(sample.lines.join(u' '), sample.spaces).size()));
        std::printf("%-6s", "dots");
        for (const Face &f : faces[s]) {
            if (shown(f))
                std::printf(" %15s", qPrintable(f.label));
        }
        std::printf("\n");
        for (const int size : sizes) {
            std::printf("%-6d", size);
            for (const Face &f : faces[s]) {
                if (!shown(f))
                    continue;
                if (f.label != QLatin1String("default") && f.style.family.isEmpty()) {
                    std::printf(" %15s", "-");
                    continue;
                }
                Content::TextStyle style = f.style;
                style.size = size;
                // A face made of fixed sizes draws at its largest not above the size: marked
                // with a * where that is smaller.
                const int drawnSize = f.style.family.isEmpty()
                    ? size
                    : Content::CrispFont({ f.style.family }, {}, size, f.style.bold).pixelSize();
                std::printf(" %13.1f%%%c", 100.0 * Legibility(sample, style, folder, f.label, blur),
                            drawnSize == size ? ' ' : '*');
                std::fflush(stdout);
            }
            std::printf("\n");
        }
    }
    return 0;
}
