// A preview beside the file list of a picture dialog: the picture that
// importing the chosen file would give, read the same way, with its size.
#pragma once

class QFileDialog;

// Adds the preview to Qt's own file dialog; a dialog of the platform shows
// none.
void AddPicturePreview(QFileDialog& dialog);
