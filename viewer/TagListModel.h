// The rows of the tag list: one per tag of the movie, in the order the list
// shows them. A row refers to its tag; the movie owns the tags, so the rows
// must be cleared before the movie replaces or releases them.
#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <memory>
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
  void Fill(const std::vector<TSWfTag*>& tags);
  void Clear();
  // Orders the rows by the column (ColIndex at first); rows it finds equal
  // keep file order, in either order. Selection and current row stay with
  // their tags. The column and order also hold for every later Fill.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  // The order of the sort column: negative puts T1 before T2, zero when the
  // column finds them equal. By position, by tag name (CompareTagNames), or
  // by body length as an unsigned number.
  int Compare(const TSWfTag& T1, const TSWfTag& T2) const;

  TSWfTag* Tag(int row) const;
  // The size column shows the length a tag's body had when its row was made;
  // this brings it up to date after the body changed. The row keeps its place.
  void RefreshBufferSize(int row);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

private:
  struct TRow {
    TSWfTag* Tag;
    int32_t Position;     // in the movie's list of tags
    uint32_t BufferSize;  // as shown
  };

  void SortRows();

  std::vector<TRow> FRows;
  int FSortColumn = ColIndex;
  Qt::SortOrder FSortOrder = Qt::AscendingOrder;
};
