/*
 * Edits the program's display settings, which live in process-wide values such as cnBtnColor and
 * cnFontName. QmDisplaySettings copies those values (Current), writes them back (Apply) or stores
 * them (Store). PrepareShow fills the dialog from Current. The four colour rows keep their colours
 * as texts in their value labels, which the radio buttons hand to the sliders and slider moves
 * rewrite. Once m_shown is set, each colour change is also previewed on FrmQmMain. chosen() reads
 * the controls back into settings, starting from Current. Button1 only applies them, while Button3
 * stores them first and applies them only if the store succeeds.
 */
#include "QmSysSet.h"

#include "QmDefine.h"
#include "QmGuard.h"
#include "QmMain.h"
#include "QmMainPages.h"
#include "QmSettings.h"
#include "QmShellDialog.h"
#include "QmText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {
// The four colour rows: where each keeps its text and what it recolours on
// the main window while the dialog previews it.
struct ColorRowDef
{
    const char *key;       // the middle of the row's object names: Shp<key>Color, Rb<key>Color, Lb<key>Color
    const char *caption;
    const char *radio;
    // Selects the QmDisplaySettings string this row reads and writes, so PrepareShow and chosen()
    // can treat all four rows in one loop.
    QString QmDisplaySettings::*text;
    // Recolours the matching part of the main window. showRowColor calls it only after PrepareShow
    // has finished and only while FrmQmMain is set.
    void (*preview)(TFrmQmMain *main, const QColor &color);
};

// The order fixes the row indices: index 0 must be the button colour, because PrepareShow loads
// cnBtnColor into the sliders and the constructor checks row 0's radio.
const ColorRowDef colorRows[TFrmQmSysSet::RowCount] = {
    {"Btn", "按钮颜色", "设置按钮色", &QmDisplaySettings::btnColor,
     [](TFrmQmMain *main, const QColor &color) {
         for (TQmNavPanel *p : main->NavPanels())
             TFrmQmMain::SetPanelColor(p, color);
     }},
    {"Bg", "背景颜色", "设置背景色", &QmDisplaySettings::bgColor,
     [](TFrmQmMain *main, const QColor &color) { TFrmQmMain::SetPanelColor(main->plVar, color); }},
    {"Font", "字体颜色", "设置字体色", &QmDisplaySettings::fontColor,
     [](TFrmQmMain *main, const QColor &color) {
         for (TQmNavPanel *p : main->NavPanels())
             TFrmQmMain::SetPanelFontColor(p, color);
     }},
    {"Xz", "选中颜色", "设置选中色", &QmDisplaySettings::xzColor,
     [](TFrmQmMain *main, const QColor &color) { TFrmQmMain::SetPanelColor(main->DP9, color); }},
};

// The font that chosen() falls back to when the font choice lacks a name or a size.
const QString DefaultFontName = QStringLiteral("新宋体");
constexpr int DefaultFontSize = 9;

QString rowObjectName(const char *prefix, const char *key, const char *suffix)
{
    // For example, ("Shp", "Btn", "Color") gives "ShpBtnColor".
    return QString::fromLatin1(prefix) + QString::fromLatin1(key) + QString::fromLatin1(suffix);
}
} // namespace

// ---- the settings ------------------------------------------------------------------

QmDisplaySettings QmDisplaySettings::Current()
{
    QmDisplaySettings s;
    s.btnColor = cnBtnColor;
    s.bgColor = cnBgColor;
    s.fontColor = CnbtnFontColor;
    s.xzColor = CnXzColor;
    s.animateForm = vnAnimateForm;
    s.boolFont = cnBoolFont;
    s.boolPic = vnBoolPic;
    s.formMax = cnFormMax;
    s.fontName = cnFontName;
    s.fontSize = cnFontSize;
    return s;
}

// Only changes the process-wide values. Nothing is written to the database here, so the change
// lasts only for this run.
void QmDisplaySettings::Apply() const
{
    cnBgColor = bgColor;
    cnBtnColor = btnColor;
    CnbtnFontColor = fontColor;
    CnXzColor = xzColor;
    vnAnimateForm = animateForm;
    vnBoolPic = boolPic;
    cnFormMax = formMax;
    cnBoolFont = boolFont;
    cnFontName = fontName;
    cnFontSize = fontSize;
}

void QmDisplaySettings::Store() const
{
    SetSysValues(QStringLiteral("QmSys"), QStringLiteral("set"),
                 {{QStringLiteral("cnBgColor"), bgColor},
                  {QStringLiteral("cnBtnColor"), btnColor},
                  {QStringLiteral("CnbtnFontColor"), fontColor},
                  {QStringLiteral("CnXzColor"), xzColor},
                  {QStringLiteral("vnAnimateForm"), animateForm},
                  {QStringLiteral("vnBoolPic"), boolPic},
                  {QStringLiteral("cnFormMax"), formMax},
                  {QStringLiteral("cnBoolFont"), boolFont},
                  {QStringLiteral("cnFontName"), fontName},
                  {QStringLiteral("cnFontSize"), fontSize}});
}

// ---- the window -----------------------------------------------------------------------

TFrmQmSysSet::TFrmQmSysSet(QWidget *parent)
    : TFrmQmModal(parent)
{
    SetHelpPage(QStringLiteral("114"), QStringLiteral("系统参数设置"));
    setObjectName(QStringLiteral("FrmQmSysSet"));
    setWindowTitle(QStringLiteral("系统参数设置"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(248, 248, 248));
    setPalette(pal);

    // Group "设置".
    GbSet = new QGroupBox(QStringLiteral("设置"), this);
    GbSet->setObjectName(QStringLiteral("GbSet"));
    auto *setLayout = new QVBoxLayout(GbSet);
    setLayout->setSpacing(2);
    // The boxes are stacked in the order they are created, because each call adds its box to
    // setLayout.
    const auto check = [&](const char *name, const char *caption) {
        auto *box = new QCheckBox(QString::fromUtf8(caption), GbSet);
        box->setObjectName(QString::fromLatin1(name));
        setLayout->addWidget(box);
        return box;
    };
    CBAnimateForm = check("CBAnimateForm", "是否动画子窗口");
    CBBoolFont = check("CBBoolFont", "是否使用系统默认字体");
    CbBoolPic = check("CbBoolPic", "是否图片版子窗口");
    CBFormMax = check("CBFormMax", "是否最大子窗口");

    // Group "字体" and its preview.
    gbFOnt = new QGroupBox(QStringLiteral("字体"), this);
    gbFOnt->setObjectName(QStringLiteral("gbFOnt"));
    CbFontName = new QComboBox(gbFOnt);
    CbFontName->setObjectName(QStringLiteral("CbFontName"));
    // The list holds long family names: the combo keeps its width and the
    // open list shows them in full.
    CbFontName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CbFontName->setMinimumContentsLength(8);
    // The families are read once, when the dialog is built. selectFont's findText only finds names
    // from this list.
    CbFontName->addItems(QFontDatabase::families());
    CbFontSize = new QComboBox(gbFOnt);
    CbFontSize->setObjectName(QStringLiteral("CbFontSize"));
    // Only sizes 8 to 12 are offered. A stored size outside this range is not found by selectFont,
    // so the size combo then shows no selection.
    CbFontSize->addItems({QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                          QStringLiteral("12")});
    auto *fontLayout = new QGridLayout(gbFOnt);
    fontLayout->setVerticalSpacing(6);
    fontLayout->addWidget(new QLabel(QStringLiteral("字体："), gbFOnt), 0, 0);
    fontLayout->addWidget(CbFontName, 0, 1);
    fontLayout->addWidget(new QLabel(QStringLiteral("大小："), gbFOnt), 1, 0);
    fontLayout->addWidget(CbFontSize, 1, 1);
    fontLayout->setColumnStretch(1, 1);

    GbPreview = new QGroupBox(QStringLiteral("预览"), this);
    GbPreview->setObjectName(QStringLiteral("GbPreview"));
    PLFontShow = new QLabel(QStringLiteral("Qm恒屿软件"), GbPreview);
    PLFontShow->setObjectName(QStringLiteral("PLFontShow"));
    PLFontShow->setAlignment(Qt::AlignCenter);
    PLFontShow->setFrameShape(QFrame::StyledPanel);
    PLFontShow->setFrameShadow(QFrame::Sunken);
    PLFontShow->setAutoFillBackground(true);
    PLFontShow->setBackgroundRole(QPalette::Base);
    PLFontShow->setMinimumHeight(34);
    auto *previewLayout = new QVBoxLayout(GbPreview);
    previewLayout->addWidget(PLFontShow);

    // Group "导航颜色": the four rows, then the sliders of the row being edited.
    GbNavColor = new QGroupBox(QStringLiteral("导航颜色"), this);
    GbNavColor->setObjectName(QStringLiteral("GbNavColor"));
    auto *colorLayout = new QGridLayout(GbNavColor);
    colorLayout->setHorizontalSpacing(10);
    colorLayout->setVerticalSpacing(2);
    for (int i = 0; i < RowCount; ++i) {
        const ColorRowDef &def = colorRows[i];
        auto *caption = new QLabel(QString::fromUtf8(def.caption), GbNavColor);
        auto *swatch = new QFrame(GbNavColor);
        swatch->setObjectName(rowObjectName("Shp", def.key, "Color"));
        swatch->setFixedSize(44, 18);
        swatch->setFrameShape(QFrame::Box);
        swatch->setAutoFillBackground(true);
        auto *radio = new QRadioButton(QString::fromUtf8(def.radio), GbNavColor);
        radio->setObjectName(rowObjectName("Rb", def.key, "Color"));
        auto *value = new QLabel(GbNavColor);
        value->setObjectName(rowObjectName("Lb", def.key, "Color"));
        value->setMinimumWidth(90);
        colorLayout->addWidget(caption, i, 0);
        colorLayout->addWidget(swatch, i, 1);
        colorLayout->addWidget(radio, i, 2);
        colorLayout->addWidget(value, i, 3);
        // Keeps the row's widgets so the slots can reach a row by its index, as colorRows does for
        // the row's settings.
        m_rows[i] = {swatch, radio, value};
    }
    // Checked before the toggled connections further down exist, so no RadioClick runs during
    // construction. This matches m_editRow's starting value of 0.
    m_rows[0].radio->setChecked(true);
    // The three slider rows go below the colour rows, in grid rows RowCount to RowCount+2. Each
    // slider spans columns 1 and 2, and its number label sits in column 3 next to the rows' texts.
    const auto slider = [&](int row, const char *caption, const char *name, const char *labelName, QLabel *&label) {
        auto *s = new QSlider(Qt::Horizontal, GbNavColor);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(0, 255);
        s->setSingleStep(1);
        s->setPageStep(16);
        label = new QLabel(QStringLiteral("0"), GbNavColor);
        label->setObjectName(QString::fromLatin1(labelName));
        // Sized for "2555", which is wider than any value from 0 to 255, so the label keeps one
        // width as the slider moves.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("2555")));
        colorLayout->addWidget(new QLabel(QString::fromUtf8(caption), GbNavColor), row, 0, Qt::AlignRight);
        colorLayout->addWidget(s, row, 1, 1, 2);
        colorLayout->addWidget(label, row, 3);
        return s;
    };
    TbRed = slider(RowCount, "红", "TbRed", "LbRed", LbRed);
    TbGreen = slider(RowCount + 1, "绿", "TbGreen", "LbGreen", LbGreen);
    TbBlue = slider(RowCount + 2, "蓝", "TbBlue", "LbBlue", LbBlue);
    colorLayout->setColumnStretch(3, 1);

    auto *fontColumn = new QVBoxLayout;
    fontColumn->addWidget(gbFOnt);
    fontColumn->addWidget(GbPreview);
    auto *top = new QHBoxLayout;
    top->addWidget(GbSet);
    top->addLayout(fontColumn, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 8);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(GbNavColor);
    layout->addStretch(1);
    layout->addLayout(AddConfirmButtons(this, Button1, Button3, "Button3", QStringLiteral("应用")));
    resize(429, 415);

    for (QSlider *s : {TbRed, TbGreen, TbBlue})
        QmConnect(s, &QSlider::valueChanged, this, &TFrmQmSysSet::SliderChange);
    for (int i = 0; i < RowCount; ++i) {
        // toggled fires for the radio being unchecked as well as for the one being checked. Only
        // the checked one selects its row.
        QmConnect(m_rows[i].radio, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                RadioClick(i);
        });
    }
    // clicked is sent only for user clicks, not for setChecked, which is why PrepareShow calls
    // CBBoolFontClick itself.
    QmConnect(CBBoolFont, &QCheckBox::clicked, this, &TFrmQmSysSet::CBBoolFontClick);
    // Also fires when CBBoolFontClick clears the selection to −1; the preview then falls back to
    // the dialog's own font for that part.
    QmConnect(CbFontName, &QComboBox::currentIndexChanged, this, &TFrmQmSysSet::updatePreviewFont);
    QmConnect(CbFontSize, &QComboBox::currentIndexChanged, this, &TFrmQmSysSet::updatePreviewFont);
    QmConnect(Button1, &QPushButton::clicked, this, &TFrmQmSysSet::Button1Click);
    QmConnect(Button3, &QPushButton::clicked, this, &TFrmQmSysSet::Button3Click);
}

void TFrmQmSysSet::PrepareShow()
{
    // The main window is not touched while the controls are filled.
    m_shown = false;
    // The dialog starts from the values in use, not from the stored ones, so settings applied with
    // "确认" earlier in the run appear here.
    const QmDisplaySettings current = QmDisplaySettings::Current();
    for (int i = 0; i < RowCount; ++i) {
        const QString &text = current.*colorRows[i].text;
        m_rows[i].value->setText(text);
        showRowColor(i, TextToColor(text));
    }
    // The row "按钮颜色" is the one being edited at first.
    setSliders(TextToColor(cnBtnColor));
    CBAnimateForm->setChecked(vnAnimateForm);
    // Inverted: a ticked box means the system's default font, which is cnBoolFont false.
    CBBoolFont->setChecked(!cnBoolFont);
    CbBoolPic->setChecked(vnBoolPic);
    CBFormMax->setChecked(cnFormMax);
    // Brings the font group's enabled state and its selection in line with the box, since
    // setChecked above sent no clicked signal.
    CBBoolFontClick();
    // From here on, colour changes are previewed on the main window.
    m_shown = true;
}

void TFrmQmSysSet::setSliders(const QColor &color)
{
    // Each setValue sends valueChanged, and SliderChange sees this flag and only updates the
    // number labels. A value equal to the slider's current one sends nothing.
    m_settingSliders = true;
    TbRed->setValue(color.red());
    TbGreen->setValue(color.green());
    TbBlue->setValue(color.blue());
    m_settingSliders = false;
}

void TFrmQmSysSet::showRowColor(int row, const QColor &color)
{
    TFrmQmMain::SetPanelColor(m_rows[row].swatch, color);
    if (m_shown && FrmQmMain)
        colorRows[row].preview(FrmQmMain, color);
}

void TFrmQmSysSet::SliderChange()
{
    LbRed->setText(QString::number(TbRed->value()));
    LbGreen->setText(QString::number(TbGreen->value()));
    LbBlue->setText(QString::number(TbBlue->value()));
    // Sliders moved to a row's colour leave its text as it was: only a move
    // by the user rewrites it.
    if (m_settingSliders)
        return;
    // Writes the row's text as "red,green,blue" from the three labels. For example, sliders at 12,
    // 200 and 255 give "12,200,255".
    m_rows[m_editRow].value->setText(LbRed->text() + u',' + LbGreen->text() + u',' + LbBlue->text());
    showRowColor(m_editRow, QColor(TbRed->value(), TbGreen->value(), TbBlue->value()));
}

void TFrmQmSysSet::RadioClick(int row)
{
    m_editRow = row;
    // The row's text, not the sliders, is the source of the colour. The sliders follow it without
    // rewriting it, and the swatch and preview are refreshed.
    const QColor color = TextToColor(m_rows[row].value->text());
    setSliders(color);
    showRowColor(row, color);
}

void TFrmQmSysSet::CBBoolFontClick()
{
    const bool systemFont = CBBoolFont->isChecked();
    gbFOnt->setEnabled(!systemFont);
    if (systemFont) {
        // Index −1 leaves both combos empty. chosen() ignores them anyway while the system font is
        // ticked.
        CbFontName->setCurrentIndex(-1);
        CbFontSize->setCurrentIndex(-1);
    } else {
        selectFont();
    }
}

void TFrmQmSysSet::selectFont()
{
    // findText answers −1 for a name or size that is not listed, which leaves that combo without a
    // selection.
    CbFontName->setCurrentIndex(CbFontName->findText(cnFontName));
    CbFontSize->setCurrentIndex(CbFontSize->findText(QString::number(cnFontSize)));
}

void TFrmQmSysSet::updatePreviewFont()
{
    // Starts from the dialog's font, so an empty name or size changes only the part that is set.
    QFont f = font();
    if (!CbFontName->currentText().isEmpty())
        f.setFamily(CbFontName->currentText());
    if (const std::optional<int> size = TextToInt(CbFontSize->currentText()))
        f.setPointSize(*size);
    PLFontShow->setFont(f);
}

QmDisplaySettings TFrmQmSysSet::chosen() const
{
    // Starting from Current keeps fontName and fontSize at their values in use when the system
    // font is ticked, since only the own-font case overwrites them below.
    QmDisplaySettings s = QmDisplaySettings::Current();
    for (int i = 0; i < RowCount; ++i)
        s.*colorRows[i].text = m_rows[i].value->text();
    s.animateForm = CBAnimateForm->isChecked();
    s.boolPic = CbBoolPic->isChecked();
    s.formMax = CBFormMax->isChecked();
    s.boolFont = !CBBoolFont->isChecked();
    if (s.boolFont) {
        // A choice without a name or a size is the program's own font.
        const std::optional<int> size = TextToInt(CbFontSize->currentText());
        const QString name = CbFontName->currentText();
        // Name and size are replaced together. For example, the name "宋体" with no size gives "新宋体"
        // at 9, never "宋体" at 9.
        const bool complete = size && !name.isEmpty();
        s.fontName = complete ? name : DefaultFontName;
        s.fontSize = complete ? *size : DefaultFontSize;
    }
    return s;
}

void TFrmQmSysSet::Button1Click()
{
    // Applies for this run only; nothing is stored.
    chosen().Apply();
    accept();
}

void TFrmQmSysSet::Button3Click()
{
    const QmDisplaySettings s = chosen();
    // The store comes first: if it fails, the report has been shown, nothing is applied and the
    // dialog stays open.
    if (!StoreOrReport(windowTitle(), [&s] { s.Store(); }))
        return;
    s.Apply();
    accept();
}

void ShowSysSet()
{
    TFrmQmModal::Create<TFrmQmSysSet>()->ShowAndFree();
}
