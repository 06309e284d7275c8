/*
 * Declares the widgets that make up one TDataGrid. Every one except the header is built from a
 * TDataGrid pointer and keeps it, so they all read the same grid's state instead of holding their
 * own. A drag started from a header section carries kColumnMime data, which the group panel
 * receives through its drag-enter and drop handlers. The footer is given the tree view as well as
 * the grid.
 */
#pragma once

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QWidget>

class TDataGrid;

// The pieces of TDataGrid: its tree view, header, group panel, footer and cell painter.

class TGridView : public QTreeView
{
    Q_OBJECT
public:
    explicit TGridView(TDataGrid *grid);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TDataGrid *m_grid;
};

// A header whose sections can be dragged up onto the group panel.
class TGridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit TGridHeader(QWidget *parent = nullptr);
    // MIME type that the header's drag and the group panel's drop must agree on.
    static const QString kColumnMime;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // Section found at the last press, -1 before any. Together with m_pressPos it lets
    // mouseMoveEvent decide whether to start a drag.
    int m_pressed = -1;
    QPoint m_pressPos;
};

class TGroupPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TGroupPanel(TDataGrid *grid);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QList<QRect> chipRects() const;
    TDataGrid *m_grid;
};

class TGridFooter : public QWidget
{
    Q_OBJECT
public:
    TGridFooter(TDataGrid *grid, QTreeView *view);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TDataGrid *m_grid;
    QTreeView *m_view;
};

class TGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TGridDelegate(TDataGrid *grid);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TDataGrid *m_grid;
};
