#pragma once
#include <QMenu>

// The settings panel's menu: the serial ports present (read afresh each time it opens), the
// one in use ticked, those this user may not open marked with the reason; "Other device…";
// and the pause after each row.
class PortMenu : public QMenu
{
    Q_OBJECT
public:
    explicit PortMenu(QWidget *parent = nullptr);

    void Prepare(const QString &currentDevice, int rowPauseMs);

signals:
    void DeviceChosen(const QString &device);
    void OtherDeviceWanted();
    void RowPauseChosen(int milliseconds);
};
