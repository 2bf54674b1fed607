#pragma once
// The find box of a product pane timed as the user meets it: a field chosen in
// the combo, then a text typed one key at a time, in filter and in locate
// mode; each key until the list and its count are ready, and until the screen
// has been painted as well (one screen of the grid, whatever the list holds);
// against the floor, the same filters run over the field's texts sorted once,
// without any dataset. Used by bench_findbox and by any benchmark that has a pane on
// its own data: MeasureFindBox(pane, field, "gmlkl").
#include "KipFindBox.h"
#include "QmDataSet.h"
#include "QmProductPane.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

struct QmFindBoxFigures
{
    int rows = 0;              // rows of the list
    double firstFieldMs = 0;   // choosing the field the first time (it sorts)
    double fieldMs = 0;        // choosing it again, median
    double filterKeyMs = 0;    // a key in filter mode, the list ready, median
    double locateKeyMs = 0;    // a key in locate mode, the list ready, median
    double filterPaintedMs = 0;   // the same until painted
    double locatePaintedMs = 0;
    double filterWorkMs = 0;   // of a filter key, the list's own work (FilterOrLocate), median
    double floorMs = 0;        // the floor of a filter key, median
    int lastRows = 0;          // rows the whole typed text leaves in filter mode
};

namespace QmFindBoxBench {

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double msSince(QElapsedTimer &t)
{
    const double v = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return v;
}

inline std::string lowered(const QString &text)
{
    std::string s = text.toStdString();
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return s;
}

// Chooses combo entry index as a person does: the combo gets the focus, the
// entry is picked, then the focus goes back to the find text.
inline void chooseField(TQmProductPane &pane, int index)
{
    pane.CbField->setCurrentIndex(index);
    Q_EMIT pane.CbField->activated(index);
}

struct KeyTimes
{
    std::vector<double> ready, painted;
};

// The find text emptied by keys (Ctrl+A, Backspace), then typed key by key;
// answers the time of each key, handled and painted.
inline KeyTimes typeKeys(QLineEdit *findText, const QString &typed)
{
    findText->setFocus();
    QTest::keyClick(findText, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(findText, Qt::Key_Backspace);
    QApplication::processEvents();
    KeyTimes keys;
    QElapsedTimer t;
    for (const QChar c : typed) {
        t.start();
        QTest::keyClick(findText, c.toLatin1());
        const double ready = msSince(t);
        QApplication::processEvents();
        keys.ready.push_back(ready);
        keys.painted.push_back(ready + msSince(t));
    }
    return keys;
}

} // namespace QmFindBoxBench

// The combo index of the pane's find field named field (its first field when
// none is).
inline int FindFieldIndex(TQmProductPane &pane, const char *field)
{
    const QStringList names = pane.Layout().FieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

// A text typed key by key into a find box (emptied first by keys): the median
// time of a key until it is handled, and until painted as well.
inline std::pair<double, double> MeasureKeys(QLineEdit *findText, const QString &typed, int rounds = 5)
{
    using namespace QmFindBoxBench;
    std::vector<double> ready, painted;
    for (int round = 0; round < rounds; ++round) {
        const KeyTimes keys = typeKeys(findText, typed);
        ready.insert(ready.end(), keys.ready.begin(), keys.ready.end());
        painted.insert(painted.end(), keys.painted.begin(), keys.painted.end());
        typeKeys(findText, QString());
    }
    return {median(ready), median(painted)};
}

// Typed must be ASCII (the pane's pinyin or numeric codes). The pane must be
// prepared and shown; it is left on field with an empty find text.
inline QmFindBoxFigures MeasureFindBox(TQmProductPane &pane, int field, const QString &typed, int rounds = 5)
{
    using namespace QmFindBoxBench;
    QmFindBoxFigures f;
    QElapsedTimer t;
    const int other = field == 0 ? 1 : 0;
    chooseField(pane, other);
    QApplication::processEvents();
    t.start();
    chooseField(pane, field);
    QApplication::processEvents();
    f.firstFieldMs = msSince(t);
    f.rows = pane.QryYp->RecordCount();

    // The floor's rows: the field's texts in the order the choice sorted them.
    const TQmField *column = pane.QryYp->FieldByName(pane.Layout().FieldNames().at(field));
    std::vector<std::string> texts;
    texts.reserve(std::size_t(f.rows));
    for (int recNo = 1; recNo <= f.rows; ++recNo)
        texts.push_back(lowered(column->ValueAt(recNo).toString()));

    std::vector<double> fields, floors, works;
    KeyTimes filterKeys, locateKeys;
    const auto add = [](KeyTimes &all, const KeyTimes &more) {
        all.ready.insert(all.ready.end(), more.ready.begin(), more.ready.end());
        all.painted.insert(all.painted.end(), more.painted.begin(), more.painted.end());
    };
    for (int round = 0; round < rounds; ++round) {
        chooseField(pane, other);
        QApplication::processEvents();
        t.start();
        chooseField(pane, field);
        QApplication::processEvents();
        fields.push_back(msSince(t));

        if (!pane.CBPH->isChecked())
            pane.CBPH->click();
        add(filterKeys, typeKeys(pane.EdFindText, typed));
        f.lastRows = pane.QryYp->RecordCount();
        typeKeys(pane.EdFindText, QString());   // the whole list again

        pane.CBPH->click();
        add(locateKeys, typeKeys(pane.EdFindText, typed));
        pane.CBPH->click();
        typeKeys(pane.EdFindText, QString());

        for (int n = 1; n <= typed.size(); ++n) {
            t.start();
            pane.Layout().FilterOrLocate(field, typed.left(n), pane.QryYp, true);
            works.push_back(msSince(t));
        }
        pane.Layout().FilterOrLocate(field, QString(), pane.QryYp, true);

        for (int n = 1; n <= typed.size(); ++n) {
            const std::string needle = lowered(typed.left(n));
            std::vector<int> kept;
            t.start();
            for (std::size_t i = 0; i < texts.size(); ++i)
                if (std::string_view(texts[i]).find(needle) != std::string_view::npos)
                    kept.push_back(int(i));
            floors.push_back(msSince(t));
        }
    }
    f.fieldMs = median(fields);
    f.filterKeyMs = median(filterKeys.ready);
    f.locateKeyMs = median(locateKeys.ready);
    f.filterPaintedMs = median(filterKeys.painted);
    f.locatePaintedMs = median(locateKeys.painted);
    f.filterWorkMs = median(works);
    f.floorMs = median(floors);
    return f;
}
