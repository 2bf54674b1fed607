/*
 * Builds the parts of a window that lists bills above the lines of the current bill. NewListQuery
 * creates a query and a data source, both owned by owner, and binds the source to the query. It
 * hands the source back through its reference parameter. NewListGrid then sets up a grid's columns
 * and binds the grid to that source, so the query and its source must exist before the grid.
 * NewBillSplitter stacks the two grids, and NewBarButton makes the buttons of the bar above them.
 */
#include "QmBillGrids.h"

#include "KipGrid.h"
#include "QmDataSet.h"

#include <QPushButton>
#include <QSplitter>

TQmQuery *NewListQuery(QWidget *owner, const char *name, const char *sourceName, TQmDataSource *&source)
{
    auto *query = new TQmQuery(owner);
    query->setObjectName(QString::fromLatin1(name));
    source = new TQmDataSource(owner);
    source->setObjectName(QString::fromLatin1(sourceName));
    // Binding the source to the query is what lets a grid given this source show the query's rows.
    source->SetDataSet(query);
    return query;
}

TKipGrid *NewListGrid(QWidget *parent, const char *name, const std::vector<QmListColumn> &columns,
                      TQmDataSource *source)
{
    auto *grid = new TKipGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    // The columns are set up before the data source is attached.
    SetupListGrid(grid, columns);
    grid->setDataSource(source);
    return grid;
}

QSplitter *NewBillSplitter(QWidget *parent, QWidget *bills, QWidget *lines)
{
    auto *splitter = new QSplitter(Qt::Vertical, parent);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    // Neither grid can be dragged down to zero height.
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(bills);
    splitter->addWidget(lines);
    // Index 0 is the bills grid and index 1 the lines grid, as added above, so extra height is
    // shared 3:2 between them.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    return splitter;
}

QPushButton *NewBarButton(QWidget *parent, const char *name, const QString &caption, const char *themeIcon,
                          QStyle::StandardPixmap fallback)
{
    // If the desktop theme has no icon under themeIcon, the style's standard pixmap is used
    // instead.
    auto *b = new QPushButton(
        QIcon::fromTheme(QString::fromLatin1(themeIcon), parent->style()->standardIcon(fallback)), caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Without this, the button could become the default button when it has focus, and Enter in a
    // dialog would press it.
    b->setAutoDefault(false);
    b->setMinimumHeight(30);
    return b;
}
