/*
 * Reads and writes the remembered choices under five fixed keys. Load() takes the device as it
 * stands, but checks the other values and falls back on a default for one it does not recognise,
 * so a spoilt entry costs that setting alone.
 */
#include "preferences.h"

#include "serial/portsettings.h"

#include <QSettings>

#include <algorithm>

namespace {
// Load() and Save() share these keys; changing one loses what is stored under the old name.
const QString kDevice = QStringLiteral("port/device");
const QString kSettings = QStringLiteral("port/settings");
const QString kRowPause = QStringLiteral("port/rowPauseMs");
const QString kMode = QStringLiteral("send/colorMode");
const QString kConversion = QStringLiteral("send/conversion");
} // namespace

Preferences Preferences::Load(const QSettings &store)
{
    // Whatever was stored is checked as if typed: a hand-edited file cannot give the program
    // a value it would refuse from the user.
    Preferences p;
    p.device = store.value(kDevice).toString();
    const QString settings = store.value(kSettings).toString();
    p.settings = ParsePortSettings(settings).settings ? settings : StoredSettingsText();
    // Anything but the exact word "inverted" means normal, a missing entry included.
    p.mode = store.value(kMode).toString() == QLatin1String("inverted") ? ColorMode::Inverted
                                                                        : ColorMode::Normal;
    if (const auto choice = Convert::ParseChoice(store.value(kConversion).toString()))
        p.conversion = *choice;
    const int pause = store.value(kRowPause, 0).toInt();
    if (std::find(std::begin(kRowPauses), std::end(kRowPauses), pause) != std::end(kRowPauses))
        p.rowPauseMs = pause;
    return p;
}

void Preferences::Save(QSettings &store) const
{
    store.setValue(kDevice, device);
    store.setValue(kSettings, settings);
    store.setValue(kMode, mode == ColorMode::Inverted ? QStringLiteral("inverted")
                                                      : QStringLiteral("normal"));
    // ParseChoice() in Load() has to be able to read this text back.
    store.setValue(kConversion, Convert::ToText(conversion));
    store.setValue(kRowPause, rowPauseMs);
    // Writes the file now instead of at a later turn of the event loop.
    store.sync();
}
