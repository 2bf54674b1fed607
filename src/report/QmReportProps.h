#pragma once
// The designer's property panel: what the selection is, in millimetres and
// words, editable. A value set here applies to every selected element it
// fits (all selected texts get the font), as one undoable step.
#include "QmReportDesignDoc.h"

#include <QScrollArea>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The number masks the format lists offer; any other mask can be typed.
QStringList ReportFormatChoices();

class TQmReportProps : public QScrollArea
{
    Q_OBJECT
public:
    explicit TQmReportProps(QmReportDesignDoc *doc, QWidget *parent = nullptr);

    // Position and size of one item, mm in its band.
    QDoubleSpinBox *EdX, *EdY, *EdWidth, *EdHeight;
    // Texts.
    QLineEdit *EdText;
    QFontComboBox *CbFont;
    QDoubleSpinBox *EdFontSize;
    QCheckBox *CkBold, *CkItalic, *CkWrap;
    QComboBox *CbAlign, *CbVAlign, *CbFormat;
    QCheckBox *CkFrameL, *CkFrameT, *CkFrameR, *CkFrameB;
    QDoubleSpinBox *EdLineWidth;
    QPushButton *BtnImage;
    // Charts.
    QComboBox *CbChartType, *CbChartDataset, *CbLabelField, *CbValueField;
    QLineEdit *EdChartTitle;
    // Columns of a table.
    QLineEdit *EdCaption;
    QComboBox *CbField, *CbColAlign, *CbColFormat;
    QDoubleSpinBox *EdColWidth;
    QCheckBox *CkSum, *CkColWrap;
    // The table of the band.
    QDoubleSpinBox *EdTableX, *EdHeaderHeight, *EdRowHeight, *EdTableFontSize;
    // The band.
    QDoubleSpinBox *EdBandHeight;
    QComboBox *CbBandDataset;
    // Several items.
    QPushButton *BtnAlignLeft, *BtnAlignRight, *BtnAlignTop, *BtnAlignBottom, *BtnSameWidth, *BtnSameHeight;

Q_SIGNALS:
    // "更换图片…" was pressed for the selected picture.
    void imageRequested();

private:
    void refresh();
    QDoubleSpinBox *spin(const char *name, QmReportRange range, double step);
    QComboBox *combo(const char *name, const QStringList &items, bool editable = false);
    QCheckBox *check(const char *name, const QString &text);
    QGroupBox *group(const QString &title);

    // Each applies f to every selected element of its kind in one step.
    void items(const QString &text, int mergeId, const std::function<void(QmReportItem &)> &f);
    void columns(const QString &text, int mergeId, const std::function<void(QmReportColumn &)> &f);
    void table(const QString &text, int mergeId, const std::function<void(QmReportTable &)> &f);
    void band(const QString &text, int mergeId, const std::function<void(QmReportBand &)> &f);
    void fillFields(QComboBox *box, const QString &alias, const QString &current);
    QStringList aliases() const;

    QmReportDesignDoc *m_doc;
    QLabel *m_hint;
    QGroupBox *m_place, *m_text, *m_frame, *m_image, *m_chart, *m_column, *m_table, *m_band, *m_align;
    bool m_refreshing = false;
};
