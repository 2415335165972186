#pragma once
#include "pictureproblem.h"

#include <QByteArray>
#include <QImage>

#include <functional>

// An SVG drawn by Qt SVG, with nothing outside the file read: every element with a reference
// that is not to a part of the document itself (#id) or a BMP, GIF, JPEG or PNG picture
// carried inside it as data is left out before Qt sees the document, as are its DTD and
// processing instructions.
// A document that draws more than kMaxSvgElements elements (each <use> counted as the
// elements it draws again) is refused before it is drawn. Without a
// QGuiApplication (a send without text), which Qt needs for fonts, text elements are left out.
// The picture is drawn at the document's own size, or smaller where decodeSize, asked with
// that size as a loader's DecodeSize is, says less is enough; the size drawn is held to
// kMaxPictureSide and kMaxPictureDots. image is Format_ARGB32_Premultiplied, transparent where
// nothing is drawn; null when refused.
struct DecodedSvg
{
    QImage image;
    PictureProblem problem;
};
DecodedSvg DecodeSvg(const QByteArray &data, const std::function<QSize(QSize)> &decodeSize = {});

// The document as DecodeSvg() hands it to Qt SVG (without its text elements unless withText),
// and the elements drawing it draws, counted up to one past kMaxSvgElements; the document is
// empty when the data is no well-formed XML or draws more than that.
struct SafeSvg
{
    QByteArray document;
    qint64 elements = 0;
};
SafeSvg MakeSafeSvg(const QByteArray &data, bool withText);
