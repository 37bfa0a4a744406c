#pragma once

class QTextBrowser;

/// What a screen reader finds in the help window through the accessibility bridge: the window as a
/// frame named by its caption, and each topic text marked with MarkAsTopicText as a read-only
/// document whose hotspots are its children, links that a screen reader can list and press, each
/// announced as it takes the keyboard focus (Tab onto it).
///
/// Installed once, on the first call; the application object must exist.
void InstallHelpAccessibility();

/// Marks `text`, before it is first shown, as a topic text in the sense of InstallHelpAccessibility.
void MarkAsTopicText(QTextBrowser& text);
