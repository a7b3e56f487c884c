// The images that scripts/run-demo.sh gives a newcomer: each must read back
// as the configuration its comment names and take a whole write, so that every
// workflow can be tried on the simulator without hardware.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <string>

#include "e2e/console_on_simulator.h"

namespace kr3::test {
namespace {

struct DemoImage {
    const char* file;
    const char* linearizace;
    const char* pocatek;
    const char* konec;
};
void PrintTo(const DemoImage& d, std::ostream* os) { *os << d.file; }

class DemoImages : public ::testing::TestWithParam<DemoImage> {
protected:
    ConsoleOnSimulator rig;
    console::TForm1& w = rig.form();
};

TEST_P(DemoImages, ReadsAsDescribedAndTakesAWholeWrite) {
    const DemoImage& demo = GetParam();
    std::string error;
    ASSERT_TRUE(rig.sim.loadImageFile(SimulatorImagePath(demo.file), &error)) << error;

    rig.clearRecords();
    w.Konf.Precist->click();
    ProcessEvents();
    EXPECT_EQ(rig.dialogs().messages(), std::vector<std::string>{});
    EXPECT_EQ(w.Konf.Linearizace->currentText().toStdString(), demo.linearizace);
    EXPECT_EQ(w.Konf.Pocatek->text().toStdString(), demo.pocatek);
    EXPECT_EQ(w.Konf.Konec->text().toStdString(), demo.konec);

    rig.clearRecords();
    w.Konf.Poslat->click();
    ProcessEvents();
    ASSERT_FALSE(rig.wire().empty());
    EXPECT_EQ(rig.wire().back().command, "Continue");
    EXPECT_TRUE(rig.allRequestsValid());
    EXPECT_EQ(rig.progress.back(), 100);
    EXPECT_TRUE(w.Konf.Poslat->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Images, DemoImages,
                         ::testing::Values(DemoImage{"demo_image.txt", "nelinearizováno", "0", "0.5"},
                                           DemoImage{"demo_image_thermocouple.txt", "linearizováno", "0", "100"}));

}  // namespace
}  // namespace kr3::test
