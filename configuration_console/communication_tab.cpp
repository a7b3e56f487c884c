// The tab "Komunikace": the choice of the serial port.

#include "configuration_console/main_window.h"
#include "configuration_console/widget_style.h"
#include "configuration_console/window_parts.h"

#include "platform/radio_group.h"

namespace kr3::console {

using namespace window;

void TForm1::buildCommunicationTab() {
    TabSheet3 = AddPage(PageControl1, "TabSheet3", QStringLiteral("Komunikace"));
    QVBoxLayout* layout = PageLayout(TabSheet3);
    QStringList ports;
    // The list starts at COM1, so item index k - 1 stands for COMk: index 0 is COM1 and index 7 is
    // COM8. Code that turns the index into a port name must add 1.
    for (int k = 1; k <= 8; ++k) ports << QStringLiteral("COM%1").arg(k);
    Kom.SetCom = new platform::RadioGroup(QStringLiteral("Nast.  COM"), ports, TabSheet3);
    Kom.SetCom->setObjectName(QStringLiteral("SetCom"));
    // COM1 is the choice until another is made.
    Kom.SetCom->setItemIndex(0);
    Kom.SetCom->setMinimumWidth(160);
    layout->addWidget(Kom.SetCom, 0, Qt::AlignLeft);
    layout->addStretch();
}

}  // namespace kr3::console
