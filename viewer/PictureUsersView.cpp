/*
 * Builds the parts of the picture page that deal with where a picture is used, and the question
 * asked after a picture is replaced by one of another size. The caller reads PictureSize before
 * the replacement and passes it to OfferToKeepSize afterwards. That function compares it with the
 * new header's size, asks PlanKeepPictureSize which shapes a scale would change, and shows
 * KeepSizeQuestion's text. Only on Yes does it apply KeepPictureSize with the same scale.
 * UsedByText keeps no state and works the uses out from the movie's records on every call.
 */
#include "PictureUsersView.h"

#include "movie/KeepPictureSize.h"
#include "movie/PictureTags.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QSize>

QLabel* NewUsedByLabel(QWidget* parent)
{
  auto* label = new QLabel(parent);
  label->setObjectName(QStringLiteral("LUsedBy"));
  label->setWordWrap(true);
  // Selectable but not editable, so the list of users can be copied.
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->hide();
  return label;
}

QString UsedByText(const TSWFParser& movie, size_t index)
{
  // Every call scans all records again; each record that could not be read is listed in
  // uses.Unread and adds one sentence below.
  const TPictureUses uses = FindPictureUses(RecordViewsOf(movie));
  const std::optional<TPictureUse> use = UsesOfPicture(uses, index);
  if (!use)
    return {};
  QString text = QObject::tr("Used by: %1").arg(QString::fromStdString(UsersText(*use)));
  for (const TUnreadRecord& unread : uses.Unread)
    text += QObject::tr("\nNot read, so uses there are not counted: %1")
                .arg(QString::fromStdString(unread.Message));
  return text;
}

std::optional<QSize> PictureSize(const TSWFParser& movie, size_t index)
{
  try {
    const TPictureHeader header = ReadPictureHeader(movie.Tags()[index], movie);
    return QSize(header.Width, header.Height);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

QString KeepSizeQuestion(const TKeptSize& plan, QSize before, QSize after)
{
  // Only Shapes is filled, so the question names just the shapes the plan changes, not every user
  // of the picture.
  TPictureUse changed;
  changed.Shapes = plan.Changed;
  QString text = QObject::tr("The new picture is %1 x %2 pixels, the old one was %3 x %4. Keep its "
                             "size on screen? Its fills will be scaled in %5.")
                     .arg(after.width())
                     .arg(after.height())
                     .arg(before.width())
                     .arg(before.height())
                     .arg(QString::fromStdString(UsersText(changed)));
  for (const std::string& warning : plan.Warnings)
    text += "\n\n" + QString::fromStdString(warning) + ".";
  return text;
}

bool OfferToKeepSize(QWidget* parent, TSWFParser& movie, size_t index, std::optional<QSize> before)
{
  const std::optional<QSize> after = PictureSize(movie, index);
  // No question when either size is unknown or the size did not change.
  if (!before || !after || *before == *after)
    return false;
  // Old size over new size, per axis: a 100 x 50 picture replaced by a 200 x 100 one gives 0.5 and
  // 0.5.
  const TPictureScale scale{static_cast<double>(before->width()) / after->width(),
                            static_cast<double>(before->height()) / after->height()};
  const TKeptSize plan = PlanKeepPictureSize(movie, index, scale);
  // Nothing to scale means nothing to ask.
  if (plan.Changed.empty())
    return false;
  QMessageBox question(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                       KeepSizeQuestion(plan, *before, *after), QMessageBox::Yes | QMessageBox::No,
                       parent);
  question.setDefaultButton(QMessageBox::Yes);
  if (question.exec() != QMessageBox::Yes)
    return false;
  // Applies the same scale the plan was made with.
  KeepPictureSize(movie, index, scale);
  return true;
}
