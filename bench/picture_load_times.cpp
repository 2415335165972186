// Prints how long LoadPicture takes on ordinary large pictures and on files crafted to make
// decoding slow. Builds against any version of the loader that has LoadPicture(QString) and
// LoadedPicture::Ok(), so the figures of two versions can be compared.
//
//   picture_load_times [runs]      (default 3 runs a file)
//
// For each file: the fastest and the slowest run in wall-clock seconds, and the fastest in
// CPU seconds of the loading thread, which a busy machine disturbs less.

#include "fixtures.h"
#include "pictures/pictureloader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace Fixture;

namespace {

// A photo-like picture: smooth shading with fine detail, so that the JPEG is of ordinary size.
QImage Photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb((x / 20) % 256, (y / 20) % 256, ((x * 7) ^ (y * 13)) % 256);
    }
    return image;
}

double ThreadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;

    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    std::fprintf(stderr, "making the files...\n");
    const QImage photo = Photo(5000, 5000);
    const std::vector<Case> cases = {
        { "jpeg 5000 x 5000, ordinary", Encode(photo, "jpeg", 90) },
        { "png 5000 x 5000, ordinary", Encode(photo, "png") },
        { "jpeg 5000 x 5000, 20,000 repeated scans",
          ProgressiveJpeg(5000, 5000, 20'000, Progression::Repeated) },
        { "jpeg 5000 x 5000, 882 scans, valid progression",
          ProgressiveJpeg(5000, 5000, 882, Progression::Refining) },
        { "png 10 x 10 inflating to 1 GiB", InflatingPng(10, 10, qint64(1) << 30) },
    };

    std::printf("%-48s %10s %8s %10s %10s %10s\n", "file", "bytes", "loaded", "fastest s",
                "slowest s", "CPU s");
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name).replace(u' ', u'_'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(c.bytes) != c.bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        file.close();
        std::vector<double> seconds;
        std::vector<double> cpu;
        bool loaded = false;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            const double cpuStart = ThreadSeconds();
            timer.start();
            loaded = LoadPicture(path).Ok();
            seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
            cpu.push_back(ThreadSeconds() - cpuStart);
        }
        std::sort(seconds.begin(), seconds.end());
        std::sort(cpu.begin(), cpu.end());
        std::printf("%-48s %10lld %8s %10.3f %10.3f %10.3f\n", c.name,
                    static_cast<long long>(c.bytes.size()), loaded ? "yes" : "refused",
                    seconds.front(), seconds.back(), cpu.front());
        std::fflush(stdout);
    }
    return 0;
}
