// The exported drawing, text and unit functions as the toolkit calls them
// itself: the same work without the FPU mode scope, which every exported
// entry (a widget's Process or Render, DrawString...) already holds.
#pragma once

#include <cstdint>

struct GUIFont;
struct HostTexture;

float PixelX(float x);          // ToScreenX
float PixelY(float y);          // ToScreenY
float LayoutX(float px);        // FromScreenX
float WidthOf(float length);    // HeightToWidth
int TextWidth(GUIFont* font, const char* text);  // GetTextWidth
void QueueTexturedRect(HostTexture* texture, float left, float top, float right, float bottom, float uLeft,
                       float vTop, float uRight, float vBottom);  // DrawTexturedRect
void QueueFilledRect(float left, float top, float right, float bottom, uint8_t r, uint8_t g, uint8_t b,
                     uint8_t a);  // DrawFilledRect
int QueueString(const char* text, GUIFont* font, float x, float y, float size, uint8_t r, uint8_t g, uint8_t b,
                uint8_t a, int alignment);  // DrawString
