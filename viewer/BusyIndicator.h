// What the window shows while long work runs off its thread: the busy
// cursor, and after a moment a small dialog that names the work, counts its
// steps and offers Cancel where the work can stop early. Meanwhile the
// window takes no input: clicks, keys, wheels and drops are refused, and the
// dialog then shows at once and says so.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>

class QProgressDialog;
class QWidget;

class TBusyIndicator : public QObject {
  Q_OBJECT

public:
  // Shows the dialog once the work has run this long.
  static constexpr int DialogDelayMs = 400;

  TBusyIndicator(QWidget& window, const QString& text);
  ~TBusyIndicator() override;
  TBusyIndicator(const TBusyIndicator&) = delete;
  TBusyIndicator& operator=(const TBusyIndicator&) = delete;

  // Before the work starts: it has that many steps, and may be stopped.
  void SetSteps(int steps);
  // From the work's thread: one step done.
  void Advance();
  // From the work's thread: the user asked to stop.
  bool Canceled() const { return FCanceled; }

  // Something the user asked for cannot be done now: the dialog says why.
  void Refuse(const QString& why);
  // The dialog's text: the work, and what was refused meanwhile.
  QString Text() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool InWindow(QObject* object) const;

  QWidget& FWindow;
  QString FText;
  QProgressDialog* FDialog;
  std::atomic<bool> FCanceled = false;
};
