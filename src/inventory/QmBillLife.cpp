#include "QmBillLife.h"

#include "QmErrors.h"
#include "QmLog.h"
#include "QmMessages.h"
#include "QmPrint.h"
#include "QmReversal.h"
#include "QmSaveChoice.h"
#include "QmSaveFailure.h"
#include "QmSettings.h"

namespace {
const QString NoSupplierMessage = QStringLiteral("没有选择供应商，或者供应商档案不完善！");
const QString LoadingPageText = QStringLiteral("正在加载页面,请稍候...");
const QString SavingText = QStringLiteral("正在保存数据,请稍候...");
const QString AbandonQuestion = QStringLiteral("你要放弃当前单据吗？");
const QString CloseQuestion = QStringLiteral("数据已修改，是否保存？");
const QString DraftRefusal = QStringLiteral("存在草稿单据处理事件,不可切换！");

QString noNumberQuestion(const QString &cause)
{
    return QStringLiteral("取新单据编号不成功,存在原因：\n%1\n\n当前没有单据,不能录入明细。是否重试？").arg(cause);
}
} // namespace

// The loading panel for a scope, so that no path leaves it on screen.
class QmBillLife::Loading
{
public:
    Loading(QmBillWindow &window, const QString &text) : m_window(window) { m_window.showLoading(text); }
    ~Loading() { hide(); }
    void hide()
    {
        if (m_shown) {
            m_shown = false;
            m_window.hideLoading();
        }
    }
    Loading(const Loading &) = delete;
    Loading &operator=(const Loading &) = delete;

private:
    QmBillWindow &m_window;
    bool m_shown = true;
};

QmBillLife::QmBillLife(const QmBillKind &kind, QmBillWindow &window)
    : m_kind(kind)
    , m_window(window)
{
}

bool QmBillLife::writeMaster(Loading *loading)
{
    try {
        WriteBillMaster(m_kind, m_window.header(), m_window.billMode() == BillModeDraft);
        return true;
    } catch (const EQmBase &e) {
        if (loading)
            loading->hide();
        LogError(m_window.caption(), m_kind.life.failureSeparator, e.message());
        m_window.showWarning(SaveFailedText(e.message()));
        return false;
    }
}

bool QmBillLife::nextBill(Loading *loading)
{
    // The saved or abandoned bill leaves the window before a number is
    // drawn: should none come, nothing of it stays to be added to.
    m_window.startNextBill();
    m_window.setBillMode(BillModeNew, HintNewBill, false);
    return drawBillNo(loading);
}

bool QmBillLife::hasBill() const
{
    return !m_window.header().billNo.isEmpty();
}

bool QmBillLife::DrawBillNo()
{
    return drawBillNo(nullptr);
}

bool QmBillLife::drawBillNo(Loading *loading)
{
    for (;;) {
        try {
            m_window.setBillNo(NewBillNo(m_kind.billNoTable, QStringLiteral("DJID"), m_kind.prefix));
            return true;
        } catch (const EQmBase &e) {
            if (loading)
                loading->hide();
            else
                m_window.hideLoading();
            LogError(m_window.caption(), m_kind.life.failureSeparator, e.message());
            if (!m_window.askYesNo(noNumberQuestion(e.message())))
                return false;
        }
    }
}

bool QmBillLife::EnsureBill()
{
    return hasBill() || DrawBillNo();
}

// ---- saving ---------------------------------------------------------------------

void QmBillLife::Save()
{
    if (!m_window.hasLines())
        return;
    if (m_kind.life.supplierRequired && m_window.header().vender.trimmed().isEmpty()) {
        m_window.showInfo(NoSupplierMessage);
        m_window.pickSupplier();
        return;
    }
    const int choice = m_window.chooseSave(m_kind.life.saveChoice);
    if (choice == SaveAndPreview || choice == SaveAndPrint || choice == SaveNoPrint)
        saveAndOutput(choice);
}

void QmBillLife::saveAndOutput(int choice)
{
    const QString billNo = m_window.header().billNo;
    if (choice == SaveNoPrint) {
        Loading loading(m_window, SavingText);
        if (writeMaster(&loading))
            nextBill(&loading);
        return;
    }
    const QString file = GetPrintFile(m_kind.reportId);
    Loading loading(m_window, LoadingPageText);
    // A bill that could not be written stays on screen: printing it would
    // show a bill the database does not hold.
    if (!writeMaster(&loading))
        return;
    nextBill(&loading);
    if (choice == SaveAndPrint || file.isEmpty())
        loading.hide();
    if (file.isEmpty()) {
        m_window.showInfo(NoDefaultPrintMessage);
        return;
    }
    m_window.printBill(billNo, file, choice == SaveAndPreview);
}

// ---- abandoning and closing -------------------------------------------------------

bool QmBillLife::Abandon()
{
    if (!hasBill())
        return DrawBillNo();
    if (!m_window.askYesNo(AbandonQuestion))
        return false;
    if (m_window.billMode() == BillModeDraft) {
        // The loaded bill's lines were edited in place: its master row follows them.
        if (!writeMaster())
            return false;
    } else {
        // A new bill's lines, or the lines a reversal copied: no master row
        // will ever name them.
        DeleteBillLines(m_kind, m_window.header().billNo);
    }
    return nextBill();
}

bool QmBillLife::CloseQuery()
{
    if (m_window.billMode() == BillModeDraft)
        return writeMaster();
    if (!m_window.hasLines())
        return true;
    switch (m_window.askYesNoCancel(CloseQuestion)) {
    case IdYes:
        Save();
        return false;
    case IdNo:
        DeleteBillLines(m_kind, m_window.header().billNo);
        return true;
    default:
        return false;
    }
}

// ---- drafts, reversals, reprints ------------------------------------------------------

bool QmBillLife::refusesSwitch()
{
    const QString mode = m_window.billMode();
    if (mode == BillModeDraft) {
        m_window.showInfo(DraftRefusal);
        return true;
    }
    if (mode == BillModeReversal) {
        m_window.showInfo(m_kind.life.reversalRefusal);
        return true;
    }
    return false;
}

void QmBillLife::EditDraft()
{
    if (refusesSwitch())
        return;
    const QString billNo = m_window.pickBill(PickDraft);
    if (billNo.isEmpty())
        return;
    const std::optional<QmBillHeader> stored = ReadBillHeader(m_kind, billNo);
    if (!stored)   // deleted meanwhile: the new bill stays as it is
        throw EQmError(QStringLiteral("单据%1已不存在").arg(billNo));
    if (m_window.hasLines())
        DeleteBillLines(m_kind, m_window.header().billNo);
    loadDraft(*stored);
}

void QmBillLife::loadDraft(const QmBillHeader &stored)
{
    m_window.setBillMode(BillModeDraft, HintDraft, true);
    // The stored kind text stays: a reloaded reversal is saved as a reversal.
    m_window.showHeader(stored, m_kind.life.headerCost);
    m_window.openLines();
}

void QmBillLife::Reverse()
{
    if (!m_kind.hasReversal() || refusesSwitch())
        return;
    const QString billNo = m_window.pickBill(PickReversal);
    if (billNo.isEmpty())
        return;
    // Kept, the current bill would mix its own lines with negated ones under
    // a reversal text.
    if (!Abandon())
        return;
    copyReversal(billNo);
}

void QmBillLife::copyReversal(const QString &billNo)
{
    Loading loading(m_window, {});
    try {
        CopyReversalLines(m_kind, billNo, m_window.header().billNo);
    } catch (const EQmError &e) {
        // Returned in full meanwhile (the picker offered it before): the new
        // bill stays as it is, empty.
        loading.hide();
        m_window.showWarning(e.message());
        return;
    }
    m_window.setBillMode(BillModeReversal, m_kind.life.reversalHint, true);
    m_window.setKindText(m_kind.reversalText);
    m_window.openLines();
    m_window.updateTotals();
}

void QmBillLife::Reprint()
{
    m_window.pickBill(PickReprint);
}
