/*
 * Turns the JSON keys of a layout element into checked values, and carries out what its drawing
 * does to the frame. The reader's getters all go through Read, which finds the key's rule, fills
 * placeholders and passes the result to Interpret. A refusal leaves its reason in a LayoutProblem,
 * which the reader completes, stores and remembers as a failure, so further keys can still be read
 * and their problems gathered. Canvas then changes the shared image and collects files, the next
 * change and problems in the LayoutFrame.
 */
#include "element.h"

#include <QLocale>

#include <cmath>

namespace Content::Elements {

namespace {

using Kind = LayoutProblem::Kind;

// What a JSON value is, in the words layoutmessages.cpp translates.
QString JsonKind(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("string");
    case QJsonValue::Array:
        return QStringLiteral("array");
    case QJsonValue::Object:
        return QStringLiteral("object");
    case QJsonValue::Undefined:
        // An undefined value is worded as null by the return after the switch.
        break;
    }
    return QStringLiteral("null");
}

QString NumberText(double value)
{
    // Fifteen significant digits bring 0.1 back as 0.1, without the tail of its binary form.
    return QString::number(value, 'g', 15);
}

// Always gives nullopt, so a caller can refuse in one return; limits and words must be set in the
// problem beforehand.
std::optional<QVariant> Refuse(LayoutProblem &problem, Kind kind, QString detail = {})
{
    problem.kind = kind;
    problem.detail = std::move(detail);
    return std::nullopt;
}

std::optional<QVariant> InterpretNumber(const Key &key, const QJsonValue &value,
                                        LayoutProblem &problem)
{
    double number = 0;
    if (value.isDouble()) {
        number = value.toDouble();
    } else if (value.isString()) {
        const QString text = value.toString().trimmed();
        // Returned ahead of the range check, so "fit" passes as 0 even where the key's low is 1.
        if (key.takes == Takes::Size && text == u"fit")
            return QVariant(0);
        bool ok = false;
        // The C locale reads "1.5" alike whatever the user's language. The finite check matters
        // because "nan" converts successfully, and both range comparisons would be false for it.
        number = QLocale::c().toDouble(text, &ok);
        if (!ok || !std::isfinite(number))
            return Refuse(problem, Kind::BadNumber, value.toString());
    } else {
        return Refuse(problem, Kind::BadValue, JsonKind(value));
    }
    const bool whole = key.takes != Takes::Number;
    // 2.0 passes as 2, while 2.5 is refused.
    if (whole && number != std::floor(number))
        return Refuse(problem, Kind::NotWhole, NumberText(number));
    // Both limits are themselves allowed. The cast to int below relies on this check, so a
    // whole-number key needs limits that fit an int.
    if (number < key.low || number > key.high) {
        problem.low = key.low;
        problem.high = key.high;
        return Refuse(problem, Kind::OutOfRange, NumberText(number));
    }
    return whole ? QVariant(int(number)) : QVariant(number);
}

} // namespace

std::optional<QVariant> Interpret(const Key &key, const QJsonValue &value, LayoutProblem &problem)
{
    // Set before anything can fail, so every refusal names its key.
    problem.key = key.name;
    if (value.isNull() || value.isUndefined() || value.isArray() || value.isObject())
        return Refuse(problem, Kind::BadValue, JsonKind(value));
    switch (key.takes) {
    case Takes::Text:
        if (value.isString())
            return QVariant(value.toString());
        // A number is accepted for a text key: 12 becomes "12".
        if (value.isDouble())
            return QVariant(NumberText(value.toDouble()));
        return Refuse(problem, Kind::BadValue, JsonKind(value));
    case Takes::Flag:
        if (value.isBool())
            return QVariant(value.toBool());
        // Strings are taken too, since a filled placeholder arrives as one; only lower-case true
        // and false match.
        if (value.isString()) {
            const QString text = value.toString().trimmed();
            if (text == u"true" || text == u"false")
                return QVariant(text == u"true");
            problem.words = { QStringLiteral("true"), QStringLiteral("false") };
            return Refuse(problem, Kind::BadWord, value.toString());
        }
        return Refuse(problem, Kind::BadValue, JsonKind(value));
    case Takes::Word:
        if (value.isString()) {
            const QString text = value.toString().trimmed();
            // A Word key without an accepts function refuses every string.
            if (key.accepts && key.accepts(text))
                return QVariant(text);
            problem.words = QString(key.words).split(u'|');
            return Refuse(problem, Kind::BadWord, value.toString());
        }
        return Refuse(problem, Kind::BadValue, JsonKind(value));
    case Takes::Whole:
    case Takes::Number:
    case Takes::Size:
        return InterpretNumber(key, value, problem);
    }
    return Refuse(problem, Kind::BadValue, JsonKind(value));
}

// The layout, element, values, problem list and key table are kept by reference, so they must
// outlive the reader.
ElementReader::ElementReader(const Layout &layout, const LayoutElement &element,
                             std::span<const Key> keys, const LayoutValues &values, QSize frame,
                             QList<LayoutProblem> &problems)
    : m_layout(layout)
    , m_element(element)
    , m_keys(keys)
    , m_values(values)
    , m_frame(frame)
    , m_problems(problems)
{ }

// File, element and type are overwritten here, so callers fill in only the rest. The failed flag
// is never cleared again.
void ElementReader::Report(LayoutProblem problem)
{
    problem.file = m_layout.shownPath;
    problem.element = m_element.index;
    problem.type = m_element.type;
    m_problems.append(std::move(problem));
    m_failed = true;
}

std::optional<QVariant> ElementReader::Read(QLatin1StringView key)
{
    const Key *rule = nullptr;
    for (const Key &candidate : m_keys)
        if (candidate.name == key)
            rule = &candidate;
    if (!rule)
        return std::nullopt; // a kind reads only the keys of its own table
    QJsonValue value = m_element.object.value(key);
    // Absent differs from an explicit null, which goes on to Interpret and is refused. An absent
    // optional key gives nullopt with no report, leaving the caller to use its default.
    if (value.isUndefined()) {
        if (rule->required) {
            LayoutProblem problem;
            problem.kind = Kind::MissingKey;
            problem.key = key;
            Report(problem);
        }
        return std::nullopt;
    }
    if (value.isString()) {
        // Filling comes before interpreting, so "{level}" with 42 as its value can serve a number
        // key.
        const Filled filled = FillPlaceholders(value.toString(), m_values);
        // Each missing name gets its own problem, and an overlong result is reported besides.
        for (const QString &name : filled.missing) {
            LayoutProblem problem;
            problem.kind = Kind::MissingValue;
            problem.key = key;
            problem.detail = name;
            Report(problem);
        }
        if (filled.tooLong) {
            LayoutProblem problem;
            problem.kind = Kind::TooLongFilled;
            problem.key = key;
            problem.limit = kMaxFilledChars;
            Report(problem);
        }
        if (!filled.missing.isEmpty() || filled.tooLong)
            return std::nullopt;
        value = filled.text;
    }
    LayoutProblem problem;
    std::optional<QVariant> read = Interpret(*rule, value, problem);
    if (!read)
        Report(problem);
    return read;
}

std::optional<QString> ElementReader::Text(QLatin1StringView key)
{
    const std::optional<QVariant> value = Read(key);
    return value ? std::optional<QString>(value->toString()) : std::nullopt;
}

std::optional<int> ElementReader::Whole(QLatin1StringView key)
{
    const std::optional<QVariant> value = Read(key);
    return value ? std::optional<int>(value->toInt()) : std::nullopt;
}

std::optional<double> ElementReader::Number(QLatin1StringView key)
{
    const std::optional<QVariant> value = Read(key);
    return value ? std::optional<double>(value->toDouble()) : std::nullopt;
}

std::optional<bool> ElementReader::Flag(QLatin1StringView key)
{
    const std::optional<QVariant> value = Read(key);
    return value ? std::optional<bool>(value->toBool()) : std::nullopt;
}

// All four keys are read before any is tested, so one pass reports every bad one.
std::optional<QRect> ElementReader::Box()
{
    const std::optional<int> x = Whole(QLatin1StringView("x"));
    const std::optional<int> y = Whole(QLatin1StringView("y"));
    const std::optional<int> w = Whole(QLatin1StringView("w"));
    const std::optional<int> h = Whole(QLatin1StringView("h"));
    if (!x || !y || !w || !h)
        return std::nullopt;
    const QRect box(*x, *y, *w, *h);
    // In a frame 240 wide, x 200 with w 40 ends on dot 239 and fits; w 41 does not.
    if (!QRect(QPoint(0, 0), m_frame).contains(box)) {
        LayoutProblem problem;
        problem.kind = Kind::OutsideFrame;
        problem.box = box;
        problem.frame = m_frame;
        Report(problem);
        return std::nullopt;
    }
    return box;
}

std::optional<QPoint> ElementReader::Point(QLatin1StringView x, QLatin1StringView y)
{
    const std::optional<int> px = Whole(x);
    const std::optional<int> py = Whole(y);
    if (!px || !py)
        return std::nullopt;
    const QPoint point(*px, *py);
    if (!QRect(QPoint(0, 0), m_frame).contains(point)) {
        LayoutProblem problem;
        problem.kind = Kind::OutsideFrame;
        // The problem has room for one key, so x stands there and words carries both names.
        problem.key = x;
        problem.words = { x, y };
        problem.box = QRect(point, QSize(1, 1));
        problem.frame = m_frame;
        Report(problem);
        return std::nullopt;
    }
    return point;
}

// The drawing methods access rows as QRgb, so the image must have a 32-bit format. The image,
// layout and LayoutFrame are held by reference and must outlive the canvas.
Canvas::Canvas(QImage &image, const Layout &layout, QDateTime now, LayoutFrame &out)
    : m_image(image)
    , m_layout(layout)
    , m_now(std::move(now))
    , m_out(out)
{ }

void Canvas::Ink(const QImage &dots, QPoint at)
{
    // Clipping first keeps both row accesses in bounds: with at.x() of -3, drawing starts at frame
    // column 0 and reads source column 3.
    const QRect area = QRect(at, dots.size()) & m_image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(dots.constScanLine(y - at.y()));
        auto *out = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        // The mask drops alpha, so a fully transparent dot stored as 0 is inked as well; the
        // source needs a white ground, not a transparent one.
        for (int x = area.left(); x <= area.right(); ++x)
            if ((in[x - at.x()] & 0xffffff) == 0)
                out[x] = qRgb(0, 0, 0);
    }
}

void Canvas::Fill(const QRect &rect, bool black)
{
    const QRect area = rect & m_image.rect();
    const QRgb colour = black ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *out = reinterpret_cast<QRgb *>(m_image.scanLine(y));
        // QRect's right() is the last column inside, hence the + 1: left 2 and width 3 give right
        // 4 and fill columns 2, 3 and 4.
        std::fill(out + area.left(), out + area.right() + 1, colour);
    }
}

void Canvas::Dot(int x, int y)
{
    // Dots outside the image are ignored, so a drawing may run over the edge.
    if (m_image.valid(x, y))
        reinterpret_cast<QRgb *>(m_image.scanLine(y))[x] = qRgb(0, 0, 0);
}

void Canvas::Reads(const QString &path)
{
    // A path read by several elements is listed once, in order of first use.
    if (!m_out.files.contains(path))
        m_out.files.append(path);
}

void Canvas::ChangesAt(const QDateTime &when)
{
    // An invalid time means none is set yet, so the first call is taken as it is; after that 10:05
    // followed by 10:01 leaves 10:01.
    if (!m_out.nextChange.isValid() || when < m_out.nextChange)
        m_out.nextChange = when;
}

void Canvas::Name(LayoutProblem &problem) const
{
    problem.file = m_layout.shownPath;
    // Before SetElement has been called, only the file is filled in.
    if (m_element) {
        problem.element = m_element->index;
        problem.type = m_element->type;
    }
}

// Only records the problem: unlike the reader's Report it sets no flag, and the drawing goes on
// unless its own code returns.
void Canvas::Report(LayoutProblem problem)
{
    Name(problem);
    m_out.problems.append(std::move(problem));
}

// Named like a problem but kept in a separate list, so callers can tell the two apart.
void Canvas::Warn(LayoutProblem problem)
{
    Name(problem);
    m_out.warnings.append(std::move(problem));
}

} // namespace Content::Elements
