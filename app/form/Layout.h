#pragma once

#include <cstdint>

// Where everything sits in the window, in pixels of its client area, and its colours: the
// host leaves exactly this much room for the window, and its users know the layout, so every
// toolkit's window draws the same.
namespace quelvane::app::layout {

struct Rect {
    int left, top, width, height;
};

struct Rgb {
    std::uint8_t red, green, blue;
};

// A background panel shaded from top to bottom through three colours.
struct Gradient {
    Rgb start, middle, end;
};

inline constexpr int clientWidth = 632;
inline constexpr int clientHeight = 266;
// Where the window opens on the screen when it stands alone.
inline constexpr int standaloneLeft = 194;
inline constexpr int standaloneTop = 167;

inline constexpr Gradient panelColours {{249, 211, 125}, {255, 255, 255}, {255, 238, 221}};
inline constexpr Gradient stripColours {{194, 205, 254}, {207, 242, 254}, {204, 216, 230}};
inline constexpr Rgb versionColour {255, 0, 0};

inline constexpr Rect intakePanel {0, 0, 315, 169};
inline constexpr Rect intakeLabel {24, 24, 265, 57}; // in the intake panel
inline constexpr Rect exportarButton {96, 120, 89, 25}; // in the intake panel
inline constexpr Rect deliveryPanel {316, 0, 317, 169};
inline constexpr Rect deliveryLabel {8, 24, 305, 57}; // in the delivery panel
inline constexpr Rect importarButton {96, 120, 89, 25}; // in the delivery panel
inline constexpr Rect bottomStrip {0, 168, 633, 97};
inline constexpr Rect versionLabel {8, 72, 0, 0}; // in the strip; as large as its text
inline constexpr Rect closeButton {256, 32, 89, 25}; // in the strip
inline constexpr Rect helpButton {48, 40, 75, 25}; // in the strip
// The standalone window's two actions, in the strip's free right-hand part; the strip, and
// they with it, is not shown inside the host.
inline constexpr Rect reviewButton {430, 18, 180, 25}; // in the strip
inline constexpr Rect undoButton {430, 50, 180, 25}; // in the strip

// The captions: "Arial" bold, 16 pixels high; everything else "MS Sans Serif" 8 points.
inline constexpr int captionPixelHeight = 16;
inline constexpr int windowFontPoints = 8;

} // namespace quelvane::app::layout
