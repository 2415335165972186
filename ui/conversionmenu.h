#pragma once
#include "content/pattern.h"
#include "convert/conversion.h"
#include "send/source.h"

#include <QMenu>

#include <functional>

// The source panel's menu: how the picture becomes black and white dots, its tone, where it
// goes in the frame, and how it is turned; and, instead of a picture, a text or a test pattern.
class ConversionMenu : public QMenu
{
    Q_OBJECT
public:
    explicit ConversionMenu(QWidget *parent = nullptr);

    void Prepare(const Convert::Choice &choice);

    // The choice in words, for the panel's tooltip.
    static QString Describe(const Convert::Choice &choice);
    // A test pattern's name in the menu.
    static QString PatternName(Content::Pattern pattern);

signals:
    void ChoiceChanged(const Convert::Choice &choice);
    // "Fixed cut…": the window asks for the value.
    void FixedCutWanted();
    // "Tone…": the window opens its dialog.
    void ToneWanted();
    // A kind of source picked: the window asks for what it needs (a text, a file).
    void SourceWanted(SourceKind kind);
    void PasteWanted();
    void PatternChosen(Content::Pattern pattern);

private:
    // The menu's sections, checked as the choice has them.
    void AddBlackAndWhite(const Convert::Choice &choice);
    void AddPlacement(const Convert::Choice &choice);
    void AddOrientation(const Convert::Choice &choice);
    void AddInsteadOfPicture();
    // Emits the choice with one edit made to it.
    void Change(Convert::Choice choice, const std::function<void(Convert::Choice &)> &edit);
};
