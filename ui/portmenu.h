#pragma once
#include <QMenu>

// The settings panel's menu: the serial ports present (read afresh each time it opens), the
// one in use ticked, those this user may not open marked with the reason; "Other device…";
// the pause after each row; and the pace.
class PortMenu : public QMenu
{
    Q_OBJECT
public:
    explicit PortMenu(QWidget *parent = nullptr);

    void Prepare(const QString &currentDevice, int rowPauseMs, bool linePace);

signals:
    void DeviceChosen(const QString &device);
    void OtherDeviceWanted();
    void RowPauseChosen(int milliseconds);
    // true: as fast as the line takes the rows; false: the nominal pace.
    void LinePaceChosen(bool byLine);
};
