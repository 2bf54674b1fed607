/*
 * Builds the dictionary window. A tab bar lists the dictionary tables; choosing a tab runs
 * LoadTable, which opens the whole of that table into QryBaseData, and GridBaseData shows it
 * through DsBaseData. The add, modify and delete buttons and a double click on the grid all act on
 * that open query. Add and modify go through TFrmQmBaseDataEd::Execute, which answers an entry
 * only when the dialog is confirmed. A label follows the record count through the query's
 * dataChanged signal. PrepareShow selects the first tab with the tab bar's signals blocked and
 * loads table 0 itself, so the table is opened only once.
 */
#include "QmBaseData.h"

#include "KipGrid.h"
#include "QmBaseDataEd.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmDictionary.h"
#include "QmGuard.h"
#include "QmHelp.h"
#include "QmMessages.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

namespace {
// One list column: the query field it shows, its title, its width in pixels and the alignment of
// its cells.
struct DictColumn
{
    const char *field;
    const char *caption;
    int width;
    TAlignment align;
};
// SetupDictGrid adds one grid column per entry, in this order, so a row added here shows in every
// grid set up through it.
constexpr DictColumn dictColumns[] = {
    {"FCode", "编号", 64, taCenter},
    {"FDesc", "名称", 260, taLeftJustify},
    {"FPY", "拼音码", 130, taLeftJustify},
    {"FWB", "五笔码", 130, taLeftJustify},
    {"FEC", "易记码", 110, taLeftJustify},
};

QPushButton *makeButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // Without auto-default a focused button does not become the dialog's default, so Return is not
    // taken by whichever button last had the focus.
    button->setAutoDefault(false);
    button->setMinimumWidth(88);
    return button;
}
} // namespace

void SetupDictGrid(TKipGrid *grid)
{
    grid->setOptions(goTitles | goColResize | goRowSelect | goAlwaysShowSelection);
    grid->setReadOnly(true);
    TKipColumns *columns = grid->Columns();
    columns->BeginUpdate();
    // Clearing inside BeginUpdate/EndUpdate makes a second call replace the columns instead of
    // adding a second set.
    columns->Clear();
    for (const DictColumn &c : dictColumns) {
        TKipColumn *column = columns->Add();
        column->setFieldName(QLatin1String(c.field));
        column->setCaption(QString::fromUtf8(c.caption));
        column->setWidth(c.width);
        column->setBodyAlign(c.align);
        column->setTitleAlign(taCenter);
    }
    columns->EndUpdate();
}

TFrmQmBaseData::TFrmQmBaseData(QWidget *parent)
    : TFrmQmModal(parent)
{
    SetHelpPage(QStringLiteral("117"), QStringLiteral("数据字典"));
    setObjectName(QStringLiteral("FrmQmBaseData"));
    setWindowTitle(QStringLiteral("数据字典"));

    TabBaseData = new QTabBar(this);
    TabBaseData->setObjectName(QStringLiteral("TabBaseData"));
    TabBaseData->setExpanding(false);
    TabBaseData->setUsesScrollButtons(true);
    // LoadTable and CurrentTable map a tab index through DictTableNames, so DictTableCaptions and
    // DictTableNames must keep the same order.
    for (const QString &caption : DictTableCaptions())
        TabBaseData->addTab(caption);

    QryBaseData = new TQmQuery(this);
    QryBaseData->setObjectName(QStringLiteral("QryBaseData"));
    DsBaseData = new TQmDataSource(this);
    DsBaseData->setObjectName(QStringLiteral("DsBaseData"));
    DsBaseData->SetDataSet(QryBaseData);

    GridBaseData = new TKipGrid(this);
    GridBaseData->setObjectName(QStringLiteral("GridBaseData"));
    SetupDictGrid(GridBaseData);
    GridBaseData->setDataSource(DsBaseData);

    Lbcount = new QLabel(QStringLiteral("记录:0"), this);
    Lbcount->setObjectName(QStringLiteral("Lbcount"));
    BtnAdd = makeButton(this, "BtnAdd", QStringLiteral("增加"));
    BtnMod = makeButton(this, "BtnMod", QStringLiteral("修改"));
    BtnDel = makeButton(this, "BtnDel", QStringLiteral("删除"));

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Lbcount);
    bottom->addStretch(1);
    bottom->addWidget(BtnAdd);
    bottom->addWidget(BtnMod);
    bottom->addWidget(BtnDel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    layout->addWidget(TabBaseData);
    layout->addWidget(GridBaseData, 1);
    layout->addSpacing(10);
    layout->addLayout(bottom);
    resize(1000, 580);

    // The count follows the list: loading a table, adding and deleting entries.
    connect(QryBaseData, &TQmDataSet::dataChanged, this, [this] {
        // The text is compared first, so a dataChanged that leaves the count as it was does not
        // set the label again.
        const QString count = QStringLiteral("记录:") + QString::number(QryBaseData->RecordCount());
        if (Lbcount->text() != count)
            Lbcount->setText(count);
    });
    // Every change of tab, by the user or by setCurrentIndex, reloads the table; PrepareShow
    // blocks this signal while it selects the first tab.
    QmConnect(TabBaseData, &QTabBar::currentChanged, this, [this](int index) { LoadTable(index); });
    QmConnect(BtnAdd, &QPushButton::clicked, this, &TFrmQmBaseData::BtnAddClick);
    QmConnect(BtnMod, &QPushButton::clicked, this, &TFrmQmBaseData::BtnModClick);
    QmConnect(BtnDel, &QPushButton::clicked, this, &TFrmQmBaseData::BtnDelClick);
    // A double click takes the same path as the 修改 button, including its check for an open,
    // non-empty list.
    GridBaseData->OnDblClick = [this](QObject *) { QmGuarded([this] { BtnModClick(); }); };
}

QString TFrmQmBaseData::CurrentTable() const
{
    // QList::value answers an empty string for an index out of range, for example -1 when the tab
    // bar has no tabs.
    return DictTableNames.value(TabBaseData->currentIndex());
}

void TFrmQmBaseData::LoadTable(int index)
{
    // The table name is joined into the SQL text, so it goes through CheckDictTableName first; the
    // empty name of an index past DictTableNames reaches that check too.
    const QString table = CheckDictTableName(DictTableNames.value(index));
    OpenQuery(QStringLiteral("Select * from ") + table, {}, QryBaseData);
}

void TFrmQmBaseData::BtnAddClick()
{
    TQmDictEntry entry;
    // The suggested code is the table's next code as decimal text; the user may change it in the
    // dialog, whose code edit takes digits only.
    entry.code = QString::number(NextDictCode(CurrentTable()));
    // A cancelled dialog answers no entry, so nothing is appended.
    if (const auto added = TFrmQmBaseDataEd::Execute(QStringLiteral("Add"), entry, this))
        AppendDictEntry(QryBaseData, *added);
}

void TFrmQmBaseData::BtnModClick()
{
    if (!QryBaseData->Active() || QryBaseData->IsEmpty())
        return;
    // The dialog starts from the current row as ReadDictEntry reads it, and ModifyDictEntry writes
    // the changed entry back to that row.
    if (const auto changed = TFrmQmBaseDataEd::Execute(QStringLiteral("Mod"), ReadDictEntry(QryBaseData), this))
        ModifyDictEntry(QryBaseData, *changed);
}

void TFrmQmBaseData::BtnDelClick()
{
    // Nothing to delete: no question about it either.
    if (!QryBaseData->Active() || QryBaseData->IsEmpty())
        return;
    // The grid selects whole rows, so the record deleted is the query's current one, the row
    // highlighted in the grid.
    if (AskYesNo(QStringLiteral("确认要删除吗？")))
        QryBaseData->Delete();
}

void TFrmQmBaseData::PrepareShow()
{
    // setCurrentIndex(0) emits nothing when the index is already 0, and the blocker stops it
    // emitting when it is not; either way LoadTable(0) below loads the table exactly once.
    const QSignalBlocker quiet(TabBaseData);
    TabBaseData->setCurrentIndex(0);
    LoadTable(0);
    GridBaseData->setFocus();
}

