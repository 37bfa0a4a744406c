#pragma once

class QWidget;

/// Keeps a window that the program sizes itself (not a fixed window of the designs) within the
/// available area of its screen, the panels and docks left out: shrinks it, frame included, to fit,
/// and moves it inside where it stands out of it. A window's frame is known only once it has been
/// shown; until then, the frame of a shown window of the program stands in for it, and a window
/// not yet shown is fitted once more where the window manager first places it.
void FitToScreen(QWidget& window);
