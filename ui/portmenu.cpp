/*
 * Rebuilds the whole menu from the values passed to Prepare(), so nothing here remembers the
 * settings in use. A choice leaves as a signal, and the ticks are set afresh by the next
 * Prepare(). Ports are read from the system on each call and tested for access, but one that
 * cannot be opened can still be chosen.
 */
#include "portmenu.h"

#include "send/preferences.h"

#include "serial/seriallink.h"

#include <QActionGroup>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QWidgetAction>

#include <cerrno>
#include <cstring>

namespace {

// Why this user may not open the device; empty when it may.
QString WhyNot(const QString &device)
{
    // An errno value: a refused permission gets words of its own, the rest the system's text,
    // which comes in the locale's encoding.
    const int error = SerialLink::AccessError(device);
    if (error == 0)
        return {};
    if (error == EACCES)
        return PortMenu::tr("you are not in the \"dialout\" group");
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

PortMenu::PortMenu(QWidget *parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("PortMenu"));
}

void PortMenu::Prepare(const QString &currentDevice, int rowPauseMs, bool linePace)
{
    // clear() leaves the submenus of the last opening behind as children; they would pile up.
    clear();
    qDeleteAll(findChildren<QMenu *>(Qt::FindDirectChildrenOnly));
    addSection(tr("Serial port"));
    bool currentListed = false;
    // Resolves links, so a current device given as a link to /dev/ttyUSB0 ticks the entry of
    // /dev/ttyUSB0. The path is empty for a device that does not exist and must then match
    // nothing, as a listed port could resolve to an empty path too.
    const QString currentTarget = QFileInfo(currentDevice).canonicalFilePath();
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const QString device = info.systemLocation();
        QString text = device;
        if (!info.description().isEmpty())
            text += QStringLiteral(" — ") + info.description();
        const QString why = WhyNot(device);
        if (!why.isEmpty())
            text += QStringLiteral(" (") + tr("cannot be opened: %1").arg(why) + QLatin1Char(')');
        QAction *action = addAction(text);
        action->setCheckable(true);
        const bool current = device == currentDevice
            || (!currentTarget.isEmpty() && QFileInfo(device).canonicalFilePath() == currentTarget);
        action->setChecked(current);
        currentListed = currentListed || current;
        // The device is captured by copy, as the loop's string is gone by the time the entry is
        // clicked. setChecked() does not send triggered, so ticking the entry above chooses
        // nothing.
        connect(action, &QAction::triggered, this, [this, device] { emit DeviceChosen(device); });
    }
    // A device that is no serial port the system lists (a pseudo-terminal, a link) is still
    // the one in use.
    if (!currentListed && !currentDevice.isEmpty()) {
        QAction *action = addAction(currentDevice);
        action->setCheckable(true);
        action->setChecked(true);
        connect(action, &QAction::triggered, this,
                [this, currentDevice] { emit DeviceChosen(currentDevice); });
    }
    connect(addAction(tr("Other device…")), &QAction::triggered, this,
            &PortMenu::OtherDeviceWanted);

    // Any pause --row-delay takes, in a box of its own: the arrows step, a number is typed.
    QMenu *pauses = addMenu(tr("Pause after each row"));
    pauses->setObjectName(QStringLiteral("RowPauseMenu"));
    auto *box = new QSpinBox;
    box->setObjectName(QStringLiteral("RowPauseBox"));
    box->setAccessibleName(tr("Pause after each row"));
    box->setRange(0, kMaxRowDelayMs);
    box->setSuffix(tr(" ms"));
    box->setSpecialValueText(tr("No pause"));
    // Set before the connection below, so that filling the box does not report a choice.
    box->setValue(rowPauseMs);
    auto *action = new QWidgetAction(pauses);
    // The action takes ownership of the box and belongs to the submenu, so deleting the submenu at
    // the next Prepare() frees both.
    action->setDefaultWidget(box);
    pauses->addAction(action);
    // Typing 15 can report 1 and then 15, as the box sends its value while it is being typed.
    connect(box, &QSpinBox::valueChanged, this, &PortMenu::RowPauseChosen);

    QMenu *paces = addMenu(tr("Pace"));
    paces->setObjectName(QStringLiteral("PaceMenu"));
    // The group is exclusive by default, so one pace is ticked at a time.
    auto *paceGroup = new QActionGroup(paces);
    for (const bool byLine : { false, true }) {
        QAction *action = paces->addAction(byLine ? tr("As fast as the line takes it")
                                                  : tr("Nominal: 65,000 dots a second"));
        action->setObjectName(byLine ? QStringLiteral("LinePace") : QStringLiteral("NominalPace"));
        action->setCheckable(true);
        action->setChecked(byLine == linePace);
        paceGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, byLine] { emit LinePaceChosen(byLine); });
    }
}

#include "moc_portmenu.cpp"
