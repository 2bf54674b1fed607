#pragma once
// The product pane: a list of products (or stock batches) that a window reads
// from its own query, with a find box above it and a classification tree
// beside it that narrows the list to one category, dosage form, pharmacological
// class, unit or shelf. The catalogue browsers show it as their whole window;
// the bill entry windows, the stock split and the counter sale take the
// current row from it into a bill (RowTaken) and put their bill above it
// (SetUpperWidget), so the tree runs down the window's whole left side.
//
// A window prepares the pane once (Prepare: the query, the layout file with
// its column widths and options, the tree) and saves it when it closes
// (SaveLayout). Every pane reads its list again when the catalogue changed in
// this program (QmCatalogueNotice). The classification mode lives per window class for the run
// (TQmClassTree), and in the layout file between runs.
#include "QmColumnsWdith.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TKipFindBox;
class TKipGrid;
class TQmDataSource;
class TQmQuery;

// ClassTreeMode and ClassTreeField of one window class: a static object of
// the class, so the mode outlives each window for the rest of the run.
struct TQmClassTree
{
    QString Mode = QStringLiteral("1");   // "1".."5"
    QString Field;                        // the column the tree filters on
};

struct TQmProductPaneColumn
{
    QString field;
    QString caption;
    int width = 80;
    bool visible = true;
};

// What a window decides about its pane.
struct TQmProductPaneSetup
{
    QString sql;                                  // the product query, run as it stands
    std::vector<TQmProductPaneColumn> columns;
    // The tree groups the stock rows joined to the catalogue (panes that list
    // one row per batch) instead of the catalogue.
    bool treeOverStock = false;
    TQmClassTree *classTree = nullptr;            // the window class's; required
    const TQmLayoutKind *layoutKind = &QmColumnsWdith_c;
    QString layoutFile;                           // in XmlPath
    // CBPH as the window designs it: checked filters, unchecked locates. The
    // design caption (empty: the caption of the state) stands until the box
    // is switched or the stored option sets filtering.
    bool filterChecked = true;
    QString filterDesignCaption;
    QString filterCaption = QStringLiteral("过滤模式");
    QString locateCaption = QStringLiteral("定位模式");
    QString modeShowCaption = QStringLiteral("模式窗口(&W)");   // CBMode and ActModeShow
    QString findCaption = QStringLiteral("查找档案");
    // Enter in the find text or the list takes the current row (a double
    // click always does).
    bool enterTakesRow = true;
};

class TQmProductPane;

// The pane's parts under their own names, for a window that composes the
// pane and is driven by them (the catalogue, the bill windows).
struct TQmProductPaneParts
{
    TQmQuery *QryYp = nullptr;
    TKipGrid *SgYp = nullptr;
    QFrame *PLSelf = nullptr;
    QTreeWidget *TreeYp = nullptr;
    QComboBox *CbField = nullptr;
    QLineEdit *EdFindText = nullptr;
    QCheckBox *CBPH = nullptr;
    QCheckBox *CBMode = nullptr;
    QLabel *LbCount = nullptr;
    QAction *ActMode = nullptr;
    QAction *ActModeShow = nullptr;

    void TakePartsOf(const TQmProductPane &pane);
};

class TQmProductPane : public QWidget
{
    Q_OBJECT
public:
    explicit TQmProductPane(const TQmProductPaneSetup &setup, QWidget *parent = nullptr);
    ~TQmProductPane() override;

    // Opens the query and the layout file, builds the tree for the stored
    // mode and applies the stored options (tree shown, filter mode, find
    // field). Failures reach the caller as the layout kind lets them.
    void Prepare();
    // While SaveGridLayouts: stores whether the tree shows, the filter mode and
    // the find field, then the column widths and the mode. Failures reach the
    // caller as the layout kind lets them.
    void SaveLayout();

    // "记录条数: " and the rows the query shows now. The label follows every
    // change of the query by itself (opening, adding, deleting, filtering).
    void ShowRecordCount();
    // Fills the tree for classification mode 1..5 and sets the class's
    // ClassTreeField; any other mode changes nothing. A hidden tree is
    // filled when it is shown.
    void FillClassTree(int Mode);
    // The mode picker; a different mode chosen is stored and the tree rebuilt.
    void ChooseClassMode();
    // Builds the tree of the current mode again (the products changed); the
    // node that was chosen stays chosen while its value is still there.
    void RefreshClassTree();
    // What a press on a tree node does: a value node filters the list, the
    // root shows every row; the count follows.
    void ClickTreeNode(QTreeWidgetItem *node);
    // Before the filter dialog: the find box back on its first field, the
    // columns in their own order.
    void SelectFirstField();
    // Re-runs the query (the current row stays at its number).
    void Requery();
    // Reads the list again after the catalogue changed (QmCatalogueNotice),
    // the current product (and batch) staying current where still listed.
    void ReadCatalogueAgain();
    // Before the current row goes into a bill: true while its product is in
    // the catalogue (or the list is empty); otherwise the user is told the
    // product is gone, the list is read again and the answer is false.
    bool ConfirmCurrentProduct();
    // The find box takes the focus with its text selected, so that the next
    // scan or typed code replaces it.
    void FocusFindBox();
    // Tells the user in the window, under the find box, with the warning
    // sound and without a box that would take the keys of the next scan; the
    // find text is selected, so that the next code replaces it. The notice
    // stays until the next row is taken (or ClearNotice).
    void ShowNotice(const QString &text);
    void ClearNotice();
    // What Enter with a find text that finds no row says instead of "没有找到…":
    // the window may know why (a product that has no stock, which its list
    // leaves out). field is the find field's column, text the trimmed find
    // text; an empty answer keeps "没有找到…".
    void SetUnlistedNotice(std::function<QString(const QString &field, const QString &text)> notice)
    {
        m_unlistedNotice = std::move(notice);
    }
    // The tree's pictures (vnBoolPic), now and for every later filling.
    void SetPictures(bool on);

    // The window's bill (header and lines) above the list, right of the tree.
    void SetUpperWidget(QWidget *widget);
    // A control of the window after the find box's own (a record navigator).
    void AddToFindBar(QWidget *widget);

    // True when the query is open and shows at least one row.
    bool HasRows() const;
    QString ClassTreeMode() const;
    QString ClassTreeField() const;
    TQmColumnsWdith &Layout() { return m_layout; }
    const TQmProductPaneSetup &Setup() const { return m_setup; }
    // The query Prepare runs, where a setting of the window chooses it.
    void SetSql(const QString &sql) { m_setup.sql = sql; }

    TQmQuery *QryYp;
    TQmDataSource *DsYp;
    TKipGrid *SgYp;
    QFrame *PLSelf;
    QTreeWidget *TreeYp;
    TKipFindBox *FindBox;
    // Its parts under their own names.
    QLabel *LbFind;
    QComboBox *CbField;
    QLineEdit *EdFindText;
    QCheckBox *CBPH;
    QCheckBox *CBMode;
    QLabel *LbCount;
    QLabel *LbNotice;       // ShowNotice's text; hidden and empty while there is none
    QAction *ActMode;       // "模式(&F)"
    QAction *ActModeShow;   // shows or hides PLSelf; CBMode follows it

Q_SIGNALS:
    // Enter in the find text or the list (where the window wants it) or a
    // double click on the list, while the query shows a row that the find
    // text finds. Enter with a find text that finds no row shows a notice
    // ("没有找到…") instead.
    void RowTaken();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWidgets();
    void setTreeShown(bool shown);
    void applyPictures();
    // Enter (fromFindText: in the find text) or a double click on the list.
    void takeRow(bool fromFindText);
    void noteLocate();

    TQmProductPaneSetup m_setup;
    TQmColumnsWdith m_layout;
    bool m_layoutOpen = false;
    bool m_pictures = false;
    bool m_treeStale = false;   // the tree was hidden when it had to be filled again
    QSplitter *m_split = nullptr;
    QSplitter *m_column = nullptr;
    QWidget *m_list = nullptr;
    QHBoxLayout *m_findBar = nullptr;
    std::function<QString(const QString &, const QString &)> m_unlistedNotice;
    // Locate mode: the row (its number) that a find text which located
    // nothing left current; 0 when the text found its row or none was typed.
    int m_unlocatedRow = 0;
};
