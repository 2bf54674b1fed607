#pragma once
// The columns of a TKipGrid: one TKipColumn per shown field, in collection order
// (column index = position, hidden columns included). A column binds a field of
// the grid's dataset by name and carries its title, alignment, width and style.
#include "KipEdits.h"   // TAlignment, shared with the edit controls

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class TKipGrid;
class TKipColumns;
class TQmField;

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
// Place of a column in a two-line title: its own two lines, a pair with its own
// upper line, the start of a group under one upper title, or a member of a group.
enum TColumnFlag { cfSingle, cfDouble, cfStart, cfAux };
enum TColumnStyle { csNormal, csCheckBox, csOrder, csTickMark };

class TKipColumn
{
public:
    explicit TKipColumn(TKipColumns *owner);

    TKipColumns *Collection() const { return m_owner; }
    TKipGrid *Grid() const;
    int Index() const;
    // Moves the column to another place in its collection (and so in the
    // grid), with one relayout; raises EQmError for a place outside it.
    void setIndex(int value);

    // Explicitly assigned values stay; until then these follow the bound field.
    TAlignment TitleAlign() const;
    void setTitleAlign(TAlignment value);
    QString Caption() const;
    void setCaption(const QString &value);
    TColumnFlag ColumnFlag() const { return m_columnFlag; }
    void setColumnFlag(TColumnFlag value);
    QString AuxCaption() const { return m_auxCaption; }
    void setAuxCaption(const QString &value);
    TAlignment BodyAlign() const;
    void setBodyAlign(TAlignment value);
    QString FieldName() const { return m_fieldName; }
    void setFieldName(const QString &value);
    int Width() const;
    void setWidth(int value);
    bool Visible() const { return m_visible; }
    void setVisible(bool value);
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool value);
    TEditCharCase CharCase() const { return m_charCase; }
    void setCharCase(TEditCharCase value) { m_charCase = value; }
    TColumnStyle ColumnStyle() const { return m_columnStyle; }
    void setColumnStyle(TColumnStyle value);
    QString CheckValue() const { return m_checkValue; }
    void setCheckValue(const QString &value);
    bool AutoExtend() const { return m_autoExtend; }
    void setAutoExtend(bool value);
    int Tag() const { return m_tag; }
    void setTag(int value) { m_tag = value; }
    QString AssociateFlag() const { return m_associateFlag; }
    void setAssociateFlag(const QString &value) { m_associateFlag = value; }
    QString DisplayField() const { return m_displayField; }
    void setDisplayField(const QString &value) { m_displayField = value; }
    QString Divider() const { return m_divider; }
    void setDivider(const QString &value) { m_divider = value; }
    // Cells of the column take numbers as a number edit under rule takes
    // them: what is typed is filtered as there, and a text such typing could
    // not leave (a paste) is refused when the cell is left. None by default.
    void setNumberInput(const TKipNumRule &rule) { m_numberInput = rule; }
    const std::optional<TKipNumRule> &NumberInput() const { return m_numberInput; }

    bool IsWidthAssigned() const { return m_widthAssigned; }
    bool IsCaptionAssigned() const { return m_captionAssigned; }

    // The bound field, looked up by name on first use after a relayout; none
    // while the grid's dataset is closed or lacks the field.
    TQmField *Field() const;
    void ClearField() const { m_field = nullptr; m_fieldLooked = false; }
    // The width the column has while no width is assigned.
    int DefaultWidth() const;
    // The name shown for the column in lists.
    QString DisplayName() const;

    // Copies the field binding and the title layout from another column; widths,
    // alignments and captions only where the source had them assigned.
    void Assign(const TKipColumn &source);

private:
    // A change that needs a relayout (sizes, titles) or only a repaint of this column.
    void changed(bool layout);

    TKipColumns *m_owner;
    TAlignment m_titleAlign = taCenter;
    QString m_caption;
    TColumnFlag m_columnFlag = cfSingle;
    QString m_auxCaption;
    TAlignment m_bodyAlign = taLeftJustify;
    QString m_fieldName;
    int m_width = 64;
    bool m_visible = true;
    bool m_readOnly = false;
    TEditCharCase m_charCase = ecNormal;
    TColumnStyle m_columnStyle = csNormal;
    QString m_checkValue;
    bool m_autoExtend = true;
    int m_tag = 0;
    QString m_associateFlag;
    QString m_displayField;
    QString m_divider = QStringLiteral(" ");
    std::optional<TKipNumRule> m_numberInput;
    bool m_widthAssigned = false;
    bool m_bodyAlignAssigned = false;
    bool m_captionAssigned = false;
    bool m_titleAlignAssigned = false;
    mutable TQmField *m_field = nullptr;
    mutable bool m_fieldLooked = false;
};

class TKipColumns
{
public:
    explicit TKipColumns(TKipGrid *grid);
    ~TKipColumns();
    TKipColumns(const TKipColumns &) = delete;
    TKipColumns &operator=(const TKipColumns &) = delete;

    TKipGrid *Grid() const { return m_grid; }
    TKipColumn *Add();
    TKipColumn *Items(int index) const { return m_items.at(index).get(); }
    TKipColumn *operator[](int index) const { return Items(index); }
    int Count() const { return int(m_items.size()); }
    int IndexOf(const TKipColumn *column) const;
    void Move(int from, int to);
    void Delete(int index);
    void Clear();
    // Replaces the columns by copies of another collection's.
    void Assign(const TKipColumns &source);

    // Changes made between these are told to the grid once, at the end.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return m_updateCount > 0; }

    // Any visible column with a two-line title doubles the title row.
    bool HasDoubleTitles() const;

    // Adds columns from "FieldName Caption AuxCaption" lines (see TKipGrid::AutoAddColumns).
    void AddFromLines(const QStringList &lines);

    // A change of one column (repaint it) or of the whole collection (relayout).
    void Update(TKipColumn *column);

private:
    TKipGrid *m_grid;
    std::vector<std::unique_ptr<TKipColumn>> m_items;
    int m_updateCount = 0;
};
