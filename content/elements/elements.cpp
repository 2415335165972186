#include "element.h"

namespace Content::Elements {

// The kinds of element, one row each; each is defined in its own file in this folder.
extern const ElementKind kTextElement, kRectElement, kLineElement, kBarElement, kQrElement,
    kPictureElement, kClockElement;

namespace {

constexpr const ElementKind *kKinds[] = {
    &kTextElement, &kRectElement,    &kLineElement,  &kBarElement,
    &kQrElement,   &kPictureElement, &kClockElement,
};

} // namespace

std::span<const ElementKind *const> Kinds()
{
    return kKinds;
}

const ElementKind *FindKind(QStringView type)
{
    for (const ElementKind *kind : kKinds)
        if (kind->type == type)
            return kind;
    return nullptr;
}

} // namespace Content::Elements
