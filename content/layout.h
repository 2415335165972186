#pragma once
#include "pictures/pictureproblem.h"
#include "qrcode.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <utility>

// A frame made of parts: a layout file lists elements (text, rect, line, bar, qr, picture,
// clock) that are drawn in order, black on white, in the frame's dots:
//   {"elements": [{"type": "text", "x": 0, "y": 0, "w": 240, "h": 40, "text": "{temp} °C"}]}
// Any string may hold {name} placeholders, filled from the values at each drawing; "{{" and
// "}}" stand for a brace. What is wrong is reported as data (LayoutProblem); the words are
// messages/layoutmessages.h's.
namespace Content {

// Bounds on what a layout or a values file may make the program do.
inline constexpr qint64 kMaxLayoutBytes = 1024 * 1024;
inline constexpr qint64 kMaxValuesBytes = 1024 * 1024;
inline constexpr int kMaxLayoutElements = 1000;
// A string once its placeholders are filled: far more than a frame can show, and it keeps a
// string of many placeholders from growing without end.
inline constexpr int kMaxFilledChars = 16384;

struct LayoutProblem
{
    enum class Kind {
        None,
        Unreadable, // the file cannot be read; detail: the system's reason
        NotAFile, // a folder, say
        TooLarge, // the file holds `count` bytes (at least), more than `limit`
        BadJson, // detail: Qt's words; offset: where in the file
        NotAnObject, // the document is not a JSON object
        NoElements, // no "elements" array
        TooManyElements, // count, limit
        NotAnElement, // an entry of "elements" is not an object
        NoType, // an element without a "type" string
        UnknownType, // detail: the type given
        UnknownKey, // key; element -1: a key of the document beside "elements"
        MissingKey, // key: one the type needs
        BadValue, // key: a value of the wrong JSON kind; detail: what it is (array, object, ...)
        BadNumber, // key, detail: not a number
        NotWhole, // key, detail: a number where whole dots are needed
        OutOfRange, // key, detail; the number is outside low..high
        BadWord, // key, detail; words: the ones it takes
        MissingValue, // key; detail: the placeholder's name, which no value was given for
        TooLongFilled, // key; limit: kMaxFilledChars once the placeholders are filled
        OutsideFrame, // key (x, or x1/x2 for a point); box against frame
        EmptyRange, // a bar whose min is not below its max: low, high
        UnknownFont, // detail: the family asked for
        TextDoesNotFit, // key; detail: the text; count: the size asked, 0 for the largest
        TextCut, // a warning: words (cut at the box's edge), count (lines left out)
        Qr, // qr: why there is no code
        Picture, // picture: why the file did not load
    };

    Kind kind = Kind::None;
    QString file; // the layout file as shown, when known
    int element = -1; // 0-based index in "elements"; -1 for the document as a whole
    QString type; // the element's type, when known
    QString key;
    QString detail;
    QStringList words;
    qint64 offset = -1;
    qint64 count = 0;
    qint64 limit = 0;
    double low = 0;
    double high = 0;
    QRect box;
    QSize frame;
    QrProblem qr;
    PictureProblem picture;

    bool IsNone() const { return kind == Kind::None; }
};

// An element as the file gives it; its strings are filled at each drawing.
struct LayoutElement
{
    int index = 0;
    QString type;
    QJsonObject object;
};

struct Layout
{
    QList<LayoutElement> elements;
    QString folder; // where a picture's relative file is found
    QString shownPath; // the layout file as problems name it; may be empty
};

struct LayoutRead
{
    Layout layout;
    QList<LayoutProblem> problems; // every one found; the layout is usable only without
    bool Ok() const { return problems.isEmpty(); }
};

// Reads a layout's JSON. Checks what can be checked without values and a frame: the JSON, the
// types, the keys, and every value that holds no placeholder (a bad number, an unknown word).
LayoutRead ParseLayout(const QByteArray &json, const QString &folder = {},
                       const QString &shownPath = {});
// The file at path (at most kMaxLayoutBytes), its folder the pictures' folder.
LayoutRead ReadLayoutFile(const QString &path);

// The element types, in the order the kinds' table lists them, and the keys a type takes.
QStringList LayoutTypes();
QStringList LayoutKeys(const QString &type);

// Placeholders ---------------------------------------------------------------------------

// What each {name} stands for: text, or a number or a flag from a values file (shown as
// QVariant::toString() gives it: 21.5, 40, true).
using LayoutValues = QVariantMap;

// A placeholder's name: letters, digits, '_', '-' and '.'.
bool IsPlaceholderName(QStringView name);
// The names of the placeholders in text, each once, in order.
QStringList Placeholders(QStringView text);

struct Filled
{
    QString text;
    QStringList missing; // names with no value, each once; text keeps them as written
    bool tooLong = false; // the text would pass kMaxFilledChars; text is cut there
};
Filled FillPlaceholders(QStringView text, const LayoutValues &values);

struct ValuesProblem
{
    enum class Kind {
        None,
        Unreadable, // file; detail: the system's reason
        NotAFile, // file: a folder, say
        TooLarge, // file; count: its bytes (at least), against limit
        BadJson, // file; detail: Qt's words; offset
        NotAnObject, // file: the document is not a JSON object
        BadValue, // file, key; detail: what it holds (array, object, null)
        BadSetting, // detail: a --set argument that is not NAME=VALUE with a placeholder's name
    };
    Kind kind = Kind::None;
    QString file;
    QString key;
    QString detail;
    qint64 offset = -1;
    qint64 count = 0;
    qint64 limit = 0;
    bool IsNone() const { return kind == Kind::None; }
};

struct ValuesRead
{
    LayoutValues values;
    ValuesProblem problem;
    bool Ok() const { return problem.IsNone(); }
};

// A values file's JSON: an object of strings, numbers and true/false.
ValuesRead ParseValues(const QByteArray &json, const QString &shownPath = {});
ValuesRead ReadValuesFile(const QString &path); // at most kMaxValuesBytes

// "name=value" as --set takes it: the value is everything after the first '=' and may be
// empty. A problem (BadSetting) for no '=' or a name a placeholder cannot have.
struct Setting
{
    QString name;
    QString value;
};
std::optional<Setting> ParseSetting(const QString &text, ValuesProblem *problem = nullptr);

// The file's values with the settings over them (a later setting over an earlier one).
LayoutValues MergeValues(const LayoutValues &fromFile, const QList<Setting> &settings);

// Drawing --------------------------------------------------------------------------------

struct LayoutContext
{
    LayoutValues values;
    QDateTime now; // what clocks show; invalid: QDateTime::currentDateTime()
};

struct LayoutFrame
{
    QImage image; // Format_RGB32, each dot pure black or white; null when there are problems
    QList<LayoutProblem> problems; // nothing is drawn then
    QList<LayoutProblem> warnings; // drawn all the same (TextCut)
    // Every picture file the layout names, absolute and cleaned, whether or not it loaded: a
    // watch follows these besides the layout and values files.
    QStringList files;
    // When a clock will show something else (the next minute, or second for a format with
    // seconds); invalid when the layout has no clock.
    QDateTime nextChange;
    bool Ok() const { return problems.isEmpty(); }
};

// The layout drawn at `frame` dots, upright, with the placeholders filled from the values.
// Needs a QGuiApplication when the layout has text or a clock (the fonts are the system's).
LayoutFrame DrawLayout(const Layout &layout, QSize frame, const LayoutContext &context = {});

} // namespace Content
