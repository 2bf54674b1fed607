/*
 * Edits the member records of a member list in one modal window. The mode string chooses the
 * title, the OK caption and what OK does. EditMember creates the window and calls Start, which
 * records the mode and the list's query and fills the panel: an empty panel with a freshly drawn
 * member number for Add, the query's current record otherwise. BtnOkClick then appends a member
 * and draws the next number (Add), writes the panel back and moves the query on (Mod), or only
 * moves on (Qry). Typing a name refills the two code edits through nameChanged, and Enter in a
 * line edit moves focus the way Tab does.
 */
#include "QmHyGLEd.h"

#include "KipEdits.h"
#include "QmCharacterCode.h"
#include "QmDataSet.h"
#include "QmGuard.h"
#include "QmMessages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

struct EditorMode
{
    const char *mode;
    const char *caption;
    const char *button;
};
// Looked up by Start. A mode not in the table keeps the title 会员档案 and the caption 添加(&S).
constexpr EditorMode editorModes[] = {
    {"Add", "添加", "添加(&S)"},
    {"Mod", "修改", "修改(&S)"},
    {"Qry", "查看", "查看(&S)"},
};

// The colour of the panel's labels, applied by ClearMemberPanel.
const QColor Navy(0, 0, 128);

template <class Edit>
Edit *panelEdit(QWidget *parent, const char *name)
{
    auto *edit = new Edit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// Read-only controls are drawn in the button face, so they do not look typeable.
void setFaceColour(QWidget *w, bool face)
{
    // With face false the widget gets the style's normal base colour back.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, face ? w->style()->standardPalette().color(QPalette::Button)
                                    : w->style()->standardPalette().color(QPalette::Base));
    w->setPalette(p);
}

} // namespace

void EditMember(const QString &Mode, TQmQuery *MemberQuery)
{
    auto *form = TFrmQmModal::Create<TFrmHyGLEd>();
    // Start must run before ShowAndFree, because it sets the mode that PrepareShow and every later
    // handler test.
    form->Start(Mode, MemberQuery);
    form->ShowAndFree();
}

TFrmHyGLEd::TFrmHyGLEd(QWidget *parent)
    : TFrmQmModal(parent)
{
    setObjectName(QStringLiteral("FrmHyGLEd"));
    setWindowTitle(QStringLiteral("会员档案"));

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    LbFHybh = MemberLabel(Panel1, QStringLiteral("会员编号"), "LbFHybh");
    LbFname = MemberLabel(Panel1, QStringLiteral("姓    名"), "LbFname");
    LbPy = MemberLabel(Panel1, QStringLiteral("拼 音 码"), "LbPy");
    LbWb = MemberLabel(Panel1, QStringLiteral("五 笔 码"), "LbWb");
    LbFtel = MemberLabel(Panel1, QStringLiteral("联系电话"), "LbFtel");
    LbFadd = MemberLabel(Panel1, QStringLiteral("地    址"), "LbFadd");
    LbFJe = MemberLabel(Panel1, QStringLiteral("累计金额"), "LbFJe");
    LbFjf = MemberLabel(Panel1, QStringLiteral("累计积分"), "LbFjf");
    LbHytm = MemberLabel(Panel1, QStringLiteral("会员条码"), "LbHytm");
    LbFBz = MemberLabel(Panel1, QStringLiteral("备    注"), "LbFBz");
    LbFBz->setAlignment(Qt::AlignRight | Qt::AlignTop);

    // Created in the order Tab and Enter go through them.
    EdFHybh = panelEdit<QLineEdit>(Panel1, "EdFHybh");
    // Creates Rb1 and Rb2 between the number edit and the name edit, so they take that place in
    // the focus order.
    MakeSexButtons(Panel1);
    EdFname = panelEdit<QLineEdit>(Panel1, "EdFname");
    EdFtel = panelEdit<QLineEdit>(Panel1, "EdFtel");
    EdPy = panelEdit<QLineEdit>(Panel1, "EdPy");
    EdWb = panelEdit<QLineEdit>(Panel1, "EdWb");
    // The number edits are kept a second time under their own type, so panelFields can read
    // Value() from them.
    EdFJe = m_je = panelEdit<TKipNumEdit>(Panel1, "EdFJe");
    EdFjf = m_jf = panelEdit<TKipNumEdit>(Panel1, "EdFjf");
    EdHytm = panelEdit<QLineEdit>(Panel1, "EdHytm");
    EdFadd = panelEdit<QLineEdit>(Panel1, "EdFadd");
    EdFBz = panelEdit<QPlainTextEdit>(Panel1, "EdFBz");
    // Tab leaves the memo instead of typing a tab into it.
    EdFBz->setTabChangesFocus(true);
    EdFBz->setFixedHeight(64);
    for (TKipNumEdit *e : {m_je, m_jf})
        e->SetDec(2);

    Lbhint = new QLabel(QStringLiteral("(注：累计积分达到一定程度可兑换礼品)"), this);
    Lbhint->setObjectName(QStringLiteral("Lbhint"));

    // Start replaces this caption with the mode's own.
    BtnOk = new QPushButton(QStringLiteral("添加(&S)"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setAutoDefault(false);
    BtnOk->setMinimumWidth(96);
    BtnCancel = new QPushButton(QStringLiteral("退出(&X)"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    BtnCancel->setMinimumWidth(96);

    auto *sex = new QHBoxLayout;
    sex->setSpacing(16);
    sex->addWidget(Rb1);
    sex->addWidget(Rb2);
    sex->addStretch(1);

    auto *grid = new QGridLayout(Panel1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->addWidget(LbFHybh, 0, 0);
    grid->addWidget(EdFHybh, 0, 1);
    grid->addLayout(sex, 0, 3);
    grid->addWidget(LbFname, 1, 0);
    grid->addWidget(EdFname, 1, 1);
    grid->addWidget(LbFtel, 1, 2);
    grid->addWidget(EdFtel, 1, 3);
    grid->addWidget(LbPy, 2, 0);
    grid->addWidget(EdPy, 2, 1);
    grid->addWidget(LbWb, 2, 2);
    grid->addWidget(EdWb, 2, 3);
    grid->addWidget(LbFJe, 3, 0);
    grid->addWidget(EdFJe, 3, 1);
    grid->addWidget(LbFjf, 3, 2);
    grid->addWidget(EdFjf, 3, 3);
    grid->addWidget(LbHytm, 4, 0);
    grid->addWidget(EdHytm, 4, 1);
    grid->addWidget(LbFadd, 5, 0);
    grid->addWidget(EdFadd, 5, 1, 1, 3);
    grid->addWidget(LbFBz, 6, 0);
    grid->addWidget(EdFBz, 6, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(2, 72);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Lbhint);
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 12);
    layout->setSpacing(12);
    layout->addWidget(Panel1);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(560, 340);

    // textChanged also fires when the panel is cleared or loaded. In Qry mode nameChanged then
    // returns at once.
    connect(EdFname, &QLineEdit::textChanged, this, [this](const QString &text) {
        QmGuarded([&] { nameChanged(text); });
    });
    QmConnect(BtnOk, &QPushButton::clicked, this, &TFrmHyGLEd::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QWidget::close);
}

void TFrmHyGLEd::Start(const QString &mode, TQmQuery *memberQuery)
{
    // The mode is stored before ClearMemberPanel and LoadMember run, because both of them, and the
    // name handler they set off, read it.
    m_mode = mode;
    m_query = memberQuery;
    for (const EditorMode &m : editorModes) {
        if (mode == QLatin1String(m.mode)) {
            setWindowTitle(QString::fromUtf8(m.caption));
            BtnOk->setText(QString::fromUtf8(m.button));
        }
    }
    ClearMemberPanel();
    if (m_mode == QLatin1String("Qry")) {
        // Viewing disables the whole panel, so nothing in it can be edited.
        Panel1->setEnabled(false);
        LoadMember();
        return;
    }
    // In Add and Mod the member number is shown but cannot be changed.
    EdFHybh->setEnabled(false);
    setFaceColour(EdFHybh, true);
    if (m_mode == QLatin1String("Add"))
        EdFHybh->setText(NextMemberNo());
    else
        LoadMember();
}

void TFrmHyGLEd::PrepareShow()
{
    // The viewer starts on the OK button, which steps to the next member; the other modes start on
    // the name.
    if (m_mode == QLatin1String("Qry"))
        BtnOk->setFocus();
    else
        EdFname->setFocus();
}

bool TFrmHyGLEd::FormKeyPress(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only an unmodified Enter in a line edit moves on. In the memo, which is not a line edit,
    // Enter still breaks the line, and any other key goes to the base handler.
    if (enter && event->modifiers() == Qt::NoModifier && qobject_cast<QLineEdit *>(focusWidget())) {
        focusNextChild();
        return true;
    }
    return TFrmQmModal::FormKeyPress(event);
}

void TFrmHyGLEd::ClearMemberPanel()
{
    const bool viewing = m_mode == QLatin1String("Qry");
    // Every label in the panel turns navy, the card's labels included.
    for (QLabel *label : Panel1->findChildren<QLabel *>())
        SetTextColour(label, Navy);
    for (QLineEdit *edit : Panel1->findChildren<QLineEdit *>()) {
        auto *number = qobject_cast<TKipNumEdit *>(edit);
        // Edits that are TKipNumEdit start at 0 and the rest start empty. In Qry only the
        // non-number edits take the face colour.
        edit->setText(number ? QStringLiteral("0") : QString());
        edit->setReadOnly(viewing);
        if (viewing && !number)
            setFaceColour(edit, true);
    }
    EdFBz->clear();
    EdFBz->setReadOnly(viewing);
    if (viewing)
        setFaceColour(EdFBz, true);
    SetTextColour(Lbhint, Qt::red);
    // A cleared panel defaults to the first sex button.
    Rb1->setChecked(true);
}

void TFrmHyGLEd::LoadMember()
{
    // Without an open, non-empty query nothing is loaded, and the panel stays cleared.
    if (!m_query || !m_query->Active() || m_query->IsEmpty())
        return;
    // Load fills the fields shared with the card; phone, address and remark are read here.
    Load(m_query);
    EdFtel->setText(m_query->FieldByName(QStringLiteral("Ftel"))->AsString());
    EdFadd->setText(m_query->FieldByName(QStringLiteral("Fadd"))->AsString());
    EdFBz->setPlainText(m_query->FieldByName(QStringLiteral("FBz"))->AsString());
}

void TFrmHyGLEd::nameChanged(const QString &text)
{
    if (m_mode == QLatin1String("Qry"))
        return;
    const QString name = text.trimmed();
    // A name of only blanks clears both code edits.
    if (name.isEmpty()) {
        EdPy->clear();
        EdWb->clear();
        return;
    }
    EdPy->setText(GetCharacterCode(name, 3));
    EdWb->setText(GetCharacterCode(name, 4));
}

bool TFrmHyGLEd::requireName()
{
    if (!EdFname->text().trimmed().isEmpty())
        return true;
    // Focus goes back to the name edit before the message, so the user can type at once.
    EdFname->setFocus();
    ShowInfo(MsgMemberNameEmpty);
    return false;
}

QmMemberFields TFrmHyGLEd::panelFields() const
{
    QmMemberFields f;
    f.no = EdFHybh->text();
    f.name = EdFname->text();
    f.py = EdPy->text();
    f.wb = EdWb->text();
    f.je = Currency::fromDouble(m_je->Value());
    f.jf = Currency::fromDouble(m_jf->Value());
    f.tel = EdFtel->text();
    f.add = EdFadd->text();
    f.bz = EdFBz->toPlainText();
    f.hytm = EdHytm->text();
    // Female is recorded as the second sex button being checked.
    f.female = Rb2->isChecked();
    return f;
}

void TFrmHyGLEd::startNext()
{
    // Steps the list's query on and shows that record, so Mod and Qry walk the list one member per
    // click.
    m_query->Next();
    ClearMemberPanel();
    LoadMember();
}

void TFrmHyGLEd::BtnOkClick()
{
    if (!m_query)
        return;
    if (m_mode == QLatin1String("Add")) {
        if (!requireName())
            return;
        // If a member of that name exists and the user declines, the panel is cleared but the
        // number already drawn is put back, so no new number is drawn for the retry.
        if (NamesakeExists(EdFname->text()) && !AskYesNo(MsgNamesakeAdd)) {
            const QString drawn = EdFHybh->text();
            ClearMemberPanel();
            EdFHybh->setText(drawn);
            EdFname->setFocus();
            return;
        }
        // The member is appended through the list's own query. The panel is then cleared and a new
        // number is drawn for the next member.
        AppendMember(*m_query, panelFields());
        ClearMemberPanel();
        EdFHybh->setText(NextMemberNo());
        EdFname->setFocus();
    } else if (m_mode == QLatin1String("Mod")) {
        if (!requireName())
            return;
        // Declining here leaves the panel as it is, unsaved, and the query stays on the same
        // record.
        if (NamesakeExists(EdFname->text(), EdFHybh->text()) && !AskYesNo(MsgNamesakeMod))
            return;
        UpdateMember(*m_query, panelFields());
        startNext();
    } else if (m_mode == QLatin1String("Qry")) {
        startNext();
    }
}
