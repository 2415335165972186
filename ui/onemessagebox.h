#pragma once
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

// The window's messages, one box at a time: a message that comes while a box is open (a
// refused hand-over, a picture that failed to load) is listed in that box instead of opening
// another inside it, so that a burst of them cannot pile up boxes (nor the memory each holds).
class OneMessageBox
{
    Q_DECLARE_TR_FUNCTIONS(OneMessageBox)
public:
    // The box lists this many; the rest are counted.
    static constexpr int kMaxListed = 8;

    // A modal box with OK carrying title, showing the text as plain text; or, while one is
    // open, the message added to it (a message it holds already is not repeated) and back at
    // once.
    void Show(const QString &title, const QString &message, QWidget *parent);
    // The box open now, if one is.
    QMessageBox *Open() const { return m_box; }

private:
    QString Text() const;

    QPointer<QMessageBox> m_box;
    QStringList m_listed;
    int m_more = 0; // messages past kMaxListed
};
