// How the work of an animated GIF's frames grows with its screen: 2,000 frames of one dot
// each, decoded through PictureFrames on a screen of 240 x 128 dots and on one of 5000 x 5000.
// The first two frames cost the screen, once a file (the two pictures that frames are drawn on
// in turn, allocated, cleared and copied); each later frame costs the dots its image paints,
// so a later frame costs about the same on both screens: a ratio near 1, where work that
// followed the screen made it about 10,000.
//
//   gif_frames [runs]      (default 3 runs a file)
//
// Prints, in CPU microseconds, the first two frames and the mean of the later frames on each
// screen (the fastest of the runs), and the ratio of the later frames' costs.

#include "fixtures.h"
#include "pictures/pictureframes.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace Fixture;

namespace {

double CpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// frames images of one black dot each, spread over the screen, each shown for 0.1 s.
QByteArray DotFrames(QSize screen, int frames)
{
    QList<GifImage> images;
    for (int i = 0; i < frames; ++i) {
        const QPoint at((i * 37) % screen.width(), (i * 53) % screen.height());
        images << GifAt(QRect(at, QSize(1, 1)), { "#" });
    }
    return GifOf(screen, kGifPalette, images, true);
}

struct Pass
{
    double first = 1e9; // seconds for the first two frames
    double later = 1e9; // seconds a frame
};

// The fastest of runs passes through every frame.
Pass FastestPass(const QByteArray &file, int runs)
{
    Pass fastest;
    for (int run = 0; run < runs; ++run) {
        double start = CpuSeconds();
        PictureFrames source(file, QStringLiteral("dots.gif"));
        PictureFrames::Frame frame = source.Next();
        frame = source.Next();
        const double first = CpuSeconds() - start;
        start = CpuSeconds();
        double end = start; // after the last frame: the end frees the screen, once a file
        int later = 0;
        for (frame = source.Next(); !frame.End(); frame = source.Next()) {
            if (!frame.picture.Ok())
                qFatal("a frame was refused");
            ++later;
            end = CpuSeconds();
        }
        fastest.first = std::min(fastest.first, first);
        fastest.later = std::min(fastest.later, (end - start) / std::max(1, later));
    }
    return fastest;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    std::printf("%-14s %16s %16s\n", "screen", "first two, us", "later frame, us");
    double later[2] = {};
    const QSize screens[2] = { QSize(240, 128), QSize(5000, 5000) };
    for (int i = 0; i < 2; ++i) {
        const Pass pass = FastestPass(DotFrames(screens[i], 2000), runs);
        later[i] = pass.later;
        std::printf(
            "%-14s %16.1f %16.2f\n",
            qPrintable(QStringLiteral("%1 x %2").arg(screens[i].width()).arg(screens[i].height())),
            pass.first * 1e6, pass.later * 1e6);
    }
    std::printf("a later frame, 5000 x 5000 against 240 x 128: %.2f\n", later[1] / later[0]);
    return 0;
}
