/*
 * A report designer dialog built around one QmReportDesignDoc, which holds the template, the
 * selection and the undo stack and is shared by the canvas, the field tree and the property panel.
 * Menu, toolbar and field-tree actions call the document's edit methods. The canvas's signals
 * become new items, the position text and the zoom box text. Every item creation returns the
 * canvas to the Select tool. Saving writes the document's template to the request's file and marks
 * the undo stack clean, and closing asks to save while it is not clean. The file also holds the
 * field tree, whose drags carry "alias\nfield\ntoken" bytes, and the page setup dialog.
 */
#include "QmReportDesigner.h"

#include "QmErrors.h"
#include "QmGuard.h"
#include "QmMessages.h"
#include "QmReportDesignDoc.h"
#include "QmReportPreview.h"
#include "QmReportProps.h"

#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Data roles of the field tree's leaves. A dataset leaf holds its alias, its field name and the
// token "[alias.field]", while a system word holds only its token. Group nodes hold none of them,
// and EntryOf uses an empty token to reject them.
constexpr int AliasRole = Qt::UserRole;
constexpr int FieldRole = Qt::UserRole + 1;
constexpr int TokenRole = Qt::UserRole + 2;
// The dataset with this alias is listed after all the others in the field tree.
const QString BaseAlias = QStringLiteral("基础数据");

// One chooser is shared by every designer. While it is empty, chooseImage falls back to the file
// dialog.
TFrmQmReportDesigner::ImageChooser &imageChooser()
{
    static TFrmQmReportDesigner::ImageChooser chooser;
    return chooser;
}

struct ToolInfo
{
    QmDesignTool tool;
    const char *name;
    const char *caption;
    const char *tip;
};
// create finds a tool's caption as ToolList[int(tool)], so the entries must stay in QmDesignTool's
// order.
constexpr ToolInfo ToolList[] = {
    {QmDesignTool::Select, "ToolSelect", "选择", "选择、移动和改变大小"},
    {QmDesignTool::Text, "ToolText", "文本", "在栏目上拖出一段文字"},
    {QmDesignTool::Field, "ToolField", "数据字段", "在栏目上拖出字段列表中选中的字段"},
    {QmDesignTool::Line, "ToolLine", "线条", "在栏目上拖出一条线"},
    {QmDesignTool::Rect, "ToolRect", "矩形", "在栏目上拖出一个矩形框"},
    {QmDesignTool::Image, "ToolImage", "图片", "在栏目上拖出一张图片（图片存入报表文件）"},
    {QmDesignTool::Table, "ToolTable", "表格", "在明细数据栏目放置表格"},
    {QmDesignTool::Chart, "ToolChart", "图表", "在栏目上拖出一个图表"},
};

// The band menu lists add and remove entries in this order.
const QmBandType AllBands[] = {QmBandType::PageHeader, QmBandType::Title,   QmBandType::Master,
                               QmBandType::Detail,     QmBandType::Summary, QmBandType::PageFooter};

// The size a tool gives an item placed with a click, mm.
QSizeF defaultSize(QmDesignTool tool)
{
    // Used in create when a click, or a drag under 1 mm on a side, gives no usable rectangle. A
    // line gets zero height, so it lies level.
    switch (tool) {
    case QmDesignTool::Line:
        return {40, 0};
    case QmDesignTool::Rect:
        return {40, 15};
    case QmDesignTool::Image:
        return {25, 25};
    case QmDesignTool::Chart:
        return {120, 70};
    default:
        return {30, 6};
    }
}

// Decides which field a new chart counts (its valueField).
bool isNumber(TQmFieldKind kind)
{
    return kind == TQmFieldKind::Integer || kind == TQmFieldKind::Float || kind == TQmFieldKind::Currency;
}

} // namespace

// ------------------------------------------------------------------ field list

TQmFieldTree::TQmFieldTree(const QmReportData &data, QWidget *parent) : QTreeWidget(parent)
{
    // Only dragging out is allowed, and only one entry at a time, because mimeData reads just the
    // first item.
    setObjectName(QStringLiteral("TreeFields"));
    setHeaderLabel(QStringLiteral("字段"));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);

    // Adds one top node per dataset, which can be expanded but not selected or dragged. Each field
    // leaf carries the three roles.
    const auto addDataSet = [this](const QmReportDataSet &ds) {
        auto *node = new QTreeWidgetItem(this, {ds.alias()});
        node->setFlags(Qt::ItemIsEnabled);
        for (const QmReportField &f : ds.fields()) {
            // A label that is empty or equal to the name adds nothing. Otherwise the leaf shows,
            // for example, "amount（金额）".
            const QString shown = f.label.isEmpty() || f.label == f.name ? f.name : f.name + QStringLiteral("（") + f.label + u'）';
            auto *leaf = new QTreeWidgetItem(node, {shown});
            leaf->setData(0, AliasRole, ds.alias());
            leaf->setData(0, FieldRole, f.name);
            // Alias "orders" and field "amount" give the token "[orders.amount]", the text a Field
            // tool item prints.
            leaf->setData(0, TokenRole, QString(u'[' + ds.alias() + u'.' + f.name + u']'));
            leaf->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
        node->setExpanded(true);
    };
    // The base dataset is skipped here and appended after the loop, so it is always last when it
    // exists.
    for (const QmReportDataSet &ds : data.dataSets)
        if (ds.alias() != BaseAlias)
            addDataSet(ds);
    if (const QmReportDataSet *base = data.find(BaseAlias))
        addDataSet(*base);
    // System words have no alias or field roles, so EntryOf returns empty alias and field strings
    // along with their token.
    auto *words = new QTreeWidgetItem(this, {QStringLiteral("系统变量")});
    words->setFlags(Qt::ItemIsEnabled);
    const std::pair<const char *, const char *> list[] = {
        {"[page]", "页码"}, {"[pages]", "总页数"}, {"[date]", "打印日期"}, {"[time]", "打印时间"}};
    for (const auto &[token, caption] : list) {
        auto *leaf = new QTreeWidgetItem(words, {QString::fromLatin1(token) + u' ' + QString::fromUtf8(caption)});
        leaf->setData(0, TokenRole, QString::fromLatin1(token));
        leaf->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
    words->setExpanded(true);
}

// Returns false for null and for group nodes. On true, all three outputs are written, and alias
// and field may be empty for a system word.
bool TQmFieldTree::EntryOf(const QTreeWidgetItem *item, QString *alias, QString *field, QString *token)
{
    if (!item || item->data(0, TokenRole).toString().isEmpty())
        return false;
    *alias = item->data(0, AliasRole).toString();
    *field = item->data(0, FieldRole).toString();
    *token = item->data(0, TokenRole).toString();
    return true;
}

// Searches only the leaves one level below the top nodes. With an empty alias, field is compared
// with the token, as in Find("", "[page]"). Otherwise the alias must match exactly and the field
// may differ in case.
QTreeWidgetItem *TQmFieldTree::Find(const QString &alias, const QString &field) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *node = topLevelItem(i);
        for (int j = 0; j < node->childCount(); ++j) {
            QTreeWidgetItem *leaf = node->child(j);
            if (alias.isEmpty() ? leaf->data(0, TokenRole).toString() == field
                                : leaf->data(0, AliasRole).toString() == alias
                                      && leaf->data(0, FieldRole).toString().compare(field, Qt::CaseInsensitive) == 0)
                return leaf;
        }
    }
    return nullptr;
}

QStringList TQmFieldTree::mimeTypes() const
{
    return {QmFieldMime};
}

// Encodes the first item as UTF-8 "alias\nfield\ntoken". A system word becomes "\n\n[page]". The
// plain text is the token, so a drop into a text editor inserts it. Non-entries give no drag data.
QMimeData *TQmFieldTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    QString alias, field, token;
    if (items.isEmpty() || !EntryOf(items.front(), &alias, &field, &token))
        return nullptr;
    auto *mime = new QMimeData;
    mime->setData(QmFieldMime, (alias + u'\n' + field + u'\n' + token).toUtf8());
    mime->setText(token);
    return mime;
}

// ------------------------------------------------------------------ designer

TFrmQmReportDesigner::TFrmQmReportDesigner(const QmReportDesignRequest &request, QWidget *parent)
    : TFrmQmModal(parent), m_doc(new QmReportDesignDoc(request.report, request.data, this)), m_file(request.file),
      m_kind(request.kind)
{
    setObjectName(QStringLiteral("FrmQmReportDesigner"));
    setWindowTitle(QStringLiteral("报表设计 - ") + QFileInfo(m_file).fileName());
    // The designer works with the desktop's font, not the dialogs' fixed one.
    setFont(QApplication::font());

    Canvas = new TQmReportCanvas(m_doc, this);
    TreeFields = new TQmFieldTree(m_doc->Data(), this);
    PanelProps = new TQmReportProps(m_doc, this);

    // The fixed corner fills the top left cell, so the horizontal ruler starts where the canvas
    // does and the vertical ruler sits beside it.
    auto *canvasBox = new QWidget(this);
    auto *grid = new QGridLayout(canvasBox);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *corner = new QWidget(canvasBox);
    corner->setFixedSize(26, 22);
    grid->addWidget(corner, 0, 0);
    grid->addWidget(new TQmReportRuler(Qt::Horizontal, Canvas, canvasBox), 0, 1);
    grid->addWidget(new TQmReportRuler(Qt::Vertical, Canvas, canvasBox), 1, 0);
    grid->addWidget(Canvas, 1, 1);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("Splitter"));
    split->addWidget(TreeFields);
    split->addWidget(canvasBox);
    split->addWidget(PanelProps);
    // Only the canvas grows with the window, and it can't be collapsed away.
    split->setStretchFactor(1, 1);
    split->setSizes({180, 840, 260});
    split->setCollapsible(1, false);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    m_position = new QLabel(StatusBar);
    m_state = new QLabel(StatusBar);
    StatusBar->addPermanentWidget(m_position);
    StatusBar->addPermanentWidget(m_state);

    // buildMenus calls layout()->setMenuBar, so this layout must exist before it. buildToolBar
    // reuses the actions buildMenus made, so the order of the two calls matters too.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenus();
    buildToolBar();
    layout->addWidget(ToolBar);
    layout->addWidget(split, 1);
    layout->addWidget(StatusBar);
    resize(1200, 760);

    QmConnect(Canvas, &TQmReportCanvas::createRequested, this, &TFrmQmReportDesigner::create);
    // Shows the pointer relative to the top left of its band's body, measured on the template the
    // canvas shows. A body at (20, 35) and a pointer at (50, 40.5) show "X 30.0  Y 5.5". Outside
    // every band the text is cleared.
    connect(Canvas, &TQmReportCanvas::pointerMoved, this, [this](QPointF mm) {
        const auto band = QmReportDesignDoc::BandAt(Canvas->Shown(), mm.y());
        QString where;
        if (band) {
            const auto places = QmReportDesignDoc::PlaceBands(Canvas->Shown());
            const auto p = std::find_if(places.begin(), places.end(), [&](const QmBandPlace &b) { return b.type == *band; });
            where = QStringLiteral("%1  X %2  Y %3 毫米")
                        .arg(BandCaption(*band))
                        .arg(mm.x() - p->body.left(), 0, 'f', 1)
                        .arg(mm.y() - p->body.top(), 0, 'f', 1);
        }
        m_position->setText(where);
    });
    // Zoom changes from the canvas, such as the wheel, are written back into the combo box.
    connect(Canvas, &TQmReportCanvas::zoomChanged, this,
            [this](int z) { CbZoom->setEditText(QString::number(z) + u'%'); });
    // The document's refusal stays in the status line for six seconds.
    connect(m_doc, &QmReportDesignDoc::refused, this, [this](const QString &why) { StatusBar->showMessage(why, 6000); });
    // Undo, redo and saving move the clean state, and this keeps the modified/saved label in step
    // with it.
    connect(m_doc->UndoStack(), &QUndoStack::cleanChanged, this, &TFrmQmReportDesigner::updateStatus);
    QmConnect(PanelProps, &TQmReportProps::imageRequested, this, &TFrmQmReportDesigner::replaceImage);
    // A double-click inserts the entry the same way a drop does, through InsertField.
    QmConnect(TreeFields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        QString alias, field, token;
        if (TQmFieldTree::EntryOf(item, &alias, &field, &token))
            m_doc->InsertField(alias, field, token);
    });
    updateStatus();
    Canvas->setFocus();
}

TFrmQmReportDesigner::~TFrmQmReportDesigner()
{
    // The document goes with the dialog's children, after this part: what it
    // says while it goes must not reach this dialog's slots.
    m_doc->UndoStack()->disconnect(this);
    m_doc->disconnect(this);
}

void TFrmQmReportDesigner::buildMenus()
{
    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MenuBar"));
    layout()->setMenuBar(bar);
    // Each action is also added to the dialog itself, so its shortcut works anywhere in the
    // window, not only through the menu.
    const auto action = [this](const char *name, const QString &text, const QKeySequence &key = {}) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        addAction(a);
        return a;
    };

    ActSave = action("ActSave", QStringLiteral("保存(&S)"), QKeySequence(Qt::CTRL | Qt::Key_S));
    ActPreview = action("ActPreview", QStringLiteral("预览(&V)"));
    ActPageSetup = action("ActPageSetup", QStringLiteral("页面设置(&U)…"));
    ActClose = action("ActClose", QStringLiteral("关闭(&X)"));
    QMenu *file = bar->addMenu(QStringLiteral("文件(&F)"));
    file->addActions({ActSave, ActPreview, ActPageSetup});
    file->addSeparator();
    file->addAction(ActClose);

    // Actions made by the undo stack update their own text and enabled state from the stack.
    ActUndo = m_doc->UndoStack()->createUndoAction(this, QStringLiteral("撤销"));
    ActUndo->setObjectName(QStringLiteral("ActUndo"));
    ActUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    ActRedo = m_doc->UndoStack()->createRedoAction(this, QStringLiteral("重做"));
    ActRedo->setObjectName(QStringLiteral("ActRedo"));
    ActRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    addAction(ActUndo);
    addAction(ActRedo);
    ActCut = action("ActCut", QStringLiteral("剪切(&T)"), QKeySequence(Qt::CTRL | Qt::Key_X));
    ActCopy = action("ActCopy", QStringLiteral("复制(&C)"), QKeySequence(Qt::CTRL | Qt::Key_C));
    ActPaste = action("ActPaste", QStringLiteral("粘贴(&P)"), QKeySequence(Qt::CTRL | Qt::Key_V));
    // Delete and the arrows belong to the canvas, so the panel's edits keep them.
    ActDelete = action("ActDelete", QStringLiteral("删除(&D)\tDel"));
    ActSelectAll = action("ActSelectAll", QStringLiteral("全选(&A)"), QKeySequence(Qt::CTRL | Qt::Key_A));
    QMenu *edit = bar->addMenu(QStringLiteral("编辑(&E)"));
    edit->addActions({ActUndo, ActRedo});
    edit->addSeparator();
    edit->addActions({ActCut, ActCopy, ActPaste, ActDelete});
    edit->addSeparator();
    edit->addAction(ActSelectAll);

    MenuBands = bar->addMenu(QStringLiteral("栏目(&B)"));
    MenuBands->setObjectName(QStringLiteral("MenuBands"));
    // The menu is rebuilt each time it opens, because edits, undo and redo change which bands
    // exist.
    connect(MenuBands, &QMenu::aboutToShow, this, &TFrmQmReportDesigner::fillBandMenu);
    fillBandMenu();

    QmConnect(ActSave, &QAction::triggered, this, &TFrmQmReportDesigner::Save);
    QmConnect(ActPreview, &QAction::triggered, this, &TFrmQmReportDesigner::Preview);
    QmConnect(ActPageSetup, &QAction::triggered, this, &TFrmQmReportDesigner::PageSetup);
    connect(ActClose, &QAction::triggered, this, &QDialog::close);
    QmConnect(ActCut, &QAction::triggered, this, [this] { copy(true); });
    QmConnect(ActCopy, &QAction::triggered, this, [this] { copy(false); });
    QmConnect(ActPaste, &QAction::triggered, this, &TFrmQmReportDesigner::paste);
    QmConnect(ActDelete, &QAction::triggered, this, [this] { m_doc->DeleteSelection(); });
    QmConnect(ActSelectAll, &QAction::triggered, this,
              [this] { m_doc->Select(QmReportDesignDoc::AllKeys(m_doc->Report())); });
}

// Bands the template has go under the remove submenu and the others under add. A submenu with no
// entries is disabled. Each lambda captures whether its band was present when the menu was built.
void TFrmQmReportDesigner::fillBandMenu()
{
    MenuBands->clear();
    QMenu *add = MenuBands->addMenu(QStringLiteral("添加栏目"));
    QMenu *remove = MenuBands->addMenu(QStringLiteral("删除栏目（连同其中的项目）"));
    for (QmBandType type : AllBands) {
        const bool present = m_doc->Report().band(type) != nullptr;
        QAction *a = (present ? remove : add)->addAction(BandCaption(type));
        a->setObjectName((present ? QStringLiteral("RemoveBand_") : QStringLiteral("AddBand_")) + BandTypeName(type));
        QmConnect(a, &QAction::triggered, this, [this, type, present] {
            if (present)
                m_doc->RemoveBand(type);
            else
                m_doc->AddBand(type);
        });
    }
    add->setEnabled(!add->isEmpty());
    remove->setEnabled(!remove->isEmpty());
}

void TFrmQmReportDesigner::buildToolBar()
{
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar->addActions({ActSave, ActPreview, ActPageSetup});
    ToolBar->addSeparator();
    ToolBar->addActions({ActUndo, ActRedo});
    ToolBar->addSeparator();

    // The group is exclusive, so exactly one tool is checked. Each action stores its QmDesignTool
    // as an int, which the triggered handler hands to the canvas.
    Tools = new QActionGroup(this);
    Tools->setExclusive(true);
    for (const ToolInfo &t : ToolList) {
        auto *a = new QAction(QString::fromUtf8(t.caption), Tools);
        a->setObjectName(QString::fromLatin1(t.name));
        a->setToolTip(QString::fromUtf8(t.tip));
        a->setCheckable(true);
        a->setData(int(t.tool));
        a->setChecked(t.tool == QmDesignTool::Select);
        ToolBar->addAction(a);
    }
    connect(Tools, &QActionGroup::triggered, this,
            [this](QAction *a) { Canvas->SetTool(QmDesignTool(a->data().toInt())); });
    ToolBar->addSeparator();

    ToolBar->addWidget(new QLabel(QStringLiteral(" 缩放 "), ToolBar));
    CbZoom = new QComboBox(ToolBar);
    CbZoom->setObjectName(QStringLiteral("CbZoom"));
    CbZoom->setEditable(true);
    CbZoom->setInsertPolicy(QComboBox::NoInsert);
    for (int z : {50, 75, 100, 125, 150, 200, 300, 400})
        CbZoom->addItem(QString::number(z) + u'%');
    CbZoom->setEditText(QStringLiteral("100%"));
    CbZoom->setMinimumContentsLength(5);
    ToolBar->addWidget(CbZoom);
    // Strips "%" and parses the rest, so "150 %" gives 150. A text that isn't a number leaves the
    // zoom as it is. The box is then rewritten from Canvas->Zoom(), so it shows the zoom the
    // canvas actually holds.
    const auto applyZoom = [this] {
        QString t = CbZoom->currentText();
        t.remove(u'%');
        bool ok = false;
        const int z = t.trimmed().toInt(&ok);
        if (ok)
            Canvas->SetZoom(z);
        CbZoom->setEditText(QString::number(Canvas->Zoom()) + u'%');
    };
    // activated covers picks from the list, and editingFinished covers typed values.
    connect(CbZoom, &QComboBox::activated, this, applyZoom);
    connect(CbZoom->lineEdit(), &QLineEdit::editingFinished, this, applyZoom);

    ActSnap = new QAction(QStringLiteral("网格对齐"), this);
    ActSnap->setObjectName(QStringLiteral("ActSnap"));
    ActSnap->setToolTip(QStringLiteral("移动和改变大小时对齐到 1 毫米网格"));
    ActSnap->setCheckable(true);
    ActSnap->setChecked(Canvas->Snap());
    // The viewport is repainted so the canvas shows the new snap setting at once.
    connect(ActSnap, &QAction::toggled, this, [this](bool on) {
        Canvas->SetSnap(on);
        Canvas->viewport()->update();
    });
    ToolBar->addAction(ActSnap);
}

// Returns nullptr when no tool action has that tool. Every QmDesignTool used in ToolList,
// including Select, has one.
QAction *TFrmQmReportDesigner::ToolAction(QmDesignTool tool) const
{
    for (QAction *a : Tools->actions())
        if (a->data().toInt() == int(tool))
            return a;
    return nullptr;
}

void TFrmQmReportDesigner::updateStatus()
{
    m_state->setText(m_doc->Modified() ? QStringLiteral("已修改") : QStringLiteral("已保存"));
}

// Returns the previous chooser so a caller can put it back.
TFrmQmReportDesigner::ImageChooser TFrmQmReportDesigner::SetImageChooser(ImageChooser chooser)
{
    ImageChooser previous = imageChooser();
    imageChooser() = std::move(chooser);
    return previous;
}

// Returns empty when the choice is cancelled, and throws EQmError when the file can't be read as
// an image.
QByteArray TFrmQmReportDesigner::chooseImage()
{
    const QString file = imageChooser() ? imageChooser()(this)
                                        : QFileDialog::getOpenFileName(this, QStringLiteral("选择图片"), QString(),
                                                                       QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (file.isEmpty())
        return {};
    QImage image(file);
    if (image.isNull())
        throw EQmError(QStringLiteral("不能读取图片：") + file);
    // Stored as PNG in the template, whatever the file was.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The scope guard sets the Select tool on every way out: after adding, after a refusal, after a
// cancelled image choice, and when chooseImage throws.
void TFrmQmReportDesigner::create(QmDesignTool tool, QmBandType band, QRectF rect)
{
    const auto back = qScopeGuard([this] {
        Canvas->SetTool(QmDesignTool::Select);
        ToolAction(QmDesignTool::Select)->setChecked(true);
    });
    // A click, or a drag under 1 mm on a side, gets the tool's default size at its start point. A
    // 0.5 × 4 mm drag with the Text tool becomes 30 × 6 mm. Lines are not normalized, so a line
    // drawn up or left keeps its negative width or height.
    if (rect.isNull() || (tool != QmDesignTool::Line && (std::abs(rect.width()) < 1 || std::abs(rect.height()) < 1)))
        rect = QRectF(rect.topLeft(), defaultSize(tool));
    if (tool != QmDesignTool::Line)
        rect = rect.normalized();

    // A table goes only into the Detail band, and only when that band has neither a table nor
    // items. Only the rectangle's x is used.
    if (tool == QmDesignTool::Table) {
        const QmReportBand *b = m_doc->Report().band(band);
        if (band != QmBandType::Detail)
            ShowInfo(QStringLiteral("表格只能放在明细数据栏目中"));
        else if (b->table)
            ShowInfo(QStringLiteral("明细数据栏目已有表格"));
        else if (!b->items.empty())
            ShowInfo(QStringLiteral("有表格的栏目只打印表格，请先移走明细数据栏目中的项目"));
        else
            m_doc->AddTable(band, rect.x());
        return;
    }

    QmReportItem item;
    item.x = rect.x();
    item.y = rect.y();
    item.width = rect.width();
    item.height = rect.height();
    switch (tool) {
    case QmDesignTool::Text:
        item.text = QStringLiteral("文本");
        break;
    // The Field tool needs a selected entry in the field tree, and the new text item prints that
    // entry's token.
    case QmDesignTool::Field: {
        QString alias, field, token;
        if (!TQmFieldTree::EntryOf(TreeFields->currentItem(), &alias, &field, &token)) {
            ShowInfo(QStringLiteral("请先在字段列表中选中一个字段"));
            return;
        }
        item.text = token;
        break;
    }
    case QmDesignTool::Line:
        item.type = QmItemType::Line;
        // A line drawn nearly level or upright is exactly so.
        if (std::abs(item.height) < 1)
            item.height = 0;
        if (std::abs(item.width) < 1)
            item.width = 0;
        break;
    case QmDesignTool::Rect:
        item.type = QmItemType::Rect;
        break;
    // A cancelled choice adds nothing.
    case QmDesignTool::Image:
        item.type = QmItemType::Image;
        item.image = chooseImage();
        if (item.image.isEmpty())
            return;
        break;
    // Without a dataset the band can resolve, both fields stay empty. Fields name(String),
    // qty(Integer), total(Currency) give label "name" and value "qty".
    case QmDesignTool::Chart: {
        item.type = QmItemType::Chart;
        // Bound to the band's dataset: its first text field labels, its first number counts.
        const QmReportDataSet *ds = m_doc->Data().resolve(m_doc->Report().band(band)->dataset);
        if (ds) {
            for (const QmReportField &f : ds->fields()) {
                if (item.labelField.isEmpty() && f.kind == TQmFieldKind::String)
                    item.labelField = f.name;
                if (item.valueField.isEmpty() && isNumber(f.kind))
                    item.valueField = f.name;
            }
        }
        break;
    }
    // The Select tool and any tool not listed make nothing.
    default:
        return;
    }
    // A new item is appended, so the old count is its index. The count is checked afterwards
    // because AddItem may add nothing, and in-place editing must then not start.
    const int index = int(m_doc->Report().band(band)->items.size());
    m_doc->AddItem(band, item, QStringLiteral("添加") + QString::fromUtf8(ToolList[int(tool)].caption));
    if (tool == QmDesignTool::Text && int(m_doc->Report().band(band)->items.size()) > index)
        Canvas->EditInPlace(QmDesignKey::item(band, index));
}

// Acts only when exactly one item is selected. The key is copied first, since Change may replace
// the selection that sel refers to.
void TFrmQmReportDesigner::replaceImage()
{
    const QmDesignSelection &sel = m_doc->Selection();
    if (sel.size() != 1 || sel.front().part != QmDesignPart::Item)
        return;
    const QByteArray png = chooseImage();
    if (png.isEmpty())
        return;
    const QmDesignKey key = sel.front();
    m_doc->Change(QStringLiteral("更换图片"), [&](QmReportTemplate &t) { t.band(key.band)->items[key.index].image = png; });
}

// With nothing selected, the clipboard is left as it was. A cut deletes only after the clipboard
// holds the bytes, and the clipboard takes ownership of the mime data.
void TFrmQmReportDesigner::copy(bool cut)
{
    const QByteArray bytes = m_doc->CopySelection();
    if (bytes.isEmpty())
        return;
    auto *mime = new QMimeData;
    mime->setData(QmReportDesignDoc::ClipboardMime, bytes);
    QApplication::clipboard()->setMimeData(mime);
    if (cut)
        m_doc->DeleteSelection();
}

// Only this designer's own format is pasted. Other clipboard contents are ignored.
void TFrmQmReportDesigner::paste()
{
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (mime && mime->hasFormat(QmReportDesignDoc::ClipboardMime))
        m_doc->Paste(mime->data(QmReportDesignDoc::ClipboardMime));
}

// When the template's save throws, SetSaved is not reached and the document stays marked modified.
void TFrmQmReportDesigner::Save()
{
    m_doc->Report().save(m_file);
    m_doc->SetSaved();
    StatusBar->showMessage(QStringLiteral("已保存到 ") + m_file, 5000);
}

// Previews the unsaved template with the handed data, using the file's base name.
void TFrmQmReportDesigner::Preview()
{
    ShowReportPreview(m_doc->Report(), m_doc->Data(), m_kind == QmReportKind::Grid, QFileInfo(m_file).completeBaseName(),
                      this);
}

// The page is copied out in the accepted slot, so nothing reads the dialog after ShowAndFree
// returns. A cancel leaves the template untouched.
void TFrmQmReportDesigner::PageSetup()
{
    auto *dialog = TFrmQmModal::Create<TFrmQmReportPageSetup>(m_doc->Report().page, this);
    QmReportPageSetup page;
    connect(dialog, &QDialog::accepted, this, [&page, dialog] { page = dialog->Page(); });
    if (dialog->ShowAndFree() == QDialog::Accepted)
        m_doc->SetPage(page);
}

// Returns true when Esc was used here. The first press closes in-place editing without keeping the
// text, the next one drops the chosen tool, and only then does the dialog's own Esc handling run.
bool TFrmQmReportDesigner::FormKeyPress(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    // Esc first ends what is under way: the text being edited, the chosen tool.
    if (Canvas->InPlaceEditor()) {
        Canvas->FinishInPlace(false);
        return true;
    }
    if (Canvas->Tool() != QmDesignTool::Select) {
        Canvas->SetTool(QmDesignTool::Select);
        ToolAction(QmDesignTool::Select)->setChecked(true);
        return true;
    }
    return TFrmQmModal::FormKeyPress(event);
}

// A Cancel answer keeps the designer open. No closes it and drops the changes, and Yes closes it
// only when the save succeeds.
void TFrmQmReportDesigner::reject()
{
    // What is being typed on the canvas counts as a change.
    Canvas->FinishInPlace(true);
    if (m_doc->Modified()) {
        const int answer = AskYesNoCancel(QStringLiteral("报表样式已修改，是否保存？"));
        if (answer == IdCancel)
            return;
        // QmGuarded runs Save and yields false when it fails.
        if (answer == IdYes && !QmGuarded([this] { Save(); }))
            return;   // not saved: the designer stays open with the changes
    }
    TFrmQmModal::reject();
}

// Opens the designer maximized and returns once it has been closed and freed.
void ShowReportDesigner(const QmReportDesignRequest &request)
{
    auto *designer = TFrmQmModal::Create<TFrmQmReportDesigner>(request);
    designer->setWindowState(designer->windowState() | Qt::WindowMaximized);
    designer->ShowAndFree();
}

// ------------------------------------------------------------------ page setup

TFrmQmReportPageSetup::TFrmQmReportPageSetup(const QmReportPageSetup &page, QWidget *parent) : TFrmQmModal(parent)
{
    setObjectName(QStringLiteral("FrmQmReportPageSetup"));
    setWindowTitle(QStringLiteral("页面设置"));
    CbPaper = new QComboBox(this);
    CbPaper->setObjectName(QStringLiteral("CbPaper"));
    CbPaper->addItems({QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("B5"), QStringLiteral("Letter"),
                       QStringLiteral("自定义")});
    // Every margin and paper box shares this form: one decimal place, shown in millimetres, within
    // the limits' range.
    const auto spin = [this](const char *name, QmReportRange range, double value) {
        auto *s = new QDoubleSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(range.min, range.max);
        s->setDecimals(1);
        s->setSuffix(QStringLiteral(" 毫米"));
        s->setValue(value);
        return s;
    };
    EdPaperWidth = spin("EdPaperWidth", QmReportLimits::PaperSize, page.width);
    EdPaperHeight = spin("EdPaperHeight", QmReportLimits::PaperSize, page.height);
    EdLeft = spin("EdLeft", QmReportLimits::Margin, page.left);
    EdTop = spin("EdTop", QmReportLimits::Margin, page.top);
    EdRight = spin("EdRight", QmReportLimits::Margin, page.right);
    EdBottom = spin("EdBottom", QmReportLimits::Margin, page.bottom);
    RbPortrait = new QRadioButton(QStringLiteral("纵向"), this);
    RbPortrait->setObjectName(QStringLiteral("RbPortrait"));
    RbLandscape = new QRadioButton(QStringLiteral("横向"), this);
    RbLandscape->setObjectName(QStringLiteral("RbLandscape"));
    (page.landscape ? RbLandscape : RbPortrait)->setChecked(true);
    BtnOK = new QPushButton(QStringLiteral("确定"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("纸张"), CbPaper);
    form->addRow(QStringLiteral("宽度"), EdPaperWidth);
    form->addRow(QStringLiteral("高度"), EdPaperHeight);
    auto *orientation = new QHBoxLayout;
    orientation->addWidget(RbPortrait);
    orientation->addWidget(RbLandscape);
    orientation->addStretch(1);
    form->addRow(QStringLiteral("方向"), orientation);
    auto *margins = new QGridLayout;
    margins->addWidget(new QLabel(QStringLiteral("左"), this), 0, 0);
    margins->addWidget(EdLeft, 0, 1);
    margins->addWidget(new QLabel(QStringLiteral("右"), this), 0, 2);
    margins->addWidget(EdRight, 0, 3);
    margins->addWidget(new QLabel(QStringLiteral("上"), this), 1, 0);
    margins->addWidget(EdTop, 1, 1);
    margins->addWidget(new QLabel(QStringLiteral("下"), this), 1, 2);
    margins->addWidget(EdBottom, 1, 3);
    form->addRow(QStringLiteral("页边距"), margins);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The dialog keeps its natural size, at least 380 pixels wide.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));

    // The combo box's index is used as the QmPaperKind value here, in paperChanged and in Page(),
    // so its items follow that enum with Custom last.
    CbPaper->setCurrentIndex(int(page.paper));
    // Called once by hand so the boxes match the paper before the dialog shows. activated fires
    // only on user picks.
    paperChanged(int(page.paper));
    connect(CbPaper, &QComboBox::activated, this, &TFrmQmReportPageSetup::paperChanged);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A named paper writes the size that setPaper gives into the boxes and locks them. Custom unlocks
// them and keeps whatever they hold.
void TFrmQmReportPageSetup::paperChanged(int index)
{
    const auto kind = QmPaperKind(index);
    const bool custom = kind == QmPaperKind::Custom;
    if (!custom) {
        QmReportPageSetup p;
        p.setPaper(kind);
        EdPaperWidth->setValue(p.width);
        EdPaperHeight->setValue(p.height);
    }
    EdPaperWidth->setEnabled(custom);
    EdPaperHeight->setEnabled(custom);
}

// A named paper takes its size from setPaper, and Custom takes the boxes' values. The orientation
// is stored as the landscape flag alongside the size.
QmReportPageSetup TFrmQmReportPageSetup::Page() const
{
    QmReportPageSetup p;
    p.setPaper(QmPaperKind(CbPaper->currentIndex()));
    if (p.paper == QmPaperKind::Custom) {
        p.width = EdPaperWidth->value();
        p.height = EdPaperHeight->value();
    }
    p.landscape = RbLandscape->isChecked();
    p.left = EdLeft->value();
    p.top = EdTop->value();
    p.right = EdRight->value();
    p.bottom = EdBottom->value();
    return p;
}
