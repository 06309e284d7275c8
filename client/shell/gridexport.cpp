/*
 * Writes the grid's shown columns and rows to an .xlsx file with libxlsxwriter, first into a
 * uniquely named staging file in the target's folder and then renamed over the target. Workbook
 * owns the libxlsxwriter handle, closing it on destruction unless close() was called, and caches
 * one number format per pattern. ExportGridToSpreadsheet writes a bold caption row, then one sheet
 * row per shown row: group rows as one bold text cell, data rows cell by cell with the value's own
 * spreadsheet type. Only after close() succeeds is the staging file renamed, so every failure
 * returns before the target is touched.
 */
#include "gridexport.h"

#include "datagrid.h"
#include "displayformat.h"
#include "gridmodel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cstdio>

namespace {

// Converts grid column widths in pixels to spreadsheet widths in characters, e.g. a 140 px column
// becomes 20 characters.
constexpr double kPixelsPerCharacter = 7.0;

class Workbook
{
public:
    // workbook_new can return null; callers check get() before using the workbook.
    explicit Workbook(const QString &path)
        : m_book(workbook_new(QFile::encodeName(path).constData()))
    {
    }
    // Closes only a workbook that close() has not already closed, so a handle is never closed
    // twice.
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    lxw_workbook *get() const { return m_book; }
    // Nulls the handle after closing so the destructor does nothing; the result tells whether the
    // file was written.
    lxw_error close()
    {
        const lxw_error result = workbook_close(m_book);
        m_book = nullptr;
        return result;
    }

    // An empty pattern yields null, which libxlsxwriter treats as the default format. Formats
    // belong to the workbook, and the cache keeps a sheet with thousands of cells of one pattern
    // down to a single format object.
    lxw_format *numberFormat(const QString &pattern)
    {
        if (pattern.isEmpty())
            return nullptr;
        auto it = m_formats.constFind(pattern);
        if (it != m_formats.constEnd())
            return it.value();
        lxw_format *format = workbook_add_format(m_book);
        const QByteArray spec = pattern.toUtf8();
        format_set_num_format(format, spec.constData());
        m_formats.insert(pattern, format);
        return format;
    }

private:
    lxw_workbook *m_book;
    QHash<QString, lxw_format *> m_formats;
};

// Milliseconds are folded into the fractional seconds, e.g. 12 s and 250 ms become 12.25.
lxw_datetime toLxw(const QDateTime &moment)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    return lxw_datetime{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

} // namespace

bool ExportGridToSpreadsheet(const TDataGrid &grid, const QString &fileName, QString *error)
{
    // Stores the reason only when the caller passed somewhere to put it, and always yields false
    // so each failure is one return.
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QFileInfo target(fileName);
    // Written beside the target first, so a failed export leaves an existing file as it was.
    QTemporaryFile staging(target.absoluteDir().filePath(QStringLiteral(".export-XXXXXX.xlsx")));
    // The staging file is opened only to reserve a unique name, then closed so libxlsxwriter can
    // write that path itself; until autoremove is turned off, every early return deletes it.
    if (!staging.open())
        return fail(QStringLiteral("cannot write in ") + target.absolutePath() + QStringLiteral(" : ") + staging.errorString());
    staging.close();

    Workbook book(staging.fileName());
    if (!book.get())
        return fail(QStringLiteral("cannot create workbook"));
    // A null name gives the sheet libxlsxwriter's default name.
    lxw_worksheet *sheet = workbook_add_worksheet(book.get(), nullptr);
    lxw_format *bold = workbook_add_format(book.get());
    format_set_bold(bold);

    const TGridModel *model = grid.gridModel();
    const QList<int> columns = grid.shownColumns();
    for (int i = 0; i < columns.size(); ++i) {
        const TGridColumn &column = grid.column(columns[i]);
        worksheet_write_string(sheet, 0, lxw_col_t(i), column.shownCaption().toUtf8().constData(), bold);
        // Widths below 4 characters are raised to 4 so narrow columns stay readable.
        worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), qMax(4.0, grid.columnWidth(columns[i]) / kPixelsPerCharacter), nullptr);
    }
    lxw_row_t row = 1;
    for (const TDataGrid::ShownRow &shown : grid.shownRows()) {
        // A negative source row marks a group row: its text goes in the first column and no other
        // cells are written.
        if (shown.sourceRow < 0) {
            worksheet_write_string(sheet, row++, 0, shown.groupText.toUtf8().constData(), bold);
            continue;
        }
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant value = model->value(shown.sourceRow, columns[i]);
            const QString pattern = grid.column(columns[i]).displayFormat;
            const lxw_col_t col = lxw_col_t(i);
            const int type = value.metaType().id();
            // Empty values leave the cell blank rather than writing an empty string.
            if (!value.isValid() || value.isNull())
                continue;
            if (DisplayFormat::isNumeric(value)) {
                worksheet_write_number(sheet, row, col, value.toDouble(),
                                       book.numberFormat(DisplayFormat::spreadsheetFormat(pattern)));
            } else if (type == QMetaType::QDate || type == QMetaType::QDateTime) {
                // A plain date becomes midnight of that day. The column's display format is used
                // only when it is a date pattern, otherwise a day-month-year pattern, with the
                // time for date-times.
                const QDateTime moment = type == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
                lxw_datetime when = toLxw(moment);
                const QString sheetPattern = DisplayFormat::isDatePattern(pattern)
                                                 ? DisplayFormat::spreadsheetFormat(pattern)
                                                 : (type == QMetaType::QDate ? QStringLiteral("dd-mm-yyyy")
                                                                             : QStringLiteral("dd-mm-yyyy hh:mm:ss"));
                worksheet_write_datetime(sheet, row, col, &when, book.numberFormat(sheetPattern));
            } else if (type == QMetaType::Bool) {
                worksheet_write_boolean(sheet, row, col, value.toBool(), nullptr);
            } else {
                // Any other type is written as the text the grid shows for that cell.
                worksheet_write_string(sheet, row, col, model->displayText(shown.sourceRow, columns[i]).toUtf8().constData(), nullptr);
            }
        }
        ++row;
    }
    const lxw_error closed = book.close();
    // libxlsxwriter writes the file at close, so errors that occur while writing surface here.
    if (closed != LXW_NO_ERROR)
        return fail(QString::fromUtf8(lxw_strerror(closed)));
    // rename() replaces an existing file in one step.
    if (std::rename(QFile::encodeName(staging.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return fail(QStringLiteral("cannot write ") + target.absoluteFilePath());
    // After the rename the staging name no longer exists, so the temporary file must not try to
    // remove it.
    staging.setAutoRemove(false);
    return true;
}
