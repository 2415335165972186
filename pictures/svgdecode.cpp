#include "svgdecode.h"

#include "picturecheck.h"
#include "pictureformat.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <vector>

namespace {

using Kind = PictureProblem::Kind;
using Damage = PictureProblem::Damage;

PictureProblem SvgDamaged(Damage damage)
{
    PictureProblem problem;
    problem.kind = Kind::Damaged;
    problem.damage = damage;
    return problem;
}

// A picture carried in the document as a data: address, when it is a BMP, GIF, JPEG or PNG
// within the size limits. Qt SVG decodes such a picture by its content, whatever type the
// address names: an SVG inside would be drawn by Qt SVG again, outside these checks, and read
// the files it names.
bool IsSafeDataPicture(QStringView href)
{
    if (!href.startsWith(u"data:", Qt::CaseInsensitive))
        return false;
    const qsizetype comma = href.indexOf(u',');
    if (comma < 0 || !href.first(comma).endsWith(u";base64", Qt::CaseInsensitive))
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(href.sliced(comma + 1).toLatin1());
    if (!decoded)
        return false;
    QBuffer buffer;
    buffer.setData(*decoded);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = PictureFormat(&buffer);
    if (format != "bmp" && format != "gif" && format != "jpeg" && format != "png")
        return false;
    buffer.seek(0);
    const QSize size = QImageReader(&buffer, format).size();
    return size.isValid() && PictureCheck::CheckSize(size).IsNone();
}

// A reference Qt SVG may follow: to a part of the document, or a picture inside it.
bool StaysInside(const QXmlStreamAttribute &attribute)
{
    if (attribute.name() != u"href")
        return true;
    const QStringView value = attribute.value().trimmed();
    return value.startsWith(u'#') || IsSafeDataPicture(value);
}

// The document's elements as a tree, with the element each <use> draws again, to count what
// drawing it costs: a <use> of a group of <use>s of a group ... draws exponentially many
// elements from a few.
class DrawCount
{
public:
    void Open(const QXmlStreamAttributes &attributes, bool isUse)
    {
        const int node = int(m_parent.size());
        m_parent.push_back(m_open.empty() ? -1 : m_open.back());
        m_open.push_back(node);
        if (const QStringView id = attributes.value(QLatin1String("id")); !id.isEmpty())
            m_ids.insert(id.toString(), node);
        QString target;
        if (isUse) {
            for (const QXmlStreamAttribute &attribute : attributes) {
                if (attribute.name() == u"href" && attribute.value().startsWith(u'#'))
                    target = attribute.value().mid(1).toString();
            }
        }
        m_useTarget.push_back(std::move(target));
    }
    void Close()
    {
        if (!m_open.empty())
            m_open.pop_back();
    }

    // The elements drawn, <use>s expanded, up to one past limit; a <use> that draws itself
    // counts as past it.
    qint64 Drawn(qint64 limit) const
    {
        const int n = int(m_parent.size());
        std::vector<std::vector<int>> children(static_cast<std::size_t>(n));
        for (int node = 0; node < n; ++node) {
            if (m_parent[node] >= 0)
                children[std::size_t(m_parent[node])].push_back(node);
        }
        std::vector<int> target(static_cast<std::size_t>(n), -1);
        for (int node = 0; node < n; ++node)
            target[std::size_t(node)] = m_ids.value(m_useTarget[std::size_t(node)], -1);
        // Depth first without recursion: a node's count once its children and target have one.
        constexpr qint64 kUnknown = -1;
        constexpr qint64 kOpen = -2;
        std::vector<qint64> count(static_cast<std::size_t>(n), kUnknown);
        qint64 total = 0;
        for (int root = 0; root < n; ++root) {
            if (m_parent[root] >= 0 || count[std::size_t(root)] != kUnknown)
                continue;
            std::vector<int> stack { root };
            while (!stack.empty()) {
                const int node = stack.back();
                qint64 &mine = count[std::size_t(node)];
                if (mine == kUnknown) {
                    mine = kOpen;
                    for (int child : children[std::size_t(node)])
                        stack.push_back(child);
                    if (const int t = target[std::size_t(node)]; t >= 0) {
                        if (count[std::size_t(t)] == kOpen)
                            return limit + 1; // draws itself
                        stack.push_back(t);
                    }
                    continue;
                }
                stack.pop_back();
                if (mine != kOpen)
                    continue;
                qint64 sum = 1;
                for (int child : children[std::size_t(node)])
                    sum += count[std::size_t(child)];
                if (const int t = target[std::size_t(node)]; t >= 0) {
                    if (count[std::size_t(t)] < 0)
                        return limit + 1; // its target is still being counted: a cycle
                    sum += count[std::size_t(t)];
                }
                mine = std::min(sum, limit + 1);
            }
            total = std::min(total + count[std::size_t(root)], limit + 1);
        }
        return total;
    }

private:
    std::vector<int> m_parent;
    std::vector<int> m_open;
    std::vector<QString> m_useTarget;
    QHash<QString, int> m_ids;
};

} // namespace

SafeSvg MakeSafeSvg(const QByteArray &data, bool withText)
{
    SafeSvg out;
    DrawCount drawn;
    QXmlStreamReader reader(data);
    QBuffer buffer(&out.document);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (++out.elements > kMaxSvgElements)
                return out; // counted one past the limit; the caller refuses it
            const QStringView name = reader.name();
            if (!withText && (name == u"text" || name == u"textArea" || name == u"textPath")) {
                reader.skipCurrentElement();
                break;
            }
            const QXmlStreamAttributes attributes = reader.attributes();
            if (!std::all_of(attributes.begin(), attributes.end(), StaysInside)) {
                reader.skipCurrentElement(); // drawn without what it names
                break;
            }
            drawn.Open(attributes, name == u"use");
            writer.writeStartElement(reader.namespaceUri().toString(), name.toString());
            for (const QXmlStreamNamespaceDeclaration &ns : reader.namespaceDeclarations())
                writer.writeNamespace(ns.namespaceUri().toString(), ns.prefix().toString());
            writer.writeAttributes(attributes);
            break;
        }
        // Entities declared in the DTD are already replaced in the text read; the DTD itself
        // may name outside files, and a style sheet instruction an outside style sheet. An
        // error ends the reading (Invalid), and the document is refused below.
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
        case QXmlStreamReader::Invalid:
        case QXmlStreamReader::ProcessingInstruction:
            break;
        case QXmlStreamReader::EndElement:
            drawn.Close();
            writer.writeCurrentToken(reader);
            break;
        default:
            writer.writeCurrentToken(reader);
            break;
        }
    }
    if (reader.hasError())
        return {};
    out.elements = drawn.Drawn(kMaxSvgElements);
    if (out.elements > kMaxSvgElements)
        out.document.clear();
    return out;
}

DecodedSvg DecodeSvg(const QByteArray &data, const std::function<QSize(QSize)> &decodeSize)
{
    DecodedSvg out;
    // Qt draws text only with the fonts of a window system's application (the window, serve,
    // a send of text); elsewhere the picture is drawn without its text.
    const bool withText = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    const SafeSvg svg = MakeSafeSvg(data, withText);
    if (svg.elements > kMaxSvgElements) {
        out.problem.kind = Kind::TooMuchWork;
        out.problem.work = PictureProblem::Work::SvgElements;
        out.problem.count = svg.elements;
        out.problem.limit = kMaxSvgElements;
        return out;
    }
    QSvgRenderer renderer;
    if (svg.document.isEmpty() || !renderer.load(svg.document)) {
        out.problem = SvgDamaged(Damage::Undecodable);
        return out;
    }
    const QSize own = renderer.defaultSize();
    if (!own.isValid() || own.isEmpty()) {
        out.problem = SvgDamaged(Damage::NoValidSize);
        return out;
    }
    // Each answer is at most eight times smaller; asked again, the size goes down until it is
    // what the frame needs.
    QSize size = own;
    for (int asked = 0; decodeSize && asked < 16; ++asked) {
        const QSize smaller = decodeSize(size);
        if (!smaller.isValid() || smaller.isEmpty() || smaller == size
            || smaller.width() > size.width() || smaller.height() > size.height())
            break;
        size = smaller;
    }
    if (PictureProblem tooLarge = PictureCheck::CheckSize(size); !tooLarge.IsNone()) {
        out.problem = std::move(tooLarge);
        return out;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        out.problem = SvgDamaged(Damage::Undecodable);
        return out;
    }
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    out.image = std::move(image);
    return out;
}
