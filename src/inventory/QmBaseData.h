#pragma once
// The dictionary window: one tab per dictionary table, its entries in a list,
// added, modified and deleted through the entry dialog.
#include "QmModal.h"

class QLabel;
class QPushButton;
class QTabBar;
class TKipGrid;
class TQmDataSource;
class TQmQuery;

// The dictionary columns as the dictionary window and the picker show them:
// 编号, 名称, 拼音码, 五笔码, 易记码 (the widths of the shipped Qmxml/BaseData.xml);
// read-only, whole rows selected.
void SetupDictGrid(TKipGrid *grid);

class TFrmQmBaseData : public TFrmQmModal
{
    Q_OBJECT
public:
    explicit TFrmQmBaseData(QWidget *parent = nullptr);

    QTabBar *TabBaseData;
    TKipGrid *GridBaseData;
    TQmQuery *QryBaseData;
    TQmDataSource *DsBaseData;
    QLabel *Lbcount;
    QPushButton *BtnAdd;
    QPushButton *BtnMod;
    QPushButton *BtnDel;

    // The table of the chosen tab.
    QString CurrentTable() const;
    // Opens the table of tab index and shows its record count.
    void LoadTable(int index);

    void BtnAddClick();
    void BtnModClick();
    void BtnDelClick();

protected:
    // The first table, 药品分类, is chosen and loaded before the window shows.
    void PrepareShow() override;
};
