// Loading a 4000 x 3000 JPEG photo into a 240 x 128 frame, and converting a picture that is
// already decoded at frame size. Run: build/bench/convert_bench
#include "convert/conversion.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QSize kFrame(240, 128);

// Something a camera could have taken: soft gradients, shapes of every size, and grain, so
// the JPEG is as large and as hard to decode as a real photo of its size.
QImage PhotoLike(QSize size)
{
    QImage photo(size, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(0.6, QColor(230, 200, 140));
    sky.setColorAt(1, QColor(60, 50, 30));
    painter.fillRect(photo.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QRandomGenerator random(4000);
    const double scale = size.width() / 4000.0;
    for (int i = 0; i < 2000; ++i) {
        QColor colour = QColor::fromRgb(random.generate());
        colour.setAlpha(int(random.bounded(64, 256)));
        painter.setBrush(colour);
        const double r = (4 + random.bounded(296.0)) * scale;
        painter.drawEllipse(
            QPointF(random.bounded(double(size.width())), random.bounded(double(size.height()))), r,
            r * (0.3 + random.bounded(0.7)));
    }
    painter.end();
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int grain = int(random.bounded(17)) - 8;
            row[x] = qRgb(std::clamp(qRed(row[x]) + grain, 0, 255),
                          std::clamp(qGreen(row[x]) + grain, 0, 255),
                          std::clamp(qBlue(row[x]) + grain, 0, 255));
        }
    }
    return photo;
}

// The photo as a file, written once for all the runs.
const QString &PhotoFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("photo.jpg"));
        if (!PhotoLike(QSize(4000, 3000)).save(file, "jpeg", 90))
            qFatal("cannot write %s", qPrintable(file));
        return file;
    }();
    return path;
}

Convert::Choice FloydFit()
{
    Convert::Choice choice;
    choice.mode = Convert::Mode::FloydSteinberg;
    choice.fit = Convert::Fit::Fit;
    return choice;
}

// Read the file, decode it at the size the conversion needs (all of it when `reduced` is
// false), place it. What loading a picture into the panel costs.
QImage LoadAndPlace(const QString &path, const Convert::Choice &choice, bool reduced)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = file.readAll();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    if (reduced)
        reader.setScaledSize(Convert::DecodeSizeFor(reader.size(), choice, kFrame));
    return Convert::Place(reader.read(), choice, kFrame);
}

void BM_LoadPhotoIntoFrame(benchmark::State &state)
{
    const QString &path = PhotoFile();
    const bool reduced = state.range(0) != 0;
    state.SetLabel(reduced ? "reduced decoding" : "full decoding");
    state.counters["file_MB"] = double(QFile(path).size()) / (1024 * 1024);
    for (auto _ : state) {
        const QImage frame = LoadAndPlace(path, FloydFit(), reduced);
        if (frame.size() != kFrame)
            state.SkipWithError("the photo did not load");
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_LoadPhotoIntoFrame)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ConvertDecodedFrame(benchmark::State &state)
{
    const QImage picture = PhotoLike(kFrame);
    Convert::Choice choice = FloydFit();
    choice.mode = Convert::Mode(state.range(0));
    state.SetLabel(Convert::ModeText(choice).toStdString());
    for (auto _ : state) {
        const QImage frame = Convert::Place(picture, choice, kFrame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_ConvertDecodedFrame)
    ->DenseRange(int(Convert::Mode::Threshold), int(Convert::Mode::Bayer))
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
