#include "ViewerTestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>

TDialogAnswer::TDialogAnswer(QString fileName, QString dialogName)
{
  FTimer.callOnTimeout([this, fileName, dialogName] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || (!dialogName.isEmpty() && dialog->objectName() != dialogName))
      return;
    FTimer.stop();
    Answer(*dialog, fileName);
  });
  // A question the dialog asks before it closes is answered with Yes.
  FPromptTimer.callOnTimeout([this] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
      return;
    Question = box->text();
    if (QAbstractButton* yes = box->button(QMessageBox::Yes))
      yes->click();
    else
      box->accept();
  });
  FTimer.start(0);
}

void TDialogAnswer::Answer(QFileDialog& dialog, const QString& fileName)
{
  Dialog = &dialog;
  Offered = dialog.selectedFiles().value(0);
  if (BeforeAnswer)
    BeforeAnswer(dialog);
  if (fileName.isEmpty()) {
    dialog.reject();
    return;
  }
  // Typed into the name box, as a user would; selectFile leaves the box
  // alone while it has the focus. The file the dialog offered may be
  // selected in its list only once the folder was read, after the dialog
  // opened: what the user types replaces it, as typing does.
  if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    for (auto* view : dialog.findChildren<QAbstractItemView*>())
      view->clearSelection();
    edit->setText(fileName);
  } else {
    dialog.selectFile(fileName);
  }
  FPromptTimer.setSingleShot(true);
  FPromptTimer.start(0);
  static_cast<QDialog&>(dialog).accept();  // as the Open or Save button does
  if (dialog.isVisible()) {
    StayedOpen = true;
    dialog.reject();
  }
}

TQuestionAnswer::TQuestionAnswer(QMessageBox::StandardButton button)
{
  FTimer.callOnTimeout([this, button] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
      return;
    FTimer.stop();
    Question = box->text();
    Buttons = box->standardButtons();
    box->button(button)->click();
  });
  FTimer.start(0);
}

TErrorBoxCatcher::TErrorBoxCatcher()
    : FPrevious(SetErrorBoxRunner([this](QMessageBox& box) {
        Shown.push_back({box.windowTitle(), box.text(), box.icon(), box.standardButtons()});
      }))
{
}

TErrorBoxCatcher::~TErrorBoxCatcher()
{
  SetErrorBoxRunner(std::move(FPrevious));
}

QStringList TErrorBoxCatcher::Texts() const
{
  QStringList texts;
  for (const TShown& shown : Shown)
    texts.append(shown.Text);
  return texts;
}
