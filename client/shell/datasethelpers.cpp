/*
 * Wraps dataset and grid operations so that a failure becomes a local-log line and a false result:
 * check turns a refused operation into an exception, and each helper catches it. Work on the rows
 * runs inside SuspendedDisplay, which disables the dataset's views for its scope and enables them
 * again on every exit path.
 */
#include "datasethelpers.h"

#include "abstractdataset.h"
#include "datagrid.h"
#include "displayformat.h"
#include "locallog.h"

#include <QTreeView>

#include <exception>
#include <stdexcept>

namespace {

// Resumes the views however the work ends.
class SuspendedDisplay
{
public:
    explicit SuspendedDisplay(AbstractDataSet *dataset) : m_dataset(dataset) { m_dataset->disableControls(); }
    // A destructor may run during unwinding, so a failure to resume is swallowed rather than
    // thrown.
    ~SuspendedDisplay()
    {
        try {
            m_dataset->enableControls();
        } catch (...) {
        }
    }
    SuspendedDisplay(const SuspendedDisplay &) = delete;
    SuspendedDisplay &operator=(const SuspendedDisplay &) = delete;

private:
    AbstractDataSet *m_dataset;
};

QString text(const std::exception &e)
{
    return QString::fromLocal8Bit(e.what());
}

// A refused operation becomes a failure carrying the dataset's reason.
void check(bool done, const AbstractDataSet &dataset)
{
    if (!done)
        throw std::runtime_error(dataset.lastError().toStdString());
}

// Numbers compare as doubles, so 5 and 5.0 match; other values compare as text, and a null current
// value never matches.
bool sameValue(const QVariant &current, const QVariant &wanted)
{
    if (DisplayFormat::isNumeric(current) && DisplayFormat::isNumeric(wanted))
        return current.toDouble() == wanted.toDouble();
    return !current.isNull() && current.toString() == wanted.toString();
}

} // namespace

void FocusQuantumGrid(TDataGrid *grid, bool goToFirst, bool selectFocused)
{
    try {
        if (!grid)
            throw std::invalid_argument("no grid");
        QTreeView *view = grid->view();
        // Only a visible, enabled view takes the focus; the row moves below run either way.
        if (view->isVisible() && view->isEnabled())
            view->setFocus(Qt::OtherFocusReason);
        if (goToFirst)
            grid->focusFirstDataRow();
        if (selectFocused)
            grid->selectFocusedRow();
    } catch (const std::exception &e) {
        WriteLocalLog(QStringLiteral("FocusQuantumGrid : ") + text(e));
    }
}

bool DataSetActive(const AbstractDataSet *dataset)
{
    try {
        return dataset && dataset->isActive() && dataset->recordCount() > 0;
    } catch (const std::exception &e) {
        WriteLocalLog(QStringLiteral("DataSetActive : ") + text(e));
        return false;
    }
}

bool RefreshDataSet(AbstractDataSet *dataset)
{
    try {
        if (!dataset)
            throw std::invalid_argument("no dataset");
        // Closing first means open always starts from a closed dataset and reads the rows again.
        SuspendedDisplay suspended(dataset);
        if (dataset->isActive())
            dataset->close();
        check(dataset->open(), *dataset);
        return true;
    } catch (const std::exception &e) {
        WriteLocalLog(QStringLiteral("RefreshDataSet : ") + text(e));
        return false;
    }
}

bool LocateRecord(AbstractDataSet *dataset, const QString &field, const QVariant &value, int option)
{
    if (!DataSetActive(dataset))
        return false;
    try {
        // The current row is checked first, so a match there needs no locate and no suspension of
        // the views.
        if (sameValue(dataset->fieldValue(field), value))
            return true;
        SuspendedDisplay suspended(dataset);
        // Option 0 asks for case-insensitive matching; every call is a prefix match.
        return dataset->locate(field, value, option == 0, true);
    } catch (const std::exception &e) {
        WriteLocalLog(QStringLiteral("LocateRecord : ") + text(e));
        return false;
    }
}

bool DataSetFilter(AbstractDataSet *dataset, const QString &filter, bool on, bool force)
{
    try {
        if (!dataset)
            throw std::invalid_argument("no dataset");
        // When not forced, the work is skipped only when a filter is on and its text equals the
        // new one.
        if (force || !dataset->isFiltered() || dataset->filterText() != filter) {
            SuspendedDisplay suspended(dataset);
            // The filter is turned off before its text changes; if the new text is refused, the
            // filter stays off and the call answers false.
            dataset->setFiltered(false);
            if (on) {
                check(dataset->setFilterText(filter), *dataset);
                dataset->setFiltered(true);
            }
        }
        return true;
    } catch (const std::exception &e) {
        WriteLocalLog(QStringLiteral("DataSetFilter exception : FILTER = ") + filter + QStringLiteral(" : ") + text(e));
        return false;
    }
}

QString CapitalizeFirst(const QString &text)
{
    // Lowers everything first, so "hELLO wORLD" becomes "Hello world".
    QString result = text.toLower();
    if (!result.isEmpty())
        result[0] = result[0].toUpper();
    return result;
}
