#pragma once
// The dialog that shows the points of the last linearization point file
// ("Hodnoty linearizačního souboru"), and the load that fills it. Not modal:
// the main window stays usable while it is shown.
//
// The method choice `Zpus_lin` and the degree `stup_p` are kept hidden on
// straight segments through the points; the polynomial paths stay behind them.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <functional>

#include "linearization/point_file.h"
#include "linearization/work_area.h"
#include "platform/operator_dialogs.h"
#include "platform/radio_group.h"

namespace kr3::lin {

inline constexpr int kGridRows = 100;

// Geometry computed from the dialog's width and height; every value is worked
// out in floating point and truncated towards zero.
struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};
struct PointsDialogLayout {
    Rect grid;  // `top` is not set by the layout
    // No column width: the columns share the grid's visible width, which only
    // the grid itself knows.
    int headingHeight = 0, rowHeight = 0;
    Rect ok, jiny;
    int pstupLeft = 0, pstupTop = 0;
    int stupLeft = 0, stupTop = 0;
    int zpusLeft = 0, zpusTop = 0, zpusHeight = 0;
};
PointsDialogLayout ComputePointsDialogLayout(int W, int H);

// A radio group with a Delphi-style ItemIndex.
class TForm4 : public QDialog {
    Q_OBJECT
public:
    // `openDialog` is the main window's OpenDialog1 (title, filter, brand
    // folder, last chosen name); without it the dialog uses settings of its own.
    TForm4(LinearizationWorkArea& work, platform::OperatorDialogs& dialogs, QWidget* parent = nullptr,
           platform::FileDialogOptions* openDialog = nullptr);

    void setOpenDialog(platform::FileDialogOptions& openDialog) { openDialog_ = &openDialog; }
    // The window brought forward when this dialog closes; without one, the
    // parent's window.
    void setMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }
    // Whether an exchange waits for the transducer; "Jiný linearizační soubor" then starts
    // nothing, since its file dialog would hold the waiting sequence.
    void setTransducerBusy(std::function<bool()> busy) { transducerBusy_ = std::move(busy); }
    platform::FileDialogOptions& openDialog() { return *openDialog_; }

    // Lets the operator choose a point file, reads it into the point tables and
    // shows it here; FileOk and the work area report the outcome.
    void vyber_souboru();

    void OKClick();
    void JinyClick();
    void stup_pChange();
    void Zpus_linChange();
    void Zpus_linClick();

    QTableWidget* StringGrid1;
    QPushButton* OK;
    QPushButton* Jiny;
    QComboBox* stup_p;
    QLabel* pstup;
    platform::RadioGroup* Zpus_lin;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LinearizationWorkArea& work_;
    platform::OperatorDialogs& dialogs_;
    platform::FileDialogOptions ownOpenDialog_;
    platform::FileDialogOptions* openDialog_;
    QWidget* mainWindow_ = nullptr;
    std::function<bool()> transducerBusy_;

    void buildComponents();
    void applyLayout();
    void clearGrid();
    void showPoints(const PointFileReading& reading);
    void showMainWindow();
    void closeAndShowMainWindow();
    void reportOutcome(LoadOutcome outcome);
    void fitColumnsToViewport();
};

}  // namespace kr3::lin
