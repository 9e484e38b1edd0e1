// The read-only text of the text page. It paints only the lines in sight, so
// that a tag of many megabytes shows at once: the lines come from a TTagText
// as they are needed. Scrolling, selecting with mouse and keyboard, copying
// and selecting all work as in any read-only text box; there is no word wrap.
#pragma once

#include "text/TagText.h"

#include <QAbstractScrollArea>

#include <array>
#include <cstdint>
#include <string>

class QMenu;

class TTagTextView : public QAbstractScrollArea {
  Q_OBJECT

public:
  // A place in the text: a line and a column of it, 0 to its length.
  struct TPosition {
    int64_t Line = 0;
    int64_t Column = 0;
    friend auto operator<=>(const TPosition&, const TPosition&) = default;
  };

  explicit TTagTextView(QWidget* parent = nullptr);

  // Shows the text from its first line, with nothing selected.
  void SetText(TTagText text);
  const TTagText& Text() const { return FText; }
  void clear() { SetText({}); }

  // Line i as shown.
  QString LineText(int64_t i) const;
  // Every line, joined by line feeds. For small texts: it builds the whole text.
  QString toPlainText() const;

  bool HasSelection() const { return FAnchor != FCursor; }
  QString SelectedText() const;
  void Select(TPosition from, TPosition to);
  void selectAll();
  void copy() const;

  // Where the character at the point of the viewport lies, clamped to the text.
  TPosition PositionAt(const QPoint& point) const;
  int64_t FirstVisibleLine() const;
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  void UpdateMetrics();
  void UpdateScrollBars();
  int VisibleLineCount() const;
  // Left edge of a column counted from the first column in sight.
  qreal ColumnX(int64_t column) const;
  void PaintLine(QPainter& painter, int64_t line, int y) const;
  void DrawRun(QPainter& painter, const std::string& bytes, const QString& text, int64_t from,
               int64_t to, int y) const;
  QString SelectedTextBetween(TPosition from, TPosition to) const;
  void MoveCursor(TPosition to, bool extend);
  void EnsureVisible(TPosition position);
  TPosition Clamped(TPosition position) const;
  TPosition End() const;
  std::pair<TPosition, TPosition> Selection() const;

  TTagText FText;
  TPosition FAnchor;
  TPosition FCursor;
  bool FSelecting = false;
  int FLineHeight = 1;
  qreal FCharWidth = 1;
  int FAscent = 0;
  // True where the font draws the glyph itself, one column wide; other
  // glyphs are drawn one by one into their columns.
  std::array<bool, 256> FGlyphFits{};
  QMenu* FMenu = nullptr;
};
