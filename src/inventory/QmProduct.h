#pragma once
// The product catalogue QmSpjk as the catalogue windows change it, without
// widgets: the fields a product is edited by, the code a new product is
// offered, the checks before a write, the write itself, the delete guard, and
// the classification modes by which product lists are grouped in a tree.
#include <QHash>
#include <QObject>
#include <QString>
#include <optional>
#include <span>

class TQmDataSet;

// ---- classification modes ------------------------------------------------------

// A product tree groups a list by one catalogue column: 1 商品类别, 2 剂型,
// 3 药理类别, 4 计量单位, 5 货位.
struct QmClassTreeMode
{
    int mode;
    QString field;         // the column a node filters on
    QString rootCaption;
};

std::span<const QmClassTreeMode> ClassTreeModes();
// The mode numbered mode; nullptr for any other number.
const QmClassTreeMode *FindClassTreeMode(int mode);
// The distinct non-empty values of the mode's column (with their counts),
// over the catalogue, or over the stock rows joined to it where a list shows
// one row per stock batch.
QString ClassTreeSql(const QmClassTreeMode &mode, bool overStock);
// The dataset filter a node sets: its column equal to the node's text, quoted
// as the filter expects, so any text a category holds filters as typed.
QString ClassTreeFilter(const QString &field, const QString &nodeText);

// ---- the product fields --------------------------------------------------------

enum class QmProductFieldKind {
    Text,
    Number,        // shown and written as its text; an empty text stores NULL
    WholeNumber,   // read as a whole number and written as a number (empty: 0)
};

// One input of the product editor, in its tab order, with the column it
// reads and writes.
struct QmProductField
{
    QString edit;        // objectName of the editor's input
    QString label;
    QString column;
    QmProductFieldKind kind = QmProductFieldKind::Text;
    int decimals = 0;    // of a number input
    QString dictTable;   // a text completed from this dictionary on leaving the input
    bool trimOnLoad = false;
};

// The 23 inputs in tab order.
std::span<const QmProductField> ProductFields();
const QmProductField &ProductField(const QString &column);

// A product as the editor holds it: the text of each column of ProductFields.
using QmProduct = QHash<QString, QString>;

// The current record's columns as the editor shows them.
QmProduct ReadProduct(const TQmDataSet &list);

// The first required input left empty (blank counts as empty), in the order
// numeric code, name, unit, pack size (规格), with the message for it: a
// modification words it one way, adding and copying another.
struct QmProductGap
{
    QString column;
    QString message;
};
std::optional<QmProductGap> CheckProduct(const QmProduct &product, bool modifying);

enum class QmProductWrite { Insert, Update };

// Appends product to list with a newly drawn id (Insert) or writes it over
// the current record (Update), in one transaction; the split mark and the
// hidden flag are never written. On failure nothing stays pending in list and
// the failure reaches the caller.
void WriteProduct(TQmDataSet &list, const QmProduct &product, QmProductWrite how);

// ---- codes and ids -----------------------------------------------------------

// The numeric code offered to a new product: the code of the product with the
// largest id among those that have a code, counted on by one (IncCode);
// "10001" when no product has one.
QString ProposeProductCode();
// The id the next new product takes (nothing is drawn): above every id the
// database ever used, so a deleted product's id is never given again; 1 for a
// database that never had a product.
qint64 NextProductId();

// ---- a product that is gone ----------------------------------------------------

// Whether the catalogue holds the product.
bool ProductExists(qint64 productId);
// "商品“name”（商品ID id）已不在商品档案中" (without a name: "商品ID id 已不在
// 商品档案中"): a list or a bill still names a product deleted meanwhile (here
// or at another workstation).
QString ProductGoneText(qint64 productId, const QString &name);
// Raises EQmError with ProductGoneText unless the catalogue holds the product.
void RequireProduct(qint64 productId, const QString &name);

// Tells the product lists of this program that the catalogue changed, so
// that they read it again: after the catalogue window closed, and after a
// posting that made products.
class QmCatalogueNotice : public QObject
{
    Q_OBJECT
public:
    static QmCatalogueNotice &instance();
Q_SIGNALS:
    void changed();
};
void AnnounceCatalogueChange();
// How many products this program has written or deleted so far: a window
// that changed none has nothing to tell the product lists.
quint64 CatalogueWriteCount();

// ---- deleting ------------------------------------------------------------------

inline const QString ProductInUseMessage = QStringLiteral("库存有该商品，存在关联数据，不能删除!");

// True while a stock row (whatever its quantity) or a line of any bill, a
// draft's included, names the product: its id must not be freed for the next
// new product.
bool ProductInUse(qint64 productId);
// Deletes the current record of list unless the product is in use, checked
// again in the same transaction as the delete; answers whether it deleted.
bool DeleteUnusedProduct(TQmDataSet &list);
