#pragma once

#include <QPalette>

// The system colours the form designs name, as roles of the desktop's palette. The palette has no
// scroll-bar colour; its mid-light shade, a step darker than the button face, stands in for it.
constexpr QPalette::ColorRole clBtnFace = QPalette::Button;
constexpr QPalette::ColorRole clBtnShadow = QPalette::Dark;
constexpr QPalette::ColorRole clBtnHighlight = QPalette::Light;
constexpr QPalette::ColorRole clScrollBar = QPalette::Midlight;
constexpr QPalette::ColorRole clWindowText = QPalette::WindowText;
