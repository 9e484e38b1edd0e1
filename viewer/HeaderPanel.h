// The panel on top of the window: the buttons that open and save a movie,
// the file name and the movie's header values in a framed box.
#pragma once

#include <QFrame>

class QLabel;
class QToolButton;
class TSWFParser;
enum class TSWFCompression;

class THeaderPanel : public QFrame {
  Q_OBJECT

public:
  explicit THeaderPanel(QWidget* parent = nullptr);

  void ShowFileName(const QString& fileName);
  // How the file that holds the movie stores it.
  void ShowStorage(TSWFCompression compression);
  // The six header values of the movie and what its load found wrong.
  void ShowHeader(const TSWFParser& movie);
  void SetSaveEnabled(bool enabled);

signals:
  void OpenSWFClicked();
  void SaveSWFClicked();

private:
  void CreateControls();
  void ArrangeControls();
  void ShowLoadWarnings(const TSWFParser& movie);

  QToolButton* BOpenSWF;
  QToolButton* BSaveSWF;
  QLabel* Label7;
  QLabel* LFileName;
  QFrame* Bevel1;
  QLabel* Label1;
  QLabel* LWidth;
  QLabel* Label2;
  QLabel* LHeight;
  QLabel* Label3;
  QLabel* LVersion;
  QLabel* Label4;
  QLabel* LFrameRate;
  QLabel* Label5;
  QLabel* LFrameCount;
  QLabel* Label6;
  QLabel* LTagCount;
  QLabel* LabelStorage;
  QLabel* LStorage;
  // Tells that the movie shown was opened although its file is damaged or
  // inexact; the tooltip says what the loader found.
  QLabel* LLoadWarnings;
};
