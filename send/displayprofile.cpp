/*
 * Turns named INI files into checked display options. Load() takes the first matching file and
 * All() gathers each name once; both hand the file to FromFile(), which looks up each key in the
 * Readers() table and lets that entry parse and store the value. The first failure ends the
 * reading and is recorded in Read::problem, with the values stored so far left in place, so a
 * caller has to test Ok() before using the display. Keys() lists the same table.
 */
#include "displayprofile.h"

#include "convert/conversion.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <functional>

namespace DisplayProfile {

namespace {

const QString kSubfolder = QStringLiteral("morvane/displays");
const QString kSuffix = QStringLiteral(".conf");

// No slash can match and the first character cannot be a dot, so a name joined to a folder cannot
// climb out of it; a leading hyphen is refused too.
bool ValidName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]{0,63}$"));
    return pattern.match(name).hasMatch();
}

// Case and surrounding blanks do not matter, so " YES " is true; any other word, "on" included,
// gives nullopt, which the readers turn into a refused value.
std::optional<bool> Flag(const QString &text)
{
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("true") || word == QLatin1String("yes") || word == QLatin1String("1"))
        return true;
    if (word == QLatin1String("false") || word == QLatin1String("no") || word == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// Empty parts are kept so that "240x" and "x240x128" are refused: the first leaves an empty height
// that toInt() rejects, the second makes three parts. The bounds are inclusive, and the x may be a
// capital.
std::optional<QSize> Size(const QString &text)
{
    const QStringList parts
        = text.trimmed().split(QLatin1Char('x'), Qt::KeepEmptyParts, Qt::CaseInsensitive);
    if (parts.size() != 2)
        return std::nullopt;
    bool wide = false;
    bool high = false;
    const int width = parts[0].toInt(&wide);
    const int height = parts[1].toInt(&high);
    if (!wide || !high || width < FrameSize::kMinWidth || width > FrameSize::kMaxWidth
        || height < FrameSize::kMinHeight || height > FrameSize::kMaxHeight)
        return std::nullopt;
    return QSize(width, height);
}

// Each key read into the profile; false when its value is not one the key takes.
using KeyReader = std::function<bool(const QString &value, Read &read)>;

// The list is built on the first call and shared after it. A reader may store its value before
// judging it, so a false return does not mean the profile is unchanged.
const QList<QPair<QString, KeyReader>> &Readers()
{
    static const QList<QPair<QString, KeyReader>> readers = {
        { QStringLiteral("port"),
          [](const QString &value, Read &read) {
              read.display.device = value.trimmed();
              return !read.display.device.isEmpty();
          } },
        { QStringLiteral("settings"),
          [](const QString &value, Read &read) {
              read.display.settings = value.trimmed();
              return ParsePortSettings(read.display.settings).settings.has_value();
          } },
        { QStringLiteral("size"),
          [](const QString &value, Read &read) {
              const std::optional<QSize> size = Size(value);
              read.display.frame = size.value_or(read.display.frame);
              return size.has_value();
          } },
        { QStringLiteral("invert"),
          [](const QString &value, Read &read) {
              const std::optional<bool> flag = Flag(value);
              read.display.invert = flag.value_or(false);
              return flag.has_value();
          } },
        { QStringLiteral("rotate"),
          [](const QString &value, Read &read) {
              const std::optional<int> degrees = Convert::ParseRotation(value.trimmed());
              read.display.rotation = degrees.value_or(0);
              return degrees.has_value();
          } },
        { QStringLiteral("mirror"),
          [](const QString &value, Read &read) {
              const std::optional<bool> flag = Flag(value);
              read.display.mirror = flag.value_or(false);
              return flag.has_value();
          } },
        { QStringLiteral("row-delay"),
          [](const QString &value, Read &read) {
              bool ok = false;
              read.display.rowDelayMs = value.trimmed().toInt(&ok);
              // toInt() gives 0 for text that is no number, and 0 is a valid pause, so ok has to
              // be tested besides the range.
              return ok && read.display.rowDelayMs >= 0
                  && read.display.rowDelayMs <= kMaxRowDelayMs;
          } },
        { QStringLiteral("pace"),
          [](const QString &value, Read &read) {
              const QString how = value.trimmed();
              read.display.pace = how == QLatin1String("line") ? PaceMode::Line : PaceMode::Nominal;
              return how == QLatin1String("line") || how == QLatin1String("nominal");
          } },
        { QStringLiteral("http"),
          [](const QString &value, Read &read) {
              // Checked as --http is, where the door is opened.
              read.display.http = value.trimmed();
              return !read.display.http.isEmpty();
          } },
        { QStringLiteral("token-file"),
          [](const QString &value, Read &read) {
              read.tokenFile = value.trimmed();
              return !read.tokenFile.isEmpty();
          } },
    };
    return readers;
}

Read FromFile(const QString &name, const QString &file)
{
    Read read;
    read.display.name = name;
    read.file = file;
    QSettings settings(file, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        read.problem = { Problem::Kind::Unreadable, name, file };
        return read;
    }
    const QList<QPair<QString, KeyReader>> &readers = Readers();
    // A key under a section such as [hall] is listed as "hall/port", matches no entry and so
    // counts as unknown.
    for (const QString &key : settings.allKeys()) {
        const auto reader = std::find_if(readers.begin(), readers.end(),
                                         [&](const auto &entry) { return entry.first == key; });
        // INI values with commas come back as lists ("115200,n,8,1"): joined again.
        const QVariant raw = settings.value(key);
        const QString value = raw.typeId() == QMetaType::QStringList
            ? raw.toStringList().join(QLatin1Char(','))
            : raw.toString();
        if (reader == readers.end()) {
            read.problem = { Problem::Kind::UnknownKey, name, file, key, value };
            return read;
        }
        if (!reader->second(value, read)) {
            read.problem = { Problem::Kind::BadValue, name, file, key, value };
            return read;
        }
    }
    // An empty port value has already been refused by its reader, so an empty device here means
    // the key was missing.
    if (read.display.device.isEmpty())
        read.problem = { Problem::Kind::NoPort, name, file };
    return read;
}

} // namespace

QStringList Keys()
{
    QStringList keys;
    for (const auto &entry : Readers())
        keys << entry.first;
    return keys;
}

// standardLocations() puts the writable location first, which is what makes the user's profiles
// win in Load() and All().
QStringList Folders()
{
    QStringList folders;
    for (const QString &base :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        folders << QDir(base).filePath(kSubfolder);
    return folders;
}

Read Load(const QString &name)
{
    if (!ValidName(name)) {
        Read read;
        read.problem = { Problem::Kind::BadName, name };
        return read;
    }
    const QStringList folders = Folders();
    // The first file found decides, even when it is faulty: its problem is returned and later
    // folders are not tried.
    for (const QString &folder : folders) {
        const QString file = QDir(folder).filePath(name + kSuffix);
        if (QFileInfo(file).isFile())
            return FromFile(name, file);
    }
    Read read;
    read.problem = { Problem::Kind::NotFound, name };
    read.problem.folders = folders;
    return read;
}

QList<Read> All()
{
    QList<Read> all;
    QStringList seen;
    for (const QString &folder : Folders()) {
        const QStringList files
            = QDir(folder).entryList({ QStringLiteral("*") + kSuffix }, QDir::Files, QDir::Name);
        for (const QString &file : files) {
            const QString name = file.chopped(kSuffix.size());
            if (seen.contains(name) || !ValidName(name))
                continue;
            // Marked as seen before it is read, so a faulty profile in an earlier folder still
            // hides a good one in a later folder, just as in Load().
            seen << name;
            all << FromFile(name, QDir(folder).filePath(file));
        }
    }
    // Each folder came sorted by itself, so the joined list still needs this; it compares
    // character codes, so "Zoo" comes before "attic".
    std::sort(all.begin(), all.end(),
              [](const Read &a, const Read &b) { return a.display.name < b.display.name; });
    return all;
}

} // namespace DisplayProfile
