// The rows of the tag list: one per tag of the movie, in the order the list
// shows them. A row holds what it shows (position, code, body size) and
// refers to nothing, so the movie may change or go while rows are shown.
#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class TSWfTag;

// The name order of the list: letters a to z count as A to Z and nothing else
// changes, bytes compare unsigned, and a name that is the start of another
// comes first. Negative, zero or positive like strcmp.
int CompareTagNames(std::string_view name1, std::string_view name2);

class TTagListModel : public QAbstractTableModel {
  Q_OBJECT

public:
  enum TColumn { ColIndex, ColTagName, ColBufferSize, ColumnCount };

  explicit TTagListModel(QObject* parent = nullptr);

  // One row per tag, sorted at once by the last sort's column and order.
  void Fill(std::span<const TSWfTag> tags);
  void Clear();
  // Orders the rows by the column (ColIndex at first); rows it finds equal
  // keep file order, in either order. Selection and current row stay with
  // their tags. The column and order also hold for every later Fill.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  // The order of the sort column: negative puts T1 before T2, zero when the
  // column finds them equal. By position, by tag name (CompareTagNames), or
  // by body length as an unsigned number.
  int Compare(const TSWfTag& T1, const TSWfTag& T2) const;

  // The position in the movie's list of the tag the row shows; -1 for no
  // row.
  int32_t Position(int row) const;
  // The size column shows the length a tag's body had when its row was made;
  // this shows the length it has now, after the body changed. The row keeps
  // its place.
  void RefreshBufferSize(int row, uint32_t bodyLength);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

private:
  struct TRow {
    int32_t Position;     // in the movie's list of tags
    uint32_t BufferSize;  // as shown
    uint16_t TagCode;
  };

  static TRow RowOf(const TSWfTag& tag);
  // Compare for rows.
  int CompareRows(const TRow& R1, const TRow& R2) const;
  void SortRows();

  std::vector<TRow> FRows;
  int FSortColumn = ColIndex;
  Qt::SortOrder FSortOrder = Qt::AscendingOrder;
};
