#include "preferences.h"

#include "serial/portsettings.h"
#include "serial/porturl.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <optional>
#include <utility>

#include <cerrno>
#include <sys/stat.h>

namespace {
const QString kDevice = QStringLiteral("port/device");
const QString kSettings = QStringLiteral("port/settings");
const QString kRowPause = QStringLiteral("port/rowPauseMs");
const QString kPace = QStringLiteral("port/pace");
const QString kPicture = QStringLiteral("source/picture");
const QString kMode = QStringLiteral("send/colorMode");
const QString kConversion = QStringLiteral("send/conversion");
const QString kTone = QStringLiteral("send/tone");

// Far longer than any value the program writes (a settings string, a conversion's words): a
// hand-made value of megabytes is refused before it is parsed.
constexpr qsizetype kMaxValueChars = 256;

using Kind = PreferencesProblem::Kind;

// Whether the port may be given this device: None for a path it may open, or none at all.
Kind CheckDevice(const QString &device)
{
    // Counted in UTF-16 first, which never gives more than the bytes, so a huge value is
    // refused before it is encoded.
    if (device.size() > kMaxDevicePathBytes
        || QFile::encodeName(device).size() > kMaxDevicePathBytes)
        return Kind::DeviceNotAPath;
    if (std::any_of(device.begin(), device.end(),
                    [](QChar c) { return c.category() == QChar::Other_Control; }))
        return Kind::DeviceNotAPath;
    if (device.isEmpty())
        return Kind::None;
    if (IsPortUrl(device))
        return ParsePortUrl(device).url ? Kind::None : Kind::DeviceNotAPath;
    // The path as the serial port opens the name: one that does not start with /, ./ or ../
    // is in /dev.
    QString path = device;
    if (!path.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1String("./"))
        && !path.startsWith(QLatin1String("../")))
        path.prepend(QLatin1String("/dev/"));
    // Followed through links. A name that is not there now (an adapter unplugged) is kept:
    // opening it harms nothing, and says that it is not there.
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT ? Kind::None : Kind::DeviceNotADevice;
    return S_ISCHR(status.st_mode) ? Kind::None : Kind::DeviceNotADevice;
}

// Settings files are text. A control byte other than tab, line feed, form feed or carriage
// return means the file is something else: Qt would make keys of its bytes and write them
// all back.
bool LooksBinary(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char block[64 * 1024];
    qint64 got = 0;
    while ((got = file.read(block, sizeof block)) > 0) {
        for (qint64 i = 0; i < got; ++i) {
            const auto c = quint8(block[i]);
            if ((c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r') || c == 0x7f)
                return true;
        }
    }
    return false;
}

// The text stored under key; empty when there is none, when it is of another kind (Qt reads
// "@Variant(...)" into any type) or when it is longer than any value the program writes.
QString Text(const QSettings &store, const QString &key)
{
    const QVariant value = store.value(key);
    if (value.typeId() != QMetaType::QString)
        return {};
    QString text = value.toString();
    return text.size() <= kMaxValueChars ? text : QString();
}

// A whole path the system can open, without a byte that would move a terminal or a line.
bool IsPicturePath(const QString &path)
{
    return path.startsWith(u'/') && QFile::encodeName(path).size() <= kMaxDevicePathBytes
        && std::none_of(path.begin(), path.end(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Any pause a send takes; the window offered 0, 1, 2, 5, 10 or 20 once, which files still hold.
bool IsRowPause(int milliseconds)
{
    return milliseconds >= 0 && milliseconds <= kMaxRowDelayMs;
}

// A file Qt cannot read, or that is not text, moved aside and a fresh one written in its
// place.
Preferences SetAside(QSettings &store)
{
    Preferences p;
    const QString file = store.fileName();
    PreferencesProblem problem;
    problem.file = file;
    const QString aside = file + QStringLiteral(".bad");
    QFile::remove(aside); // an older one gives way
    if (QFile::rename(file, aside)) {
        problem.kind = Kind::FileSetAside;
        problem.movedTo = aside;
    } else {
        problem.kind = Kind::FileUnreadable;
    }
    // Forgets what Qt made of the file, so none of it is written back.
    store.clear();
    p.problems << problem;
    p.Save(store);
    return p;
}

// Each reader below takes what it may use into p and says whether anything stored was
// refused.

bool ReadDevice(const QSettings &store, Preferences &p)
{
    const QVariant stored = store.value(kDevice);
    if (!stored.isValid())
        return false;
    const bool text = stored.typeId() == QMetaType::QString;
    const QString device = text ? stored.toString() : QString();
    PreferencesProblem problem;
    problem.kind = text ? CheckDevice(device) : Kind::DeviceNotAPath;
    problem.file = store.fileName();
    if (problem.IsNone()) {
        p.device = device;
        return false;
    }
    if (problem.kind == Kind::DeviceNotADevice)
        problem.device = device;
    p.problems << problem;
    return true;
}

bool ReadPortChoices(const QSettings &store, Preferences &p)
{
    bool refused = false;
    const QString settings = Text(store, kSettings);
    if (ParsePortSettings(settings).settings) {
        p.settings = settings;
    } else {
        p.settings = DefaultSettingsText();
        refused |= store.contains(kSettings);
    }
    bool isNumber = false;
    const int pause = store.value(kRowPause).toInt(&isNumber);
    if (isNumber && IsRowPause(pause))
        p.rowPauseMs = pause;
    else
        refused |= store.contains(kRowPause);
    const QString pace = Text(store, kPace);
    if (pace == QLatin1String("line"))
        p.pace = PaceMode::Line;
    else
        refused |= store.contains(kPace) && pace != QLatin1String("nominal");
    return refused;
}

bool ReadPictureChoices(const QSettings &store, Preferences &p)
{
    bool refused = false;
    const QString mode = Text(store, kMode);
    p.mode = mode == QLatin1String("inverted") ? ColorMode::Inverted : ColorMode::Normal;
    refused |= store.contains(kMode) && mode != QLatin1String("inverted")
        && mode != QLatin1String("normal");
    if (const auto choice = Convert::ParseChoice(Text(store, kConversion)))
        p.conversion = *choice;
    else
        refused |= store.contains(kConversion);
    if (const auto tone = Convert::ParseTone(Text(store, kTone)))
        p.tone = *tone;
    else
        refused |= store.contains(kTone);
    return refused;
}

bool ReadPicture(const QSettings &store, Preferences &p)
{
    const QVariant picture = store.value(kPicture);
    if (picture.typeId() == QMetaType::QString && IsPicturePath(picture.toString())) {
        p.picture = picture.toString();
        return false;
    }
    return store.contains(kPicture) && !picture.toString().isEmpty();
}

// A settings file set aside before it was opened, for the next Load() to tell of.
std::optional<PreferencesProblem> g_setAsideUnopened;

// Whether the path names something other than a regular file or a folder: what QSettings must
// not open.
bool IsSpecialFile(const QString &path)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode)
        && !S_ISDIR(status.st_mode);
}

} // namespace

QString Preferences::FilePath()
{
    // Where QSettings keeps the native format for the user, organisation and application.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Morvane/Morvane.conf");
}

void Preferences::SetAsideUnlessRegular(const QString &path)
{
    if (!IsSpecialFile(path))
        return;
    PreferencesProblem problem;
    problem.file = path;
    const QString aside = path + QStringLiteral(".bad");
    QFile::remove(aside);
    if (QFile::rename(path, aside)) {
        problem.kind = Kind::FileSetAside;
        problem.movedTo = aside;
    } else {
        problem.kind = Kind::FileUnreadable;
    }
    g_setAsideUnopened = problem;
}

Preferences Preferences::Load(QSettings &store)
{
    if (g_setAsideUnopened) {
        Preferences p;
        p.problems << *std::exchange(g_setAsideUnopened, std::nullopt);
        p.Save(store);
        return p;
    }
    if (store.status() == QSettings::FormatError || LooksBinary(store.fileName()))
        return SetAside(store);
    // Whatever was stored is checked as if typed: a hand-edited file cannot give the program
    // a value it would refuse from the user. Each reader runs, whatever the others found.
    Preferences p;
    bool refused = ReadDevice(store, p);
    refused |= ReadPortChoices(store, p);
    refused |= ReadPictureChoices(store, p);
    refused |= ReadPicture(store, p);
    // What was refused is not kept on disk either, nor told of again next time.
    if (refused)
        p.Save(store);
    return p;
}

QString Preferences::RememberedDevice()
{
    // Only read: a file that is no file is left for the window to set aside.
    if (IsSpecialFile(FilePath()))
        return {};
    // ~/.config/Morvane/Morvane.conf, as the window opens it.
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morvane"),
                          QStringLiteral("Morvane"));
    if (store.status() != QSettings::NoError)
        return {};
    const QVariant stored = store.value(kDevice);
    if (stored.typeId() != QMetaType::QString || CheckDevice(stored.toString()) != Kind::None)
        return {};
    return stored.toString();
}

void Preferences::Save(QSettings &store) const
{
    // Checked on the way out too: a device may have been typed.
    store.setValue(kDevice, CheckDevice(device) == Kind::None ? device : QString());
    store.setValue(kSettings,
                   ParsePortSettings(settings).settings ? settings : DefaultSettingsText());
    store.setValue(
        kMode, mode == ColorMode::Inverted ? QStringLiteral("inverted") : QStringLiteral("normal"));
    store.setValue(kConversion, Convert::ToText(conversion));
    store.setValue(kTone, Convert::ToText(tone));
    store.setValue(kRowPause, IsRowPause(rowPauseMs) ? rowPauseMs : 0);
    store.setValue(kPace,
                   pace == PaceMode::Line ? QStringLiteral("line") : QStringLiteral("nominal"));
    store.setValue(kPicture, IsPicturePath(picture) ? picture : QString());
    store.sync();
}
