#pragma once
// The catalogue browser: every product of QmSpjk in a list narrowed by the
// classification tree and the find box, with the product editor behind add,
// copy, modify and view, a guarded delete, the list's report and the
// dictionary window. The same window, set up differently (caption, layout
// file, tool bar, help page), is the shortage register's product browser.
#include "QmModal.h"
#include "QmProductPane.h"

#include <QStringList>

class QAction;
class QToolBar;
class QToolButton;
class TKipDBNavigator;

// What makes one catalogue browser.
struct TQmCatalogueSetup
{
    QString objectName;
    QString caption;
    QString layoutFile;
    TQmClassTree *classTree = nullptr;   // the window class's mode, for the run
    // The tool bar, left to right: action objectNames, "|" for a separator and
    // "PrintMenu" for the drop-down "打印功能".
    QStringList toolBar;
    // Add, modify, copy, view (also the double click) and delete work.
    bool editing = true;
    // The entries of "打印功能" print the list as report printId.
    bool printing = true;
    QString printId;
    QString printAlias;
    QString helpId, helpTitle;
    // A failure to save the layout at closing is only logged ("记录窗口元素失败"
    // + caption); otherwise it reaches the error box. The window closes either way.
    bool logCloseFailure = false;
};

// The product catalogue "商品档案".
const TQmCatalogueSetup &YpjkSetup();

// Opens the catalogue browser maximised and returns when it has closed; the
// product lists of the windows still open then read the catalogue again.
void ShowYpjk();

class TFrmQmypjk : public TFrmQmModal, public TQmProductPaneParts
{
    Q_OBJECT
public:
    explicit TFrmQmypjk(const TQmCatalogueSetup &setup = YpjkSetup(), QWidget *parent = nullptr);

    const TQmCatalogueSetup &Setup() const { return m_setup; }

    TQmProductPane *Pane;

    QToolBar *ToolBar1;
    QToolButton *BtnPrintMenu;   // "打印功能"
    TKipDBNavigator *DBNavigator;   // first, prior, next, last

    QAction *ActAdd, *ActMod, *ActCopy, *ActShow, *Actdel, *ActRef, *ActBaseData;
    QAction *ActPrintDesign, *ActShowPrint, *ActPrint, *ActFindAll, *ActExit;

    void ActAddExecute();
    void ActModExecute();
    void ActCopyExecute();
    void ActShowExecute();
    void ActdelExecute();
    void ActRefExecute();
    void ActBaseDataExecute();
    void ActPrintDesignExecute();
    void ActShowPrintExecute();
    void ActPrintExecute();
    void ActFindAllExecute();

protected:
    // An action of the window (an own one of a derived window too), named for
    // the tool bar list.
    QAction *AddAction(const char *name, const QString &caption);
    // The product editor in mode on the list.
    void EditProduct(const QString &mode);

    void PrepareShow() override;
    void FormShow() override;
    void FormClose() override;

private:
    void buildToolBar();
    void updateActions();

    TQmCatalogueSetup m_setup;
};
