#pragma once
// The company data that reports print and the status bar shows. "确认" stores
// it at once.
#include "QmModal.h"

#include <QStringList>

class QLineEdit;
class QPushButton;
class TQmBanner;

// The six company keys (QmSys, FType "Sys") in the order they are read and stored.
const QStringList &CompanyKeys();
// The stored texts of CompanyKeys(); a missing key gets a row without value.
QStringList ReadCompanyData();
// Stores texts (one per key of CompanyKeys()) in one transaction: a failure
// stores none of them.
void StoreCompanyData(const QStringList &texts);

class TFrmQmSetComp : public TFrmQmModal
{
    Q_OBJECT
public:
    explicit TFrmQmSetComp(QWidget *parent = nullptr);

    TQmBanner *Image1;
    QLineEdit *EdCompName;      // "单位名称："
    QLineEdit *EdCompTel;       // "联系电话："
    QLineEdit *EdCz;            // "传真："
    QLineEdit *EdYB;            // "邮编："
    QLineEdit *EDKH;            // "开户银行："
    QLineEdit *EdCompaddress;   // "单位地址："
    QPushButton *Button1;       // "确认"
    QPushButton *Button2;       // "取消"

    void Button1Click();

protected:
    // The picture and the stored company data.
    void PrepareShow() override;

private:
    // The edits in the order of CompanyKeys().
    QList<QLineEdit *> keyEdits() const;
};
