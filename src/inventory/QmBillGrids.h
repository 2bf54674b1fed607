#pragma once
// The parts of a window that lists bills above the lines of the current one
// (the audit lists and the bill pickers): a query with its data source, a
// read-only list grid on it, the splitter between the two grids and the
// buttons of the bar above them.
#include "KipListColumns.h"

#include <QStyle>
#include <vector>

class QPushButton;
class QSplitter;
class QWidget;
class TKipGrid;
class TQmDataSource;
class TQmQuery;

// A query named name and its data source named sourceName, both owned by owner.
TQmQuery *NewListQuery(QWidget *owner, const char *name, const char *sourceName, TQmDataSource *&source);
// A list grid named name with columns over source.
TKipGrid *NewListGrid(QWidget *parent, const char *name, const std::vector<QmListColumn> &columns,
                      TQmDataSource *source);
// "Splitter1": the bills above (three parts of the height), the lines below (two).
QSplitter *NewBillSplitter(QWidget *parent, QWidget *bills, QWidget *lines);
// A bar button with the desktop theme's picture, else the style's.
QPushButton *NewBarButton(QWidget *parent, const char *name, const QString &caption, const char *themeIcon,
                          QStyle::StandardPixmap fallback);
