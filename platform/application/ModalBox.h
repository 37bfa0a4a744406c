#pragma once

class QMessageBox;

/// Runs one of the program's message boxes modally and returns once it is closed: its text shown as
/// plain text (the texts carry file names and system messages from outside), every other window of
/// the program disabled meanwhile, and one level of nesting counted while its loop runs.
void RunModalBox(QMessageBox& box);
