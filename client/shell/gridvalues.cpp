// The values of a grid: reading cells, ordering them, and the footer and group summaries.
#include "gridmodel.h"

#include "displayformat.h"

#include <QDateTime>

// Reads through the model by field name, so a field outside the grid's columns can still be found.
QVariant TGridRecord::value(const QString &field) const
{
    return m_model->fieldValue(m_row, field);
}

// Orders two values. Nulls and invalid values come first and equal each other, numbers compare
// numerically, and dates and date-times compare as date-times. Any other pair compares as
// case-insensitive text.
int CompareGridValues(const QVariant &a, const QVariant &b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull && bNull)
        return 0;
    if (aNull || bNull)
        return aNull ? -1 : 1;
    if (DisplayFormat::isNumeric(a) && DisplayFormat::isNumeric(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int ta = a.metaType().id();
    const int tb = b.metaType().id();
    if ((ta == QMetaType::QDate || ta == QMetaType::QDateTime) && (tb == QMetaType::QDate || tb == QMetaType::QDateTime)) {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

QVariant TGridModel::value(int sourceRow, int column) const
{
    if (!m_source || column < 0 || column >= m_sourceColumn.size() || m_sourceColumn[column] < 0)
        return QVariant();
    // EditRole gives the raw value, which displayText formats separately; a grid column with no
    // source column reads as invalid.
    return m_source->data(m_source->index(sourceRow, m_sourceColumn[column]), Qt::EditRole);
}

QVariant TGridModel::fieldValue(int sourceRow, const QString &field) const
{
    // A grid column wins. Otherwise the first source section whose field name, or caption when it
    // has none, matches case-insensitively is used.
    const int column = columnOfField(field);
    if (column >= 0)
        return value(sourceRow, column);
    if (!m_source)
        return QVariant();
    for (int section = 0; section < m_source->columnCount(); ++section) {
        QString name = m_source->headerData(section, Qt::Horizontal, FieldNameRole).toString();
        if (name.isEmpty())
            name = m_source->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return m_source->data(m_source->index(sourceRow, section), Qt::EditRole);
    }
    return QVariant();
}

QString TGridModel::displayText(int sourceRow, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return QString();
    return DisplayFormat::format(value(sourceRow, column), m_columns[column].displayFormat);
}

QVariant TGridModel::summaryValue(int column, TSummaryKind kind, const QList<int> &rows) const
{
    double sum = 0;
    int count = 0;
    QVariant low;
    QVariant high;
    for (int r : rows) {
        const QVariant v = value(r, column);
        // Null values are skipped entirely. The rest are counted even when not numeric, but only
        // numeric ones add to the sum: values 4, null, "x" and 6 give count 3, sum 10 and average
        // 3.33.
        if (!v.isValid() || v.isNull())
            continue;
        ++count;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok)
            sum += d;
        if (!low.isValid() || CompareGridValues(v, low) < 0)
            low = v;
        if (!high.isValid() || CompareGridValues(v, high) > 0)
            high = v;
    }
    switch (kind) {
    case TSummaryKind::Sum: return sum;
    case TSummaryKind::Count: return count;
    // With no non-null values Sum gives 0, but Average gives an invalid value, which summaryText
    // turns into empty text.
    case TSummaryKind::Average: return count > 0 ? QVariant(sum / count) : QVariant();
    case TSummaryKind::Min: return low;
    case TSummaryKind::Max: return high;
    case TSummaryKind::None: break;
    }
    return QVariant();
}

QString TGridModel::summaryText(int column, const TGridSummary &summary, const QList<int> &rows) const
{
    if (summary.kind == TSummaryKind::None || column < 0 || column >= m_columns.size())
        return QString();
    const QVariant result = summaryValue(column, summary.kind, rows);
    if (!result.isValid())
        return QString();
    QString pattern = summary.format;
    // A count falls back to no pattern instead of the column's display format.
    if (pattern.isEmpty() && summary.kind != TSummaryKind::Count)
        pattern = m_columns[column].displayFormat;
    return DisplayFormat::format(result, pattern);
}

QString TGridModel::footerText(int column) const
{
    // A column with no footer text gives an empty string.
    return m_footerTexts.value(column);
}

int TGridModel::dataRowCount() const
{
    return int(m_allRows.size());
}
