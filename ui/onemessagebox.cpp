/*
 * Runs a modal box from the stack and keeps a pointer to it while exec() spins its event loop, so
 * a Show() called from that loop finds the box and rewrites its text.
 */
#include "onemessagebox.h"

void OneMessageBox::Show(const QString &title, const QString &message, QWidget *parent)
{
    if (m_box) {
        if (m_listed.contains(message))
            return;
        if (m_listed.size() < kMaxListed)
            m_listed << message;
        else
            ++m_more;
        m_box->setText(Text());
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title, message, QMessageBox::Ok, parent);
    // Names of files and typed text reach these boxes: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    m_box = &box;
    m_listed = { message };
    m_more = 0;
    box.exec();
    m_box = nullptr;
    m_listed.clear();
}

QString OneMessageBox::Text() const
{
    QString text = m_listed.join(QStringLiteral("\n\n"));
    // Ten different messages give eight texts and a count of 2.
    if (m_more > 0)
        text += QStringLiteral("\n\n") + tr("… and %n more like these.", nullptr, m_more);
    return text;
}
