// Draws a sheet of frames as the virtual display's glass shows them (its own DotView, at its
// usual three pixels a dot), each under a caption. The frames are pictures the display saved
// with --save (black where a dot shows dark). Run by scripts/content-screenshots.sh.
//   contentsheet OUT.png COLUMNS "CAPTION=FRAME.png" ...
#include "display/dotview.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

constexpr int kGap = 12;
constexpr int kCaption = 22;

// The saved picture back as the display's memory: a dark dot is a '0', as normal mode sends
// black.
DecodedFrame Memory(const QImage &saved)
{
    DecodedFrame frame;
    frame.width = saved.width();
    frame.height = saved.height();
    frame.complete = true;
    for (int y = 0; y < saved.height(); ++y)
        for (int x = 0; x < saved.width(); ++x)
            frame.dots += qGray(saved.pixel(x, y)) < 128 ? '0' : '1';
    return frame;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s OUT.png COLUMNS CAPTION=FRAME.png...\n", argv[0]);
        return 2;
    }
    const int columns = std::max(1, std::atoi(argv[2]));
    QList<QPair<QString, QImage>> views;
    for (int i = 3; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const QString caption = argument.section(u'=', 0, 0);
        const QImage saved(argument.section(u'=', 1));
        if (saved.isNull()) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        DotView view(saved.width(), saved.height(), ColorMode::Normal);
        view.resize(view.sizeHint());
        view.ShowMemory(Memory(saved), -1);
        views.append({ caption, view.grab().toImage() });
    }

    const QSize cell = views.first().second.size();
    const int rows = int((views.size() + columns - 1) / columns);
    QImage sheet(columns * (cell.width() + kGap) + kGap,
                 rows * (cell.height() + kCaption + kGap) + kGap, QImage::Format_RGB32);
    sheet.fill(QColor(235, 235, 235));
    QPainter painter(&sheet);
    QFont font;
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(QColor(40, 40, 40));
    for (int i = 0; i < views.size(); ++i) {
        const QPoint corner(kGap + (i % columns) * (cell.width() + kGap),
                            kGap + (i / columns) * (cell.height() + kCaption + kGap));
        painter.drawText(QRect(corner, QSize(cell.width(), kCaption)),
                         Qt::AlignLeft | Qt::AlignVCenter, views[i].first);
        painter.drawImage(corner + QPoint(0, kCaption), views[i].second);
    }
    painter.end();
    if (!sheet.save(QString::fromLocal8Bit(argv[1]), "png")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
