#pragma once
#include "convert/conversion.h"

#include <QMenu>

// The source panel's menu: how the picture becomes black and white dots, where it goes in
// the frame, and how it is turned.
class ConversionMenu : public QMenu
{
    Q_OBJECT
public:
    explicit ConversionMenu(QWidget *parent = nullptr);

    void Prepare(const Convert::Choice &choice);

    // The choice in words, for the panel's tooltip.
    static QString Describe(const Convert::Choice &choice);

signals:
    void choiceChanged(const Convert::Choice &choice);
    // "Fixed cut…": the window asks for the value.
    void fixedCutWanted();
};
