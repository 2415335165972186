#include "flatbutton.h"

#include <QAbstractTextDocumentLayout>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextDocument>

FlatButton::FlatButton(const QString &caption, Qt::Alignment align, QWidget *parent)
    : QPushButton(caption, parent)
    , m_align(align)
{
    setFlat(true);
    // Reached with Tab; a click does not take the focus, so the window looks as it did.
    setFocusPolicy(Qt::TabFocus);
    // Enter presses it as Space does, in a window that is no dialog too.
    setAutoDefault(true);
}

void FlatButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    if (text().isEmpty())
        return;

    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    QTextDocument document;
    document.setDefaultFont(font());
    document.setDocumentMargin(0);
    document.setPlainText(text());
    QTextOption layout = document.defaultTextOption();
    layout.setAlignment(m_align);
    layout.setWrapMode(QTextOption::ManualWrap);
    document.setDefaultTextOption(layout);
    document.setTextWidth(area.width());
    // A document places its lines across; down is placed here, as a label does.
    const qreal spare = area.height() - document.documentLayout()->documentSize().height();
    const qreal down = m_align & Qt::AlignVCenter ? qMax(spare / 2, 0.0)
        : m_align & Qt::AlignBottom               ? qMax(spare, 0.0)
                                                  : 0.0;
    const QRect placed
        = QRectF(area.x(), area.y() + down, area.width(), area.height()).toAlignedRect();
    painter.translate(placed.topLeft());
    painter.setClipRect(QRect(QPoint(), placed.size()));
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = option.palette;
    context.palette.setColor(QPalette::Text, option.palette.color(QPalette::ButtonText));
    document.documentLayout()->draw(&painter, context);
}

#include "moc_flatbutton.cpp"
