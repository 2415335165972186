#include "portreadback.h"

// termios2 gives the exact speed also for rates without a B-constant, which glibc's
// cfgetospeed cannot report. The kernel header clashes with <termios.h>, hence a file apart.
#include <asm/termbits.h>
#include <sys/ioctl.h>

std::optional<PortSettings> ReadBackSettings(int fd)
{
    termios2 tio {};
    if (::ioctl(fd, TCGETS2, &tio) == -1)
        return std::nullopt;
    const qint64 speed = tio.c_ospeed;

    PortSettings settings;
    settings.baudRate = qint32(speed);

    if (!(tio.c_cflag & PARENB))
        settings.parity = QSerialPort::NoParity;
    else if (tio.c_cflag & CMSPAR)
        settings.parity
            = (tio.c_cflag & PARODD) ? QSerialPort::MarkParity : QSerialPort::SpaceParity;
    else
        settings.parity = (tio.c_cflag & PARODD) ? QSerialPort::OddParity : QSerialPort::EvenParity;

    switch (tio.c_cflag & CSIZE) {
    case CS5:
        settings.dataBits = QSerialPort::Data5;
        break;
    case CS6:
        settings.dataBits = QSerialPort::Data6;
        break;
    case CS7:
        settings.dataBits = QSerialPort::Data7;
        break;
    default:
        settings.dataBits = QSerialPort::Data8;
        break;
    }

    settings.stopBits = (tio.c_cflag & CSTOPB) ? QSerialPort::TwoStop : QSerialPort::OneStop;
    return settings;
}
