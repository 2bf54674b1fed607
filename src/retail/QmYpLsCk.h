#pragma once
// The counter sale 前台零售: the till. The cashier finds a stock batch in the
// product pane and adds it (Enter, a double click or 添加), each line written
// into T2_YpLsCkMx at once; chooses the settlement method, the salesperson and
// the customer kind (a member pays VnHykhBl percent); and saves through the
// payment dialog, which shows the change. A saved sale is posted at once
// (QmSaleSave) and may be printed or previewed; the next sale starts with a
// new number. It is a bill entry window without drafts or reversal.
#include "QmBillEntry.h"
#include "QmSaleSave.h"

class QComboBox;
class TQmClickImage;

// Opens the counter sale (maximised under cnFormMax); returns when it closes.
void ShowYpLsCk();

// The till's product pane query: every stock batch with its product, or
// (inStockOnly: the setting VnYczero) only the batches in stock.
QString SalePaneSql(bool inStockOnly);
// After the sale billNo was saved, the rows of the batches it sold in the
// till's product pane pane (open on SalePaneSql) are read again as stored:
// their stock shows at once, and a batch sold out leaves a pane of batches
// in stock. The rest of the pane is not read again; its order, filter and
// current row stay.
void RefreshSalePane(TQmQuery &pane, const QString &billNo);
// What the till says when its find text finds no batch in the pane (field:
// the find field's column, text: the find text) but finds a product of the
// catalogue: that it has no stock (the pane lists batches in stock under
// VnYczero, and none of a product never received). Empty when no product has
// that text or the field is not a column of the catalogue or the stock.
QString SaleUnlistedNotice(const QString &field, const QString &text);

// Adding a batch the sale's lines already hold, unless VnQmYc.
inline const QString SameBatchRefusal = QStringLiteral("不可重复添加相同编号、相同批号的药品,请修改这种商品的数量！");

class TFrmQmYpLsCk : public TFrmQmBillEntry
{
    Q_OBJECT
public:
    explicit TFrmQmYpLsCk(QWidget *parent = nullptr);

    // ---- header of the sale ----
    QComboBox *EdGhS;      // 结算方式
    QComboBox *edKhXz;     // 客户性质: 零散客户, 会员客户; kept from one sale to the next
    QLineEdit *EdHyBh;     // member number (member sales only)
    TQmClickImage *Img;    // picks a member
    QLabel *Lbhint1;       // "(" + the member's name + ")"
    QLabel *LbGhS, *LbKhXz, *LbHyBh;

    QAction *ActhyXz;      // 选择会员
    QAction *ActYpHyDj;    // 会员登记: the member list
    QAction *ActYpQyDj;    // 缺药登记 of the current batch's product

    QString CustomerKind() const;
    bool IsMemberSale() const;

    // A new sale: number, header and totals; the customer kind stays.
    void NewSale();
    // The lines query, open and empty.
    void OpenSaleLines();
    void StartNextSale();
    // The current pane row as a new line of quantity 1 at its retail price.
    void AddProductLine();
    // The member prices of every line, for the customer kind now chosen.
    void RepriceLines();
    // What the save writes, from the header as it stands.
    QmSaleInput SaleInput() const;

    void NewBill() override { NewSale(); }
    void OpenBillLines() override { OpenSaleLines(); }
    void UpdateTotals() override;
    void ActAddExecute() override;
    void ActModExecute() override;
    void ActdelExecute() override;
    void ActsaveExecute() override;
    void ActNewDjExecute() override;
    void ActPrintHisExecute() override;
    void ActhyXzExecute();
    void ActYpQyDjExecute();
    void edKhXzChange();
    void EdHyBhChange();
    // The quantity or the price typed in the grid: the line's amounts again.
    void SgCgrkMxAfterExitEdit();

protected:
    bool FormCloseQuery() override;
    TFrmQmLineEd *CreateEditor() override;
    void PrepareShow() override;
    bool FormKeyPress(QKeyEvent *event) override;

private:
    // What the next sale takes from the database, read in the save's transaction.
    struct NextSale
    {
        QStringList salespeople, settlements;
        QString billNo;
    };
    // StartNextSale and NewSale, with what prepared holds instead of reading
    // it and drawing a number (none: read and drawn here).
    void startNextSale(const NextSale *prepared);
    void newSale(const NextSale *prepared);
    void buildSaleHeader();
    // Adds the current pane row: through the editor (always for 添加, else
    // under vnEditCk) or at once.
    void addCurrentProduct(bool withEditor);
    // A batch already among the lines (unless VnQmYc): shown, and refused
    // with a notice under the find box.
    bool refusesSameBatch();
    // RepriceLines inside one transaction, the bill checked first.
    void repriceStoredLines();
    // Ends an edit in the lines grid and posts a line left in edit.
    void finishLineEdit(QWidget *focusTo);
    // The find box, its text selected: where the next scan goes.
    void focusFindBox();
    void saveAndPrint(int choice);

    QWidget *m_memberPanel = nullptr;   // EdHyBh, Img and Lbhint1
};
