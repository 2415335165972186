// The values a layout's {name} placeholders are filled from: --set pairs and a values file.
#include "layout.h"
#include "readbounded.h"

#include <QJsonDocument>

namespace Content {

namespace {

// One pass over text: literal runs (braces doubled as escapes made single) go to `literal`,
// each well-formed {name} to `placeholder`. Either may ask to stop by returning false.
template<typename Literal, typename Placeholder>
void Scan(QStringView text, Literal literal, Placeholder placeholder)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        // Testing for a doubled brace before a placeholder makes "{{name}}" come out as the
        // literal text "{name}": "{{" gives "{", then the run "name", then "}}" gives "}".
        if ((c == u'{' || c == u'}') && i + 1 < n && text[i + 1] == c) {
            if (!literal(text.mid(i, 1)))
                return;
            i += 2;
            continue;
        }
        if (c == u'{') {
            // The bound end > i + 1 refuses both a brace that is never closed (indexOf gives -1)
            // and an empty "{}". A refused brace, as in "{a b}", falls through and is handed on as
            // ordinary text.
            const qsizetype end = text.indexOf(u'}', i + 1);
            if (end > i + 1 && IsPlaceholderName(text.mid(i + 1, end - i - 1))) {
                if (!placeholder(text.mid(i + 1, end - i - 1), text.mid(i, end - i + 1)))
                    return;
                i = end + 1;
                continue;
            }
        }
        // A run up to the next brace, taken as it stands.
        qsizetype next = i + 1;
        // The search starts one past i, so a lone brace at i belongs to the run and each turn of
        // the outer loop moves forward by at least one character.
        while (next < n && text[next] != u'{' && text[next] != u'}')
            ++next;
        if (!literal(text.mid(i, next - i)))
            return;
        i = next;
    }
}

// Called only for values that are not a string, number or boolean, so what is neither array nor
// object here is null.
QString JsonKind(const QJsonValue &value)
{
    if (value.isArray())
        return QStringLiteral("array");
    if (value.isObject())
        return QStringLiteral("object");
    return QStringLiteral("null");
}

} // namespace

// Scan and ParseSetting share this test, so a name accepted in a setting is one a placeholder can
// carry. It looks at UTF-16 units one by one, which refuses characters beyond the first plane: a
// surrogate is no letter.
bool IsPlaceholderName(QStringView name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name)
        if (!c.isLetterOrNumber() && c != u'_' && c != u'-' && c != u'.')
            return false;
    return true;
}

// Names come in the order they first appear, each once: "{b}{a}{b}" gives b, a. Both callbacks
// return true, so the whole text is scanned.
QStringList Placeholders(QStringView text)
{
    QStringList names;
    Scan(
        text, [](QStringView) { return true; },
        [&](QStringView name, QStringView) {
            if (!names.contains(name))
                names.append(name.toString());
            return true;
        });
    return names;
}

// Values go in as they are and are not scanned again, so braces inside a value stay plain text.
Filled FillPlaceholders(QStringView text, const LayoutValues &values)
{
    Filled filled;
    const auto append = [&](QStringView part) {
        // Text that lands exactly on the limit still fits. With 3 characters left, a part of 5 is
        // cut to its first 3, tooLong is set, and the false return ends Scan, so names further on
        // are not reported as missing.
        if (filled.text.size() + part.size() > kMaxFilledChars) {
            filled.text += part.left(kMaxFilledChars - filled.text.size());
            filled.tooLong = true;
            return false;
        }
        filled.text += part;
        return true;
    };
    Scan(text, append, [&](QStringView name, QStringView written) {
        const auto value = values.constFind(name.toString());
        if (value != values.constEnd())
            return append(value->toString());
        // A missing name is listed once, but each place it occurs keeps its placeholder as
        // written, braces included, and counts towards the limit.
        if (!filled.missing.contains(name))
            filled.missing.append(name.toString());
        return append(written);
    });
    return filled;
}

// All or nothing: the caller gets either every pair of the object or a problem and no values. The
// path is filled in on success too, so only the problem's kind tells the two apart.
ValuesRead ParseValues(const QByteArray &json, const QString &shownPath)
{
    ValuesRead read;
    ValuesProblem &problem = read.problem;
    problem.file = shownPath;
    if (json.size() > kMaxValuesBytes) {
        problem.kind = ValuesProblem::Kind::TooLarge;
        problem.count = json.size();
        problem.limit = kMaxValuesBytes;
        return read;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        problem.kind = ValuesProblem::Kind::BadJson;
        problem.detail = error.errorString();
        problem.offset = error.offset;
        return read;
    }
    if (!document.isObject()) {
        problem.kind = ValuesProblem::Kind::NotAnObject;
        return read;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue value = it.value();
        if (!value.isString() && !value.isDouble() && !value.isBool()) {
            problem.kind = ValuesProblem::Kind::BadValue;
            problem.key = it.key();
            problem.detail = JsonKind(value);
            // Pairs accepted before the bad one are dropped: {"a": 1, "b": null} reports key b
            // with detail "null" and returns no values, not even a.
            read.values.clear();
            return read;
        }
        read.values.insert(it.key(), value.toVariant());
    }
    return read;
}

ValuesRead ReadValuesFile(const QString &path)
{
    // The same limit as in ParseValues, so its size check cannot trip on this route; it serves
    // callers that bring their own bytes.
    const ReadBytes bytes = ReadBounded(path, kMaxValuesBytes);
    if (bytes.outcome == ReadBytes::Outcome::Read)
        return ParseValues(bytes.data, path);
    ValuesRead read;
    // Read has already returned above, so the last branch stands for Unreadable alone. ReadBounded
    // sets a reason only for Unreadable and a size only for TooLarge; the fields copied below are
    // otherwise empty or zero.
    read.problem.kind = bytes.outcome == ReadBytes::Outcome::NotAFile
        ? ValuesProblem::Kind::NotAFile
        : bytes.outcome == ReadBytes::Outcome::TooLarge ? ValuesProblem::Kind::TooLarge
                                                        : ValuesProblem::Kind::Unreadable;
    read.problem.file = path;
    read.problem.detail = bytes.reason;
    read.problem.count = bytes.size;
    read.problem.limit = kMaxValuesBytes;
    return read;
}

std::optional<Setting> ParseSetting(const QString &text, ValuesProblem *problem)
{
    // Splits at the first equals sign, so a value may contain more of them: "title=a=b" gives
    // title and "a=b", and "title=" gives an empty value.
    const qsizetype equals = text.indexOf(u'=');
    const QString name = text.left(equals);
    // The sign needs its own test: without one, left(-1) returns the whole text, and a bare
    // "title" would pass as a name.
    if (equals < 0 || !IsPlaceholderName(name)) {
        // Callers may pass null when they don't need the reason. Otherwise the problem is reset
        // first, so no field of an earlier one survives.
        if (problem) {
            *problem = {};
            problem->kind = ValuesProblem::Kind::BadSetting;
            problem->detail = text;
        }
        return std::nullopt;
    }
    return Setting { name, text.mid(equals + 1) };
}

// Inserting replaces what is there, so a setting wins over the file, and the last of several
// settings with the same name wins.
LayoutValues MergeValues(const LayoutValues &fromFile, const QList<Setting> &settings)
{
    LayoutValues merged = fromFile;
    for (const Setting &setting : settings)
        merged.insert(setting.name, setting.value);
    return merged;
}

} // namespace Content
