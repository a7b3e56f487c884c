// The tab "Kalibrace": the two calibration points and the measuring range they give.

#include "configuration_console/main_window.h"
#include "configuration_console/widget_style.h"
#include "configuration_console/window_parts.h"

#include <QGroupBox>
#include <algorithm>

namespace kr3::console {

using namespace window;

// Builds the page from top to bottom: title, calibration points, measuring range, transfer band.
// Each group box has the page as its parent and each grid has its group box, so Qt deletes them
// together with the page. The two grids share the Row helper but keep separate row counters, so
// their column widths are matched in a separate step once both are filled.
void TForm1::buildCalibrationTab() {
    TabSheet2 = AddPage(PageControl1, "TabSheet2", QStringLiteral("Kalibrace"));
    QWidget* page = TabSheet2;
    QVBoxLayout* layout = PageLayout(page);

    Kal.Kalibrace = MakeTitle(page, "Kalibrace", QStringLiteral("Kalibrace"));
    layout->addWidget(Kal.Kalibrace);
    layout->addSpacing(4);

    // One row of a calibration grid: caption, hint, field, note, example, button.
    struct Row {
        QGridLayout* grid;
        QWidget* box;
        // The next free grid row. add() moves it on by itself; code that puts a spacer or a lone
        // button into a row must advance it by hand, or the next add() lands on the same cells.
        int row = 0;
        // Fills columns 0 to 4 of the current row and returns the field, with the counter already
        // on the following row. The caption strings are narrow UTF-8 literals, which is why each
        // goes through fromUtf8.
        QLineEdit* add(const char* caption, const char* captionText, const char* hint, const char* hintText,
                       const char* field, const QString& start, const char* note, const char* noteText,
                       const char* example = nullptr, const char* exampleText = nullptr) {
            QLabel* first = MakeLabel(box, caption, QString::fromUtf8(captionText));
            QLabel* second = MakeLabel(box, hint, QString::fromUtf8(hintText));
            QLineEdit* edit = MakeEdit(box, field, start);
            QLabel* third = MakeLabel(box, note, QString::fromUtf8(noteText));
            grid->addWidget(first, row, 0);
            grid->addWidget(second, row, 1);
            grid->addWidget(edit, row, 2);
            grid->addWidget(third, row, 3);
            // Rows of the range group pass no example, so their column 4 stays empty.
            if (example) grid->addWidget(MakeLabel(box, example, QString::fromUtf8(exampleText)), row, 4);
            first->setBuddy(edit);
            ++row;
            return edit;
        }
    };
    auto setUpGrid = [](QGridLayout* grid) {
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(8);
        grid->setColumnMinimumWidth(2, 110);
        // Column 6 lies beyond the last used one (5, the measure buttons) and takes the spare
        // width, so the other columns stay packed to the left when the window grows.
        grid->setColumnStretch(6, 1);
    };

    Kal.CalPointsGroup = new QGroupBox(QStringLiteral("Kalibrační body"), page);
    Kal.CalPointsGroup->setObjectName(QStringLiteral("CalPointsGroup"));
    auto* points = new QGridLayout(Kal.CalPointsGroup);
    setUpGrid(points);
    Row p{points, Kal.CalPointsGroup};
    Kal.EdCalLow = p.add("LabelCalLow", "Dolni bod kalibrace", "LabelCalLowHint", "(např. pH)", "EdCalLow",
                         QStringLiteral("4.01"), "LabelCalLowFill", "(vyplnit)", "LabelCalLowExample", "(např. 4.01)");
    Kal.EdMeasLowVal = p.add("LabelMeasLow", "Změřené napětí", "LabelMeasLowPoint", "Dolní bod kalibrace",
                             "EdMeasLowVal", {}, "LabelMeasLowUnit", "V", "LabelMeasLowExample", "(např. 0.171)");
    Kal.ButMeasLowCal = MakeButton(Kal.CalPointsGroup, "ButMeasLowCal", QStringLiteral("Změřit dolní bod"));
    // After two calls of add() the counter stands at 2, so row - 1 puts the button into row 1,
    // beside the measured voltage and not below it.
    points->addWidget(Kal.ButMeasLowCal, p.row - 1, 5);
    // Row 2 is left empty as a gap of at least 6 pixels between the two points. The counter goes
    // on to 3, so the upper point takes rows 3 and 4 and its button row 4.
    points->setRowMinimumHeight(p.row++, 6);
    Kal.EdCalHigh = p.add("LabelCalHigh", "Horni bod kalibrace", "LabelCalHighHint", "(např. pH)", "EdCalHigh",
                          QStringLiteral("7"), "LabelCalHighFill", "(vyplnit)", "LabelCalHighExample", "(např. 7)");
    Kal.EdMeasHighVal = p.add("LabelMeasHigh", "Změřené napětí", "LabelMeasHighPoint", "Horní bod kalibrace",
                              "EdMeasHighVal", {}, "LabelMeasHighUnit", "V", "LabelMeasHighExample", "(např. -0.01)");
    Kal.ButMeasHighCal = MakeButton(Kal.CalPointsGroup, "ButMeasHighCal", QStringLiteral("Změřit horní bod"));
    points->addWidget(Kal.ButMeasHighCal, p.row - 1, 5);
    layout->addWidget(Kal.CalPointsGroup);
    layout->addSpacing(8);

    Kal.CalRangeGroup = new QGroupBox(QStringLiteral("Měřicí rozsah"), page);
    Kal.CalRangeGroup->setObjectName(QStringLiteral("CalRangeGroup"));
    auto* range = new QGridLayout(Kal.CalRangeGroup);
    setUpGrid(range);
    Row r{range, Kal.CalRangeGroup};
    Kal.EdLowLim = r.add("LabelLowLim", "Dolní mez rozsahu", "LabelLowLimHint", "(např. pH)", "EdLowLim",
                         QStringLiteral("0"), "LabelLowLimFill", "(vyplnit)");
    Kal.EdHighLim = r.add("LabelHighLim", "Horní mez rozsahu", "LabelHighLimHint", "(např. pH)", "EdHighLim",
                          QStringLiteral("14"), "LabelHighLimFill", "(vyplnit)");
    Kal.ButAcount = MakeButton(Kal.CalRangeGroup, "ButAcount", QStringLiteral("Přepočítat dolní a horní mez"));
    // This button has a row of its own, so the counter is advanced here: the limits take rows 0
    // and 1, the button row 2, the converted limits rows 3 and 4. It spans columns 2 to 5, and the
    // left alignment keeps it from being stretched across them.
    range->addWidget(Kal.ButAcount, r.row++, 2, 1, 4, Qt::AlignLeft);
    Kal.EdLowLimV = r.add("LabelLowLimV", "Dolní mez", "LabelLowLimVHint", "(přepočítáno)", "EdLowLimV", {},
                          "LabelLowLimVUnit", "V");
    Kal.EdHighLimV = r.add("LabelHighLimV", "Horní mez", "LabelHighLimVHint", "(přepočítáno)", "EdHighLimV", {},
                           "LabelHighLimVUnit", "V");
    Kal.Button1 = MakeButton(Kal.CalRangeGroup, "Button1", QStringLiteral("Uložit do převodníku"));
    range->addWidget(Kal.Button1, r.row++, 2, 1, 4, Qt::AlignLeft);
    layout->addWidget(Kal.CalRangeGroup);
    layout->addStretch();
    layout->addLayout(TransferBand(page, "LabelPrenos2", Kal.LabelPrenos2));

    // The fields of both groups in one column, whatever their captions.
    for (int column : {0, 1}) {
        // Separate grids size their columns independently, so the widest item of both is made the
        // minimum in both. This must come after the last row is added, as a later, wider caption
        // would not be counted. Cells without an item, such as the gap row and the button rows,
        // give null and are skipped.
        int width = 0;
        for (const QGridLayout* grid : {points, range})
            for (int row = 0; row < grid->rowCount(); ++row)
                if (QLayoutItem* item = grid->itemAtPosition(row, column))
                    width = std::max(width, item->sizeHint().width());
        points->setColumnMinimumWidth(column, width);
        range->setColumnMinimumWidth(column, width);
    }

    // The pointers are read at this call, so all twelve widgets must exist by now. A new field has
    // to be entered here at its place as well.
    SetTabChain({Kal.EdCalLow, Kal.EdMeasLowVal, Kal.ButMeasLowCal, Kal.EdCalHigh, Kal.EdMeasHighVal,
                 Kal.ButMeasHighCal, Kal.EdLowLim, Kal.EdHighLim, Kal.ButAcount, Kal.EdLowLimV, Kal.EdHighLimV,
                 Kal.Button1});
}

}  // namespace kr3::console
