// The base element: a link in a window's chain that draws and does nothing.
#include "brisel/brisel.h"

GUIElement::GUIElement() : prev(nullptr), next(nullptr) {}

GUIElement::~GUIElement() = default;

// The library's own heap: the deleting destructor in the library's vtable and
// a caller's `new` both reach these, so storage never crosses heaps.
void* GUIElement::operator new(size_t size) { return ::operator new(size); }

void GUIElement::operator delete(void* p) { ::operator delete(p); }

void GUIElement::Process() {}

void GUIElement::Render() {}

GUIElement* GUIElement::GetLastElement() {
    GUIElement* last = this;
    while (last->next != nullptr) last = last->next;
    return last;
}

void GUIElement::SetRenderState(bool state) { renderState = state ? 1 : 0; }
