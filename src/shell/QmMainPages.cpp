/*
 * Builds the link pages shown in the main window's page stack, plus the widgets they use and the
 * navigation panels and marker beside them. Constant tables describe each page as groups of links.
 * Each link names an action by its object name, and document links also carry a kind.
 * BuildLinkPage turns one table entry into a white page: a title, then one TQmLinkColumns grid per
 * group, filled with TQmLink widgets. Each link widget finds its QAction among the owner's
 * children and follows that action's enabled state. TQmLinkColumns reflows its links into as many
 * columns as its width allows.
 */
#include "QmMainPages.h"

#include "QmDefine.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {
// ---- the pages ----------------------------------------------------------

constexpr QmLinkDef purchaseTop[] = {
    {"采购入库单", "ActCgrk"},
    {"采购单审核", "ActCgrkCheck"},
    {"采购查询", "ActCgrkCx_b"},
};
// Groups with a heading use small bullet pictures in narrower indented columns; only the first
// group of a page, which has no heading, gets large tiles.
constexpr QmLinkDef purchaseWork[] = {
    {"重新打印采购入库单", "ActCgrkPrint"},
    {"采购入库单打印设计", "ActCgrkPrintDes"},
    {"动态库存查询", "ActQrykc"},
};
// The same action may appear on several pages. For example, ActCgrkCx_b is here and in
// purchaseTop, and ActQrykc is on four pages. Each link is a separate widget connected to the one
// shared QAction, so enabling or disabling the action changes all of them.
constexpr QmLinkDef purchaseStats[] = {
    {"按药品采购排行情况汇总表", "ActCgrkTj"},
    {"按采购员采购情况汇总表", "ActCgrkTjXsy"},
    {"按供应商采购情况汇总表", "ActCgrktjjsfs"},
    {"按采购明细情况统计表", "ActCgrkCx_b"},
    {"按商品类别采购情况汇总表", "ActCgrktjSplb"},
    {"按商品剂型采购情况汇总表", "ActCgrktjJx"},
    {"单商品采购历史", "ActYpGjls"},
};
constexpr QmLinkDef retailTop[] = {
    {"前台零售", "ActYpLSCk"},
    {"零售查询", "ActLSckQry"},
};
constexpr QmLinkDef retailWork[] = {
    {"重新打印零售销售单", "ActYpLsPrint"},
    {"零售销售单打印设计", "ActYpLsPrintDes"},
    {"零售缺药登记", "ActYpQtdj"},
    {"零售会员管理", "ActHyGL"},
    {"动态库存查询", "ActQrykc"},
};
constexpr QmLinkDef retailStats[] = {
    {"按药品销售排行情况汇总表", "ActLSCKTj"},
    {"按收费员销售情况汇总表", "ActLSckTjXsy"},
    {"按结算方式销售情况汇总表", "ActLSckTjjsfs"},
    {"按客户性质销售情况汇总表", "ActLSckTjkhxz"},
    {"按商品类别销售情况汇总表", "ActLSckTjSplb"},
    {"按商品剂型销售情况汇总表", "ActLSckTjJx"},
    {"按销售明细零售情况统计表", "ActLSckQry"},
    {"按单据日期销售情况汇总表", "ActLSckTjDjrq"},
    {"零售缺药情况一栏表", "ActYPqycx"},
};
constexpr QmLinkDef stockTop[] = {
    {"库存初装单", "ActCzd"},   {"初装单审核", "ActCzCheck"},   {"初装单查询", "ActCzdCx"},
    {"库存盘点单", "ActYpPd"},  {"盘点单审核", "ActYpPdCheck"}, {"盘点单查询", "ActYpPdCx"},
    {"库存报损单", "ActYpbs"},  {"报损单审核", "ActYpbsCheck"}, {"报损单查询", "ActYpbsCx"},
    {"动态库存查询", "ActQrykc"},
};
constexpr QmLinkDef priceTop[] = {
    {"药品调价单", "ActYpDj"},
    {"调价单审核", "ActYpDjCheck"},
    {"调价单查询", "ActYpDjCx"},
    {"动态库存查询", "ActQrykc"},
};
constexpr QmLinkDef splitTop[] = {
    {"库存拆零单", "ActYpCl"},
    {"拆零单审核", "ActYpClCheck"},
    {"拆零单查询", "ActYpClCx"},
    {"动态库存查询", "ActQrykc"},
};
constexpr QmLinkDef gspWork[] = {
    {"近销期药品催销表", "ActQmJxYpCxb"},
    {"失效药品一览表", "ActQmSxCx"},
};
// Document kinds carried as the third member of a link. A link without one has an empty kind and
// runs its action as an ordinary link.
constexpr const char *Xls = "1";
constexpr const char *Doc = "2";
// Every entry runs ActFile. TQmLink::Run tells the entries apart by storing the caption and kind
// in GspDocName and GspDocKind before triggering.
constexpr QmLinkDef gspDocuments[] = {
    {"GSP标准汇总表", "ActFile", Xls},
    {"GSP设备管理登记表", "ActFile", Xls},
    {"不合格商品报损审批表", "ActFile", Xls},
    {"陈列药品质量月检查记录", "ActFile", Doc},
    {"从事药品经营、保管人员培训记录", "ActFile", Xls},
    {"从事药品经营、保管考核成绩记录", "ActFile", Xls},
    {"滴定液标签", "ActFile", Xls},
    {"滴定液配剂及标定", "ActFile", Xls},
    {"非强制检定计量仪器检定记录卡", "ActFile", Xls},
    {"个人《规范》培训记录", "ActFile", Xls},
    {"个人健康档案", "ActFile", Xls},
    {"个人规范培训记录", "ActFile", Xls},
    {"个人培训记录", "ActFile", Xls},
    {"规范培训年度计划", "ActFile", Xls},
    {"化学试剂质量验收记录", "ActFile", Xls},
    {"化验室负责人技术职称", "ActFile", Xls},
    {"化验室仪器目录", "ActFile", Xls},
    {"化验室检品登记", "ActFile", Xls},
    {"化验原始记录", "ActFile", Xls},
    {"计量器具的检定记录", "ActFile", Xls},
    {"计量器具管理台帐", "ActFile", Xls},
    {"检验卡", "ActFile", Xls},
    {"经营进口药品目录", "ActFile", Xls},
    {"健康检查汇总表", "ActFile", Xls},
    {"库存药品养护检查记录", "ActFile", Xls},
    {"零售药店验收标准", "ActFile", Doc},
    {"强制检定计量器具历史记录卡", "ActFile", Doc},
    {"药品采购电话表", "ActFile", Doc},
    {"药品库房温湿度记录", "ActFile", Xls},
    {"药品出库复核记录", "ActFile", Xls},
    {"药品质量查询登记表", "ActFile", Xls},
    {"质量管理制度、质量责任、工作程序", "ActFile", Doc},
    {"中药饮片在库养护记录", "ActFile", Doc},
    {"中药饮片装斗复核记录", "ActFile", Doc},
    {"注射剂澄明度检查", "ActFile", Xls},
};
constexpr QmLinkDef baseTop[] = {
    {"商品档案", "ActYpjk"},
    {"数据字典", "ActBaseData"},
    {"单位设置", "ActSetComp"},
};
constexpr QmLinkDef systemTop[] = {
    {"用户设置", "ActUserManager"}, {"参数设置", "ActQmSysSet"},  {"登录日志", "ActLogs"},
    {"关于我们", "Actabout"},       {"数据库维护", "ActQmDbYh"},  {"数据优化", "ActDataYh"},
    {"数据备份", "ActDataBack"},    {"数据恢复", "ActQmDbHf"},    {"数据初始化", "ActQmDbClear"},
    {"软件升级", "ActSoftUpdate"},  {"业务参数", "ActYsSet"},
};

// A group with a null heading is drawn as the page's top group, with no heading row and with large
// tiles.
const QmLinkGroupDef purchaseGroups[] = {
    {nullptr, purchaseTop}, {"业务相关", purchaseWork}, {"采购统计", purchaseStats}};
const QmLinkGroupDef retailGroups[] = {
    {nullptr, retailTop}, {"业务相关", retailWork}, {"零售统计", retailStats}};
const QmLinkGroupDef stockGroups[] = {{nullptr, stockTop}};
const QmLinkGroupDef priceGroups[] = {{nullptr, priceTop}};
const QmLinkGroupDef splitGroups[] = {{nullptr, splitTop}};
// The manager's page gathers both statistics groups.
const QmLinkGroupDef managerGroups[] = {{"零售统计", retailStats}, {"采购统计", purchaseStats}};
const QmLinkGroupDef gspGroups[] = {{"Gsp管理", gspWork}, {"Gsp文档", gspDocuments}};
const QmLinkGroupDef baseGroups[] = {{nullptr, baseTop}};
const QmLinkGroupDef systemGroups[] = {{nullptr, systemTop}};

// Indexed 0..8 in the same order as the navigation panels. BuildLinkPage uses only each entry's
// page caption for the title.
const QmLinkPageDef pages[] = {
    {"采购管理", "采购管理", purchaseGroups}, {"前台零售", "前台零售", retailGroups},
    {"库存管理", "库存管理", stockGroups},    {"商品调价", "商品调价", priceGroups},
    {"拆零管理", "拆零管理", splitGroups},    {"经理查询", "经理查询", managerGroups},
    {"GSP管理", "GSP管理", gspGroups},        {"基础数据", "基础数据", baseGroups},
    {"系统设置", "系统参数", systemGroups},
};

// ---- pictures -------------------------------------------------------------

// One accent colour per page, so a page's pictures belong together.
const QColor pageAccents[] = {
    QColor(0x1f, 0x6f, 0xb2), QColor(0x2a, 0x9d, 0x6f), QColor(0x8a, 0x5a, 0xb5),
    QColor(0xd0, 0x7a, 0x1c), QColor(0x1c, 0x8f, 0x9e), QColor(0x3b, 0x5b, 0xa9),
    QColor(0x2f, 0x8a, 0x3e), QColor(0x9c, 0x6b, 0x3f), QColor(0xb0, 0x45, 0x45),
};

// Logical pixel sizes of the top-group tiles and of the small group pictures.
constexpr int LargePicture = 40;
constexpr int SmallPicture = 16;

// Creates the pixmap at physical size and sets the ratio so it paints at logical size. For
// example, with dpr 2 a 40×40 tile becomes 80×80 device pixels and stays sharp. The fill is needed
// because a new QPixmap's contents are undefined.
QPixmap paintedPixmap(int w, int h, qreal dpr, const std::function<void(QPainter &)> &paint)
{
    QPixmap pix(QSize(w, h) * dpr);
    pix.setDevicePixelRatio(dpr);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return pix;
}

// A rounded tile in the page's colour with the caption's first character.
QPixmap tilePicture(const QString &caption, const QColor &accent, qreal dpr)
{
    // Only the first character of the caption is drawn, so "采购入库单" shows "采". The gradient runs
    // from a lighter accent at the top to the plain accent at the bottom.
    return paintedPixmap(LargePicture, LargePicture, dpr, [&](QPainter &p) {
        QLinearGradient g(0, 0, 0, LargePicture);
        g.setColorAt(0, accent.lighter(125));
        g.setColorAt(1, accent);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(0, 0, LargePicture, LargePicture), 8, 8);
        QFont f(QStringLiteral("新宋体"));
        f.setPixelSize(20);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, LargePicture, LargePicture), Qt::AlignCenter, caption.left(1));
    });
}

QPixmap bulletPicture(const QColor &accent, qreal dpr)
{
    return paintedPixmap(SmallPicture, SmallPicture, dpr, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(4, 4, 8, 8), 2, 2);
    });
}

// A sheet with a folded corner: green for a spreadsheet, blue for a document.
QPixmap documentPicture(const QString &kind, qreal dpr)
{
    // Only the Doc kind gets the blue band; every other kind, Xls included, gets green.
    const QColor band = kind == QLatin1String(Doc) ? QColor(0x2b, 0x57, 0x9a) : QColor(0x21, 0x73, 0x46);
    return paintedPixmap(SmallPicture, SmallPicture, dpr, [&](QPainter &p) {
        QPainterPath sheet;
        // The path's half-pixel coordinates put the 1 px outline on pixel centres. The cut between
        // (10, 0.5) and (13.5, 4) forms the folded corner.
        sheet.moveTo(2.5, 0.5);
        sheet.lineTo(10, 0.5);
        sheet.lineTo(13.5, 4);
        sheet.lineTo(13.5, 15.5);
        sheet.lineTo(2.5, 15.5);
        sheet.closeSubpath();
        p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
        p.setBrush(Qt::white);
        p.drawPath(sheet);
        p.setPen(Qt::NoPen);
        p.setBrush(band);
        p.drawRect(QRectF(4, 7, 8, 6));
    });
}

QFont pixelFont(int px, bool bold = false)
{
    QFont f(QStringLiteral("新宋体"));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// The object name lets the page's labels be found by name, for example "PageTitle" or
// "GroupTitle2".
QLabel *headingLabel(const QString &text, const QString &name, int px, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFont(pixelFont(px, true));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

// A solid horizontal line of the given thickness. The fixed height and auto-filled window colour
// are what make it visible.
QFrame *rule(const QColor &color, int thickness, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(thickness);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, color);
    line->setPalette(pal);
    return line;
}
} // namespace

// The nine page definitions, in navigation order.
std::span<const QmLinkPageDef> MainLinkPages()
{
    return pages;
}

// Any kind other than the two known ones, including an empty kind, yields an empty string.
QString DocumentExtension(const QString &docKind)
{
    if (docKind == QLatin1String(Xls))
        return QStringLiteral(".xls");
    if (docKind == QLatin1String(Doc))
        return QStringLiteral(".doc");
    return {};
}

// ---- TQmLink ------------------------------------------------------------------

TQmLink::TQmLink(const QmLinkDef &def, QAction *action, const QPixmap &picture, bool large, QWidget *parent)
    : QWidget(parent)
    , m_action(action)
    , m_docKind(QString::fromUtf8(def.docKind))
{
    // The action's name is kept as a property even when no QAction with that name was found, so
    // ActionName still reports it.
    setProperty("action", QString::fromUtf8(def.action));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(large ? 10 : 6);
    if (!picture.isNull()) {
        m_picture = new QLabel(this);
        m_picture->setObjectName(QStringLiteral("LinkPicture"));
        m_picture->setPixmap(picture);
        // The filter is installed on both labels because clicks and hover arrive on the child
        // labels, not on the link widget itself.
        m_picture->installEventFilter(this);
        layout->addWidget(m_picture);
    }
    m_caption = new QLabel(QString::fromUtf8(def.caption), this);
    m_caption->setObjectName(QStringLiteral("LinkCaption"));
    m_caption->setFont(pixelFont(large ? 16 : 14, large));
    m_caption->installEventFilter(this);
    layout->addWidget(m_caption);
    layout->addStretch();
    setCursor(Qt::PointingHandCursor);
    // Without an action the link is never disabled here, but Run ignores it.
    if (m_action) {
        setEnabled(m_action->isEnabled());
        connect(m_action, &QAction::changed, this, [this] { setEnabled(m_action->isEnabled()); });
    }
}

QString TQmLink::Caption() const
{
    return m_caption->text();
}

QString TQmLink::ActionName() const
{
    return property("action").toString();
}

void TQmLink::Run()
{
    // Clicking a disabled or unbound link does nothing.
    if (!m_action || !m_action->isEnabled())
        return;
    // Only document links set the two globals, so ordinary links leave the last document's values
    // in place.
    if (!m_docKind.isEmpty()) {
        GspDocName = Caption();
        GspDocKind = m_docKind;
    }
    m_action->trigger();
}

bool TQmLink::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Left presses are swallowed so nothing else reacts. The action runs only on release,
        // below.
        return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        auto *w = static_cast<QWidget *>(watched);
        // A release outside the label it started on does not run the link, so dragging off the
        // label cancels the click.
        if (me->button() == Qt::LeftButton && w->rect().contains(me->position().toPoint())) {
            Run();
            return true;
        }
        break;
    }
    case QEvent::Enter:
        setHover(true);
        break;
    case QEvent::Leave:
        setHover(false);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TQmLink::changeEvent(QEvent *event)
{
    // Turning the link off while the pointer is over it would otherwise leave the underline,
    // because no Leave event is needed for the change.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        setHover(false);
    QWidget::changeEvent(event);
}

void TQmLink::setHover(bool on)
{
    QFont f = m_caption->font();
    // A disabled link never shows the underline, even while hovered.
    f.setUnderline(on && isEnabled());
    m_caption->setFont(f);
}

// ---- navigation -----------------------------------------------------------------

TQmNavPanel::TQmNavPanel(const QString &caption, QWidget *parent)
    : QLabel(caption, parent)
{
    setAlignment(Qt::AlignCenter);
    // The raised panel frame is the resting look. ChooseNavPanel lowers the bevel for the chosen
    // panel.
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(2);
    // Needed so a background colour set through the palette, as SetPanelColor does, is actually
    // painted.
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
}

void TQmNavPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // As with links, the click counts only when the left button is released inside the panel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

TQmNavMarker::TQmNavMarker(QWidget *parent)
    : QWidget(parent)
    , m_color(Qt::red)
{
    // Clicks pass through the marker, so it never blocks the panel it sits beside.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TQmNavMarker::SetColor(const QColor &color)
{
    m_color = color;
    update();
}

void TQmNavMarker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    const qreal cy = height() / 2.0;
    // A right-pointing triangle 14 px tall, centred vertically, running from x = 4 to width − 4.
    const QPointF arrow[] = {{4, cy - 7}, {width() - 4.0, cy}, {4, cy + 7}};
    p.drawPolygon(arrow, 3);
}

// ---- a group of links ----------------------------------------------------------------

int LinkColumnCount(int width, int columnWidth, int indent)
{
    // n columns need indent + n·columnWidth + (n−1)·spacing of width. Adding one spacing and
    // dividing by columnWidth + spacing gives the largest such n. For example, width = indent +
    // 3·columnWidth + 2·spacing yields exactly 3. The result is kept between 1 and MaxLinkColumns,
    // so a very narrow page still gets one column.
    const int fit = (width - indent + LinkColumnSpacing) / (columnWidth + LinkColumnSpacing);
    return std::clamp(fit, 1, MaxLinkColumns);
}

TQmLinkColumns::TQmLinkColumns(int columnWidth, int indent, int rowSpacing, QWidget *parent)
    : QWidget(parent)
    , m_columnWidth(columnWidth)
    , m_indent(indent)
    , m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(indent, 4, 0, 4);
    m_grid->setHorizontalSpacing(LinkColumnSpacing);
    m_grid->setVerticalSpacing(rowSpacing);
}

void TQmLinkColumns::AddLink(QWidget *link)
{
    m_links.push_back(link);
    // Until a column count has been set, the new link is laid out as if the widest count applied.
    // again forces a relayout so the new link is placed even when the count is unchanged.
    Arrange(m_columns > 0 ? m_columns : MaxLinkColumns, true);
}

void TQmLinkColumns::Arrange(int columns, bool again)
{
    // A resize that keeps the same column count leaves the grid alone.
    if (columns == m_columns && !again)
        return;
    m_columns = columns;
    for (QWidget *link : m_links)
        m_grid->removeWidget(link);
    // The loop runs through MaxLinkColumns inclusive, so the stretch column to the right of the
    // links exists even when every column is in use.
    for (int c = 0; c <= MaxLinkColumns; ++c) {
        m_grid->setColumnMinimumWidth(c, c < columns ? m_columnWidth : 0);
        // Extra width goes to the empty column on the right: links stay packed left.
        m_grid->setColumnStretch(c, c == columns ? 1 : 0);
    }
    // Links fill row by row. With 7 links and 3 columns, link 6 lands at row 2, column 0.
    for (int i = 0; i < int(m_links.size()); ++i)
        m_grid->addWidget(m_links[i], i / columns, i % columns, Qt::AlignLeft);
}

QSize TQmLinkColumns::minimumSizeHint() const
{
    // One column: the page may be narrower than the columns the links stand in now.
    return {m_indent + m_columnWidth, m_grid->minimumSize().height()};
}

void TQmLinkColumns::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The column count follows the new width on each resize.
    Arrange(LinkColumnCount(width(), m_columnWidth, m_indent));
}

// ---- a page -------------------------------------------------------------------------

QWidget *BuildLinkPage(const QmLinkPageDef &def, int pageIndex, QWidget *owner)
{
    // The modulo keeps the index inside the nine accent colours.
    const QColor accent = pageAccents[pageIndex % std::size(pageAccents)];
    // The owner's device pixel ratio makes the painted pictures match the screen the window is on.
    const qreal dpr = owner->devicePixelRatioF();

    // The page is created without a parent, so the caller must give it one, for example by adding
    // it to the page stack.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("PageBody"));
    body->setAutoFillBackground(true);
    QPalette pal = body->palette();
    pal.setColor(QPalette::Window, Qt::white);
    body->setPalette(pal);

    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(32, 20, 32, 20);
    layout->setSpacing(6);
    layout->addWidget(headingLabel(QString::fromUtf8(def.pageCaption), QStringLiteral("PageTitle"), 22,
                                   accent.darker(120), body));
    layout->addWidget(rule(accent, 2, body));
    layout->addSpacing(12);

    // Only headed groups advance groupNo. A page's top group is therefore named LinkColumns0 with
    // links Link0_1, Link0_2 and so on, and headed groups count from 1.
    int groupNo = 0;
    for (const QmLinkGroupDef &group : def.groups) {
        const bool top = group.heading == nullptr;
        if (!top) {
            ++groupNo;
            auto *head = new QHBoxLayout;
            head->setSpacing(4);
            head->addWidget(headingLabel(QString::fromUtf8(group.heading), QStringLiteral("GroupTitle%1").arg(groupNo),
                                         16, QColor(0x33, 0x33, 0x33), body));
            // Shows the group's link count, for example "(7)" for the purchase statistics group.
            auto *count = new QLabel(QStringLiteral("(%1)").arg(group.links.size()), body);
            count->setObjectName(QStringLiteral("GroupCount%1").arg(groupNo));
            count->setFont(pixelFont(14));
            QPalette cp = count->palette();
            cp.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
            count->setPalette(cp);
            head->addWidget(count);
            head->addSpacing(8);
            auto *line = rule(QColor(0xdd, 0xdd, 0xdd), 1, body);
            // A stretch factor of 1 lets the grey line take up all the width left after the
            // heading and the count.
            head->addWidget(line, 1, Qt::AlignVCenter);
            layout->addSpacing(10);
            layout->addLayout(head);
        }
        // Top groups use 250 px columns with no indent and 14 px between rows. Headed groups use
        // 300 px columns, a 12 px indent and 4 px rows.
        auto *columns = new TQmLinkColumns(top ? 250 : 300, top ? 0 : 12, top ? 14 : 4, body);
        columns->setObjectName(QStringLiteral("LinkColumns%1").arg(groupNo));
        int i = 0;
        for (const QmLinkDef &link : group.links) {
            const QString docKind = QString::fromUtf8(link.docKind);
            const QPixmap picture = top                  ? tilePicture(QString::fromUtf8(link.caption), accent, dpr)
                                    : !docKind.isEmpty() ? documentPicture(docKind, dpr)
                                                         : bulletPicture(accent, dpr);
            // The action is looked up by object name among the owner's children, so the actions
            // must already exist and carry their names before a page is built. A name with no
            // match leaves the link without an action.
            auto *action = owner->findChild<QAction *>(QString::fromUtf8(link.action));
            auto *w = new TQmLink(link, action, picture, top, columns);
            w->setObjectName(QStringLiteral("Link%1_%2").arg(groupNo).arg(++i));
            columns->AddLink(w);
        }
        layout->addWidget(columns);
    }
    // The closing stretch keeps the groups packed at the top when the page is taller than its
    // content.
    layout->addStretch();
    return body;
}
