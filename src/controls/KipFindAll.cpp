/*
 * Builds the grid's filter dialog: the user picks a visible column and types a value or a numeric
 * range, and each field's condition is kept as one "#"-joined line. ShowFindAll reads those lines
 * from the grid's hint (one per line) and passes the list by reference, so TfrmFindAll edits the
 * caller's list directly. When the dialog is accepted, the lines become one filter expression
 * joined with " and ", and the lines are written back to the hint. TQmFindCondition parses and
 * writes a line, FindAllFields lists the columns that may be filtered, and TFrmQmFindList shows
 * the lines as a table.
 */
#include "KipFindAll.h"

#include "KipGrid.h"
#include "QmDataSet.h"
#include "QmFilter.h"
#include "QmGuard.h"
#include "QmMessages.h"

#include <QButtonGroup>
#include <QCollator>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>

namespace {
// The two page captions are also stored as a condition's Kind, and Exact, AnyPart and NoMatch as
// its Match. ByValue and Contains compare against these same strings, so changing one of these
// texts makes lines already kept in a grid's hint read differently.
const QString ValuePage = QStringLiteral("按值");
const QString RangePage = QStringLiteral("按范围");
const QString Exact = QStringLiteral("精确匹配");
const QString AnyPart = QStringLiteral("任意部分匹配");
const QString NoMatch = QStringLiteral("无");
const QString NothingFound = QStringLiteral("没有任何查找对象");
const QColor BoxColor(118, 145, 199);

// Tab indices and button ids as buildWidgets creates them. The order of addTab calls and of the
// texts given to radioGroup must match these values.
enum { PageAll = 0, PageFound = 1 };      // Pcfield
enum { PageValue = 0, PageRange = 1 };    // Pctype
enum { SortAlpha = 0, SortGrid = 1 };     // Rgsort
enum { MatchExact = 0, MatchAny = 1 };    // rgfindtype

void colourBox(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, BoxColor);
    w->setPalette(p);
}

// An empty string also passes, so an empty bound is accepted as numeric.
bool digitsOnly(const QString &s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A group of radio buttons in a titled box, ids in the order of the texts.
QButtonGroup *radioGroup(QWidget *parent, const QString &name, const QString &title, const QStringList &texts,
                         const QRect &geometry, int checked)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    auto *group = new QButtonGroup(box);
    // Each button gets an equal share of the box width less a 16-pixel margin; for the 228-wide
    // sort box with two texts, step is (228 - 16) / 2 = 106. An empty texts list would divide by
    // zero.
    const int step = (geometry.width() - 16) / int(texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        auto *radio = new QRadioButton(texts[i], box);
        radio->setGeometry(10 + i * step, 20, step - 4, 22);
        group->addButton(radio, i);
    }
    // checked must be one of the ids 0 to count-1; QButtonGroup::button answers null for any other
    // id.
    group->button(checked)->setChecked(true);
    return group;
}

QLineEdit *labelledEdit(QWidget *page, const QString &name, const QString &label, int top)
{
    auto *text = new QLabel(label, page);
    text->setGeometry(12, top + 3, 84, 20);
    auto *edit = new QLineEdit(page);
    edit->setObjectName(name);
    edit->setGeometry(96, top, 240, 24);
    colourBox(edit);
    // "#" separates the stored parts of a condition and a line break its lines.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^#\\r\\n]*")), edit));
    return edit;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &text, const QRect &geometry)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    b->setAutoDefault(false);
    return b;
}

// The list of conditions as a read-only table: number, caption, kind, field,
// value, match.
class TFrmQmFindList : public TFrmQmModal
{
public:
    TFrmQmFindList(const QStringList &conditions, QWidget *parent)
        : TFrmQmModal(parent)
    {
        setObjectName(QStringLiteral("FrmQmFindList"));
        setWindowTitle(QStringLiteral("已查找项目清单"));
        QFont f(QStringLiteral("新宋体"));
        f.setPointSize(11);
        setFont(f);
        // Sizes are those of the window with its frame; the client is what is left
        // inside. The six columns take 420 pixels: the window is as wide as the
        // grid needs and as high as a handful of conditions.
        constexpr int Width = 450, Height = 210;
        // The client is 444 by 184 pixels, the full window size less its frame.
        setFixedSize(Width - 6, Height - 26);

        const QStringList head = QStringLiteral("序号,中文名,筛选类别,字段,字段值,筛选类型").split(u',');
        auto *grid = new QTableWidget(int(conditions.size()), int(head.size()), this);
        grid->setObjectName(QStringLiteral("SgFindList"));
        // The grid is 440 by 142 pixels, which leaves room below it for the button placed at
        // Height - 62 = 148.
        grid->setGeometry(4, 4, Width - 10, Height - 68);
        QFont gf(QStringLiteral("新宋体"));
        gf.setPointSize(9);
        grid->setFont(gf);
        colourBox(grid);
        grid->setHorizontalHeaderLabels(head);
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setDefaultSectionSize(16);
        grid->verticalHeader()->setMinimumSectionSize(16);
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        const int widths[] = {40, 60, 80, 70, 70, 100};
        for (int c = 0; c < head.size(); ++c)
            grid->setColumnWidth(c, widths[c]);
        for (int r = 0; r < conditions.size(); ++r) {
            const TQmFindCondition cond = TQmFindCondition::FromLine(conditions[r]);
            // Only the first five parts are shown; the stored ClassName is left out of the table.
            const QString cells[] = {QString::number(r + 1), cond.Caption, cond.Kind, cond.FieldName, cond.Value, cond.Match};
            for (int c = 0; c < head.size(); ++c)
                grid->setItem(r, c, new QTableWidgetItem(cells[c]));
        }

        // The x position (444 - 75) / 2 = 184 centres the 75-wide button in the client width.
        auto *ok = button(this, QStringLiteral("BtnFindListOk"), QStringLiteral("确认"),
                          QRect((Width - 6 - 75) / 2, Height - 62, 75, 25));
        // Enter anywhere in the window presses it, as Esc closes the window.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }

protected:
    // A plain window of the filter dialog: no user-log row, no animation,
    // only the system menu.
    void FormCreate() override { setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint); }
    void FormShow() override { CentreOnScreen(this); }
};
} // namespace

// ---------------------------------------------------------------------------

TQmFindCondition TQmFindCondition::FromLine(const QString &line)
{
    // Parts missing from a short line come back empty, and parts after the sixth are ignored. The
    // edits' validator keeps "#" out of values, so split finds the same parts that Line joined.
    const QStringList p = line.split(u'#');
    auto part = [&p](int i) { return i < p.size() ? p[i] : QString(); };
    return {part(0), part(1), part(2), part(3), part(4), part(5)};
}

QString TQmFindCondition::Line() const
{
    // The inverse of FromLine, with the parts in the same order: caption, kind, field, value,
    // match, class.
    return QStringList{Caption, Kind, FieldName, Value, Match, ClassName}.join(u'#');
}

bool TQmFindCondition::ByValue() const
{
    return Kind == ValuePage;
}

bool TQmFindCondition::Contains() const
{
    return Match == AnyPart;
}

// For ">=10,<=20" this gives "10"; for ">=10" it gives "10"; for "<=20" it gives an empty string.
QString TQmFindCondition::Lower() const
{
    if (!Value.startsWith(QLatin1StringView(">=")))
        return {};
    const QString rest = Value.mid(2);
    const qsizetype upper = rest.indexOf(QLatin1StringView(",<="));
    return upper < 0 ? rest : rest.left(upper);
}

// For "<=20" this gives "20"; for ">=10,<=20" it gives "20"; for ">=10" it gives an empty string.
QString TQmFindCondition::Upper() const
{
    if (Value.startsWith(QLatin1StringView("<=")))
        return Value.mid(2);
    const qsizetype upper = Value.indexOf(QLatin1StringView(",<="));
    return Value.startsWith(QLatin1StringView(">=")) && upper >= 0 ? Value.mid(upper + 3) : QString();
}

// Builds the text that Lower and Upper read back. Two empty bounds give an empty value, which
// makes conditionChanged drop the condition.
QString TQmFindCondition::RangeValue(const QString &lower, const QString &upper)
{
    if (!lower.isEmpty() && !upper.isEmpty())
        return QStringLiteral(">=") + lower + QStringLiteral(",<=") + upper;
    if (!lower.isEmpty())
        return QStringLiteral(">=") + lower;
    if (!upper.isEmpty())
        return QStringLiteral("<=") + upper;
    return {};
}

// Answers the fields in column order. Hidden columns, columns without a field name, and columns
// whose field the dataset lacks are skipped, as is any later column on a field already taken. The
// list is empty when there is no active dataset.
std::vector<TQmFindField> FindAllFields(TKipGrid *Grid)
{
    std::vector<TQmFindField> fields;
    TQmDataSet *ds = Grid->DataSet();
    if (!ds || !ds->Active())
        return fields;
    TKipColumns *columns = Grid->Columns();
    std::vector<const TQmField *> taken;
    for (int i = 0; i < columns->Count(); ++i) {
        const TKipColumn *c = columns->Items(i);
        const TQmField *f = c->FieldName().isEmpty() ? nullptr : ds->FindField(c->FieldName());
        if (!c->Visible() || !f || std::find(taken.begin(), taken.end(), f) != taken.end())
            continue;
        // The row-number column is no field to filter on.
        if (i == 0 && c->Caption() == u"序号")
            continue;
        taken.push_back(f);
        fields.push_back({c->Caption(), f->FieldName(), f->ClassName()});
    }
    return fields;
}

// A value condition becomes "like" with "*" on both sides for AnyPart, or "=" otherwise, and the
// value goes through QuotedFilterText. Range bounds are written unquoted, so ">=10,<=20" on field
// Qty gives "Qty >= 10 and Qty <= 20". An empty list gives an empty string.
QString FindConditionsFilter(const QStringList &lines)
{
    QStringList parts;
    for (const QString &line : lines) {
        const TQmFindCondition c = TQmFindCondition::FromLine(line);
        const QString &f = c.FieldName;
        if (c.ByValue()) {
            parts << (c.Contains() ? f + QStringLiteral(" like ") + QuotedFilterText(u'*' + c.Value + u'*')
                                   : f + QStringLiteral(" = ") + QuotedFilterText(c.Value));
            continue;
        }
        const QString a = c.Lower(), b = c.Upper();
        if (!a.isEmpty())
            parts << f + QStringLiteral(" >= ") + a;
        if (!b.isEmpty())
            parts << f + QStringLiteral(" <= ") + b;
    }
    return parts.join(QStringLiteral(" and "));
}

void ShowFindAll(TKipGrid *Grid)
{
    if (!Grid)
        return;
    // SkipEmptyParts makes an empty hint give an empty list, not a list holding one empty line.
    QStringList conditions = Grid->Hint().split(u'\n', Qt::SkipEmptyParts);
    TQmDataSet *ds = Grid->DataSet();
    if (!ds || !ds->Active())
        return;
    auto *dialog = TFrmQmModal::Create<TfrmFindAll>(Grid, FindAllFields(Grid), conditions, Grid->window());
    // The dialog edits conditions in place. An accepted dialog that leaves no condition keeps the
    // dataset's filter and the hint as they were.
    if (dialog->ShowAndFree() != QDialog::Accepted || conditions.isEmpty())
        return;
    ds->SetFilter(FindConditionsFilter(conditions));
    ds->SetFiltered(true);
    Grid->setHint(conditions.join(u'\n'));
}

// ---------------------------------------------------------------------------

const QStringList TfrmFindAll::ValueClasses{QStringLiteral("TStringField"), QStringLiteral("TWideStringField")};
// The field's class decides which page selectField opens. Classes in neither list leave the page
// as it stands.
const QStringList TfrmFindAll::RangeClasses{QStringLiteral("TBCDField"), QStringLiteral("TIntegerField")};

// m_conditions refers to the caller's list, so every edit lands there directly. m_gridOrder copies
// m_fields, so it needs m_fields initialised first, and it keeps the column order that the
// grid-order sort restores.
TfrmFindAll::TfrmFindAll(TKipGrid *grid, std::vector<TQmFindField> fields, QStringList &conditions, QWidget *parent)
    : TFrmQmModal(parent)
    , m_grid(grid)
    , m_fields(std::move(fields))
    , m_gridOrder(m_fields)
    , m_conditions(conditions)
{
    setObjectName(QStringLiteral("frmFindAll"));
    setWindowTitle(QStringLiteral("筛选对话框"));
    setFixedSize(605, 271);
    if (!m_fields.empty()) {
        m_curField = m_fields.front().FieldName;
        m_curClass = m_fields.front().ClassName;
    }
    buildWidgets();
    fillFieldList();
}

void TfrmFindAll::FormCreate()
{
    TFrmQmModal::FormCreate();
    // A fixed dialog border: nothing to maximise.
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
}

void TfrmFindAll::buildWidgets()
{
    Pcfield = new QTabWidget(this);
    Pcfield->setObjectName(QStringLiteral("Pcfield"));
    Pcfield->setGeometry(8, 8, 228, 196);
    // The lists are created without a parent; addTab makes the tab widget their parent.
    Lbfieldlist = new QListWidget;
    Lbfieldlist->setObjectName(QStringLiteral("Lbfieldlist"));
    LBfindlist = new QListWidget;
    LBfindlist->setObjectName(QStringLiteral("LBfindlist"));
    for (QListWidget *list : {Lbfieldlist, LBfindlist})
        colourBox(list);
    Pcfield->addTab(Lbfieldlist, QStringLiteral("全部"));
    Pcfield->addTab(LBfindlist, QStringLiteral("已查找的"));

    m_sort = radioGroup(this, QStringLiteral("Rgsort"), QStringLiteral("字段顺序"),
                        {QStringLiteral("字母顺序"), QStringLiteral("逻辑顺序")}, QRect(8, 210, 228, 52), SortGrid);

    Pctype = new QTabWidget(this);
    Pctype->setObjectName(QStringLiteral("Pctype"));
    Pctype->setTabPosition(QTabWidget::South);
    Pctype->setGeometry(246, 8, 351, 154);
    auto *valuePage = new QWidget;
    valuePage->setObjectName(QStringLiteral("TsValue"));
    edtext = labelledEdit(valuePage, QStringLiteral("edtext"), QStringLiteral("字段值："), 14);
    m_findType = radioGroup(valuePage, QStringLiteral("rgfindtype"), QStringLiteral("查找类型"), {Exact, AnyPart},
                            QRect(12, 52, 324, 56), MatchAny);
    auto *rangePage = new QWidget;
    rangePage->setObjectName(QStringLiteral("TsRange"));
    edst = labelledEdit(rangePage, QStringLiteral("edst"), QStringLiteral("开始范围："), 22);
    eded = labelledEdit(rangePage, QStringLiteral("eded"), QStringLiteral("结束范围："), 64);
    Pctype->addTab(valuePage, ValuePage);
    Pctype->addTab(rangePage, RangePage);

    auto *Button1 = button(this, QStringLiteral("Button1"), QStringLiteral("查看已选条件"), QRect(246, 176, 120, 28));
    btnref = button(this, QStringLiteral("btnref"), QStringLiteral("新查找"), QRect(376, 176, 100, 28));
    btnOk = button(this, QStringLiteral("btnOk"), QStringLiteral("确认"), QRect(246, 228, 100, 28));
    auto *BitBtn2 = button(this, QStringLiteral("BitBtn2"), QStringLiteral("关闭"), QRect(371, 228, 100, 28));
    auto *btnsx = button(this, QStringLiteral("btnsx"), QStringLiteral("刷新"), QRect(497, 228, 100, 28));
    btnOk->setDefault(true);
    // OK and New search stay disabled until a condition exists; setButtons switches them
    // afterwards.
    btnref->setEnabled(false);
    btnOk->setEnabled(false);

    // selectField's refusal is ignored here; it has already reset the list row itself.
    QmConnect(Lbfieldlist, &QListWidget::currentRowChanged, this, [this](int row) { selectField(row); });
    QmConnect(LBfindlist, &QListWidget::currentRowChanged, this, &TfrmFindAll::findLineSelected);
    QmConnect(Pcfield, &QTabWidget::currentChanged, this, &TfrmFindAll::fieldPageChanged);
    QmConnect(m_sort, &QButtonGroup::idClicked, this, &TfrmFindAll::sortChanged);
    // Each text change in any box rewrites the edited field's condition. m_inputEvents stops this
    // while the boxes are filled by code.
    for (QLineEdit *edit : {edtext, edst, eded})
        QmConnect(edit, &QLineEdit::textChanged, this, [this] { conditionChanged(); });
    // idToggled fires for the button that is unchecked as well as the one that is checked.
    // Reacting only to the checked one makes a single switch rebuild the condition once.
    QmConnect(m_findType, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            conditionChanged();
    });
    QmConnect(Button1, &QPushButton::clicked, this, &TfrmFindAll::showConditionTable);
    QmConnect(btnref, &QPushButton::clicked, this, &TfrmFindAll::newSearch);
    QmConnect(btnsx, &QPushButton::clicked, this, &TfrmFindAll::clearFilter);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmFindAll::fillFieldList()
{
    // The blocker keeps clearing and refilling from firing currentRowChanged into selectField.
    const QSignalBlocker quiet(Lbfieldlist);
    Lbfieldlist->clear();
    for (const TQmFindField &f : m_fields)
        Lbfieldlist->addItem(f.Caption);
}

void TfrmFindAll::FormShow()
{
    CentreOnScreen(this);
    // With no conditions the dialog starts on the first field of the All page. Otherwise it opens
    // the Found page with the first condition selected and loads that condition's field into the
    // boxes.
    if (m_conditions.isEmpty()) {
        setFieldRow(0);
        Lbfieldlist->setFocus();
        selectField(0);
        return;
    }
    // setFieldPage blocks signals, so fieldPageChanged does not run here and the list is filled
    // below instead.
    setFieldPage(PageFound);
    {
        const QSignalBlocker quiet(LBfindlist);
        LBfindlist->clear();
        for (const QString &line : std::as_const(m_conditions))
            LBfindlist->addItem(TQmFindCondition::FromLine(line).Caption);
        LBfindlist->setCurrentRow(0);
    }
    LBfindlist->setFocus();
    findLineSelected(0);
}

// The blockers in this helper and setFieldPage let code move the selection without re-entering
// selectField or fieldPageChanged.
void TfrmFindAll::setFieldRow(int row)
{
    const QSignalBlocker quiet(Lbfieldlist);
    Lbfieldlist->setCurrentRow(row);
}

void TfrmFindAll::setFieldPage(int page)
{
    const QSignalBlocker quiet(Pcfield);
    Pcfield->setCurrentIndex(page);
}

// Captions identify conditions because conditionChanged removes a field's line before adding a new
// one, leaving each field at most one line.
int TfrmFindAll::conditionOf(const QString &caption) const
{
    for (int i = 0; i < m_conditions.size(); ++i)
        if (TQmFindCondition::FromLine(m_conditions[i]).Caption == caption)
            return i;
    return -1;
}

const TQmFindField *TfrmFindAll::editedField() const
{
    return m_editIndex >= 0 && m_editIndex < int(m_fields.size()) ? &m_fields[std::size_t(m_editIndex)] : nullptr;
}

// Loads the field at row into the boxes and makes it the edited field. It answers false, putting
// focus back on the range start and the list row back on m_editIndex, while the range page holds a
// bound that is not all digits. A stored condition's kind overrides the page that the class chose.
bool TfrmFindAll::selectField(int row)
{
    if (row < 0 || row >= int(m_fields.size()))
        return false;
    // Bounds are compared as numbers: the field is not left with one that is none.
    if (Pctype->currentIndex() == PageRange && (!edst->text().isEmpty() || !eded->text().isEmpty())
        && !(digitsOnly(edst->text()) && digitsOnly(eded->text()))) {
        edst->selectAll();
        edst->setFocus();
        setFieldRow(m_editIndex);
        return false;
    }
    const TQmFindField &field = m_fields[std::size_t(row)];
    m_curField = field.FieldName;
    m_curClass = field.ClassName;
    if (ValueClasses.contains(m_curClass))
        Pctype->setCurrentIndex(PageValue);
    else if (RangeClasses.contains(m_curClass))
        Pctype->setCurrentIndex(PageRange);
    m_editIndex = row;

    // Turning off m_inputEvents keeps setText and setChecked from making conditionChanged rebuild
    // the condition while it is being loaded.
    m_inputEvents = false;
    const int at = conditionOf(field.Caption);
    if (at < 0) {
        emptyBoxes();
    } else {
        const TQmFindCondition c = TQmFindCondition::FromLine(m_conditions[at]);
        if (c.ByValue()) {
            Pctype->setCurrentIndex(PageValue);
            edtext->setText(c.Value);
            m_findType->button(c.Contains() ? MatchAny : MatchExact)->setChecked(true);
        } else {
            Pctype->setCurrentIndex(PageRange);
            edst->setText(c.Lower());
            eded->setText(c.Upper());
        }
    }
    m_inputEvents = true;
    return true;
}

// The found line is matched to a field by caption. A caption that no field has leaves everything
// unchanged.
void TfrmFindAll::findLineSelected(int row)
{
    if (row < 0 || row >= LBfindlist->count())
        return;
    const QString caption = LBfindlist->item(row)->text();
    for (int i = 0; i < int(m_fields.size()); ++i) {
        if (m_fields[std::size_t(i)].Caption != caption)
            continue;
        setFieldRow(i);
        if (!selectField(i)) {
            // Refused: the found list follows the field that is still being edited.
            const QSignalBlocker quiet(LBfindlist);
            // After a refusal, the found list reselects the edited field's caption if it is listed
            // there, and otherwise selects nothing.
            const auto same = editedField() ? LBfindlist->findItems(editedField()->Caption, Qt::MatchExactly)
                                            : QList<QListWidgetItem *>();
            LBfindlist->setCurrentItem(same.isEmpty() ? nullptr : same.front());
        }
        return;
    }
}

// Removes the edited field's line, then builds a new one from the field-list row and the boxes,
// and appends it only when its value is not empty. For example, range boxes "10" and "" give Value
// ">=10" with Match NoMatch, while clearing both boxes just removes the line.
void TfrmFindAll::conditionChanged()
{
    if (!m_inputEvents)
        return;
    if (const TQmFindField *edited = editedField()) {
        const int at = conditionOf(edited->Caption);
        if (at >= 0)
            m_conditions.removeAt(at);
    }
    const int row = Lbfieldlist->currentRow();
    if (row >= 0 && row < int(m_fields.size())) {
        const TQmFindField &field = m_fields[std::size_t(row)];
        m_curField = field.FieldName;
        m_curClass = field.ClassName;
        TQmFindCondition c{field.Caption, {}, m_curField, {}, {}, m_curClass};
        if (Pctype->currentIndex() == PageValue) {
            c.Kind = ValuePage;
            c.Value = edtext->text();
            c.Match = m_findType->checkedId() == MatchExact ? Exact : AnyPart;
        } else {
            c.Kind = RangePage;
            c.Value = TQmFindCondition::RangeValue(edst->text(), eded->text());
            c.Match = NoMatch;
        }
        if (!c.Value.isEmpty())
            m_conditions << c.Line();
    }
    // OK and New search follow whether any condition remains.
    setButtons(!m_conditions.isEmpty());
}

void TfrmFindAll::fieldPageChanged(int page)
{
    // The found list is emptied whichever page becomes current. Switching to Found with no
    // conditions shows a message and returns to All.
    LBfindlist->clear();
    if (page != PageFound)
        return;
    if (m_conditions.isEmpty()) {
        ShowInfo(NothingFound);
        setFieldPage(PageAll);
        return;
    }
    const QSignalBlocker quiet(LBfindlist);
    for (const QString &line : std::as_const(m_conditions))
        LBfindlist->addItem(TQmFindCondition::FromLine(line).Caption);
}

void TfrmFindAll::sortChanged(int order)
{
    // Sorts by caption under Chinese collation; the stable sort keeps grid order among equal
    // captions. The grid-order choice restores the copy taken at construction.
    if (order == SortAlpha) {
        QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
        std::stable_sort(m_fields.begin(), m_fields.end(),
                         [&collator](const TQmFindField &a, const TQmFindField &b) { return collator.compare(a.Caption, b.Caption) < 0; });
    } else {
        m_fields = m_gridOrder;
    }
    fillFieldList();
    setFieldRow(0);
    Lbfieldlist->setFocus();
    if (!m_fields.empty()) {
        m_curField = m_fields.front().FieldName;
        m_curClass = m_fields.front().ClassName;
    }
    // The list's order changed under the edited field: the first entry is the one edited now.
    m_editIndex = 0;
    setFieldPage(PageAll);
    m_inputEvents = false;
    emptyBoxes();
    m_inputEvents = true;
    setButtons(false);
}

// Drops every condition in the caller's list and restarts on the first field.
void TfrmFindAll::newSearch()
{
    setFieldPage(PageAll);
    setFieldRow(0);
    m_conditions.clear();
    m_inputEvents = false;
    emptyBoxes();
    m_inputEvents = true;
    if (!m_fields.empty()) {
        m_curField = m_fields.front().FieldName;
        m_curClass = m_fields.front().ClassName;
    }
    m_editIndex = 0;
    setButtons(false);
}

// Empties the dataset's filter and the grid's hint, then closes with reject so that ShowFindAll's
// accept path does not run.
void TfrmFindAll::clearFilter()
{
    if (TQmDataSet *ds = m_grid->DataSet()) {
        ds->SetFilter(QString());
        ds->SetFiltered(true);
    }
    m_grid->setHint(QString());
    reject();
}

void TfrmFindAll::showConditionTable()
{
    if (m_conditions.isEmpty()) {
        ShowInfo(NothingFound);
        return;
    }
    TFrmQmModal::Create<TFrmQmFindList>(m_conditions, this)->ShowAndFree();
}

// Match goes back to AnyPart, the same default buildWidgets sets. Callers turn off m_inputEvents
// around this call so that clearing does not rebuild a condition.
void TfrmFindAll::emptyBoxes()
{
    edtext->clear();
    edst->clear();
    eded->clear();
    m_findType->button(MatchAny)->setChecked(true);
}

void TfrmFindAll::setButtons(bool enabled)
{
    btnOk->setEnabled(enabled);
    btnref->setEnabled(enabled);
}
