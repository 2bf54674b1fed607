#pragma once
// The life of a bill in its entry window: saving it through the save dialog
// (with a print or a preview), abandoning it for a new one, the question when
// the window closes with lines, loading a draft again, starting a reversal of
// a posted bill and reprinting. It holds no widget: it reaches its window
// through QmBillWindow, which the entry window implements with the real
// dialogs and the tests with a fake.
//
// BillMode, as the window keeps it:
//   "0" a new bill, numbered when it was started; its lines have no master row
//   "1" a bill loaded through the picker (a draft, or one marked for posting):
//       its master row exists and its lines are edited in place
//   "3" a reversal bill: a new number whose lines are a posted bill's, negated
// Every way back to "0" starts the next bill with a newly drawn number. When
// none can be drawn the window holds no bill (no number, no lines) and takes
// no line until one is drawn: lines written under a saved bill's number
// would join that bill.
//
// Another window or workstation may change the bill while it is open here:
// every write checks the stored rows first (CheckLinesWritable). When the
// bill is no longer the one the window holds, nothing is written, the user is
// told what became of it, and the window leaves it for the next bill (or
// closes, when that was asked). A window can always be closed: a last write
// that fails offers to close without it.
#include "QmBillKinds.h"
#include "QmBillMaster.h"

#include <QString>
#include <functional>

// BillMode values.
inline const QString BillModeNew = QStringLiteral("0");
inline const QString BillModeDraft = QStringLiteral("1");
inline const QString BillModeReversal = QStringLiteral("3");

// The picker modes the window asks for.
inline const QString PickDraft = QStringLiteral("1");
inline const QString PickReprint = QStringLiteral("2");
inline const QString PickReversal = QStringLiteral("3");

// The mode hints of a new and a loaded bill (a reversal's is its kind's).
inline const QString HintNewBill = QStringLiteral("[新单据]");
inline const QString HintDraft = QStringLiteral("[修改草稿]");

// What the bill's life needs of its window.
class QmBillWindow
{
public:
    virtual ~QmBillWindow() = default;

    // The window caption: it names the window in the error log.
    virtual QString caption() const = 0;
    virtual QString billMode() const = 0;
    // Sets BillMode and shows its hint, in red (alert) or black.
    virtual void setBillMode(const QString &mode, const QString &hint, bool alert) = 0;
    // The header as its controls hold it, the totals as their labels show them.
    virtual QmBillHeader header() const = 0;
    // Fills the header (not the totals: they are its lines') from a stored
    // master row.
    virtual void showHeader(const QmBillHeader &header) = 0;
    // The kind text the bill is saved with (Djfs).
    virtual void setKindText(const QString &djfs) = 0;
    // The lines as the window shows them.
    virtual bool hasLines() const = 0;
    // Shows the lines stored under the current number.
    virtual void openLines() = 0;
    virtual void updateTotals() = 0;
    // A new bill's header and no lines; its number is not drawn yet (none
    // shows).
    virtual void startNextBill() = 0;
    // Shows the number drawn for the new bill.
    virtual void setBillNo(const QString &billNo) = 0;
    // The supplier picker (供应商).
    virtual void pickSupplier() = 0;
    // The save dialog with its default button; answers its result
    // (SaveAndPrint, SaveNoPrint, SaveAndPreview, SaveBack).
    virtual int chooseSave(int defaultChoice) = 0;
    // The kind's bill picker in mode; answers the chosen number or "".
    virtual QString pickBill(const QString &mode) = 0;
    // Hands the stored bill to the report and previews or prints it with the
    // template file; hides the loading panel before the report shows.
    virtual void printBill(const QString &billNo, const QString &file, bool preview) = 0;
    virtual void showLoading(const QString &text) = 0;
    virtual void hideLoading() = 0;
    virtual bool askYesNo(const QString &text) = 0;
    // IdYes, IdNo or IdCancel.
    virtual int askYesNoCancel(const QString &text) = 0;
    virtual void showInfo(const QString &text) = 0;
    virtual void showWarning(const QString &text) = 0;
};

class QmBillLife
{
public:
    QmBillLife(const QmBillKind &kind, QmBillWindow &window);

    // 保存: nothing without lines; a kind that needs a supplier asks for one
    // first; then the save dialog decides.
    void Save();
    // 新单据, after the question: a new bill's lines are deleted, a loaded
    // bill's master row is written again (unless it changed elsewhere).
    // Answers whether the window now shows the next bill. A window without a
    // bill only draws a number.
    bool Abandon();
    // Whether the window may close now: a loaded bill is written and closes
    // (CloseWrite), a bill without lines closes, otherwise the question
    // decides.
    bool CloseQuery();
    // 修改草稿: picks a draft and loads it in place of a new bill.
    void EditDraft();
    // The reversal action: picks a posted bill, abandons the current one
    // (with the question) and copies the posted bill's lines negated.
    void Reverse();
    // 单据重打: the picker reprints by itself; the bill stays as it is.
    void Reprint();

    // Draws the next number into the window. When none can be drawn (another
    // program holding the database, a failed write) the cause is logged and
    // told, with the question whether to try again; answers whether the
    // window now has a number.
    bool DrawBillNo();
    // True when the window holds a bill; without one a number is drawn first
    // (DrawBillNo). Whatever adds a line asks this first.
    bool EnsureBill();

    // Whose bill the window writes: the loaded bill, in the state it was
    // loaded in, or a bill of its own not saved yet.
    QmLinesOf LinesOf() const;
    // Runs write, a write of the bill's lines (the line editor, a deletion,
    // the till's own). When the bill changed elsewhere (EQmBillChanged) the
    // user is told and the window leaves it for the next bill; any other
    // failure reaches the caller.
    void WriteLines(const std::function<void()> &write);
    // Runs write, the write of a save. A failure is logged under module and
    // told; while another workstation holds the database the user may try
    // again. Answers whether it was written. A bill changed elsewhere is told
    // and left for the next one.
    bool SaveWrite(const std::function<void()> &write, const QString &module);
    // Runs write, the last write before the window closes, and answers
    // whether the window may close: written; the bill changed elsewhere
    // (told); or, the write failing, the user chose to close without it
    // (another workstation holding the database: or to try again).
    // keptText tells what stays stored then.
    bool CloseWrite(const std::function<void()> &write, const QString &module, const QString &keptText = {});

private:
    class Loading;
    enum class Written { Yes, BillLeft, No };
    // Writes the master row from the header (SaveWrite's way), the loading
    // panel hidden before anything is told.
    Written writeMaster(Loading *loading = nullptr);
    Written saveWrite(const std::function<void()> &write, const QString &module, Loading *loading);
    // Tells what became of the bill and what of this window's changes was
    // not saved, and goes on to the next one.
    void leaveBill(const QString &what, const QString &notSaved);
    // What of the bill was not saved when the write of its master row was
    // refused because the bill changed elsewhere: for a loaded bill, whose
    // lines were written as they were entered, the header fields whose
    // changes are lost; closing or going on to the next bill.
    QString notSavedText(bool closing) const;
    // The refusal of 修改草稿 and of a reversal while a loaded or a reversal
    // bill is open; answers whether it refused.
    bool refusesSwitch();
    void saveAndOutput(int choice);
    // The next bill, its number drawn; answers whether one was.
    bool nextBill(Loading *loading = nullptr);
    bool drawBillNo(Loading *loading);
    bool hasBill() const;
    void loadDraft(const QmBillHeader &stored);
    void copyReversal(const QString &billNo);

    const QmBillKind &m_kind;
    QmBillWindow &m_window;
};
