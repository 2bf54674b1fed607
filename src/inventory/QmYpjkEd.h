#pragma once
// The product editor: adds, copies, modifies and shows the products of the
// catalogue through the browser's own list query, so every write shows in the
// list at once. Adding and modifying go on (an added product empties the
// dialog for the next one, a modified one moves to the next product of the
// list); copying closes it. Dictionary fields are completed from their
// dictionaries when the user leaves them, and the input codes follow the name.
#include "QmModal.h"
#include "QmProduct.h"

#include <QHash>

class QLabel;
class QLineEdit;
class QPushButton;
class TQmDataSet;

class TFrmQmYpjkEd : public TFrmQmModal
{
    Q_OBJECT
public:
    enum class Mode { Add, Mod, Qry, Copy };

    explicit TFrmQmYpjkEd(QWidget *parent = nullptr);

    // Shows the dialog modally on list (not owned) in mode "Add", "Mod",
    // "Copy" or "Qry" (any other text: "Qry") and frees it when it closes.
    void EditProduct(const QString &mode, TQmDataSet *query);

    Mode EditMode() const { return m_mode; }
    // The input of a column of ProductFields (Fspmc, Fszm ...).
    QLineEdit *Input(const QString &column) const;
    // What the inputs hold, column by column.
    QmProduct Product() const;

    QWidget *PnlFields;
    QLineEdit *EdYpname;
    QLineEdit *EdPy;
    QLineEdit *EdWb;
    QLineEdit *EdFszm;
    QLabel *LbHint;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

    void BtnOkClick();

protected:
    void PrepareShow() override;
    bool FormKeyPress(QKeyEvent *event) override;
    void FormClose() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWidgets();
    void clearInputs();
    void loadCurrent();
    void proposeCode();
    void nameChanged(const QString &text);
    // Completes a dictionary input from its table, or from the picker.
    void lookUp(QLineEdit *edit, const QString &table);
    // false (focus on the gap, message shown) when a required input is empty.
    bool checked();
    void stepToNext();

    Mode m_mode = Mode::Qry;
    TQmDataSet *m_list = nullptr;
    QHash<QString, QLineEdit *> m_inputs;      // by column
    QHash<QObject *, QString> m_dictTables;    // input -> its dictionary
    bool m_closing = false;
};
