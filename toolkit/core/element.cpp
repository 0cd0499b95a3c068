// The base element: a link in a window's chain that draws and does nothing.
#include "brisel/brisel.h"

GUIElement::GUIElement() : prev(nullptr), next(nullptr) {}

GUIElement::~GUIElement() = default;

void GUIElement::Process() {}

void GUIElement::Render() {}

GUIElement* GUIElement::GetLastElement() {
    GUIElement* last = this;
    while (last->next != nullptr) last = last->next;
    return last;
}

void GUIElement::SetRenderState(bool state) { renderState = state ? 1 : 0; }
