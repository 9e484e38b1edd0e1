/*
 * Draws a TTagText in a scroll area, fetching only the lines and columns in sight. It uses a
 * fixed-width font, so each byte takes one column. The vertical scroll bar counts lines and the
 * horizontal one counts columns. FAnchor and FCursor are positions in the text; their ordered pair
 * from Selection is the selection, which painting, copying and key and mouse handling all read.
 * Bytes become characters through OemGlyph both when drawing and when copying, so copied text
 * matches what is shown. UpdateMetrics must run whenever the font changes, since line height,
 * column width and FGlyphFits depend on it.
 */
#include "TagTextView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int Margin = 3;  // pixels left of the first column

// One QChar per byte through OemGlyph, so n bytes always give n characters and n columns.
QString Shown(const std::string& line)
{
  QString text(static_cast<qsizetype>(line.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char c : line)
    *out++ = QChar(OemGlyph(static_cast<uint8_t>(c)));
  return text;
}

int ClampedToInt(int64_t value)
{
  // Negative values become 0: a text shorter than the view gets a scroll range of 0, not a
  // negative one.
  return static_cast<int>(std::clamp<int64_t>(value, 0, INT_MAX));
}

bool IsBlank(QChar c)
{
  // The no-break space counts as blank too when a double-click looks for a word.
  return c == QLatin1Char(' ') || c == QChar(0x00A0);
}

} // namespace

TTagTextView::TTagTextView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // Without kerning the advance of a character does not depend on its neighbours, so columns stay
  // at fixed widths.
  font.setKerning(false);
  setFont(font);
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);

  FMenu = new QMenu(this);
  QAction* copyAction = FMenu->addAction(tr("&Copy"), this, &TTagTextView::copy);
  copyAction->setShortcut(QKeySequence::Copy);
  copyAction->setObjectName(QStringLiteral("copy"));
  FMenu->addSeparator();
  QAction* selectAllAction = FMenu->addAction(tr("Select All"), this, &TTagTextView::selectAll);
  selectAllAction->setShortcut(QKeySequence::SelectAll);
  selectAllAction->setObjectName(QStringLiteral("selectAll"));
  // Copy is enabled only when something is selected, checked each time the menu opens.
  connect(FMenu, &QMenu::aboutToShow, this,
          [this, copyAction] { copyAction->setEnabled(HasSelection()); });

  // Line height, column width and glyph table must be set before the first paint and scroll bar
  // update.
  UpdateMetrics();
}

void TTagTextView::SetText(TTagText text)
{
  FText = std::move(text);
  // A new text starts with the cursor at the start and nothing selected.
  FAnchor = FCursor = {};
  FSelecting = false;
  // Ranges are set before the values, so 0 is within range for the new text.
  UpdateScrollBars();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  viewport()->update();
}

QString TTagTextView::LineText(int64_t i) const
{
  return Shown(FText.Line(i));
}

QString TTagTextView::toPlainText() const
{
  if (FText.LineCount() == 0)
    return {};
  // Builds one string of every line, however long the text is.
  return SelectedTextBetween({0, 0}, End());
}

QString TTagTextView::SelectedText() const
{
  const auto [from, to] = Selection();
  return SelectedTextBetween(from, to);
}

QString TTagTextView::SelectedTextBetween(TPosition from, TPosition to) const
{
  QString text;
  for (int64_t line = from.Line; line <= to.Line; ++line) {
    const size_t start = line == from.Line ? static_cast<size_t>(from.Column) : 0;
    const size_t end = line == to.Line ? static_cast<size_t>(to.Column) : FText.LineLength(line);
    if (end > start)
      text += Shown(FText.Line(line, start, end - start));
    if (line != to.Line)
      text += QLatin1Char('\n');
  }
  return text;
}

void TTagTextView::Select(TPosition from, TPosition to)
{
  // Both ends are clamped, so positions outside the text are accepted.
  FAnchor = Clamped(from);
  FCursor = Clamped(to);
  viewport()->update();
}

void TTagTextView::selectAll()
{
  Select({0, 0}, End());
}

void TTagTextView::copy() const
{
  if (HasSelection())
    QGuiApplication::clipboard()->setText(SelectedText());
}

int64_t TTagTextView::FirstVisibleLine() const
{
  return verticalScrollBar()->value();
}

// Wide enough for a full dump line next to the scroll bar.
QSize TTagTextView::sizeHint() const
{
  const int text = static_cast<int>(std::ceil(TTagText::FullDumpLineLength * FCharWidth));
  // Leaves one pixel past the last column, where the cursor of a full line is drawn.
  return {Margin + text + 1 + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(),
          QAbstractScrollArea::sizeHint().height()};
}

qreal TTagTextView::ColumnX(int64_t column) const
{
  return Margin + static_cast<qreal>(column) * FCharWidth;
}

// --- Geometry ----------------------------------------------------------------

void TTagTextView::UpdateMetrics()
{
  const QFontMetrics metrics(font());
  const QFontMetricsF exact(font());
  // At least 1, so the divisions by FLineHeight and FCharWidth elsewhere never divide by zero.
  FLineHeight = std::max(1, metrics.lineSpacing());
  // Fractional: text drawn as a run advances by the exact width, and the
  // columns must stay under their characters to the end of a line.
  FCharWidth = std::max(1.0, exact.horizontalAdvance(QLatin1Char('0')));
  FAscent = metrics.ascent();
  // A byte's glyph fits only when the font has it and its advance equals the digit's width;
  // DrawRun draws the others one at a time.
  for (int byte = 0; byte < 256; ++byte) {
    const QChar glyph(OemGlyph(static_cast<uint8_t>(byte)));
    FGlyphFits[static_cast<size_t>(byte)] =
        exact.inFont(glyph) && qFuzzyCompare(exact.horizontalAdvance(glyph), FCharWidth);
  }
  UpdateScrollBars();
}

int TTagTextView::VisibleLineCount() const
{
  return std::max(1, viewport()->height() / FLineHeight);
}

void TTagTextView::UpdateScrollBars()
{
  const int lines = VisibleLineCount();
  // The largest value puts the last line at the bottom: 100 lines in a view of 30 give a range of
  // 0 to 70.
  verticalScrollBar()->setRange(0, ClampedToInt(FText.LineCount() - lines));
  verticalScrollBar()->setPageStep(lines);
  verticalScrollBar()->setSingleStep(1);

  // Whole columns, so that the longest line cannot overflow a pixel count.
  const int columns = std::max(1, static_cast<int>((viewport()->width() - Margin - 1) / FCharWidth));
  horizontalScrollBar()->setRange(
      0, ClampedToInt(static_cast<int64_t>(FText.MaxLineLength()) - columns));
  horizontalScrollBar()->setPageStep(columns);
  horizontalScrollBar()->setSingleStep(1);
}

TTagTextView::TPosition TTagTextView::PositionAt(const QPoint& point) const
{
  if (FText.LineCount() == 0)
    return {};
  // A point above the viewport gives the line above the first one shown, so dragging upward
  // reaches a line that has scrolled off; points past the last line are clamped to the text.
  const int64_t line = std::clamp<int64_t>(
      FirstVisibleLine() + (point.y() < 0 ? -1 : point.y() / FLineHeight), 0,
      FText.LineCount() - 1);
  // Rounds to the nearest column boundary, so a click on the right half of a character puts the
  // cursor after it.
  const double column =
      std::round((point.x() - Margin) / FCharWidth) + horizontalScrollBar()->value();
  return Clamped({line, column < 0 ? 0 : static_cast<int64_t>(column)});
}

TTagTextView::TPosition TTagTextView::Clamped(TPosition position) const
{
  if (FText.LineCount() == 0)
    return {};
  position.Line = std::clamp<int64_t>(position.Line, 0, FText.LineCount() - 1);
  // The column may equal the line's length, which means after its last character.
  position.Column = std::clamp<int64_t>(position.Column, 0,
                                        static_cast<int64_t>(FText.LineLength(position.Line)));
  return position;
}

TTagTextView::TPosition TTagTextView::End() const
{
  if (FText.LineCount() == 0)
    return {};
  const int64_t last = FText.LineCount() - 1;
  return {last, static_cast<int64_t>(FText.LineLength(last))};
}

std::pair<TTagTextView::TPosition, TTagTextView::TPosition> TTagTextView::Selection() const
{
  // Defaulted comparison orders by line, then column, so the pair runs from the earlier to the
  // later position whichever way the user dragged.
  return std::minmax(FAnchor, FCursor);
}

// --- Painting ----------------------------------------------------------------

void TTagTextView::paintEvent(QPaintEvent*)
{
  QPainter painter(viewport());
  painter.setFont(font());
  const int64_t first = FirstVisibleLine();
  // One more line than fits, so a partly shown line at the bottom is drawn too; capped at the line
  // count.
  const int64_t last = std::min(FText.LineCount(), first + VisibleLineCount() + 1);
  for (int64_t line = first; line < last; ++line)
    PaintLine(painter, line, static_cast<int>(line - first) * FLineHeight);

  if (hasFocus() && FCursor.Line >= first && FCursor.Line < last) {
    const qreal x = ColumnX(FCursor.Column - horizontalScrollBar()->value());
    const int y = static_cast<int>(FCursor.Line - first) * FLineHeight;
    // Snapped to a whole pixel: one pixel wide and a full line high.
    painter.fillRect(QRectF(std::floor(x), y, 1, FLineHeight), palette().color(QPalette::Text));
  }
}

// Only the columns in sight are drawn, so that a very long description line
// costs no more than a short one.
void TTagTextView::PaintLine(QPainter& painter, int64_t line, int y) const
{
  const int64_t firstColumn = horizontalScrollBar()->value();
  // Two more than the whole columns that fit, so a partly shown column at the right edge is drawn
  // too.
  const int64_t columns = static_cast<int64_t>(viewport()->width() / FCharWidth) + 2;
  const std::string bytes =
      FText.Line(line, static_cast<size_t>(firstColumn), static_cast<size_t>(columns));
  const QString text = Shown(bytes);
  const int64_t length = static_cast<int64_t>(FText.LineLength(line));

  // The part of this line inside the selection, in columns; the line end
  // counts as one more column when the selection goes on below.
  const auto [from, to] = Selection();
  int64_t selectedFrom = 0;
  int64_t selectedTo = 0;
  if (from != to && line >= from.Line && line <= to.Line) {
    selectedFrom = line == from.Line ? from.Column : 0;
    // length + 1 marks the line end as selected when the selection goes on below: a 5-character
    // line that is fully selected into the next line highlights 6 columns.
    selectedTo = line == to.Line ? to.Column : length + 1;
  }
  // Converted to columns on screen and clamped to the part of the line that is drawn.
  selectedFrom = std::clamp<int64_t>(selectedFrom - firstColumn, 0, columns);
  selectedTo = std::clamp<int64_t>(selectedTo - firstColumn, 0, columns);

  // shown can be less than the highlight's width at the end of a line, so the runs of text are
  // capped at shown while the highlight may reach one column beyond it.
  const int64_t shown = text.size();
  painter.setPen(palette().color(QPalette::Text));
  // Unselected text is drawn in the text colour; the highlight and the selected text in their own
  // colours follow.
  DrawRun(painter, bytes, text, 0, std::min(selectedFrom, shown), y);
  DrawRun(painter, bytes, text, std::min(selectedTo, shown), shown, y);
  if (selectedTo > selectedFrom) {
    painter.fillRect(QRectF(ColumnX(selectedFrom), y, (selectedTo - selectedFrom) * FCharWidth,
                            FLineHeight),
                     palette().color(QPalette::Highlight));
    painter.setPen(palette().color(QPalette::HighlightedText));
    DrawRun(painter, bytes, text, std::min(selectedFrom, shown), std::min(selectedTo, shown), y);
  }
}

// Draws the characters from to to at their columns. Glyphs that the font
// lacks come from other fonts with other widths; those are set one by one so
// that the columns stay aligned.
void TTagTextView::DrawRun(QPainter& painter, const std::string& bytes, const QString& text,
                           int64_t from, int64_t to, int y) const
{
  if (to <= from)
    return;
  const int baseline = y + FAscent;
  int64_t runStart = from;
  // Runs one step past to, so the last pending run is drawn at i == to. If bytes 0, 1 and 3 fit
  // and byte 2 does not, 0 to 1 is drawn as one run, 2 alone, and 3 as a run at the end.
  for (int64_t i = from; i <= to; ++i) {
    // bytes and text hold one character per byte, so the same i indexes both.
    if (i < to && FGlyphFits[static_cast<uint8_t>(bytes[static_cast<size_t>(i)])])
      continue;
    if (i > runStart)
      painter.drawText(QPointF(ColumnX(runStart), baseline), text.mid(runStart, i - runStart));
    if (i < to)
      painter.drawText(QPointF(ColumnX(i), baseline), QString(text[i]));
    runStart = i + 1;
  }
}

// --- Events ------------------------------------------------------------------

void TTagTextView::resizeEvent(QResizeEvent* event)
{
  QAbstractScrollArea::resizeEvent(event);
  // Both scroll ranges depend on the viewport's size.
  UpdateScrollBars();
}

void TTagTextView::changeEvent(QEvent* event)
{
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange)
    UpdateMetrics();
}

void TTagTextView::mousePressEvent(QMouseEvent* event)
{
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  // With Shift the anchor stays, so the click extends the existing selection.
  MoveCursor(PositionAt(event->position().toPoint()),
             event->modifiers().testFlag(Qt::ShiftModifier));
  // Lets a later mouse move extend the selection only after a press in this view.
  FSelecting = true;
}

void TTagTextView::mouseMoveEvent(QMouseEvent* event)
{
  if (!FSelecting || !(event->buttons() & Qt::LeftButton))
    return;
  // Dragging beyond the top or bottom scrolls the text a line at a time.
  const QPoint point = event->position().toPoint();
  if (point.y() < 0)
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  else if (point.y() >= viewport()->height())
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  MoveCursor(PositionAt(point), true);
}

void TTagTextView::mouseReleaseEvent(QMouseEvent* event)
{
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mouseReleaseEvent(event);
    return;
  }
  FSelecting = false;
}

// Selects the run of characters without blanks under the mouse.
void TTagTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
  if (event->button() != Qt::LeftButton || FText.LineCount() == 0)
    return;
  const QPoint point = event->position().toPoint();
  // Half a character to the left, so the rounding in PositionAt lands on the character under the
  // pointer rather than the boundary after it.
  const TPosition at = PositionAt(QPoint(point.x() - static_cast<int>(FCharWidth / 2), point.y()));
  const QString line = LineText(at.Line);
  int64_t from = std::min<int64_t>(at.Column, line.size());
  int64_t to = from;
  // A double-click on a blank selects nothing new.
  if (from < line.size() && IsBlank(line[from]))
    return;
  while (from > 0 && !IsBlank(line[from - 1]))
    --from;
  while (to < line.size() && !IsBlank(line[to]))
    ++to;
  Select({at.Line, from}, {at.Line, to});
}

void TTagTextView::keyPressEvent(QKeyEvent* event)
{
  // Handled before the cursor keys, so the standard copy and select-all shortcuts work while the
  // menu is closed.
  if (event == QKeySequence::Copy) {
    copy();
    return;
  }
  if (event == QKeySequence::SelectAll) {
    selectAll();
    return;
  }
  const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
  const bool wholeText = event->modifiers().testFlag(Qt::ControlModifier);
  const int64_t page = VisibleLineCount();
  TPosition to = FCursor;
  switch (event->key()) {
  case Qt::Key_Left:
    if (to.Column > 0)
      --to.Column;
    else if (to.Line > 0)
      to = {to.Line - 1, static_cast<int64_t>(FText.LineLength(to.Line - 1))};
    break;
  case Qt::Key_Right:
    if (to.Column < static_cast<int64_t>(FText.LineLength(to.Line)))
      ++to.Column;
    else if (to.Line + 1 < FText.LineCount())
      to = {to.Line + 1, 0};
    break;
  case Qt::Key_Up:
    // Up and Down keep the column number; Clamped then cuts it to the new line's length, and the
    // earlier column is not remembered.
    --to.Line;
    break;
  case Qt::Key_Down:
    ++to.Line;
    break;
  // A page key turns the page and takes the cursor along.
  case Qt::Key_PageUp:
    to.Line -= page;
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    break;
  case Qt::Key_PageDown:
    to.Line += page;
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    break;
  case Qt::Key_Home:
    to = wholeText ? TPosition{} : TPosition{to.Line, 0};
    break;
  case Qt::Key_End:
    // INT64_MAX is cut to the line's length by Clamped.
    to = wholeText ? End() : TPosition{to.Line, INT64_MAX};
    break;
  default:
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  MoveCursor(Clamped(to), extend);
  // Scrolls only after the cursor has moved and been clamped.
  EnsureVisible(FCursor);
}

void TTagTextView::contextMenuEvent(QContextMenuEvent* event)
{
  FMenu->popup(event->globalPos());
}

void TTagTextView::MoveCursor(TPosition to, bool extend)
{
  FCursor = Clamped(to);
  // Without extend the anchor follows the cursor, which clears the selection.
  if (!extend)
    FAnchor = FCursor;
  viewport()->update();
}

void TTagTextView::EnsureVisible(TPosition position)
{
  QScrollBar* vertical = verticalScrollBar();
  const int64_t lines = VisibleLineCount();
  // Scrolls the least needed to bring the line into view, at the top or at the bottom.
  if (position.Line < vertical->value())
    vertical->setValue(ClampedToInt(position.Line));
  else if (position.Line >= vertical->value() + lines)
    vertical->setValue(ClampedToInt(position.Line - lines + 1));

  QScrollBar* horizontal = horizontalScrollBar();
  // The page step is the number of whole visible columns set by UpdateScrollBars.
  const int64_t columns = horizontal->pageStep();
  if (position.Column < horizontal->value())
    horizontal->setValue(ClampedToInt(position.Column));
  else if (position.Column >= horizontal->value() + columns)
    horizontal->setValue(ClampedToInt(position.Column - columns + 1));
}
