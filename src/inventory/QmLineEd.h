#pragma once
// The line editor of the stock bills: one small dialog through which an entry
// window adds a line to its bill or changes one, writing it into the window's
// lines query at once. Every kind's editor is this frame reading its kind's
// QmLineEditorKind (inputs and labels, defaults, amounts, what confirming
// needs, keys, how a failed write is reported); the named editors only name
// their kind. An editor with controls of its own (the stock split, the
// counter sale) derives from it and extends the fill and write steps.
#include "KipClickImage.h"
#include "KipEdits.h"
#include "QmBillKinds.h"
#include "QmBillLine.h"
#include "QmModal.h"

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class TQmDataSet;
class TQmQuery;

// What the editors' quantity and price inputs take from the keyboard; the
// counter sale's lines take the same in their cells.
TKipNumRule LineQuantityRule(const QmLineEditorKind &editor);
inline constexpr TKipNumRule LinePriceRule{3, 8};

class TFrmQmLineEd : public TFrmQmModal
{
    Q_OBJECT
public:
    enum class Mode { Add, Mod, Qry };

    explicit TFrmQmLineEd(QmBillKindId kind, QWidget *parent = nullptr);

    // Opens the editor on a new line ("Add": from the product query's current
    // row), on the lines query's current line ("Mod") or just for viewing
    // ("Qry"), and frees it when it closes, on every path (also when a stored
    // expiry is no date, which reaches the caller before anything shows). The
    // serial shown for a new line is lineCount + 1; it is stored under the
    // bill's next serial (PostBillLine). The queries are not owned. When the
    // write was refused because the bill changed elsewhere, the editor closes
    // and EQmBillChanged reaches the caller once it is gone: the window then
    // leaves the bill.
    void EditLine(const QString &mode, TQmQuery *linesQuery, int lineCount, const QString &billNo,
                  TQmDataSet *productQuery);

    const QmBillKind &Kind() const { return m_kind; }
    const QmLineEditorKind &Editor() const { return m_kind.lineEditor; }
    Mode EditMode() const { return m_mode; }
    // Whose lines the editor writes: the entry window's new bill unless it
    // says it loaded a stored bill to edit, and in which state.
    void SetLinesOf(const QmLinesOf &whose) { m_linesOf = whose; }

    QLineEdit *EdDjid;
    QLineEdit *EdXh;
    QLineEdit *EdSpid;
    QLineEdit *EDSPmc;
    QLineEdit *Edspgg;
    TKipNumEdit *Sl;
    TKipNumEdit *Gjj;
    TKipNumEdit *Gje;
    TKipNumEdit *Ysj;
    TKipNumEdit *Yje;
    QLineEdit *Ph;
    TKipDateEdit *Xqtext;
    QWidget *Zlqk;            // a QComboBox where the kind offers the quality list, else a QLineEdit
    QLineEdit *JyBg;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;
    TQmClickImage *Image1;    // the product's purchase history; nullptr where the kind has none

    QString ZlqkText() const;
    void SetZlqkText(const QString &text);

protected:
    // Where the inputs sit: a grid of label/control pairs, two pairs a row; an
    // editor with controls of its own adds them here or lays the frame out anew.
    QGridLayout *InputLayout() const { return m_inputs; }
    QLabel *LabelOf(QWidget *input) const;
    TQmQuery *LinesQuery() const { return m_lines; }
    TQmDataSet *ProductQuery() const { return m_product; }

    // "Add": the product row's id, name and pack size, then the kind's defaults.
    virtual void FillFromProduct(TQmDataSet &product);
    // "Mod" (and "Qry" where the kind shows the line): the line as stored.
    virtual void FillFromLine(TQmDataSet &lines);
    // The line as the controls hold it.
    virtual QmBillLine LineFromControls();
    // The kind's refusal of the line as typed, asked first when the line is
    // confirmed and shown by the editor; answers whether it refused (the
    // dialog stays open, nothing is written).
    virtual bool RefusesLine() { return false; }
    // The kind's rules against the stored rows, inside the write's
    // transaction; raises to refuse the write.
    virtual void CheckStoredLine(const QmBillLine &) {}

    // Gje and Yje after a change of the quantity or a price, by the kind's rule.
    void SlChange();
    void BtnOkClick();

    void PrepareShow() override;
    bool FormKeyPress(QKeyEvent *event) override;

private:
    void buildControls();
    void layOut();
    void applyKind();
    void fillFrom(TQmDataSet &row, const QmLineFill &fill);
    QWidget *control(const QString &name) const;
    void confirmWrite();

    const QmBillKind &m_kind;
    QGridLayout *m_inputs = nullptr;
    Mode m_mode = Mode::Qry;
    TQmQuery *m_lines = nullptr;
    TQmDataSet *m_product = nullptr;
    QString m_billNo;
    QmLinesOf m_linesOf = QmLinesOf::NewBill;
    QString *m_billChanged = nullptr;   // EditLine's: why the bill changed elsewhere
    QString m_serial;
    QString m_hiddenExpiry;   // the expiry of kinds that do not show it, as stored
};

// The editor of a kind, created with owner as its parent (nullptr for a kind
// whose editor is not one of the named ones below).
TFrmQmLineEd *CreateLineEditor(QmBillKindId kind, QWidget *owner);
