#pragma once
// The display settings: the four colours of the main window's navigation bar
// (previewed on the bar while the sliders move), the dialog font, the opening
// animation, the picture toolbars and maximised working windows. "确认" sets
// them for this run, "应用" also stores them for the next start.
#include "QmModal.h"

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

// The ten display settings together, apart from any window.
struct QmDisplaySettings
{
    QString btnColor;    // cnBtnColor
    QString bgColor;     // cnBgColor
    QString fontColor;   // CnbtnFontColor
    QString xzColor;     // CnXzColor
    bool animateForm = true;
    bool boolFont = false;
    bool boolPic = true;
    bool formMax = false;
    QString fontName;
    int fontSize = 9;

    // The values the program runs with now.
    static QmDisplaySettings Current();
    // Makes them the program's values for the rest of the run.
    void Apply() const;
    // Stores all ten in QmSys (FType "set") in one transaction: a failure
    // stores none of them.
    void Store() const;
};

class TFrmQmSysSet : public TFrmQmModal
{
    Q_OBJECT
public:
    explicit TFrmQmSysSet(QWidget *parent = nullptr);

    QGroupBox *GbSet;   // "设置"
    QCheckBox *CBAnimateForm;
    QCheckBox *CBBoolFont;   // ticked: the system's default font (cnBoolFont false)
    QCheckBox *CbBoolPic;
    QCheckBox *CBFormMax;
    QGroupBox *gbFOnt;   // "字体"
    QComboBox *CbFontName;
    QComboBox *CbFontSize;
    QGroupBox *GbPreview;   // "预览"
    QLabel *PLFontShow;
    QGroupBox *GbNavColor;   // "导航颜色"
    QSlider *TbRed, *TbGreen, *TbBlue;
    QLabel *LbRed, *LbGreen, *LbBlue;   // the sliders' positions
    QPushButton *Button1;   // "确认"
    QPushButton *Button3;   // "应用"

    // One row of the navigation colours: its swatch, the radio button that
    // hands it to the sliders and the label holding its colour text.
    struct ColorRow
    {
        QFrame *swatch;
        QRadioButton *radio;
        QLabel *value;
    };
    static constexpr int RowCount = 4;   // 按钮, 背景, 字体, 选中
    const ColorRow &Row(int index) const { return m_rows[index]; }

    void SliderChange();
    void RadioClick(int row);
    void CBBoolFontClick();
    void Button1Click();
    void Button3Click();

protected:
    void PrepareShow() override;

private:
    // What the controls hold, as the settings they stand for.
    QmDisplaySettings chosen() const;
    void selectFont();
    void updatePreviewFont();
    // Moves the sliders to color without rewriting the row's text.
    void setSliders(const QColor &color);
    void showRowColor(int row, const QColor &color);

    std::array<ColorRow, RowCount> m_rows{};
    int m_editRow = 0;
    bool m_shown = false;
    bool m_settingSliders = false;
};

void ShowSysSet();
