#pragma once
// The condition dialog of the bill query lists ("查询条件"): period, bill
// numbers, person, amount range, operator and state or customer kind. It only
// shows and answers conditions; ShowQueryConditions fills it from the list
// and hands the answer back.
#include "QmBillCxKinds.h"
#include "QmModal.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TKipDateEdit;
class TKipNumEdit;

class TFrmQmBillCxCond : public TFrmQmModal
{
    Q_OBJECT
public:
    explicit TFrmQmBillCxCond(QmBillCxId id, QWidget *parent = nullptr);
    ~TFrmQmBillCxCond() override;

    TKipDateEdit *eddatest = nullptr;
    TKipDateEdit *eddateed = nullptr;
    QLineEdit *edhospcode_a = nullptr;
    QLineEdit *edhospcode_b = nullptr;
    QComboBox *CbCgy = nullptr;
    TKipNumEdit *edfndpayst = nullptr;
    TKipNumEdit *edfndpayed = nullptr;
    QComboBox *cbCzy = nullptr;
    QComboBox *CBKhxz = nullptr;
    QPushButton *BtnOk = nullptr;       // "确认"
    QPushButton *BtnCancel = nullptr;   // "取消"

    const QmBillCxKind &Kind() const { return *m_kind; }

    // The lists ("全部" first, the user names, the kinds), the window's
    // values, and in each list the window's entry when it is still there.
    void Fill(const QmBillCxConditions &c);
    // What the dialog holds, bill numbers trimmed.
    QmBillCxConditions Answer() const;

private:
    const QmBillCxKind *m_kind;
};
