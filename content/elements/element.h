#pragma once
#include "content/layout.h"

#include <QJsonValue>
#include <QLatin1StringView>
#include <QStringView>

#include <functional>
#include <limits>
#include <optional>
#include <span>

// What every kind of layout element is made of: the keys it takes, a read that turns its JSON
// (placeholders filled) into what to draw, and the drawing. Each kind is a file in this
// folder defining one ElementKind; elements.cpp lists them in one table.
namespace Content::Elements {

// What a key's value is read as. A number key also takes a string that reads as a number
// once its placeholders are filled, so "value": "{level}" works.
enum class Takes {
    Whole, // a whole number within low..high
    Number, // any number within low..high
    Text, // a string, or a number written as text
    Flag, // true or false
    Word, // one of `words`, as `accepts` says
    Size, // "fit", or a whole number within low..high
};

inline constexpr double kNoLimit = 1e15;
// Far past any frame, small enough that sums of them stay exact in an int.
inline constexpr double kCoordinateLimit = 1'000'000;

struct Key
{
    QLatin1StringView name;
    Takes takes = Takes::Text;
    bool required = false;
    double low = -kNoLimit;
    double high = kNoLimit;
    bool (*accepts)(QStringView) = nullptr; // for Word
    QLatin1StringView words = {}; // for Word: what it takes, separated by '|', for messages
};

// A place in dots: a whole number; whether it lies in the frame is judged with the frame.
constexpr Key Dots(QLatin1StringView name, bool required = true)
{
    return { name, Takes::Whole, required, -kCoordinateLimit, kCoordinateLimit };
}

// A width or height in dots: at least one.
constexpr Key Extent(QLatin1StringView name)
{
    return { name, Takes::Whole, true, 1, kCoordinateLimit };
}

// The value as the key reads it (int, double, QString or bool in a QVariant), or a problem
// (kind, key, detail, words, low, high filled). A string is taken as it stands.
std::optional<QVariant> Interpret(const Key &key, const QJsonValue &value, LayoutProblem &problem);

// The keys of one element, read for drawing: placeholders filled, values checked, problems
// reported with the element's index, type and key. Getters give nullopt for a key that is
// absent (a required one is then reported) or wrong (reported); Failed() says whether
// anything was reported.
class ElementReader
{
public:
    ElementReader(const Layout &layout, const LayoutElement &element, std::span<const Key> keys,
                  const LayoutValues &values, QSize frame, QList<LayoutProblem> &problems);

    QSize Frame() const { return m_frame; }
    const QString &Folder() const { return m_layout.folder; }

    std::optional<QString> Text(QLatin1StringView key);
    std::optional<int> Whole(QLatin1StringView key); // also a Size key: "fit" is 0
    std::optional<double> Number(QLatin1StringView key);
    std::optional<bool> Flag(QLatin1StringView key);
    // x, y, w, h: a box of at least one dot, inside the frame.
    std::optional<QRect> Box();
    // A dot inside the frame.
    std::optional<QPoint> Point(QLatin1StringView x, QLatin1StringView y);

    // A problem of this element (element, type and file filled in).
    void Report(LayoutProblem problem);
    bool Failed() const { return m_failed; }

private:
    std::optional<QVariant> Read(QLatin1StringView key);

    const Layout &m_layout;
    const LayoutElement &m_element;
    std::span<const Key> m_keys;
    const LayoutValues &m_values;
    QSize m_frame;
    QList<LayoutProblem> &m_problems;
    bool m_failed = false;
};

// The frame being drawn, as an element's drawing sees it.
class Canvas
{
public:
    Canvas(QImage &image, const Layout &layout, QDateTime now, LayoutFrame &out);

    // Which element draws next: its problems are named after it.
    void SetElement(const LayoutElement &element) { m_element = &element; }

    QSize Frame() const { return m_image.size(); }
    QDateTime Now() const { return m_now; }

    // The black dots of `dots` onto the frame, its top-left dot at `at`; its white leaves
    // what is there.
    void Ink(const QImage &dots, QPoint at);
    // Every dot of rect (clipped to the frame) black or white.
    void Fill(const QRect &rect, bool black);
    void Dot(int x, int y); // black

    // A file the drawing reads, for a watch to follow.
    void Reads(const QString &path);
    // The drawing will look different from `when` on; the earliest such time is kept.
    void ChangesAt(const QDateTime &when);

    void Report(LayoutProblem problem);
    void Warn(LayoutProblem problem);

private:
    void Name(LayoutProblem &problem) const;

    QImage &m_image;
    const Layout &m_layout;
    QDateTime m_now;
    LayoutFrame &m_out;
    const LayoutElement *m_element = nullptr;
};

// What an element draws, once read.
using Drawing = std::function<void(Canvas &)>;

struct ElementKind
{
    QLatin1StringView type;
    std::span<const Key> keys;
    // Reads the element; an empty Drawing when it cannot be drawn (the reader has the problems).
    Drawing (*read)(ElementReader &);
};

// A kind's read and draw as one row's `read`: Read gives the kind's own description of what
// to draw (nullopt after reporting), Draw draws it.
template<typename Fields, std::optional<Fields> (*Read)(ElementReader &),
         void (*Draw)(const Fields &, Canvas &)>
Drawing ReadThenDraw(ElementReader &reader)
{
    std::optional<Fields> fields = Read(reader);
    if (!fields || reader.Failed())
        return {};
    return [fields = std::move(*fields)](Canvas &canvas) { Draw(fields, canvas); };
}

// The kinds' table.
std::span<const ElementKind *const> Kinds();
const ElementKind *FindKind(QStringView type);

} // namespace Content::Elements
