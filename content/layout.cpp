/*
 * Turns a layout's JSON into a list of checked elements, and draws such a list as a black and
 * white frame. Both halves look up an element's type in the table of kinds: parsing uses the
 * kind's keys to check names and values, drawing uses its read function to obtain a drawing that
 * is run later on a shared canvas. Faults are gathered as LayoutProblem entries rather than ending
 * the work at the first, except where the document itself is unusable. A frame gets its image only
 * if no stage added a problem.
 */
#include "layout.h"

#include "elements/element.h"
#include "readbounded.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace Content {

namespace {

using Kind = LayoutProblem::Kind;
using Elements::ElementKind;
using Elements::Key;

const QString kElements = QStringLiteral("elements");
const QString kType = QStringLiteral("type");

LayoutProblem Problem(Kind kind, const QString &file, int element = -1, QString type = {},
                      QString key = {})
{
    LayoutProblem problem;
    problem.kind = kind;
    problem.file = file;
    problem.element = element;
    problem.type = std::move(type);
    problem.key = std::move(key);
    return problem;
}

// An element's keys, and every value that holds no placeholder, as its kind reads them; the
// values with placeholders wait for the values.
void CheckElement(const ElementKind &kind, const LayoutElement &element, const QString &file,
                  QList<LayoutProblem> &problems)
{
    for (auto it = element.object.begin(); it != element.object.end(); ++it) {
        if (it.key() == kType)
            continue;
        // "type" was skipped above because the kinds' key tables do not list it; it would be
        // reported here as unknown.
        const Key *rule = nullptr;
        for (const Key &key : kind.keys)
            if (key.name == it.key())
                rule = &key;
        if (!rule) {
            problems.append(Problem(Kind::UnknownKey, file, element.index, element.type, it.key()));
            continue;
        }
        const QJsonValue value = it.value();
        // A string such as "{temp}" given for a number would fail Interpret now, though it may be
        // a good number once filled. DrawLayout's reader judges it then.
        if (value.isString() && !Placeholders(value.toString()).isEmpty())
            continue;
        LayoutProblem problem;
        if (!Elements::Interpret(*rule, value, problem)) {
            problem.file = file;
            problem.element = element.index;
            problem.type = element.type;
            problems.append(problem);
        }
    }
    // Only presence counts here. A required key with a bad value was reported by the loop above
    // and is not reported again as missing.
    for (const Key &key : kind.keys)
        if (key.required && !element.object.contains(key.name))
            problems.append(Problem(Kind::MissingKey, file, element.index, element.type, key.name));
}

// The "elements" array's entries as elements, each checked.
void ReadElements(const QJsonArray &entries, LayoutRead &read)
{
    const QString &file = read.layout.shownPath;
    for (int i = 0; i < entries.size(); ++i) {
        const QJsonValue entry = entries.at(i);
        if (!entry.isObject()) {
            read.problems.append(Problem(Kind::NotAnElement, file, i));
            continue;
        }
        LayoutElement element;
        // The index is the position in the file's array, not in layout.elements. If entry 0 is
        // rejected, entry 1 is stored first but keeps index 1, so problems still point at the
        // right place in the file.
        element.index = i;
        element.object = entry.toObject();
        const QJsonValue type = element.object.value(kType);
        if (!type.isString()) {
            read.problems.append(Problem(Kind::NoType, file, i));
            continue;
        }
        element.type = type.toString();
        const ElementKind *kind = Elements::FindKind(element.type);
        if (!kind) {
            LayoutProblem problem = Problem(Kind::UnknownType, file, i, element.type);
            problem.detail = element.type;
            problem.words = LayoutTypes();
            read.problems.append(problem);
            continue;
        }
        CheckElement(*kind, element, file, read.problems);
        // The element is kept even if CheckElement found faults; callers have to go by
        // LayoutRead::Ok().
        read.layout.elements.append(element);
    }
}

} // namespace

// Faults of the document as a whole end the parse at once, since nothing after them could be read
// sensibly. Unknown top-level keys and faults in single elements are collected together.
LayoutRead ParseLayout(const QByteArray &json, const QString &folder, const QString &shownPath)
{
    LayoutRead read;
    read.layout.folder = folder;
    read.layout.shownPath = shownPath;
    // Tested before parsing, so an oversized text costs no JSON work. Exactly 1048576 bytes still
    // pass.
    if (json.size() > kMaxLayoutBytes) {
        LayoutProblem problem = Problem(Kind::TooLarge, shownPath);
        problem.count = json.size();
        problem.limit = kMaxLayoutBytes;
        read.problems.append(problem);
        return read;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        LayoutProblem problem = Problem(Kind::BadJson, shownPath);
        problem.detail = error.errorString();
        problem.offset = error.offset;
        read.problems.append(problem);
        return read;
    }
    if (!document.isObject()) {
        read.problems.append(Problem(Kind::NotAnObject, shownPath));
        return read;
    }
    const QJsonObject root = document.object();
    for (const QString &key : root.keys())
        if (key != kElements)
            read.problems.append(Problem(Kind::UnknownKey, shownPath, -1, {}, key));
    const QJsonValue elements = root.value(kElements);
    // A missing key yields an undefined value, which is no array either, so absent and wrongly
    // typed "elements" both end here.
    if (!elements.isArray()) {
        read.problems.append(Problem(Kind::NoElements, shownPath));
        return read;
    }
    const QJsonArray entries = elements.toArray();
    // 1000 entries pass; 1001 are refused before the first is looked at.
    if (entries.size() > kMaxLayoutElements) {
        LayoutProblem problem = Problem(Kind::TooManyElements, shownPath);
        problem.count = entries.size();
        problem.limit = kMaxLayoutElements;
        read.problems.append(problem);
        return read;
    }
    ReadElements(entries, read);
    return read;
}

LayoutRead ReadLayoutFile(const QString &path)
{
    LayoutRead read;
    const QFileInfo info(path);
    const ReadBytes bytes = ReadBounded(path, kMaxLayoutBytes);
    if (bytes.outcome != ReadBytes::Outcome::Read) {
        LayoutProblem problem
            = Problem(bytes.outcome == ReadBytes::Outcome::NotAFile       ? Kind::NotAFile
                          : bytes.outcome == ReadBytes::Outcome::TooLarge ? Kind::TooLarge
                                                                          : Kind::Unreadable,
                      path);
        problem.detail = bytes.reason;
        problem.count = bytes.size;
        problem.limit = kMaxLayoutBytes;
        read.problems.append(problem);
        return read;
    }
    // The folder is made absolute, so relative picture files are found beside the layout whatever
    // the working directory. The path itself is handed on as the caller wrote it, for use in
    // problems.
    return ParseLayout(bytes.data, info.absolutePath(), path);
}

QStringList LayoutTypes()
{
    QStringList types;
    for (const ElementKind *kind : Elements::Kinds())
        types << QString(kind->type);
    return types;
}

// An unknown type gives an empty list. For a known one "type" is put first, since the kind's table
// lacks it: "rect" gives type, x, y, w, h, fill.
QStringList LayoutKeys(const QString &type)
{
    QStringList keys;
    if (const ElementKind *kind = Elements::FindKind(type)) {
        keys << kType;
        for (const Key &key : kind->keys)
            keys << QString(key.name);
    }
    return keys;
}

LayoutFrame DrawLayout(const Layout &layout, QSize frame, const LayoutContext &context)
{
    LayoutFrame out;
    // Every element is read before any is drawn, so that all of a layout's problems are told
    // at once and nothing is drawn from a layout that has one.
    std::vector<std::pair<const LayoutElement *, Elements::Drawing>> drawings;
    for (const LayoutElement &element : layout.elements) {
        const ElementKind *kind = Elements::FindKind(element.type);
        // ParseLayout drops elements of unknown type, but a Layout can also be filled by hand, and
        // kind is dereferenced just below.
        if (!kind) {
            LayoutProblem problem
                = Problem(Kind::UnknownType, layout.shownPath, element.index, element.type);
            problem.detail = element.type;
            problem.words = LayoutTypes();
            out.problems.append(problem);
            continue;
        }
        Elements::ElementReader reader(layout, element, kind->keys, context.values, frame,
                                       out.problems);
        // The reader was given out.problems, so reading can add to it. The stored pointer refers
        // into layout.elements, which stays unchanged throughout this call.
        drawings.emplace_back(&element, kind->read(reader));
    }
    if (!out.problems.isEmpty())
        return out;

    QImage image(frame, QImage::Format_RGB32);
    // A new QImage's dots are uninitialized, so the white ground must be laid before anything is
    // drawn.
    image.fill(Qt::white);
    // The current time is taken once for the whole frame, not once for each element.
    Elements::Canvas canvas(
        image, layout, context.now.isValid() ? context.now : QDateTime::currentDateTime(), out);
    // Drawn in the file's order, so later elements go over earlier ones. SetElement comes first to
    // tell the canvas whose drawing follows.
    for (const auto &[element, drawing] : drawings) {
        canvas.SetElement(*element);
        if (drawing)
            drawing(canvas);
    }
    // Drawing can still fail, for example when a text does not fit or a picture does not load. The
    // image then stays null, although other elements were already painted on the local one.
    if (out.problems.isEmpty())
        out.image = image;
    return out;
}

} // namespace Content
