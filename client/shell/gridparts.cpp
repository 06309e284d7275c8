/*
 * Supplies the widgets and delegate that make up a TDataGrid, each keeping a pointer to the grid
 * and reading its state directly, including the search field and text and the fit-width flag.
 * TGridView adds type-ahead search, an empty-grid message, refitting on resize and shaded group
 * rows to a QTreeView. TGridHeader starts a drag that carries a column number once a pressed
 * section is pulled up off the header, and TGroupPanel accepts that drag to group by the column,
 * showing one chip per grouped column that ungroups it when clicked. TGridFooter draws the footer
 * texts aligned with the header's sections, and TGridDelegate paints cells with the grid's cell
 * styles.
 */
#include "gridparts.h"

#include "datagrid.h"
#include "gridmodel.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

const QString TGridHeader::kColumnMime = QStringLiteral("application/x-tessaro-grid-column");

TGridView::TGridView(TDataGrid *grid)
    : QTreeView(grid)
    , m_grid(grid)
{
}

void TGridView::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // Type-ahead is active only when a search field is set and neither Ctrl nor Alt is held, so
    // shortcuts keep working.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!m_grid->m_searchField.isEmpty() && plain) {
        // Backspace shortens the search and searches again unless nothing is left; either way it
        // is consumed. With no search text it falls through to clear and normal handling.
        if (event->key() == Qt::Key_Backspace && !m_grid->m_searchText.isEmpty()) {
            m_grid->m_searchText.chop(1);
            if (!m_grid->m_searchText.isEmpty())
                m_grid->incrementalSearch(m_grid->m_searchText);
            return;
        }
        if (!text.isEmpty() && text.at(0).isPrint()) {
            // The grid gets the extended text; this handler does not store it in m_searchText.
            m_grid->incrementalSearch(m_grid->m_searchText + text);
            return;
        }
    }
    // Any other key ends the current search before the view handles it.
    m_grid->m_searchText.clear();
    QTreeView::keyPressEvent(event);
}

void TGridView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    // Shown only when there are no top-level rows, centred 8 px below the top.
    if (model() && model()->rowCount() == 0 && !m_grid->emptyText().isEmpty()) {
        QPainter painter(viewport());
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop, m_grid->emptyText());
    }
}

void TGridView::resizeEvent(QResizeEvent *event)
{
    // Runs after the base class, so the refit reads the viewport's new width.
    QTreeView::resizeEvent(event);
    if (m_grid->m_fitWidth)
        m_grid->applyColumnState();
}

void TGridView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (m_grid->gridModel()->isGroupRow(index)) {
        // The whole row is shaded before the base class draws it in bold.
        painter->fillRect(option.rect, QColor(0xF0, 0xF0, 0xF0));
        QStyleOptionViewItem groupOption = option;
        groupOption.font.setBold(true);
        QTreeView::drawRow(painter, groupOption, index);
        return;
    }
    QTreeView::drawRow(painter, option, index);
}

TGridHeader::TGridHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsMovable(true);
    setSectionsClickable(true);
    setSortIndicatorShown(true);
    setHighlightSections(false);
    // Right clicks emit customContextMenuRequested instead of showing a default menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void TGridHeader::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms the drag-to-group gesture; any other button disarms it.
    m_pressed = event->button() == Qt::LeftButton ? logicalIndexAt(event->position().toPoint()) : -1;
    m_pressPos = event->position().toPoint();
    QHeaderView::mousePressEvent(event);
}

void TGridHeader::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging a column up off the header hands it to the group panel.
    if (m_pressed >= 0 && (event->buttons() & Qt::LeftButton) && event->position().y() < -height() / 2) {
        const int column = m_pressed;
        // Disarmed first so one press starts at most one drag.
        m_pressed = -1;
        QMouseEvent release(QEvent::MouseButtonRelease, m_pressPos, mapToGlobal(m_pressPos), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        // A synthetic release ends the header's own press handling, so no section move is left in
        // progress while the drag runs.
        QHeaderView::mouseReleaseEvent(&release);
        auto *mime = new QMimeData;
        mime->setData(kColumnMime, QByteArray::number(column));
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        // exec() blocks until the drop or cancel; the panel's drop handler does the grouping.
        drag->exec(Qt::MoveAction);
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

TGroupPanel::TGroupPanel(TDataGrid *grid)
    : QWidget(grid)
    , m_grid(grid)
{
    setAcceptDrops(true);
    setObjectName(QStringLiteral("grpGroupBox"));
}

QSize TGroupPanel::sizeHint() const
{
    return {200, fontMetrics().height() + 16};
}

// Shared by painting and clicking, so hits match what is drawn. Chips start at x = 6, are caption
// width plus 16 wide and 10 px apart; e.g. captions 50 and 30 px wide give chips at 6 (66 wide)
// and 82 (46 wide).
QList<QRect> TGroupPanel::chipRects() const
{
    QList<QRect> rects;
    int x = 6;
    const QList<int> grouped = m_grid->gridModel()->groupedColumns();
    for (int level = 0; level < grouped.size(); ++level) {
        const QString caption = m_grid->column(grouped[level]).shownCaption();
        const int w = fontMetrics().horizontalAdvance(caption) + 16;
        rects.append(QRect(x, 4, w, height() - 8));
        x += w + 10;
    }
    return rects;
}

void TGroupPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    const QList<int> grouped = m_grid->gridModel()->groupedColumns();
    if (grouped.isEmpty()) {
        painter.setPen(QColor(0xE0, 0xE0, 0xE0));
        painter.drawText(rect().adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, TDataGrid::groupByHint());
        return;
    }
    const QList<QRect> rects = chipRects();
    for (int i = 0; i < rects.size(); ++i) {
        painter.fillRect(rects[i], palette().button());
        painter.setPen(Qt::black);
        painter.drawRect(rects[i].adjusted(0, 0, -1, -1));
        painter.drawText(rects[i], Qt::AlignCenter, m_grid->column(grouped[i]).shownCaption());
    }
}

void TGroupPanel::mousePressEvent(QMouseEvent *event)
{
    // A click on a grouped column takes it out of the grouping.
    const QList<QRect> rects = chipRects();
    const QList<int> grouped = m_grid->gridModel()->groupedColumns();
    for (int i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(event->position().toPoint())) {
            // Chip i belongs to grouped[i], since both lists are in level order.
            m_grid->setColumnGroupIndex(grouped[i], -1);
            return;
        }
    }
}

void TGroupPanel::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(TGridHeader::kColumnMime))
        event->acceptProposedAction();
}

void TGroupPanel::dropEvent(QDropEvent *event)
{
    bool ok = false;
    // The payload must parse as a column number within the grid, or the drop is ignored.
    const int column = event->mimeData()->data(TGridHeader::kColumnMime).toInt(&ok);
    if (!ok || column < 0 || column >= m_grid->columnCount())
        return;
    // The dropped column joins as the last, innermost level.
    m_grid->setColumnGroupIndex(column, int(m_grid->gridModel()->groupedColumns().size()));
    event->acceptProposedAction();
}

TGridFooter::TGridFooter(TDataGrid *grid, QTreeView *view)
    : QWidget(grid)
    , m_grid(grid)
    , m_view(view)
{
    setObjectName(QStringLiteral("grdFooter"));
}

QSize TGridFooter::sizeHint() const
{
    return {200, fontMetrics().height() + 8};
}

void TGridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xEC, 0xEC, 0xEC));
    painter.setPen(QColor(0xB0, 0xB0, 0xB0));
    painter.drawLine(0, 0, width(), 0);
    painter.setPen(Qt::black);
    const QHeaderView *header = m_view->header();
    // Section positions are relative to the view's viewport; this shifts them into footer
    // coordinates, and sectionViewportPosition already allows for horizontal scrolling.
    const int offset = m_view->viewport()->mapTo(m_grid, QPoint(0, 0)).x() - x();
    for (int column = 0; column < m_grid->columnCount(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const QString text = m_grid->footerText(column);
        if (text.isEmpty())
            continue;
        // Texts are inset 3 px on each side and right-aligned in their section; hidden and empty
        // columns were skipped above.
        const QRect cell(offset + header->sectionViewportPosition(column) + 3, 0, header->sectionSize(column) - 6, height());
        painter.drawText(cell, Qt::AlignVCenter | Qt::AlignRight, text);
    }
}

TGridDelegate::TGridDelegate(TDataGrid *grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{
}

void TGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TGridModel *model = m_grid->gridModel();
    const int sourceRow = model->sourceRow(index);
    QStyleOptionViewItem styled = option;
    // Group rows skip cell styling and only turn bold.
    if (sourceRow < 0) {
        styled.font.setBold(true);
        QStyledItemDelegate::paint(painter, styled, index);
        return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    // Odd rows count as alternate, by row within the parent.
    const TCellStyle style = m_grid->cellStyle(sourceRow, index.column(), selected, index.row() % 2 == 1);
    if (selected) {
        // When selected, the style's colours replace the highlight colours, falling back to light
        // blue and black.
        styled.palette.setColor(QPalette::Highlight, style.background.isValid() ? style.background : QColor(0x88, 0xC4, 0xFF));
        styled.palette.setColor(QPalette::HighlightedText, style.text.isValid() ? style.text : QColor(Qt::black));
    } else {
        // The background is filled before the default painting, which then draws the text over it.
        if (style.background.isValid())
            painter->fillRect(option.rect, style.background);
        if (style.text.isValid())
            styled.palette.setColor(QPalette::Text, style.text);
    }
    if (style.bold)
        styled.font.setBold(true);
    QStyledItemDelegate::paint(painter, styled, index);
}
