/*
 * Serves as the shared base of the member list and the member picker. The constructor builds the
 * query, the data source, a read-only grid from the kind's columns, the find box, the count label
 * and a data link. PrepareShow opens the query, sets the display formats, loads the layout and
 * restores the find box's mode and field; FormClose writes them back once for each PrepareShow.
 * The Link forwards each activation, change and scroll of the data to the virtual MembersChanged,
 * so subclasses can keep their actions in step.
 */
#include "QmMemberBrowser.h"

#include "KipFindAll.h"
#include "KipFindBox.h"
#include "KipGrid.h"
#include "QmDataSet.h"
#include "QmDefine.h"
#include "QmErrors.h"
#include "QmFiles.h"
#include "QmGuard.h"
#include "QmLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

// Keeps the count and the window's actions in step with the list.
class TFrmQmMemberBrowser::Link : public TQmDataLink
{
public:
    explicit Link(TFrmQmMemberBrowser *form) : m_form(form) {}

protected:
    void activeChanged(bool) override { changed(); }
    void dataSetChanged() override { changed(); }
    void dataSetScrolled(int) override { changed(); }

private:
    // Guarded so that an exception thrown from a subclass's MembersChanged does not escape the
    // data link's callback.
    void changed() { QmGuarded([this] { m_form->MembersChanged(); }); }
    TFrmQmMemberBrowser *m_form;
};

namespace {
// Used both by PrepareShow and by RefreshClick when the query is closed.
const QString MemberSql = QStringLiteral("Select * from T2_YphyGl");
const QString CountCaption = QStringLiteral("记录条数: ");
} // namespace

// Only a reference to kind is kept, so the kind must outlive the window; hyglKind returns a static
// for this reason.
TFrmQmMemberBrowser::TFrmQmMemberBrowser(const QmMemberBrowserKind &kind, QWidget *parent)
    : TFrmQmModal(parent)
    , m_kind(kind)
{
    setObjectName(QString::fromLatin1(kind.objectName));
    setWindowTitle(QStringLiteral("零售会员档案"));
    SetHelpPage(QStringLiteral("111"), QString::fromUtf8(kind.helpTitle));
    setSizeGripEnabled(true);

    QryYp = new TQmQuery(this);
    QryYp->setObjectName(QStringLiteral("QryYp"));
    DsYp = new TQmDataSource(this);
    DsYp->setObjectName(QStringLiteral("DsYp"));
    DsYp->SetDataSet(QryYp);

    SgYp = new TKipGrid(this);
    SgYp->setObjectName(QStringLiteral("SgYp"));
    SgYp->setOptions(goTitles | goColResize | goRowSelect | goAlwaysShowSelection);
    SgYp->setReadOnly(true);
    const QFontMetrics metrics(SgYp->font());
    TKipColumns *columns = SgYp->Columns();
    columns->BeginUpdate();
    for (const QmMemberColumn &c : kind.columns) {
        TKipColumn *column = columns->Add();
        column->setFieldName(QString::fromLatin1(c.field));
        column->setCaption(QString::fromUtf8(c.caption));
        // Each column is wide enough for its caption plus 24 pixels, and never less than 72. A
        // 40-pixel caption gives 72, and a 60-pixel caption gives 84.
        column->setWidth(std::max(72, metrics.horizontalAdvance(column->Caption()) + 24));
    }
    columns->EndUpdate();
    SgYp->setDataSource(DsYp);

    FindBox = new TKipFindBox(this);
    FindBox->SetModeCaptions(QStringLiteral("过滤模式(&Q)"), QStringLiteral("定位模式(&Q)"));
    // The find box shares m_layout, the grid and the query; its combo, edit and check box are
    // copied out for PrepareShow, saveLayout and subclasses.
    FindBox->Bind(&m_layout, SgYp, QryYp);
    CbField = FindBox->CbField;
    EdFindText = FindBox->EdFindText;
    CBPH = FindBox->CBPH;

    // Starts as "记录条数: 0" until the query opens.
    LbCount = new QLabel(CountCaption + u'0', this);
    LbCount->setObjectName(QStringLiteral("LbCount"));

    // Created last, so that every widget MembersChanged touches already exists before the first
    // notification arrives.
    m_link = std::make_unique<Link>(this);
    m_link->SetDataSource(DsYp);
}

TFrmQmMemberBrowser::~TFrmQmMemberBrowser()
{
    // The link must not outlive the data source it watches.
    m_link.reset();
}

bool TFrmQmMemberBrowser::HasMembers() const
{
    return QryYp->Active() && !QryYp->IsEmpty();
}

QString TFrmQmMemberBrowser::CurrentMemberNo() const
{
    return HasMembers() ? QryYp->FieldByName(QStringLiteral("FHybh"))->AsString() : QString();
}

void TFrmQmMemberBrowser::MembersChanged()
{
    // A closed query counts as 0.
    LbCount->setText(CountCaption + QString::number(QryYp->Active() ? QryYp->RecordCount() : 0));
}

void TFrmQmMemberBrowser::PrepareShow()
{
    QmLoadingGuard loading({}, 300);
    OpenQuery(MemberSql, {}, QryYp);
    if (QryYp->Active()) {
        // Amounts show two decimals; points show up to two.
        QryYp->FieldByName(QStringLiteral("FJe"))->SetDisplayFormat(QStringLiteral("0.00"));
        QryYp->FieldByName(QStringLiteral("Fjf"))->SetDisplayFormat(QStringLiteral("0.##"));
    }
    m_layout.OpenGridLayout(SgYp, QString::fromLatin1(m_kind.layoutFile));
    // Marked only after the layout is opened, so a window that never prepared saves nothing on
    // close.
    m_prepared = true;
    m_layout.LoadGridLayout(SgYp);
    m_layout.FillFieldCombo(SgYp, CbField);
    // A layout file that could not be read was logged when it was opened;
    // the window then opens with the find box as designed.
    if (m_layout.IsOpen()) {
        if (m_layout.GetLayoutOption(QStringLiteral("filter")) == QLatin1String("1"))
            CBPH->setChecked(true);
        const QString field = m_layout.GetLayoutOption(QStringLiteral("filterField"));
        // A stored "0" leaves the combo where FillFieldCombo put it; any other value is mapped
        // through FilterFieldIndex.
        if (field != QLatin1String("0"))
            CbField->setCurrentIndex(FilterFieldIndex(field, CbField->count()));
        if (m_kind.selectFieldOnOpen && CbField->count() > 0)
            m_layout.SelectFilterField(CbField->currentIndex(), SgYp, EdFindText, QryYp);
    }
    MembersChanged();
}

void TFrmQmMemberBrowser::FormShow()
{
    TFrmQmModal::FormShow();
    // Focus goes to the find text only when that edit can take it.
    if (EdFindText->isVisible() && EdFindText->isEnabled())
        EdFindText->setFocus();
}

void TFrmQmMemberBrowser::FormClose()
{
    // Skipped when the window was never prepared or layout saving is off. The flag is cleared
    // first, so a second close saves nothing.
    if (!m_prepared || !SaveGridLayouts)
        return;
    m_prepared = false;
    QmGuarded([this] {
        // Without logCloseFailure, an exception is handled by QmGuarded.
        if (!m_kind.logCloseFailure) {
            saveLayout();
            return;
        }
        // The window closes all the same: only the widths are lost.
        try {
            saveLayout();
        } catch (const EQmBase &e) {
            LogError(QStringLiteral("记录窗口元素失败") + windowTitle(), ErrSepComma, e.message());
        }
    });
}

void TFrmQmMemberBrowser::saveLayout()
{
    // The mode is stored as "1" or "0" and the field as its index in text, for example "3".
    // PrepareShow reads both back.
    m_layout.SetLayoutOption(CBPH->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("filter"));
    m_layout.SetLayoutOption(QString::number(CbField->currentIndex()), QStringLiteral("filterField"));
    m_layout.SaveGridLayout(SgYp);
}

void TFrmQmMemberBrowser::FindAllClick()
{
    FindBox->ResetField();
    ShowFindAll(SgYp);
}

void TFrmQmMemberBrowser::RefreshClick()
{
    // An open query is read again; a closed one is opened with the member SQL.
    if (QryYp->Active())
        QryYp->Requery();
    else
        OpenQuery(MemberSql, {}, QryYp);
}
