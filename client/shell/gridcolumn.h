#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

#include <functional>

class TGridModel;

enum class TSummaryKind { None, Sum, Count, Average, Min, Max };

struct TGridSummary {
    TSummaryKind kind = TSummaryKind::None;
    QString format;   // display format of the result; the column's own format when empty
};

// One column of a grid, declared by a screen as data.
struct TGridColumn {
    QString field;          // bound field of the dataset model (found without regard to case)
    QString caption;        // the field name is shown when empty
    bool visible = true;
    int width = 100;
    QString displayFormat;  // see DisplayFormat
    int groupIndex = -1;    // grouped by this column at that level; -1 when not grouped
    int sortOrder = 0;      // 0 none, 1 ascending, 2 descending
    int sortIndex = 0;      // order among the sorted columns
    TGridSummary footer;
    TGridSummary groupSummary;

    QString shownCaption() const { return caption.isEmpty() ? field : caption; }
};

// How a cell is painted; an invalid colour keeps the grid's own.
struct TCellStyle {
    QColor background;
    QColor text;
    bool bold = false;
};

// One data row as seen by a colour rule: its values looked up by field name.
class TGridRecord
{
public:
    TGridRecord(const TGridModel *model, int sourceRow) : m_model(model), m_row(sourceRow) {}
    QVariant value(const QString &field) const;
    int sourceRow() const { return m_row; }

private:
    const TGridModel *m_model;
    int m_row;
};

// A colour rule paints cells of data rows; rules run in the order they were added and later
// rules paint over earlier ones. `field` is the column's field, `selected` the row's state.
using TColorRule = std::function<void(const TGridRecord &record, const QString &field, bool selected, TCellStyle &style)>;
