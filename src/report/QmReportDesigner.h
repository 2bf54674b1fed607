#pragma once
// The report designer: a template shown as it prints, edited with the mouse,
// the keys, the field list and the property panel, previewed with the data the
// calling window handed over, and saved back to its file. The print host opens
// it for DesignGridReport and DesignReport.
#include "QmModal.h"
#include "QmPrint.h"
#include "QmReportCanvas.h"

#include <QTreeWidget>
#include <functional>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QmReportDesignDoc;
class TQmReportProps;

// Shows the designer on a template, modally and maximised.
void ShowReportDesigner(const QmReportDesignRequest &request);

// The datasets the report sees with their fields, the base data, and the
// words every template can print. Dragged onto a band or double-clicked,
// an entry goes where the design document puts a field.
class TQmFieldTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TQmFieldTree(const QmReportData &data, QWidget *parent = nullptr);

    // The alias, field and text an entry stands for; false for a dataset's node.
    static bool EntryOf(const QTreeWidgetItem *item, QString *alias, QString *field, QString *token);
    // The entry of alias.field (a word such as "[page]" with an empty alias), nullptr when absent.
    QTreeWidgetItem *Find(const QString &alias, const QString &field) const;

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    QStringList mimeTypes() const override;
};

class TFrmQmReportDesigner : public TFrmQmModal
{
    Q_OBJECT
public:
    explicit TFrmQmReportDesigner(const QmReportDesignRequest &request, QWidget *parent = nullptr);
    ~TFrmQmReportDesigner() override;

    QmReportDesignDoc *Doc() const { return m_doc; }
    const QString &FileName() const { return m_file; }

    TQmReportCanvas *Canvas;
    TQmFieldTree *TreeFields;
    TQmReportProps *PanelProps;
    QComboBox *CbZoom;
    QToolBar *ToolBar;
    QStatusBar *StatusBar;
    QMenu *MenuBands;
    QAction *ActSave, *ActPreview, *ActPageSetup, *ActClose;
    QAction *ActUndo, *ActRedo, *ActCut, *ActCopy, *ActPaste, *ActDelete, *ActSelectAll;
    QAction *ActSnap;
    QActionGroup *Tools;

    // The palette's action for a tool.
    QAction *ToolAction(QmDesignTool tool) const;

    // Writes the template to its file; raises EQmError when it cannot.
    void Save();
    void Preview();
    void PageSetup();

    // How a picture file is chosen (tests answer without a dialog); an empty
    // function restores the file dialog. Answers the previous chooser.
    using ImageChooser = std::function<QString(QWidget *parent)>;
    static ImageChooser SetImageChooser(ImageChooser chooser);

protected:
    bool FormKeyPress(QKeyEvent *event) override;
    // Closing with changes asks whether to save them.
    void reject() override;

private:
    void buildMenus();
    void buildToolBar();
    void create(QmDesignTool tool, QmBandType band, QRectF rect);
    void replaceImage();
    QByteArray chooseImage();
    void fillBandMenu();
    void updateStatus();
    void copy(bool cut);
    void paste();

    QmReportDesignDoc *m_doc;
    QString m_file;
    QmReportKind m_kind;
    QLabel *m_position;
    QLabel *m_state;
};

// Page setup of a template: paper, orientation and margins, mm.
class TFrmQmReportPageSetup : public TFrmQmModal
{
    Q_OBJECT
public:
    explicit TFrmQmReportPageSetup(const QmReportPageSetup &page, QWidget *parent = nullptr);
    QmReportPageSetup Page() const;

    QComboBox *CbPaper;
    class QDoubleSpinBox *EdPaperWidth, *EdPaperHeight, *EdLeft, *EdTop, *EdRight, *EdBottom;
    class QRadioButton *RbPortrait, *RbLandscape;
    class QPushButton *BtnOK, *BtnCancel;

private:
    void paperChanged(int index);
};
