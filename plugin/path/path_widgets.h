// Small helpers of the path window's widgets. A slider there edits a value
// it does not hold: the value is shown in it before its Process, and taken
// from it after, only when the user moved it.
#pragma once

#include <brisel/brisel.h>

#include <cmath>
#include <cstring>

// Of a slider's range: what working the value out from the knob may change.
inline constexpr float kSliderRounding = 1e-5f;

// Puts `value` in the slider when it changed since it was last shown there:
// a value the user is moving the slider to stays until it is taken.
inline void ShowInSlider(GUISlider* slider, float& shown, float value) {
    if (value == shown) return;
    slider->SetValue(value);
    shown = value;
}

// True once when the slider's value left the one shown: the user dragged it
// or typed a value. The slider works its value out again from the knob on
// every Process, a few units in the last place off what was shown, and a
// value beyond its range it puts back at an end: neither is a move of the
// user's, and the value shown stays as it was.
inline bool SliderMoved(const GUISlider* slider, float& shown) {
    if (std::fabs(slider->value - shown) <= (slider->max - slider->min) * kSliderRounding) return false;
    const bool putBack = (shown > slider->max && slider->value == slider->max) ||
                         (shown < slider->min && slider->value == slider->min);
    shown = slider->value;
    return !putBack;
}

inline void Show(GUIElement* element, bool shown) { element->renderState = shown ? 1 : 0; }

// A hidden button is not processed, so its last click would stay set: it
// goes with the button.
inline void ShowButton(GUIButton* button, bool shown) {
    Show(button, shown);
    if (!shown) button->clicked = 0;
}

// And a hidden check box's last change.
inline void ShowCheck(GUICheck* check, bool shown) {
    Show(check, shown);
    if (!shown) check->changed = 0;
}

// A button's text changes only when it differs: SetText copies it.
inline void SetButtonText(GUIButton* button, const char* text) {
    if (std::strcmp(button->text, text) != 0) button->SetText(text);
}
