#pragma once

/// The cost of adding one line to the main window's log, layout and painting included.
struct TAppendCost {
    double emptySeconds = 0; // median over a log that starts empty
    double fullSeconds = 0;  // median over a log that already holds `lines` lines
    double ratio = 0;        // median of the ratios of samples taken one after the other
    double fillSeconds = 0;  // for adding those lines one by one
};

/// Measures on two real main windows shown side by side on the current display, one log empty and
/// one full, with the texts the log writes, sampling them in turn so that a drifting load of the
/// machine weighs on both alike. Needs the application object.
TAppendCost MeasureLogAppend(int lines, int samples);
