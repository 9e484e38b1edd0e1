#include "BusyIndicator.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QWidget>

TBusyIndicator::TBusyIndicator(QWidget& window, const QString& text)
    : FWindow(window), FText(text), FDialog(new QProgressDialog(&window))
{
  FDialog->setObjectName(QStringLiteral("BusyProgress"));
  FDialog->setWindowTitle(QGuiApplication::applicationDisplayName());
  FDialog->setLabelText(text);
  // Not modal: a modal progress dialog runs the event loop from within
  // setValue, which would let input in while the window is busy.
  FDialog->setWindowModality(Qt::NonModal);
  FDialog->setAutoClose(false);
  FDialog->setAutoReset(false);
  // A turning bar until the steps are known; no Cancel where nothing stops.
  FDialog->setRange(0, 0);
  FDialog->setCancelButton(nullptr);
  FDialog->setMinimumDuration(DialogDelayMs);
  FDialog->setValue(0);
  connect(FDialog, &QProgressDialog::canceled, this, [this] { FCanceled = true; });
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  qApp->installEventFilter(this);
}

TBusyIndicator::~TBusyIndicator()
{
  qApp->removeEventFilter(this);
  QGuiApplication::restoreOverrideCursor();
  delete FDialog;
}

void TBusyIndicator::SetSteps(int steps)
{
  FDialog->setCancelButtonText(tr("Cancel"));
  FDialog->setRange(0, steps);
  FDialog->setValue(0);
}

// The dialog may be gone when the step arrives: then it is dropped with it.
void TBusyIndicator::Advance()
{
  QMetaObject::invokeMethod(
      FDialog, [dialog = FDialog] { dialog->setValue(dialog->value() + 1); },
      Qt::QueuedConnection);
}

void TBusyIndicator::Refuse(const QString& why)
{
  FDialog->setLabelText(FText + '\n' + why);
  FDialog->show();
  FDialog->raise();
}

QString TBusyIndicator::Text() const
{
  return FDialog->labelText();
}

bool TBusyIndicator::InWindow(QObject* object) const
{
  return object->isWidgetType() && static_cast<QWidget*>(object)->window() == &FWindow;
}

// Only what the user does to the window is held off; the dialog's Cancel
// and everything that repaints go through.
bool TBusyIndicator::eventFilter(QObject* watched, QEvent* event)
{
  switch (event->type()) {
  case QEvent::ShortcutOverride:
    // Taken as the window's own key, so that no shortcut starts anything.
    if (!InWindow(watched))
      return false;
    event->accept();
    return true;
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick:
  case QEvent::KeyPress:
  case QEvent::Wheel:
  case QEvent::ContextMenu:
  case QEvent::DragEnter:
  case QEvent::Drop:
    if (!InWindow(watched))
      return false;
    Refuse(tr("The window takes no clicks or keys until this is done."));
    return true;
  case QEvent::MouseButtonRelease:
  case QEvent::KeyRelease:
  case QEvent::DragMove:
    return InWindow(watched);
  default:
    return false;
  }
}
