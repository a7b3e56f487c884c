// A modal box (a file dialog, a warning) opened while the link waits for a
// reply runs an event loop of its own above that wait: the reply and the
// reply timer are both handled in there, and the wait only looks at them once
// the box closes. With the program's own timings (1000 ms time-out, three
// attempts, the real pauses) a box held open for 3 s must neither turn an
// answered exchange into a time-out nor hide a reply that never comes.

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <string>
#include <vector>

#include "configuration_console/main_window.h"
#include "e2e/console_on_simulator.h"

namespace kr3::test {
namespace {

constexpr int kBoxOpenMs = 3000;

// A real modal box with its own event loop, open for `ms` and then closed.
void HoldModalBox(int ms) {
    QDialog box;
    box.setModal(true);
    QTimer::singleShot(ms, &box, &QDialog::reject);
    box.exec();
}

class BoxDuringTheWait : public ::testing::Test {
protected:
    ConsoleOnSimulator rig{link::LinkTimings{}};  // the program's own time-out, attempts and pauses
    console::TForm1& w = rig.form();

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(rig.sim.loadImageFile(SimulatorImagePath("demo_image_thermocouple.txt"), &error)) << error;
    }

    // The operator presses `button`; while the link waits for the reply to
    // send `send` (counted from the press), a box is held open.
    bool PressWithBoxOpenAt(QPushButton* button, int send) {
        bool held = false;
        rig.clearRecords();
        rig.whileWaitingFor(send, [&] {
            HoldModalBox(kBoxOpenMs);
            held = true;
        });
        button->click();
        ProcessEvents();
        rig.onSend = nullptr;
        return held;
    }

    void ReadFirst() {
        rig.clearRecords();
        w.Konf.Precist->click();
        ProcessEvents();
        ASSERT_EQ(rig.dialogs().messages(), std::vector<std::string>{});
    }
};

TEST_F(BoxDuringTheWait, ReadCompletesAsWithoutTheBox) {
    ASSERT_TRUE(PressWithBoxOpenAt(w.Konf.Precist, 3));  // the damping time
    EXPECT_EQ(rig.wire().size(), 12u);
    EXPECT_EQ(rig.wire().back(), Read(557, 15));
    EXPECT_TRUE(rig.allRequestsValid());
    EXPECT_EQ(rig.dialogs().messages(), std::vector<std::string>{});
    EXPECT_EQ(w.Konf.Tlumeni->text(), QStringLiteral("1.0"));
    EXPECT_EQ(w.Konf.Konec->text(), QStringLiteral("100"));
}

TEST_F(BoxDuringTheWait, LinearizedWriteCompletesAndTheTransducerRunsAgain) {
    ReadFirst();
    w.Konf.Konec->setText(QStringLiteral("500"));
    w.KonecExit();
    // Send 10 writes the default input image: the transducer is stopped.
    ASSERT_TRUE(PressWithBoxOpenAt(w.Konf.Poslat, 10));
    const std::vector<Wire> wire = rig.wire();
    ASSERT_EQ(wire.size(), 46u);
    EXPECT_EQ(wire[2], (Wire{"Stop", 0, 0}));
    EXPECT_EQ(wire[44], (Wire{"Reset", 0, 0}));
    EXPECT_EQ(wire[45], (Wire{"Continue", 0, 0}));
    EXPECT_TRUE(rig.allRequestsValid());
    EXPECT_EQ(rig.dialogs().messages(), std::vector<std::string>{});
    EXPECT_EQ(rig.progress.back(), 100);
    EXPECT_TRUE(w.Konf.Poslat->isEnabled());
}

TEST_F(BoxDuringTheWait, MissingReplyIsStillAskedForThreeTimesAndReportedOnce) {
    rig.dropRepliesTo(363);  // the damping time, the read's fourth exchange
    ASSERT_TRUE(PressWithBoxOpenAt(w.Konf.Precist, 3));
    const std::vector<Wire> expected{Read(262, 2), Read(400, 4), Read(408, 4),
                                     Read(363, 4), Read(363, 4), Read(363, 4)};
    EXPECT_EQ(rig.wire(), expected);
    EXPECT_EQ(rig.dialogs().messages(), std::vector<std::string>{link::kNoReplyText});
    EXPECT_TRUE(w.Konf.Precist->isEnabled());
}

}  // namespace
}  // namespace kr3::test
