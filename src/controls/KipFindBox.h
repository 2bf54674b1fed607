#pragma once
// The find box above a list grid: the label "查找字段", the field combo CbField
// (the captions of the grid's layout file), the find text EdFindText and the
// check box CBPH, checked to filter the list, unchecked to locate a row. Bound
// to the grid's layout object, it calls SelectFilterField when the user picks
// a field and FilterOrLocate whenever the text changes.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TKipGrid;
class TQmColumnsWdith;
class TQmDataSet;

class TKipFindBox : public QWidget
{
    Q_OBJECT
public:
    explicit TKipFindBox(QWidget *parent = nullptr);

    QLabel *Label;
    QComboBox *CbField;
    QLineEdit *EdFindText;
    QCheckBox *CBPH;

    // Drives layout's find operations over grid and query (none owned). The
    // combo is filled by the window (FillFieldCombo), which also picks the
    // starting field and mode.
    void Bind(TQmColumnsWdith *layout, TKipGrid *grid, TQmDataSet *query);
    // The captions CBPH takes when it is switched: checked, unchecked.
    void SetModeCaptions(const QString &filterCaption, const QString &locateCaption);
    bool FilterMode() const;
    // Before the filter dialog: the combo back on its first field and the
    // grid's columns in their own order (nothing when it is there already).
    void ResetField();

private:
    void fieldChosen(int index);
    void textChanged(const QString &text);

    TQmColumnsWdith *m_layout = nullptr;
    TKipGrid *m_grid = nullptr;
    TQmDataSet *m_query = nullptr;
    QString m_filterCaption = QStringLiteral("过滤模式");
    QString m_locateCaption = QStringLiteral("定位模式");
};
