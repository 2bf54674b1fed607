#include "QmBillLife.h"

#include "QmErrors.h"
#include "QmLog.h"
#include "QmMessages.h"
#include "QmPrint.h"
#include "QmReversal.h"
#include "QmSaveChoice.h"
#include "QmSaveFailure.h"
#include "QmSettings.h"
#include "QmSql.h"

namespace {
const QString NoSupplierMessage = QStringLiteral("没有选择供应商，或者供应商档案不完善！");
const QString LoadingPageText = QStringLiteral("正在加载页面,请稍候...");
const QString SavingText = QStringLiteral("正在保存数据,请稍候...");
const QString AbandonQuestion = QStringLiteral("你要放弃当前单据吗？");
const QString CloseQuestion = QStringLiteral("数据已修改，是否保存？");
const QString DraftRefusal = QStringLiteral("存在草稿单据处理事件,不可切换！");

const QString LeftForNextText = QStringLiteral("\n本窗口的这次修改没有保存，已转到新单据。");
const QString LeftOnCloseText = QStringLiteral("\n本窗口的这次修改没有保存。");
const QString LinesKeptText = QStringLiteral("\n本窗口对明细的修改在录入时都已保存，单据的合计与明细一致");
const QString GoneToNextText = QStringLiteral("，已转到新单据。");

// A label as the header shows it, without the blanks that space its letters.
QString fieldName(const QString &label)
{
    QString name = label;
    name.remove(u' ');
    return name;
}
const QString KeptAsStoredText = QStringLiteral("单据保持上次保存的内容");

QString noNumberQuestion(const QString &cause)
{
    return QStringLiteral("取新单据编号不成功,存在原因：\n%1\n\n当前没有单据,不能录入明细。是否重试？").arg(cause);
}

// Another workstation (or program) holds the database: waiting may help.
bool isBusy(const EQmBase &e)
{
    return e.message() == MsgDbBusy;
}

QString saveBusyQuestion(const QString &cause)
{
    return cause + QStringLiteral("\n\n单据还没有保存。是否重试？");
}

QString closeBusyQuestion(const QString &cause, const QString &keptText)
{
    return cause + QStringLiteral("\n\n单据还没有保存。\n“是”：重试\n“否”：不保存，关闭窗口")
           + (keptText.isEmpty() ? QString() : QStringLiteral("（") + keptText + QStringLiteral("）"))
           + QStringLiteral("\n“取消”：回到窗口");
}

QString closeFailedQuestion(const QString &cause, const QString &keptText)
{
    return SaveFailedText(cause) + QStringLiteral("\n\n是否不保存，关闭窗口？")
           + (keptText.isEmpty() ? QString() : u'\n' + keptText + QStringLiteral("。"));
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

QmLinesOf QmBillLife::LinesOf() const
{
    if (m_window.billMode() == BillModeDraft)
        return {QmLinesOf::LoadedBill, m_window.header().state};
    return QmLinesOf::NewBill;
}

void QmBillLife::leaveBill(const QString &what, const QString &notSaved)
{
    m_window.showWarning(what + notSaved);
    nextBill();
}

QString QmBillLife::notSavedText(bool closing) const
{
    const QString plain = closing ? LeftOnCloseText : LeftForNextText;
    if (m_window.billMode() != BillModeDraft)
        return plain;
    // A loaded bill's lines were written as they were entered, each with the
    // bill's totals; only its header could not be written.
    std::optional<QmBillHeader> stored;
    try {
        stored = ReadBillHeader(m_kind, m_window.header().billNo);
    } catch (const EQmBase &) {
        return plain;
    }
    if (!stored)   // deleted, lines and all
        return plain;
    const QmBillHeader shown = m_window.header();
    const QmEntryWindowKind &labels = m_kind.entryWindow;
    QStringList unsaved;
    if (shown.vender != stored->vender)
        unsaved << fieldName(labels.supplierLabel);
    if (shown.date != stored->date)
        unsaved << fieldName(labels.dateLabel);
    if (shown.cgy != stored->cgy)
        unsaved << fieldName(labels.personLabel);
    QString text = LinesKeptText;
    if (!unsaved.isEmpty())
        text += QStringLiteral("；表头的修改（%1）没有保存").arg(unsaved.join(u'、'));
    return text + (closing ? QStringLiteral("。") : GoneToNextText);
}

void QmBillLife::WriteLines(const std::function<void()> &write)
{
    try {
        write();
    } catch (const EQmBillChanged &e) {
        leaveBill(e.message(), LeftForNextText);
    }
}

QmBillLife::Written QmBillLife::saveWrite(const std::function<void()> &write, const QString &module,
                                          Loading *loading)
{
    const auto hide = [&] {
        if (loading)
            loading->hide();
        else
            m_window.hideLoading();
    };
    for (;;) {
        try {
            write();
            return Written::Yes;
        } catch (const EQmBillChanged &e) {
            hide();
            leaveBill(e.message(), notSavedText(false));
            return Written::BillLeft;
        } catch (const EQmBase &e) {
            hide();
            LogError(module, m_kind.life.failureSeparator, e.message());
            if (!isBusy(e)) {
                m_window.showWarning(SaveFailedText(e.message()));
                return Written::No;
            }
            if (!m_window.askYesNo(saveBusyQuestion(e.message())))
                return Written::No;
        }
    }
}

bool QmBillLife::SaveWrite(const std::function<void()> &write, const QString &module)
{
    return saveWrite(write, module, nullptr) == Written::Yes;
}

QmBillLife::Written QmBillLife::writeMaster(Loading *loading)
{
    return saveWrite([this] { WriteBillMaster(m_kind, m_window.header(), LinesOf()); }, m_window.caption(),
                     loading);
}

bool QmBillLife::CloseWrite(const std::function<void()> &write, const QString &module, const QString &keptText)
{
    for (;;) {
        try {
            write();
            return true;
        } catch (const EQmBillChanged &e) {
            m_window.showWarning(e.message() + notSavedText(true));
            return true;
        } catch (const EQmBase &e) {
            LogError(module, m_kind.life.failureSeparator, e.message());
            if (!isBusy(e))
                return m_window.askYesNo(closeFailedQuestion(e.message(), keptText));
            switch (m_window.askYesNoCancel(closeBusyQuestion(e.message(), keptText))) {
            case IdYes:
                continue;
            case IdNo:
                return true;
            default:
                return false;
            }
        }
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
        if (writeMaster(&loading) == Written::Yes)
            nextBill(&loading);
        return;
    }
    const QString file = GetPrintFile(m_kind.reportId);
    Loading loading(m_window, LoadingPageText);
    // A bill that could not be written stays on screen (or was left, changed
    // elsewhere): printing it would show a bill the database does not hold.
    if (writeMaster(&loading) != Written::Yes)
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
        // The loaded bill's lines were edited in place: its master row follows
        // them. A bill changed elsewhere has been left already.
        switch (writeMaster()) {
        case Written::Yes:
            break;
        case Written::BillLeft:
            return true;
        case Written::No:
            return false;
        }
    } else {
        // A new bill's lines, or the lines a reversal copied: no master row
        // will ever name them. Not deleted, they stay on screen as stored.
        const QString billNo = m_window.header().billNo;
        if (saveWrite([&] { DeleteBillLines(m_kind, billNo); }, m_window.caption(), nullptr) != Written::Yes)
            return false;
    }
    return nextBill();
}

bool QmBillLife::CloseQuery()
{
    if (m_window.billMode() == BillModeDraft)
        return CloseWrite([this] { WriteBillMaster(m_kind, m_window.header(), LinesOf()); }, m_window.caption(),
                          KeptAsStoredText);
    if (!m_window.hasLines())
        return true;
    switch (m_window.askYesNoCancel(CloseQuestion)) {
    case IdYes:
        Save();
        return false;
    case IdNo: {
        const QString billNo = m_window.header().billNo;
        return CloseWrite([&] { DeleteBillLines(m_kind, billNo); }, m_window.caption());
    }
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
    m_window.showHeader(stored);
    m_window.openLines();
    // The totals are the stored lines', whatever an earlier program stored
    // in the header.
    m_window.updateTotals();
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
