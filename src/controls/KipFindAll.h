#pragma once
// The filter dialog over a grid: the user builds at most one condition per
// offered field (a value the field equals or contains, or a numeric range);
// "确认" joins them into the grid's dataset filter. The conditions stay in the
// grid's Hint, one line each, so the next opening over the same grid shows
// them again.
//
// Windows with a find box first put its field combo back on its first entry
// and call SelectFilterField with 0 (the columns then stand in their own
// order); pickers call ShowFindAll directly.
#include "QmModal.h"

#include <QString>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class TKipGrid;

// A field the dialog offers: the column's caption, the dataset field's name
// and its class name (which chooses the condition page).
struct TQmFindField
{
    QString Caption;
    QString FieldName;
    QString ClassName;
};

// One condition: a line of six parts joined by "#".
struct TQmFindCondition
{
    QString Caption;     // the column caption: identifies the field in the dialog
    QString Kind;        // "按值" or "按范围"
    QString FieldName;
    QString Value;       // by value: the text; by range: ">=a", "<=b" or ">=a,<=b"
    QString Match;       // "精确匹配" or "任意部分匹配"; "无" for a range
    QString ClassName;

    static TQmFindCondition FromLine(const QString &line);
    QString Line() const;
    bool ByValue() const;
    bool Contains() const;
    // The bounds of a range (empty when missing).
    QString Lower() const;
    QString Upper() const;
    static QString RangeValue(const QString &lower, const QString &upper);
};

// The fields the dialog offers over a grid: every visible column paired with
// the dataset field of its FieldName, in the grid's order, a first column
// captioned "序号" left out. Empty without an open dataset.
std::vector<TQmFindField> FindAllFields(TKipGrid *Grid);
// The filter text of condition lines, joined by " and "; quotes in values doubled.
QString FindConditionsFilter(const QStringList &lines);

// Shows the dialog modally over Grid (nothing without an open dataset) and, on
// "确认", sets the dataset's filter and the grid's Hint. A filter the dataset
// refuses (a bound that is no number) raises and leaves both as they were.
void ShowFindAll(TKipGrid *Grid);

class TfrmFindAll : public TFrmQmModal
{
    Q_OBJECT
public:
    // conditions: the lines the dialog edits (the caller's copy of the Hint).
    TfrmFindAll(TKipGrid *grid, std::vector<TQmFindField> fields, QStringList &conditions, QWidget *parent = nullptr);

    static const QStringList ValueClasses;   // "按值"
    static const QStringList RangeClasses;   // "按范围"

protected:
    void FormCreate() override;
    // Shows the conditions (or the first field) instead of the opening animation.
    void FormShow() override;

private:
    void buildWidgets();
    void fillFieldList();
    // A click in the field list; false when the previous field's bounds were refused.
    bool selectField(int row);
    void findLineSelected(int row);
    void conditionChanged();
    void fieldPageChanged(int page);
    void sortChanged(int order);
    void newSearch();
    void clearFilter();
    void showConditionTable();
    void emptyBoxes();
    void setButtons(bool enabled);
    void setFieldRow(int row);
    void setFieldPage(int page);
    int conditionOf(const QString &caption) const;
    const TQmFindField *editedField() const;

    TKipGrid *m_grid;
    std::vector<TQmFindField> m_fields;      // in the list box's order
    std::vector<TQmFindField> m_gridOrder;
    QStringList &m_conditions;
    QString m_curField;
    QString m_curClass;
    int m_editIndex = 0;
    bool m_inputEvents = true;

    QTabWidget *Pcfield = nullptr;
    QListWidget *Lbfieldlist = nullptr;
    QListWidget *LBfindlist = nullptr;
    QButtonGroup *m_sort = nullptr;
    QTabWidget *Pctype = nullptr;
    QLineEdit *edtext = nullptr;
    QButtonGroup *m_findType = nullptr;
    QLineEdit *edst = nullptr;
    QLineEdit *eded = nullptr;
    QPushButton *btnref = nullptr;
    QPushButton *btnOk = nullptr;
};
