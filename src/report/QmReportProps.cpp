/*
 * Builds a scrolling property panel of group boxes whose editors mirror the designer document's
 * current selection and write edits back into it. refresh runs on each change or selection signal
 * of the document: it works out which kinds of element are selected, shows only the groups that
 * fit, and loads the first element's values while m_refreshing is set. Each editor signal passes a
 * guard that drops it while m_refreshing is true, then calls items, columns, table or band, which
 * wrap the edit in one m_doc->Change call. The picture button only re-emits imageRequested, and
 * the align buttons call AlignSelection directly.
 */
#include "QmReportProps.h"

#include "QmGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Steps of the same property over the same selection merge into one undo step.
enum MergeId {
    // Numbering starts at 100, so no id equals 0, which the toggles, text fields and combo boxes
    // below pass instead; each spin box gets its own id.
    MergeX = 100, MergeY, MergeWidth, MergeHeight, MergeFontSize, MergeLineWidth, MergeColWidth, MergeTableX,
    MergeHeaderHeight, MergeRowHeight, MergeTableFontSize, MergeBandHeight
};

// Combo box row i maps to HAligns[i] or VAligns[i], so the rows of CbAlign, CbColAlign and
// CbVAlign must stay in this same order.
const Qt::Alignment HAligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
const Qt::Alignment VAligns[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};

// Reverse of HAligns: HCenter is tested before Right, and an alignment with neither flag,
// including an empty one, shows as row 0. For example AlignRight|AlignVCenter gives 2.
int hIndex(Qt::Alignment a)
{
    return a & Qt::AlignHCenter ? 1 : (a & Qt::AlignRight ? 2 : 0);
}

// Unlike hIndex, the fallback is the middle row: only a Top or Bottom flag moves away from 1, so
// an alignment with no vertical flag shows as centred.
int vIndex(Qt::Alignment a)
{
    return a & Qt::AlignTop ? 0 : (a & Qt::AlignBottom ? 2 : 1);
}

// Selects the entry whose text matches exactly. An unlisted text is shown as edit text only on
// editable boxes, and a non-editable box keeps whatever entry it already had.
void setText(QComboBox *box, const QString &text)
{
    const int i = box->findText(text);
    if (i >= 0)
        box->setCurrentIndex(i);
    else if (box->isEditable())
        box->setEditText(text);
}

} // namespace

QStringList ReportFormatChoices()
{
    return {QStringLiteral("0.00"),     QStringLiteral("0.000"),    QStringLiteral("0.0"),
            QStringLiteral("0.00;;#.##"), QStringLiteral("0.###;;0"), QStringLiteral("0.#;;0"),
            QStringLiteral("#,###.###")};
}

// Builds every group once. refresh later only hides, shows and fills them, so the widget pointers
// stay valid for the panel's lifetime.
TQmReportProps::TQmReportProps(QmReportDesignDoc *doc, QWidget *parent) : QScrollArea(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("PanelProps"));
    // The content widget stretches to the viewport width, so the word-wrapped hint and the forms
    // resize with the panel.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(8);
    setWidget(content);

    m_hint = new QLabel(QStringLiteral("选择栏目、项目或表格的列，在这里修改它的属性。"), content);
    m_hint->setWordWrap(true);
    layout->addWidget(m_hint);

    const QStringList hNames = {QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")};
    // The leading empty entry lets the user clear a format: choosing it stores an empty string,
    // which toXml then leaves out.
    const QStringList formats = QStringList{QString()} + ReportFormatChoices();

    // --- position
    m_place = group(QStringLiteral("位置（毫米）"));
    // Each spin box takes its range from QmReportLimits, the same limits the template reader
    // clamps file values to, so values entered here come back unchanged after a save and reload.
    EdX = spin("EdX", QmReportLimits::ItemX, 0.5);
    EdY = spin("EdY", QmReportLimits::ItemY, 0.5);
    EdWidth = spin("EdWidth", QmReportLimits::ItemSize, 0.5);
    EdHeight = spin("EdHeight", QmReportLimits::ItemSize, 0.5);
    auto *grid = new QGridLayout(m_place);
    grid->addWidget(new QLabel(QStringLiteral("左")), 0, 0);
    grid->addWidget(EdX, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("上")), 0, 2);
    grid->addWidget(EdY, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("宽")), 1, 0);
    grid->addWidget(EdWidth, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("高")), 1, 2);
    grid->addWidget(EdHeight, 1, 3);

    // --- text
    m_text = group(QStringLiteral("文本"));
    EdText = new QLineEdit;
    EdText->setObjectName(QStringLiteral("EdText"));
    CbFont = new QFontComboBox;
    CbFont->setObjectName(QStringLiteral("CbFont"));
    EdFontSize = spin("EdFontSize", QmReportLimits::FontSize, 0.5);
    CkBold = check("CkBold", QStringLiteral("粗体"));
    CkItalic = check("CkItalic", QStringLiteral("斜体"));
    CkWrap = check("CkWrap", QStringLiteral("自动换行"));
    CbAlign = combo("CbAlign", hNames);
    CbVAlign = combo("CbVAlign", {QStringLiteral("顶端"), QStringLiteral("居中"), QStringLiteral("底端")});
    // Editable, so a mask not in ReportFormatChoices can be typed. combo sets NoInsert, so typed
    // masks never join the list.
    CbFormat = combo("CbFormat", formats, true);
    auto *form = new QFormLayout(m_text);
    form->addRow(QStringLiteral("内容"), EdText);
    form->addRow(QStringLiteral("字体"), CbFont);
    auto *style = new QHBoxLayout;
    style->addWidget(EdFontSize);
    style->addWidget(CkBold);
    style->addWidget(CkItalic);
    form->addRow(QStringLiteral("字号"), style);
    form->addRow(QStringLiteral("水平"), CbAlign);
    form->addRow(QStringLiteral("垂直"), CbVAlign);
    form->addRow(QStringLiteral("格式"), CbFormat);
    form->addRow(QString(), CkWrap);

    // --- frame and lines
    m_frame = group(QStringLiteral("边框与线条"));
    CkFrameL = check("CkFrameL", QStringLiteral("左"));
    CkFrameT = check("CkFrameT", QStringLiteral("上"));
    CkFrameR = check("CkFrameR", QStringLiteral("右"));
    CkFrameB = check("CkFrameB", QStringLiteral("下"));
    EdLineWidth = spin("EdLineWidth", QmReportLimits::LineWidth, 0.05);
    auto *frameForm = new QFormLayout(m_frame);
    auto *sides = new QHBoxLayout;
    for (QCheckBox *c : {CkFrameL, CkFrameT, CkFrameR, CkFrameB})
        sides->addWidget(c);
    frameForm->addRow(QStringLiteral("边框"), sides);
    frameForm->addRow(QStringLiteral("线宽"), EdLineWidth);

    // --- picture
    m_image = group(QStringLiteral("图片"));
    BtnImage = new QPushButton(QStringLiteral("更换图片…"));
    BtnImage->setObjectName(QStringLiteral("BtnImage"));
    (new QVBoxLayout(m_image))->addWidget(BtnImage);

    // --- chart
    m_chart = group(QStringLiteral("图表"));
    CbChartType = combo("CbChartType", {QStringLiteral("柱形图"), QStringLiteral("饼图")});
    // The chart data set and field lists start empty. refresh refills them from the document each
    // time a chart item is the first selected item.
    CbChartDataset = combo("CbChartDataset", {});
    CbLabelField = combo("CbLabelField", {});
    CbValueField = combo("CbValueField", {});
    EdChartTitle = new QLineEdit;
    EdChartTitle->setObjectName(QStringLiteral("EdChartTitle"));
    auto *chartForm = new QFormLayout(m_chart);
    chartForm->addRow(QStringLiteral("类型"), CbChartType);
    chartForm->addRow(QStringLiteral("数据集"), CbChartDataset);
    chartForm->addRow(QStringLiteral("标签字段"), CbLabelField);
    chartForm->addRow(QStringLiteral("数值字段"), CbValueField);
    chartForm->addRow(QStringLiteral("标题"), EdChartTitle);

    // --- column
    m_column = group(QStringLiteral("表格列"));
    EdCaption = new QLineEdit;
    EdCaption->setObjectName(QStringLiteral("EdCaption"));
    // Editable, so a field name can be typed even when the band's data set lists no such field.
    CbField = combo("CbField", {}, true);
    EdColWidth = spin("EdColWidth", QmReportLimits::ColumnWidth, 0.5);
    CbColAlign = combo("CbColAlign", hNames);
    CbColFormat = combo("CbColFormat", formats, true);
    CkSum = check("CkSum", QStringLiteral("合计"));
    CkColWrap = check("CkColWrap", QStringLiteral("自动换行"));
    auto *colForm = new QFormLayout(m_column);
    colForm->addRow(QStringLiteral("标题"), EdCaption);
    colForm->addRow(QStringLiteral("字段"), CbField);
    colForm->addRow(QStringLiteral("宽度"), EdColWidth);
    colForm->addRow(QStringLiteral("对齐"), CbColAlign);
    colForm->addRow(QStringLiteral("格式"), CbColFormat);
    auto *colChecks = new QHBoxLayout;
    colChecks->addWidget(CkSum);
    colChecks->addWidget(CkColWrap);
    colForm->addRow(QString(), colChecks);

    // --- table
    m_table = group(QStringLiteral("表格"));
    EdTableX = spin("EdTableX", QmReportLimits::TableX, 0.5);
    EdHeaderHeight = spin("EdHeaderHeight", QmReportLimits::TableRowHeight, 0.5);
    EdRowHeight = spin("EdRowHeight", QmReportLimits::TableRowHeight, 0.5);
    EdTableFontSize = spin("EdTableFontSize", QmReportLimits::FontSize, 0.5);
    auto *tableForm = new QFormLayout(m_table);
    tableForm->addRow(QStringLiteral("左边距"), EdTableX);
    tableForm->addRow(QStringLiteral("表头高"), EdHeaderHeight);
    tableForm->addRow(QStringLiteral("行高"), EdRowHeight);
    tableForm->addRow(QStringLiteral("字号"), EdTableFontSize);

    // --- band
    m_band = group(QStringLiteral("栏目"));
    EdBandHeight = spin("EdBandHeight", QmReportLimits::BandHeight, 0.5);
    CbBandDataset = combo("CbBandDataset", {});
    auto *bandForm = new QFormLayout(m_band);
    bandForm->addRow(QStringLiteral("高度"), EdBandHeight);
    bandForm->addRow(QStringLiteral("数据集"), CbBandDataset);

    // --- several items
    m_align = group(QStringLiteral("对齐（以第一个选中的项目为准）"));
    const auto button = [](const char *name, const QString &text) {
        auto *b = new QPushButton(text);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    BtnAlignLeft = button("BtnAlignLeft", QStringLiteral("左边对齐"));
    BtnAlignRight = button("BtnAlignRight", QStringLiteral("右边对齐"));
    BtnAlignTop = button("BtnAlignTop", QStringLiteral("顶边对齐"));
    BtnAlignBottom = button("BtnAlignBottom", QStringLiteral("底边对齐"));
    BtnSameWidth = button("BtnSameWidth", QStringLiteral("同宽"));
    BtnSameHeight = button("BtnSameHeight", QStringLiteral("同高"));
    auto *alignGrid = new QGridLayout(m_align);
    alignGrid->addWidget(BtnAlignLeft, 0, 0);
    alignGrid->addWidget(BtnAlignRight, 0, 1);
    alignGrid->addWidget(BtnAlignTop, 1, 0);
    alignGrid->addWidget(BtnAlignBottom, 1, 1);
    alignGrid->addWidget(BtnSameWidth, 2, 0);
    alignGrid->addWidget(BtnSameHeight, 2, 1);

    // refresh only toggles visibility, so the order of this list is the on-screen order of the
    // groups.
    for (QGroupBox *g : {m_place, m_text, m_frame, m_image, m_chart, m_column, m_table, m_band, m_align})
        layout->addWidget(g);
    // The stretch keeps the visible groups packed at the top when others are hidden.
    layout->addStretch(1);

    // --- what the editors do
    const auto onValue = [this](QDoubleSpinBox *box, auto apply) {
        // refresh sets these editors from code, and the resulting signals must not turn into
        // m_doc->Change calls that write the shown values back. That is why every connection
        // checks m_refreshing.
        QmConnect(box, &QDoubleSpinBox::valueChanged, this, [this, apply](double v) {
            if (!m_refreshing)
                apply(v);
        });
    };
    // Each spin box passes its own merge id, so X and Y share an undo label but their steps stay
    // apart.
    onValue(EdX, [this](double v) { items(QStringLiteral("位置"), MergeX, [v](QmReportItem &i) { i.x = v; }); });
    onValue(EdY, [this](double v) { items(QStringLiteral("位置"), MergeY, [v](QmReportItem &i) { i.y = v; }); });
    onValue(EdWidth, [this](double v) { items(QStringLiteral("宽度"), MergeWidth, [v](QmReportItem &i) { i.width = v; }); });
    onValue(EdHeight, [this](double v) { items(QStringLiteral("高度"), MergeHeight, [v](QmReportItem &i) { i.height = v; }); });
    onValue(EdFontSize, [this](double v) { items(QStringLiteral("字号"), MergeFontSize, [v](QmReportItem &i) { i.font.size = v; }); });
    onValue(EdLineWidth, [this](double v) {
        items(QStringLiteral("线宽"), MergeLineWidth, [v](QmReportItem &i) { i.lineWidth = v; });
    });
    onValue(EdColWidth, [this](double v) {
        columns(QStringLiteral("列宽"), MergeColWidth, [v](QmReportColumn &c) { c.width = v; });
    });
    // Table and band edits go through band, which targets m_doc->CurrentBand rather than the
    // selection keys.
    onValue(EdTableX, [this](double v) { table(QStringLiteral("表格位置"), MergeTableX, [v](QmReportTable &t) { t.x = v; }); });
    onValue(EdHeaderHeight, [this](double v) {
        table(QStringLiteral("表头高"), MergeHeaderHeight, [v](QmReportTable &t) { t.headerHeight = v; });
    });
    onValue(EdRowHeight, [this](double v) {
        table(QStringLiteral("行高"), MergeRowHeight, [v](QmReportTable &t) { t.rowHeight = v; });
    });
    onValue(EdTableFontSize, [this](double v) {
        table(QStringLiteral("表格字号"), MergeTableFontSize, [v](QmReportTable &t) { t.font.size = v; });
    });
    onValue(EdBandHeight, [this](double v) {
        band(QStringLiteral("栏目高度"), MergeBandHeight, [v](QmReportBand &b) { b.height = v; });
    });

    const auto onCheck = [this](QCheckBox *box, auto apply) {
        QmConnect(box, &QCheckBox::toggled, this, [this, apply](bool on) {
            if (!m_refreshing)
                apply(on);
        });
    };
    // Toggles pass merge id 0, unlike the spin boxes above.
    onCheck(CkBold, [this](bool on) { items(QStringLiteral("粗体"), 0, [on](QmReportItem &i) { i.font.bold = on; }); });
    onCheck(CkItalic, [this](bool on) { items(QStringLiteral("斜体"), 0, [on](QmReportItem &i) { i.font.italic = on; }); });
    onCheck(CkWrap, [this](bool on) { items(QStringLiteral("换行"), 0, [on](QmReportItem &i) { i.wrap = on; }); });
    onCheck(CkSum, [this](bool on) { columns(QStringLiteral("合计"), 0, [on](QmReportColumn &c) { c.sum = on; }); });
    onCheck(CkColWrap, [this](bool on) { columns(QStringLiteral("换行"), 0, [on](QmReportColumn &c) { c.wrap = on; }); });
    // Pairs each side box with the letter it stands for in QmReportItem::frame, the same letters
    // refresh looks for with contains.
    const QList<std::pair<QCheckBox *, QChar>> sideBoxes = {
        {CkFrameL, u'L'}, {CkFrameT, u'T'}, {CkFrameR, u'R'}, {CkFrameB, u'B'}};
    // side is copied into the lambda by an init-capture, because a structured binding cannot be
    // captured directly before C++20.
    for (const auto &[box, side] : sideBoxes)
        onCheck(box, [this, side = side](bool on) {
            items(QStringLiteral("边框"), 0, [on, side](QmReportItem &i) {
                // Rebuilds frame in fixed L, T, R, B order from the toggled side plus each item's
                // own other sides, so every selected item keeps its other sides. For example,
                // frame "TB" with L switched on becomes "LTB", and switching T off then gives
                // "LB".
                QString f;
                for (const QChar s : {u'L', u'T', u'R', u'B'})
                    if (s == side ? on : i.frame.contains(s))
                        f += s;
                i.frame = f;
            });
        });

    const auto onLine = [this](QLineEdit *edit, auto apply) {
        // Uses editingFinished rather than textChanged, so a text becomes one change on Enter or
        // when the field loses focus, not one change per keystroke.
        QmConnect(edit, &QLineEdit::editingFinished, this, [this, edit, apply] {
            if (!m_refreshing)
                apply(edit->text());
        });
    };
    onLine(EdText, [this](const QString &t) { items(QStringLiteral("文本"), 0, [&t](QmReportItem &i) { i.text = t; }); });
    onLine(EdChartTitle, [this](const QString &t) {
        items(QStringLiteral("图表标题"), 0, [&t](QmReportItem &i) { i.title = t; });
    });
    onLine(EdCaption, [this](const QString &t) {
        columns(QStringLiteral("列标题"), 0, [&t](QmReportColumn &c) { c.caption = t; });
    });

    const auto onChoice = [this](QComboBox *box, auto apply) {
        // activated is emitted only for a user choice and not for setCurrentIndex, so refresh's
        // own index changes never reach apply through this path.
        QmConnect(box, &QComboBox::activated, this, [this, box, apply](int index) {
            if (!m_refreshing)
                apply(index, box->itemText(index));
        });
        // Text typed into an editable box arrives through its line edit. findText gives -1 when
        // that text is not a listed entry, so the handlers for editable boxes rely on the text
        // argument.
        if (box->isEditable())
            QmConnect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box, apply] {
                if (!m_refreshing)
                    apply(box->findText(box->currentText()), box->currentText());
            });
    };
    // The font box applies on currentFontChanged. refresh also blocks this box's signals while it
    // sets the font.
    QmConnect(CbFont, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        if (!m_refreshing)
            items(QStringLiteral("字体"), 0, [&f](QmReportItem &i) { i.font.family = f.family(); });
    });
    onChoice(CbAlign, [this](int i, const QString &) {
        // std::clamp keeps any row, including -1, inside the three-entry tables.
        items(QStringLiteral("对齐"), 0, [i](QmReportItem &item) { item.align = HAligns[std::clamp(i, 0, 2)]; });
    });
    onChoice(CbVAlign, [this](int i, const QString &) {
        items(QStringLiteral("对齐"), 0, [i](QmReportItem &item) { item.valign = VAligns[std::clamp(i, 0, 2)]; });
    });
    // The text is trimmed, so a typed mask with surrounding spaces is stored without them. The
    // empty first entry stores an empty format.
    onChoice(CbFormat, [this](int, const QString &t) {
        items(QStringLiteral("格式"), 0, [&t](QmReportItem &i) { i.format = t.trimmed(); });
    });
    onChoice(CbColAlign, [this](int i, const QString &) {
        columns(QStringLiteral("对齐"), 0, [i](QmReportColumn &c) { c.align = HAligns[std::clamp(i, 0, 2)]; });
    });
    onChoice(CbColFormat, [this](int, const QString &t) {
        columns(QStringLiteral("格式"), 0, [&t](QmReportColumn &c) { c.format = t.trimmed(); });
    });
    onChoice(CbField, [this](int, const QString &t) {
        columns(QStringLiteral("字段"), 0, [&t](QmReportColumn &c) { c.field = t.trimmed(); });
    });
    // Row 1 is the pie entry, and any other row stores a bar chart.
    onChoice(CbChartType, [this](int i, const QString &) {
        items(QStringLiteral("图表类型"), 0,
              [i](QmReportItem &item) { item.chartType = i == 1 ? QmChartType::Pie : QmChartType::Bar; });
    });
    // Row 0 is the placeholder that refresh puts first, and it is stored as an empty alias. Any
    // other row stores the alias shown.
    onChoice(CbChartDataset, [this](int i, const QString &t) {
        const QString alias = i == 0 ? QString() : t;
        items(QStringLiteral("图表数据集"), 0, [&alias](QmReportItem &item) { item.dataset = alias; });
    });
    // These lists are not editable, so t is always an entry that fillFields added, possibly the
    // empty first one.
    onChoice(CbLabelField, [this](int, const QString &t) {
        items(QStringLiteral("标签字段"), 0, [&t](QmReportItem &i) { i.labelField = t; });
    });
    onChoice(CbValueField, [this](int, const QString &t) {
        items(QStringLiteral("数值字段"), 0, [&t](QmReportItem &i) { i.valueField = t; });
    });
    onChoice(CbBandDataset, [this](int i, const QString &t) {
        const QString alias = i == 0 ? QString() : t;
        band(QStringLiteral("栏目数据集"), 0, [&alias](QmReportBand &b) { b.dataset = alias; });
    });

    // These buttons bypass m_refreshing and the helper methods. AlignSelection works on the
    // document's selection itself.
    const QList<std::pair<QPushButton *, QmReportDesignDoc::AlignEdge>> aligns = {
        {BtnAlignLeft, QmReportDesignDoc::AlignEdge::Left},     {BtnAlignRight, QmReportDesignDoc::AlignEdge::Right},
        {BtnAlignTop, QmReportDesignDoc::AlignEdge::Top},       {BtnAlignBottom, QmReportDesignDoc::AlignEdge::Bottom},
        {BtnSameWidth, QmReportDesignDoc::AlignEdge::SameWidth}, {BtnSameHeight, QmReportDesignDoc::AlignEdge::SameHeight}};
    for (const auto &[b, edge] : aligns)
        QmConnect(b, &QPushButton::clicked, this, [this, edge = edge] { m_doc->AlignSelection(edge); });
    // The panel does not load pictures itself. It forwards the click to whoever connects to
    // imageRequested.
    connect(BtnImage, &QPushButton::clicked, this, &TQmReportProps::imageRequested);

    // Both document signals rebuild the panel, so after any change, including one made from this
    // panel, the editors show what the document holds.
    connect(m_doc, &QmReportDesignDoc::changed, this, &TQmReportProps::refresh);
    connect(m_doc, &QmReportDesignDoc::selectionChanged, this, &TQmReportProps::refresh);
    // Initial fill, since neither document signal has fired yet.
    refresh();
}

QDoubleSpinBox *TQmReportProps::spin(const char *name, QmReportRange range, double step)
{
    auto *s = new QDoubleSpinBox;
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(range.min, range.max);
    s->setSingleStep(step);
    // Two decimals are enough for the finest step used, the 0.05 line-width step.
    s->setDecimals(2);
    // Without keyboard tracking, valueChanged fires on arrow steps or when typing is committed,
    // not per digit. Typing 12.5 therefore makes one change rather than three or four.
    s->setKeyboardTracking(false);
    s->setMinimumWidth(70);
    return s;
}

QComboBox *TQmReportProps::combo(const char *name, const QStringList &items, bool editable)
{
    auto *c = new QComboBox;
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    c->addItems(items);
    // NoInsert keeps typed text out of the list. The typed text still reaches the handlers through
    // the line edit connection in the constructor.
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QCheckBox *TQmReportProps::check(const char *name, const QString &text)
{
    auto *c = new QCheckBox(text);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QGroupBox *TQmReportProps::group(const QString &title)
{
    return new QGroupBox(title);
}

// Gives the data set aliases in the document's order. refresh lists them after the main-data-set
// placeholder, so alias n sits at row n+1.
QStringList TQmReportProps::aliases() const
{
    QStringList names;
    for (const QmReportDataSet &ds : m_doc->Data().dataSets)
        names << ds.alias();
    return names;
}

// Rebuilds the list from scratch: first an empty entry, then the fields of the data set that alias
// resolves to. If the alias resolves to nothing, only the empty entry remains. current is then
// selected, typed in for editable boxes, or left at the empty row 0.
void TQmReportProps::fillFields(QComboBox *box, const QString &alias, const QString &current)
{
    box->clear();
    box->addItem(QString());
    if (const QmReportDataSet *ds = m_doc->Data().resolve(alias))
        for (const QmReportField &f : ds->fields())
            box->addItem(f.name);
    setText(box, current);
}

// Runs one Change for the whole selection. Keys of other parts are skipped, and each Item key
// addresses items[k.index] of its band in the template that Change passes to the lambda.
void TQmReportProps::items(const QString &text, int mergeId, const std::function<void(QmReportItem &)> &f)
{
    m_doc->Change(
        text,
        [&](QmReportTemplate &t) {
            for (const QmDesignKey &k : m_doc->Selection())
                if (k.part == QmDesignPart::Item)
                    f(t.band(k.band)->items[k.index]);
        },
        std::nullopt, mergeId);
}

// Works like items but for Column keys, which index into the columns of their band's table.
void TQmReportProps::columns(const QString &text, int mergeId, const std::function<void(QmReportColumn &)> &f)
{
    m_doc->Change(
        text,
        [&](QmReportTemplate &t) {
            for (const QmDesignKey &k : m_doc->Selection())
                if (k.part == QmDesignPart::Column)
                    f(t.band(k.band)->table->columns[k.index]);
        },
        std::nullopt, mergeId);
}

// Works through band, so it targets the current band; f is skipped when that band has no table.
void TQmReportProps::table(const QString &text, int mergeId, const std::function<void(QmReportTable &)> &f)
{
    band(text, mergeId, [&f](QmReportBand &b) {
        if (b.table)
            f(*b.table);
    });
}

// Uses the document's CurrentBand rather than the selection keys. With no current band, nothing is
// changed and Change is not called.
void TQmReportProps::band(const QString &text, int mergeId, const std::function<void(QmReportBand &)> &f)
{
    const auto current = m_doc->CurrentBand();
    if (!current)
        return;
    m_doc->Change(
        text,
        [&](QmReportTemplate &t) {
            // Looks the band up again in the template Change hands over, and skips f if that
            // template has no band of that type.
            if (QmReportBand *b = t.band(*current))
                f(*b);
        },
        std::nullopt, mergeId);
}

void TQmReportProps::refresh()
{
    // Set first, so the editor handlers ignore every setValue, setChecked and setCurrentIndex
    // below until the flag is cleared at the end.
    m_refreshing = true;
    // These two editors also have their signals fully blocked until refresh returns and the
    // blockers go out of scope.
    const QSignalBlocker blockers[] = {QSignalBlocker(CbFont), QSignalBlocker(EdText)};
    const QmReportTemplate &t = m_doc->Report();
    const QmDesignSelection &sel = m_doc->Selection();
    std::vector<const QmReportItem *> its;
    std::vector<const QmReportColumn *> cols;
    const QmReportBand *b = nullptr;
    // Collects pointers to the selected items and columns. b is the band of the first key, and it
    // drives the table and band groups even when later keys lie in other bands.
    for (const QmDesignKey &k : sel) {
        const QmReportBand *kb = t.band(k.band);
        if (!b)
            b = kb;
        if (k.part == QmDesignPart::Item)
            its.push_back(&kb->items[k.index]);
        else if (k.part == QmDesignPart::Column)
            cols.push_back(&kb->table->columns[k.index]);
    }
    // onlyItems needs at least one item and no column. texts needs every item to be a text, and
    // lines needs every item to be a text, line or rectangle, so a text selected with an image
    // shows neither group.
    const bool onlyItems = !its.empty() && cols.empty();
    const auto all = [&its](auto pred) { return std::all_of(its.begin(), its.end(), pred); };
    const bool texts = onlyItems && all([](const QmReportItem *i) { return i->type == QmItemType::Text; });
    const bool lines = onlyItems && all([](const QmReportItem *i) {
                           return i->type == QmItemType::Text || i->type == QmItemType::Line || i->type == QmItemType::Rect;
                       });
    const bool single = sel.size() == 1;

    m_hint->setVisible(sel.empty());
    // Position needs exactly one selected item. EdText is likewise enabled only for one item,
    // while the rest of the text group serves several.
    m_place->setVisible(onlyItems && its.size() == 1);
    m_text->setVisible(texts);
    EdText->setEnabled(its.size() == 1);
    m_frame->setVisible(lines);
    // Frame sides apply to text items only; for lines and rectangles only the line width stays
    // editable.
    for (QCheckBox *c : {CkFrameL, CkFrameT, CkFrameR, CkFrameB})
        c->setEnabled(texts);
    // onlyItems guarantees its is not empty, so its.front() is valid here.
    m_image->setVisible(onlyItems && single && its.front()->type == QmItemType::Image);
    m_chart->setVisible(onlyItems && single && its.front()->type == QmItemType::Chart);
    m_column->setVisible(!cols.empty() && its.empty());
    EdCaption->setEnabled(cols.size() == 1);
    CbField->setEnabled(cols.size() == 1);
    // The table group appears for a band that has a table, when some of its columns are selected
    // or when the band itself is the single selection.
    m_table->setVisible(b && b->table && (!cols.empty() || (single && sel.front().part == QmDesignPart::Band)));
    m_band->setVisible(single && sel.front().part == QmDesignPart::Band);
    // The align buttons need two or more items and no columns.
    m_align->setVisible(its.size() >= 2 && cols.empty());

    // Every editor is filled from the first item even when several are selected, and hidden groups
    // are filled too. The m_refreshing guard keeps these writes from reaching the document.
    if (!its.empty()) {
        const QmReportItem &i = *its.front();
        EdX->setValue(i.x);
        EdY->setValue(i.y);
        EdWidth->setValue(i.width);
        EdHeight->setValue(i.height);
        EdText->setText(i.text);
        CbFont->setCurrentFont(QFont(i.font.family));
        EdFontSize->setValue(i.font.size);
        CkBold->setChecked(i.font.bold);
        CkItalic->setChecked(i.font.italic);
        CkWrap->setChecked(i.wrap);
        CbAlign->setCurrentIndex(hIndex(i.align));
        CbVAlign->setCurrentIndex(vIndex(i.valign));
        setText(CbFormat, i.format);
        CkFrameL->setChecked(i.frame.contains(u'L'));
        CkFrameT->setChecked(i.frame.contains(u'T'));
        CkFrameR->setChecked(i.frame.contains(u'R'));
        CkFrameB->setChecked(i.frame.contains(u'B'));
        EdLineWidth->setValue(i.lineWidth);
        // The chart lists are rebuilt on each refresh. An empty dataset leaves the placeholder at
        // row 0, and its fields are listed for that empty alias.
        if (i.type == QmItemType::Chart) {
            CbChartType->setCurrentIndex(i.chartType == QmChartType::Pie ? 1 : 0);
            CbChartDataset->clear();
            CbChartDataset->addItem(QStringLiteral("（主数据集）"));
            CbChartDataset->addItems(aliases());
            if (!i.dataset.isEmpty())
                setText(CbChartDataset, i.dataset);
            fillFields(CbLabelField, i.dataset, i.labelField);
            fillFields(CbValueField, i.dataset, i.valueField);
            EdChartTitle->setText(i.title);
        }
    }
    if (!cols.empty()) {
        const QmReportColumn &c = *cols.front();
        EdCaption->setText(c.caption);
        // The field list comes from the alias of the first selected key's band.
        fillFields(CbField, m_doc->BandAlias(sel.front().band), c.field);
        EdColWidth->setValue(c.width);
        CbColAlign->setCurrentIndex(hIndex(c.align));
        setText(CbColFormat, c.format);
        CkSum->setChecked(c.sum);
        CkColWrap->setChecked(c.wrap);
    }
    // Table values come from b, the first key's band.
    if (b && b->table) {
        EdTableX->setValue(b->table->x);
        EdHeaderHeight->setValue(b->table->headerHeight);
        EdRowHeight->setValue(b->table->rowHeight);
        EdTableFontSize->setValue(b->table->font.size);
    }
    // Band values are loaded whenever b exists, also when items or columns are selected and the
    // band group is hidden.
    if (b) {
        EdBandHeight->setValue(b->height);
        CbBandDataset->clear();
        CbBandDataset->addItem(QStringLiteral("（主数据集）"));
        CbBandDataset->addItems(aliases());
        if (!b->dataset.isEmpty())
            setText(CbBandDataset, b->dataset);
    }
    m_refreshing = false;
}
