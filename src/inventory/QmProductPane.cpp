/*
 * Builds the product pane: a query feeding a grid through a data source, a find box bound to that
 * grid and query, and a classification tree whose node presses set the query's filter. The
 * constructor builds the widgets and subscribes to catalogue notices. Prepare then opens the query
 * and layout, and SaveLayout writes the options back once per Prepare, guarded by m_layoutOpen. A
 * tree fill is put off while the tree is hidden (m_treeStale) and done when it is shown. Taking a
 * row goes through takeRow, which either emits RowTaken or shows a notice, using the unlocated row
 * that noteLocate records on each change of the find text.
 */
#include "QmProductPane.h"

#include "KipFindBox.h"
#include "KipGrid.h"
#include "QmDataSet.h"
#include "QmDbFunc.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmField.h"
#include "QmFilter.h"
#include "QmGuard.h"
#include "QmMessages.h"
#include "QmProduct.h"
#include "QmQryMode.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {
const QString FilterOnCaption = QStringLiteral("过滤模式(&Q)");
}

// Copies pointers only. The widgets among them are children of the pane and go with it, so the
// parts must not be used after the pane is destroyed.
void TQmProductPaneParts::TakePartsOf(const TQmProductPane &pane)
{
    QryYp = pane.QryYp;
    SgYp = pane.SgYp;
    PLSelf = pane.PLSelf;
    TreeYp = pane.TreeYp;
    CbField = pane.CbField;
    EdFindText = pane.EdFindText;
    CBPH = pane.CBPH;
    CBMode = pane.CBMode;
    LbCount = pane.LbCount;
    ActMode = pane.ActMode;
    ActModeShow = pane.ActModeShow;
}

// m_layout is built from *setup.layoutKind, so layoutKind must not be null.
TQmProductPane::TQmProductPane(const TQmProductPaneSetup &setup, QWidget *parent)
    : QWidget(parent)
    , m_setup(setup)
    , m_layout(*setup.layoutKind)
{
    // Checked before any widget is built, because Prepare, FillClassTree and the tree accessors
    // all dereference classTree.
    if (!m_setup.classTree)
        throw EQmError(QStringLiteral("商品窗格缺少分类模式"));
    setObjectName(QStringLiteral("PaneYp"));
    buildWidgets();
    // With this as context, the connection ends with the pane; each notice rereads the list and
    // rebuilds the tree.
    QmConnect(&QmCatalogueNotice::instance(), &QmCatalogueNotice::changed, this, [this] { ReadCatalogueAgain(); });
}

TQmProductPane::~TQmProductPane() = default;

void TQmProductPane::buildWidgets()
{
    QryYp = new TQmQuery(this);
    QryYp->setObjectName(QStringLiteral("QryYp"));
    // The rows read before the window shows; the rest follow while it answers.
    QryYp->SetFirstPageRows(TQmQuery::ListFirstPageRows);
    DsYp = new TQmDataSource(this);
    DsYp->setObjectName(QStringLiteral("DsYp"));
    // The data source links the query to the grid, through setDataSource further down.
    DsYp->SetDataSet(QryYp);

    // ---- classification tree --------------------------------------------------
    PLSelf = new QFrame(this);
    PLSelf->setObjectName(QStringLiteral("PLSelf"));
    PLSelf->setFrameShape(QFrame::StyledPanel);
    // Bounds the tree panel inside the horizontal splitter; the initial width of 170 given by
    // setSizes falls within these limits.
    PLSelf->setMinimumWidth(20);
    PLSelf->setMaximumWidth(200);
    auto *treeCaption = new QLabel(QStringLiteral("  分类视图"), PLSelf);
    treeCaption->setObjectName(QStringLiteral("LbSelf"));
    treeCaption->setMinimumHeight(24);
    treeCaption->setAutoFillBackground(true);
    treeCaption->setBackgroundRole(QPalette::Button);
    TreeYp = new QTreeWidget(PLSelf);
    TreeYp->setObjectName(QStringLiteral("TreeYp"));
    TreeYp->setHeaderHidden(true);
    TreeYp->setColumnCount(1);
    TreeYp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeYp->setFrameShape(QFrame::NoFrame);
    TreeYp->setIndentation(16);
    // Mouse presses reach the viewport, not the tree widget, so the filter goes there; eventFilter
    // turns left and right presses into ClickTreeNode.
    TreeYp->viewport()->installEventFilter(this);
    auto *treeLayout = new QVBoxLayout(PLSelf);
    treeLayout->setContentsMargins(1, 1, 1, 1);
    treeLayout->setSpacing(0);
    treeLayout->addWidget(treeCaption);
    treeLayout->addWidget(TreeYp, 1);

    // ---- find box -----------------------------------------------------------
    FindBox = new TKipFindBox(this);
    LbFind = FindBox->Label;
    LbFind->setText(m_setup.findCaption);
    CbField = FindBox->CbField;
    EdFindText = FindBox->EdFindText;
    // Lets eventFilter take Up, Down and Enter before the line edit sees them.
    EdFindText->installEventFilter(this);
    CBPH = FindBox->CBPH;
    // After the find box's own handler, which locates the text.
    QmConnect(EdFindText, &QLineEdit::textChanged, this, [this] { noteLocate(); });
    // noteLocate only records a row in locate mode, so switching modes forgets any recorded row.
    connect(CBPH, &QCheckBox::toggled, this, [this] { m_unlocatedRow = 0; });
    FindBox->SetModeCaptions(m_setup.filterCaption, m_setup.locateCaption);
    CBPH->setChecked(m_setup.filterChecked);
    // Caption choice, for example: with filterChecked false and no design caption, the box reads
    // locateCaption.
    CBPH->setText(!m_setup.filterDesignCaption.isEmpty() ? m_setup.filterDesignCaption
                  : m_setup.filterChecked                ? m_setup.filterCaption
                                                         : m_setup.locateCaption);
    CBMode = new QCheckBox(m_setup.modeShowCaption, this);
    CBMode->setObjectName(QStringLiteral("CBMode"));
    // Starts checked to match ActModeShow, which the toggled connection below keeps in step with
    // this box.
    CBMode->setChecked(true);
    LbCount = new QLabel(QStringLiteral("记录条数: 0"), this);
    LbCount->setObjectName(QStringLiteral("LbCount"));
    LbCount->setMinimumWidth(110);
    // A line of its own under the find box, where the eyes of someone
    // scanning are: red and bold on a pale ground, wrapped rather than cut on
    // a narrow screen, there only while it has something to say.
    LbNotice = new QLabel(this);
    LbNotice->setObjectName(QStringLiteral("LbNotice"));
    LbNotice->setTextFormat(Qt::PlainText);
    LbNotice->setWordWrap(true);
    LbNotice->setContentsMargins(6, 3, 6, 3);
    QFont bold = LbNotice->font();
    bold.setBold(true);
    LbNotice->setFont(bold);
    QPalette red = LbNotice->palette();
    red.setColor(QPalette::WindowText, QColor(0xC0, 0x10, 0x10));
    red.setColor(QPalette::Window, QColor(0xFF, 0xEB, 0xE6));
    LbNotice->setPalette(red);
    LbNotice->setAutoFillBackground(true);
    LbNotice->hide();

    // Kept as a member so that AddToFindBar can insert controls just before LbCount.
    m_findBar = new QHBoxLayout;
    m_findBar->setContentsMargins(4, 4, 4, 4);
    m_findBar->setSpacing(6);
    m_findBar->addWidget(FindBox, 1);
    m_findBar->addWidget(CBMode);
    m_findBar->addSpacing(8);
    m_findBar->addWidget(LbCount);

    // ---- list -----------------------------------------------------------------
    SgYp = new TKipGrid(this);
    SgYp->setObjectName(QStringLiteral("SgYp"));
    SgYp->setOptions(goTitles | goColResize | goRowSelect | goAlwaysShowSelection);
    SgYp->setReadOnly(true);
    TKipColumns *columns = SgYp->Columns();
    columns->BeginUpdate();
    // Columns are added in setup order, and each column is bound to its query field by name.
    for (const TQmProductPaneColumn &c : m_setup.columns) {
        TKipColumn *column = columns->Add();
        column->setFieldName(c.field);
        column->setCaption(c.caption);
        column->setWidth(c.width);
        column->setVisible(c.visible);
        column->setTitleAlign(taCenter);
    }
    columns->EndUpdate();
    SgYp->setDataSource(DsYp);
    FindBox->Bind(&m_layout, SgYp, QryYp);
    // Refreshes the count label on every change the query reports.
    connect(QryYp, &TQmDataSet::dataChanged, this, [this] { ShowRecordCount(); });

    m_list = new QWidget(this);
    m_list->setObjectName(QStringLiteral("PnlYp"));
    auto *listLayout = new QVBoxLayout(m_list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    listLayout->addLayout(m_findBar);
    listLayout->addWidget(LbNotice);
    listLayout->addWidget(SgYp, 1);

    // The vertical splitter holds only the list for now; SetUpperWidget inserts a widget above it
    // at index 0.
    m_column = new QSplitter(Qt::Vertical, this);
    m_column->setChildrenCollapsible(false);
    m_column->addWidget(m_list);
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setChildrenCollapsible(false);
    m_split->addWidget(PLSelf);
    m_split->addWidget(m_column);
    // Gives all extra width to the list column, so the tree keeps its own width when the window is
    // resized.
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({170, 1000});
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_split);

    // ---- actions --------------------------------------------------------------
    ActMode = new QAction(QStringLiteral("模式(&F)"), this);
    ActMode->setObjectName(QStringLiteral("ActMode"));
    ActModeShow = new QAction(m_setup.modeShowCaption, this);
    ActModeShow->setObjectName(QStringLiteral("ActModeShow"));
    ActModeShow->setCheckable(true);
    ActModeShow->setChecked(true);

    QmConnect(ActMode, &QAction::triggered, this, [this] { ChooseClassMode(); });
    // setTreeShown sets CBMode and ActModeShow again. setChecked with an unchanged value emits
    // nothing, so the two toggled connections do not loop.
    QmConnect(ActModeShow, &QAction::toggled, this, [this](bool on) { setTreeShown(on); });
    connect(CBMode, &QCheckBox::toggled, ActModeShow, &QAction::setChecked);
    // A double click passes fromFindText false, so it never meets the unlocated-row check.
    SgYp->OnDblClick = [this](QObject *) { takeRow(false); };
    SgYp->OnKeyDown = [this](QObject *, int &key, Qt::KeyboardModifiers) {
        if (m_setup.enterTakesRow && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            key = 0;
            takeRow(false);
        }
    };
}

// Must run once after construction and before any SaveLayout; until it runs, SaveLayout does
// nothing.
void TQmProductPane::Prepare()
{
    OpenQuery(m_setup.sql, {}, QryYp);
    m_layout.OpenGridLayout(SgYp, m_setup.layoutFile);
    m_layoutOpen = true;
    // The layout load answers the stored classification mode, which becomes the mode shared by the
    // window class.
    m_setup.classTree->Mode = m_layout.LoadGridLayout(SgYp);
    m_layout.FillFieldCombo(SgYp, CbField);
    // Hidden first: a hidden tree is filled when it is shown.
    if (m_layout.GetLayoutOption(QStringLiteral("modeshow")) == QLatin1String("0")) {
        // setTreeShown unchecks ActModeShow, which FillClassTree reads to decide whether to skip
        // the fill and mark the tree stale.
        CBMode->setChecked(false);
        setTreeShown(false);
    }
    FillClassTree(m_setup.classTree->Mode.toInt());
    if (m_layout.GetLayoutOption(QStringLiteral("filter")) == QLatin1String("1")) {
        CBPH->setChecked(true);
        // Once the stored option turns filtering on, the design caption gives way to this fixed
        // caption.
        CBPH->setText(FilterOnCaption);
    }
    const QString filterField = m_layout.GetLayoutOption(QStringLiteral("filterField"));
    if (filterField != QLatin1String("0")) {
        // Blocking the combo's signals keeps its change handlers from firing; the call below
        // applies the field once, explicitly.
        const QSignalBlocker quiet(CbField);
        CbField->setCurrentIndex(FilterFieldIndex(filterField, CbField->count()));
    }
    m_layout.SelectFilterField(CbField->currentIndex(), SgYp, EdFindText, QryYp);
}

void TQmProductPane::SaveLayout()
{
    // m_layoutOpen is cleared after saving, so a second call does nothing until the next Prepare,
    // and ChooseClassMode stops writing the mode.
    if (!m_layoutOpen || !SaveGridLayouts)
        return;
    m_layout.SetLayoutOption(CBMode->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("modeshow"));
    m_layout.SetLayoutOption(CBPH->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("filter"));
    // The index is stored as text; Prepare reads it back through FilterFieldIndex.
    m_layout.SetLayoutOption(QString::number(CbField->currentIndex()), QStringLiteral("filterField"));
    m_layout.SaveGridLayout(SgYp);
    m_layoutOpen = false;
}

void TQmProductPane::ShowRecordCount()
{
    // A closed query counts as 0 rows.
    const QString text = QStringLiteral("记录条数: ") + QString::number(QryYp->Active() ? QryYp->RecordCount() : 0);
    // The label is set only when the text differs, which avoids a relayout on every dataChanged.
    if (LbCount->text() != text)
        LbCount->setText(text);
}

void TQmProductPane::FillClassTree(int Mode)
{
    const QmClassTreeMode *mode = FindClassTreeMode(Mode);
    // An unknown mode returns before Field is touched, so neither the tree nor the filter column
    // changes.
    if (!mode)
        return;
    // Field is set even for a hidden tree, so that ClickTreeNode filters on the right column once
    // the tree is shown.
    m_setup.classTree->Field = mode->field;
    // A group-by over the whole catalogue or stock: not run for a tree
    // nobody sees (the till's pane ships with it hidden).
    m_treeStale = !ActModeShow->isChecked();
    if (m_treeStale)
        return;
    FillTreeFromSQL(ClassTreeSql(*mode, m_setup.treeOverStock), {}, mode->rootCaption, TreeYp);
    // Freshly filled items have no icons, so the pictures are applied after every fill.
    applyPictures();
}

void TQmProductPane::ChooseClassMode()
{
    const int current = m_setup.classTree->Mode.toInt();
    const int chosen = ShowQryMode(current, window());
    // ShowQryMode answers 0 when the user cancels; choosing the same mode again changes nothing.
    if (chosen == 0 || chosen == current)
        return;
    m_setup.classTree->Mode = QString::number(chosen);
    // Only while the layout is open; SaveLayout later writes it to the file.
    if (m_layoutOpen)
        m_layout.SetLayoutOption(m_setup.classTree->Mode, QStringLiteral("mode"));
    FillClassTree(chosen);
}

void TQmProductPane::ClickTreeNode(QTreeWidgetItem *node)
{
    if (!node)
        return;
    TreeYp->setCurrentItem(node);
    // A child node filters on its own text in the class's Field; the root has no parent and clears
    // the filter, so the list shows every row.
    if (node->parent())
        QryYp->SetFilter(ClassTreeFilter(m_setup.classTree->Field, node->text(0)));
    else
        QryYp->SetFilter(QString());
    // Filtering is switched on even when the filter is empty, because the root's empty filter must
    // still apply.
    QryYp->SetFiltered(true);
}

void TQmProductPane::RefreshClassTree()
{
    const QTreeWidgetItem *chosen = TreeYp->currentItem();
    const bool rootChosen = chosen && !chosen->parent();
    // The text is saved first because the fill replaces the items. After that, chosen is only
    // tested against null and never dereferenced.
    const QString chosenText = chosen ? chosen->text(0) : QString();
    FillClassTree(m_setup.classTree->Mode.toInt());
    QTreeWidgetItem *root = TreeYp->topLevelItem(0);
    // Nothing is reselected if the tree is empty, or if it was hidden and left stale without a
    // refill.
    if (!chosen || !root || m_treeStale)
        return;
    if (rootChosen) {
        TreeYp->setCurrentItem(root);
        return;
    }
    // Only the root's direct children are searched, and the first one with equal text wins. For
    // example, if a leaf was chosen whose value no longer exists, no node is made current.
    for (int i = 0; i < root->childCount(); ++i) {
        if (root->child(i)->text(0) == chosenText) {
            TreeYp->setCurrentItem(root->child(i));
            return;
        }
    }
}

void TQmProductPane::SelectFirstField()
{
    FindBox->ResetField();
}

void TQmProductPane::Requery()
{
    // A closed query is left closed.
    if (QryYp->Active())
        QryYp->Requery();
}

void TQmProductPane::ReadCatalogueAgain()
{
    if (!QryYp->Active())
        return;
    // The row number alone could now be another product's.
    const TQmField *id = QryYp->FindField(QStringLiteral("Fspid"));
    const TQmField *batch = QryYp->FindField(QStringLiteral("PH"));
    // Both values are read before the requery, while the current row is still the old one.
    const QVariant product = id && HasRows() ? id->AsVariant() : QVariant();
    const QString ph = batch && HasRows() ? batch->AsString() : QString();
    QryYp->Requery();
    // First the product and batch together; if there is no batch column or that batch is gone, any
    // row of the product. If the product is gone too, the current row stays wherever the requery
    // left it.
    if (product.isValid() && !(batch && QryYp->Locate(QStringLiteral("Fspid;PH"), {product, ph})))
        QryYp->Locate(QStringLiteral("Fspid"), product);
    // The tree is rebuilt because the catalogue change may have added or removed classification
    // values.
    RefreshClassTree();
}

bool TQmProductPane::ConfirmCurrentProduct()
{
    // An empty or closed list has nothing to confirm.
    if (!HasRows())
        return true;
    const TQmField *id = QryYp->FindField(QStringLiteral("Fspid"));
    if (!id)
        return true;
    // A stock batch whose product is gone has no catalogue id: its own names it.
    const TQmField *stockId = QryYp->FindField(QStringLiteral("SPID"));
    // Fspid is used unless it is null and an SPID column exists, in which case SPID gives the id
    // for the message.
    const qint64 spid = id->IsNull() && stockId ? stockId->AsLargeInt() : id->AsLargeInt();
    // A null Fspid always leads to the warning, even when the product behind SPID still exists.
    if (!id->IsNull() && ProductExists(spid))
        return true;
    const TQmField *name = QryYp->FindField(QStringLiteral("Fspmc"));
    ShowWarning(ProductGoneText(spid, name ? name->AsString() : QString()) + QStringLiteral("，不能添加到单据"));
    // Rereading drops the gone product from the list and keeps the current row where it can.
    ReadCatalogueAgain();
    return false;
}

void TQmProductPane::SetPictures(bool on)
{
    m_pictures = on;
    applyPictures();
}

void TQmProductPane::SetUpperWidget(QWidget *widget)
{
    // Equal stretch factors split spare height evenly between the bill and the list.
    m_column->insertWidget(0, widget);
    m_column->setStretchFactor(0, 1);
    m_column->setStretchFactor(1, 1);
}

void TQmProductPane::AddToFindBar(QWidget *widget)
{
    // The second indexOf is taken after the insert. With one widget added, the bar reads FindBox,
    // CBMode, 8 px, widget, 8 px, LbCount.
    m_findBar->insertWidget(m_findBar->indexOf(LbCount), widget);
    m_findBar->insertSpacing(m_findBar->indexOf(LbCount), 8);
}

bool TQmProductPane::HasRows() const
{
    return QryYp->Active() && !QryYp->IsEmpty();
}

QString TQmProductPane::ClassTreeMode() const
{
    return m_setup.classTree->Mode;
}

QString TQmProductPane::ClassTreeField() const
{
    return m_setup.classTree->Field;
}

bool TQmProductPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TreeYp->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton || press->button() == Qt::RightButton) {
            QTreeWidgetItem *node = TreeYp->itemAt(press->position().toPoint());
            // node is null for a press on empty space, and ClickTreeNode then does nothing.
            QmGuarded([&] { ClickTreeNode(node); });
        }
        // Returning false lets the tree handle the press as usual, selecting and expanding, after
        // the filter is set.
        return false;
    }
    if (watched == EdFindText && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The arrows move the query's current row while the focus stays in the find text;
        // returning true keeps them from the line edit.
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            m_unlocatedRow = 0;   // a row chosen with the arrows is meant
            QmGuarded([&] {
                if (!HasRows())
                    return;
                // RecNo counts from 1, so Down stops at the last row and Up at the first.
                if (key == Qt::Key_Down && QryYp->RecNo() < QryYp->RecordCount())
                    QryYp->Next();
                else if (key == Qt::Key_Up && QryYp->RecNo() > 1)
                    QryYp->Prior();
            });
            return true;
        }
        if (m_setup.enterTakesRow && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            QmGuarded([&] { takeRow(true); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TQmProductPane::FocusFindBox()
{
    // A hidden or disabled edit cannot take the focus, so it is left alone.
    if (!EdFindText->isVisible() || !EdFindText->isEnabled())
        return;
    EdFindText->setFocus();
    EdFindText->selectAll();
}

void TQmProductPane::setTreeShown(bool shown)
{
    CBMode->setChecked(shown);
    ActModeShow->setChecked(shown);
    PLSelf->setVisible(shown);
    // The mode picker would change a tree nobody sees, so it is disabled while the tree is hidden.
    ActMode->setEnabled(shown);
    // ActModeShow is already checked at this point, so the FillClassTree inside RefreshClassTree
    // really fills the tree and clears the stale flag.
    if (shown && m_treeStale)
        RefreshClassTree();
}

void TQmProductPane::applyPictures()
{
    // With pictures off, both icons are null, which clears any icons set earlier.
    const QIcon root = m_pictures ? style()->standardIcon(QStyle::SP_DirIcon) : QIcon();
    const QIcon leaf = m_pictures ? style()->standardIcon(QStyle::SP_FileIcon) : QIcon();
    for (QTreeWidgetItemIterator it(TreeYp); *it; ++it)
        (*it)->setIcon(0, (*it)->data(0, TreeImageIndexRole).toInt() == 1 ? root : leaf);
}

void TQmProductPane::ShowNotice(const QString &text)
{
    LbNotice->setText(text);
    LbNotice->show();
    // Selecting the text means the next scan or typed code replaces it.
    EdFindText->selectAll();
    Beep();
}

void TQmProductPane::ClearNotice()
{
    LbNotice->clear();
    LbNotice->hide();
}

// A code typed or scanned into the find text means the row it finds, never
// whatever row happens to be current: in locate mode a code that locates
// nothing leaves the list where it was, and that row is noted until the user
// moves (with the arrows, or to another row).
void TQmProductPane::noteLocate()
{
    // Cleared first, so every early return below leaves no old row recorded.
    m_unlocatedRow = 0;
    const QString text = EdFindText->text().trimmed();
    if (FindBox->FilterMode() || text.isEmpty() || !HasRows())
        return;
    // An index outside FieldNames gives an empty name, and then no field is found and nothing is
    // recorded.
    const TQmField *field = QryYp->FindField(m_layout.FieldNames().value(CbField->currentIndex()));
    // The current row counts as located when the folded field value starts with the folded text.
    // For example, "ab" against "abc" records nothing, while against "xyz", or against a null
    // value, it records RecNo.
    if (field && (field->IsNull() || !FoldedUtf8(field->AsString()).starts_with(FoldedUtf8(text))))
        m_unlocatedRow = QryYp->RecNo();
}

void TQmProductPane::takeRow(bool fromFindText)
{
    // The row the user sees stays current; the window's checks see every row.
    QryYp->FinishLoading();
    // Unlocated only while Enter comes from the find text and the recorded row is still current.
    // For example, with row 5 recorded and the user moved to row 7, RecNo is 7, so the row is
    // taken.
    const bool unlocated = fromFindText && m_unlocatedRow != 0 && QryYp->RecNo() == m_unlocatedRow;
    if (HasRows() && !unlocated) {
        ClearNotice();
        Q_EMIT RowTaken();
        return;
    }
    const QString text = EdFindText->text().trimmed();
    // A double click, or an empty find text, on an unlocated or empty list does nothing and shows
    // no notice.
    if (!fromFindText || text.isEmpty())
        return;
    const QString field = m_layout.FieldNames().value(CbField->currentIndex());
    // The window's hook is asked first, with the find field's column name; an empty answer falls
    // back to the default text.
    QString notice = m_unlistedNotice ? m_unlistedNotice(field, text) : QString();
    if (notice.isEmpty())
        notice = QStringLiteral("没有找到%1为“%2”的商品").arg(CbField->currentText(), text);
    ShowNotice(notice);
}
