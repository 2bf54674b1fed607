#pragma once
// The dictionary picker: the entries of one dictionary table in a list with a
// find box above it; the product editor, the bill windows and the stock-split
// line editor take a category, unit, supplier... from it.
#include "QmColumnsWdith.h"
#include "QmModal.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TKipGrid;
class TQmDataSource;
class TQmQuery;

// Opens the picker on Table (one of DictTableNames; any other name raises
// EQmError before anything opens). Answers the chosen entry's FDesc, or
// FCode + "&*&" + FDesc when Mode is not empty (callers pass "GetID");
// Current when the picker is cancelled or shows no entry.
QString ShowFind(const QString &Table, const QString &Current, const QString &Mode);

// What a dictionary field typed by hand becomes when it is left: the FDesc of
// the entry the trimmed text names as description, code, pinyin, wubi or
// short code (FindDictKind), else the picker's choice opened on the text (the
// text itself when the picker is cancelled). Text must not be blank.
QString DictEntryOf(const QString &Table, const QString &Text);
// The FDesc part of an answer of ShowFind with "GetID" (empty when it has no
// code part, as after a cancel).
QString PickedDesc(const QString &Answer);

class TFrmQmFind : public TFrmQmModal
{
    Q_OBJECT
public:
    // table: a name CheckDictTableName has answered.
    explicit TFrmQmFind(const QString &table, QWidget *parent = nullptr);

    TKipGrid *SGData;
    TQmQuery *QryData;
    TQmDataSource *DsData;
    QLabel *LbField;   // "查找字段"
    QComboBox *Cbfield;
    QLineEdit *edfindtext;
    QCheckBox *CBPH;   // checked: filter mode
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

    // The current entry as ShowFind answers it; current when the list shows
    // no entry.
    QString Answer(const QString &current, const QString &mode) const;

protected:
    // Opens the table and the layout "BaseData.xml" and fills the field list.
    void PrepareShow() override;
    void FormClose() override;

private:
    void findTextChanged(const QString &text);

    QString m_table;
    TQmColumnsWdith m_layout{QmColumnsWdith_b};
    bool m_layoutOpen = false;
};
