#pragma once
// What the file and folder pickers share: Qt's own file dialog, laid out in the reading order of
// the window that opens it, its columns wide enough for what they show.

class QFileDialog;

// Shows the picker modally, made with its owner and DontUseNativeDialog. True when it ended
// with a path chosen (selectedFiles()).
bool ExecPicker(QFileDialog& picker);
