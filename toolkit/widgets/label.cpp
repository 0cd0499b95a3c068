// Label: a static coloured text, drawn whatever its flags say.
#include <cstdlib>

#include "brisel/brisel.h"
#include "common/fpu_mode.h"
#include "toolkit/core/draw.h"
#include "toolkit/core/own_text.h"

GUILabel::GUILabel(GUIStruct* context, RwV2D* position, const char* label, float size, RwRGBA* colour, int align)
    : text(CopyText(label)), textSize(size), alignment(align), color(*colour) {
    const FpuModeScope ownMode;
    gui = context;
    x = position->x;
    y = position->y;
}

GUILabel::~GUILabel() { std::free(text); }

void GUILabel::SetText(const char* label) {
    std::free(text);
    text = CopyText(label);
}

// A label takes no input: Process is the element's, which does nothing.

void GUILabel::Render() {
    const FpuModeScope ownMode;
    QueueString(text, gui->font, x, y, textSize, color.r, color.g, color.b, color.a, alignment);
}
