// "Uložit vše do převodníku" on the simulated transducer: the real window, the
// real link and serial port driver, the simulator on a pseudo-terminal.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "configuration_console/configuration_write_rules.h"
#include "configuration_console/main_window.h"
#include "configuration_console/straight_segments.h"
#include "e2e/console_on_simulator.h"
#include "linearization/characteristics.h"
#include "linearization/points_dialog.h"
#include "linearization/spline_fit.h"
#include "platform/number_text.h"
#include "transducer_link/default_image.h"
#include "transducer_link/device_float.h"
#include "transducer_link/output_scaling.h"

namespace kr3::test {
namespace {

using Bytes = std::vector<uint8_t>;

const std::string kNoReply = link::kNoReplyText;
const std::string kConfirm = console::kConfirmWriteQuestion;
// A sensor's range is in °C, held to the sensor's limits.
const std::string kStartOutsideK = "Dolní hodnota rozsahu musí být v intervalu -200.000 až 1370.000 °C";
const std::string kEndOutsideK = "Horní hodnota rozsahu musí být v intervalu -200.000 až 1370.000 °C";

// The first `n` exchanges of `all`, then `attempts` sends of the next one.
std::vector<Wire> FailingAt(const std::vector<Wire>& all, size_t n, int attempts = 3) {
    // `n` is also the index of the exchange that fails, so it must be below `all.size()`.
    // FailingAt(WriteSequence(), 6) gives the six exchanges up to the damping time, then Write(68,
    // 4) three times, as for a request that is repeated until the attempts run out.
    std::vector<Wire> wire(all.begin(), all.begin() + static_cast<long>(n));
    for (int i = 0; i < attempts; ++i) wire.push_back(all[n]);
    return wire;
}

// The three lists share their start (0, 4, 9, 26) and their end (83 to 100) and differ in the
// steps between, where the linearization data goes out: 65 without any, 74 for a point file, 57
// and 70 for a sensor's spline.
const std::vector<int> kUnlinearizedProgress{0, 4, 9, 26, 65, 83, 87, 91, 96, 100};
const std::vector<int> kFromFileProgress{0, 4, 9, 26, 74, 83, 87, 91, 96, 100};
const std::vector<int> kLinearizedProgress{0, 4, 9, 26, 57, 70, 83, 87, 91, 96, 100};

// Expected bytes pass through the link's own encoder, so a comparison covers the device's format
// as well as the value. A value that differs in its last bit fails the test.
Bytes Real(float value) {
    const link::DeviceFloat d = link::EncodeDeviceFloat(value);
    return {d.begin(), d.end()};
}
// Joins the parts in the order given. A braced single byte such as {{0x3A}, Real(x)} becomes a
// one-byte part, which makes 339/13 and 354/13 one byte followed by three reals.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}
// The characteristic's value for a temperature, narrowed to single precision as the EEPROM holds
// it. The optional is dereferenced without a check, so the temperature has to lie within the
// curve's table.
float Sensor(int curve, long double celsius) { return static_cast<float>(*lin::SensorValue(curve, celsius)); }

constexpr uint8_t kFirmware263 = 7;

// A KR3 transducer with its output calibrated (F1 1000, F2 17000 at 4 and 20 mA).
void Kr3Image(ConsoleOnSimulator& rig) {
    // The second byte of this pair, at 263, is the number the write shows in Label14. The second
    // byte at 269 (0xFB) is what makes the console accept the transducer: with 0xFA there, the
    // NotAKr3 case ends after its first read.
    rig.sim.setEeprom(262, {0x0C, kFirmware263});
    rig.sim.setEeprom(268, {0x0D, 0xFB});
    // Four reals side by side, fetched by the single Read(36, 16). For a range of 0 to 0.5 V they
    // give an offset of 1000 and a gain of (17000 - 1000) / 0.5 = 32000.
    for (const auto& [address, value] : {std::pair{36, 1000.0f}, {40, 17000.0f}, {44, 4.0f}, {48, 20.0f}})
        rig.setFloat(static_cast<uint16_t>(address), value);
}

// A transducer linearized for a sensor, as a read finds it: the range as the
// spline over `splineType` stores it, °C when it equals the characteristic.
void SensorImage(ConsoleOnSimulator& rig, uint8_t splineType, uint8_t characteristic) {
    // The same four-byte layout a write produces at 400: 17, the fault current choice, the input
    // range code (0x19 is 25) and 2.
    rig.sim.setEeprom(400, {0x11, 0x01, 0x19, 0x02});
    rig.sim.setEeprom(408, {0xFB, splineType, characteristic, 0x00});
    rig.setFloat(363, 1.0f);
    // Bytes 425 and 426 hold the spline and the characteristic, and 427 the source of the
    // linearization. ReadSensor overwrites 427 afterwards, so it must run after this line.
    rig.sim.setEeprom(424, {0xFB, splineType, characteristic, 0x02});
    // The end of the range comes first, at 340, and the start follows at 344, in the order a write
    // uses within 339/13.
    rig.setFloat(340, 100.0f);
    rig.setFloat(344, 0.0f);
    // When the spline is not the characteristic's own, the stored range is in the sensor's values
    // and not in °C. For spline 16 with characteristic 1, 100 °C is stored as Sensor(1, 100), and
    // the read has to turn it back into a temperature.
    if (splineType != characteristic) {
        rig.setFloat(340, Sensor(characteristic, 100));
        rig.setFloat(344, Sensor(characteristic, 0));
    }
    rig.setFloat(28, 1.0f);
    rig.setNote("");
}

// What the operator types, kept as text so that malformed input can be entered too. The damping
// time and the fault current have defaults, so a row names them just where they matter. An empty
// `linearizace` means, in the table of configurations, the choice that the preceding read left in
// the window.
struct Entries {
    std::string linearizace, pocatek, konec, tlumeni = "2.5", chybProud = "nadproud";
};

class ConfigurationWrite : public ::testing::Test {
public:
    explicit ConfigurationWrite(link::LinkTimings timings = ConsoleTestTimings()) : rig(std::move(timings)) {}

    ConsoleOnSimulator rig;
    console::TForm1& w = rig.form();
    lin::LinearizationWorkArea& lin = w.workArea();
    QTemporaryDir folder;
    // Whether Poslat was enabled at each send.
    std::vector<bool> poslatAtSends;

    void SetUp() override {
        rig.fixture->showMainWindow();
        Kr3Image(rig);
    }
    // The decimal separator is kept outside the fixture, so a change made during one test would
    // otherwise carry over into the next one's number texts.
    void TearDown() override { platform::ResetDecimalSeparator(); }

    // Fills in the fields and runs their checks, which may already raise messages. PressWrite
    // clears the records first, so what a test sees afterwards comes from the press alone. A read
    // replaces these texts, so entries must be made after it.
    void Enter(const Entries& e) {
        w.Konf.Linearizace->setEditText(QString::fromStdString(e.linearizace));
        w.Konf.Pocatek->setText(QString::fromStdString(e.pocatek));
        w.Konf.Konec->setText(QString::fromStdString(e.konec));
        w.Konf.Tlumeni->setText(QString::fromStdString(e.tlumeni));
        w.Konf.ChybProud->setEditText(QString::fromStdString(e.chybProud));
        // The operator leaves each field after typing: its check has run once
        // before the press (the start's span check then knows the end).
        w.PocatekExit();
        w.KonecExit();
        w.TlumeniExit();
    }

    // Chooses "ze souboru" with a point file of these lines, as the operator does.
    void ChoosePointFile(const std::string& lines) {
        const std::string path = folder.filePath("body.txt").toStdString();
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the file dialog's answer leads the console to open the file.
        std::ofstream(path, std::ios::binary) << lines;
        rig.dialogs().answerFile(path);
        w.Konf.Linearizace->setEditText(QStringLiteral("ze souboru"));
        w.LinearizaceChange();
        // A fatal assertion leaves this helper but not the test that called it. The parameterized
        // tests therefore ask HasFatalFailure() after their preparation step.
        ASSERT_EQ(lin.FileOk, 1);
    }

    void PressRead() {
        rig.clearRecords();
        w.Konf.Precist->click();
        ProcessEvents();
    }

    void PressWrite() {
        rig.clearRecords();
        // Notes at each send whether the button could be pressed. The hook is installed here and
        // not in SetUp, so the sends of an earlier read are not counted, and a hook that a test
        // has already placed is kept.
        if (!rig.onSend) rig.onSend = [this](int) { poslatAtSends.push_back(w.Konf.Poslat->isEnabled()); };
        w.Konf.Poslat->click();
        ProcessEvents();
    }

    std::vector<std::string> Messages() { return rig.dialogs().messages(); }

    // The data of the last write to `address`.
    Bytes Written(uint32_t address) {
        // Later exchanges overwrite earlier ones, so a repeated write yields its last data. If the
        // address was not written, the result is empty and a comparison with expected bytes fails.
        Bytes data;
        for (const sim::Exchange& e : rig.sim.exchanges())
            if (e.name == "WriteEEPROM" && e.address == address) data = e.data;
        return data;
    }
    std::vector<float> EepromReals(uint16_t address, int count) {
        std::vector<float> reals;
        for (int i = 0; i < count; ++i) {
            // Reads the simulator's memory and not the recorded frames, so this shows what
            // remained after any overlapping writes.
            const Bytes b = rig.sim.eeprom(static_cast<uint16_t>(address + 4 * i), 4);
            reals.push_back(link::DecodeDeviceFloat({b[0], b[1], b[2], b[3]}));
        }
        return reals;
    }
    // The 20 records and LastKnot as the transducer holds them.
    link::IntervalTable StoredTable() {
        link::IntervalTable table;
        for (int k = 0; k < 20; ++k) {
            // Five reals per record, in the order knot, cubic, quadratic, linear and constant
            // coefficient, as the spline test below lays them out.
            const std::vector<float> r = EepromReals(static_cast<uint16_t>(608 + 20 * k), 5);
            table.Records[static_cast<size_t>(k)] = {r[0], r[1], r[2], r[3], r[4]};
        }
        table.LastKnot = EepromReals(1008, 1)[0];
        return table;
    }
};

// --- The table of configurations ----------------------------------------------

struct Expected {
    uint8_t code;
    // The stored pair is the range as 339/13 holds it, the typed pair as 354/13 does. `fifth` is a
    // fifth of the span, and the margins lie a twentieth of the span outside the range. For -0.3
    // to 0.2 V the span is 0.5: fifth 0.1, margins 0.225 and -0.325. A falling range keeps its
    // ends in typed order, but the higher margin still comes first: 1 to 0 V gives 1.05 and -0.05.
    float storedStart, storedEnd, fifth, marginHigh, marginLow, typedStart, typedEnd;
    Bytes typeBytes;
    // The byte at 606 names the kind of linearization in use: 0 for none, 1 for a polynomial, 2
    // for the interval table.
    uint8_t mode606;
    uint8_t rangeInputType = 0x3A;
};

// One configuration and all it must leave in the transducer. The defaults describe an unlinearized
// write with the fault current "nadproud", so a row adds only what departs from that.
struct ConfigurationCase {
    const char* label;
    Entries entries;
    Expected expected;
    LinData data = LinData::None;
    std::vector<int> progress = kUnlinearizedProgress;
    // Before the entries: a read of a sensor transducer, a point file...
    std::function<void(ConfigurationWrite&)> before;
    // The fault current appears twice: as a choice in the second byte at 400 and as a mode at 113.
    // The pairs are 1 and 4 for "nadproud", 2 and 8 for "podproud", 3 and 0 for "vyřazen".
    uint8_t failureChoice = 1, failureMode = 4;
    // The entry checks' warnings, which do not end the write.
    std::vector<std::string> warnings = {};
};
// GoogleTest finds this by argument-dependent lookup and prints the label for a failing row in
// place of the object's raw bytes.
void PrintTo(const ConfigurationCase& row, std::ostream* os) { *os << row.label; }

// ConfigurationWrite already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class ConfigurationWrites : public ConfigurationWrite, public ::testing::WithParamInterface<ConfigurationCase> {};

TEST_P(ConfigurationWrites, WritesTheWholeConfiguration) {
    const ConfigurationCase& row = GetParam();
    // The preparation comes before the entries because a read or a chosen point file changes the
    // window's fields, and an empty `linearizace` is then filled from what the read displayed.
    if (row.before) row.before(*this);
    if (HasFatalFailure()) return;
    Entries entries = row.entries;
    if (entries.linearizace.empty()) entries.linearizace = w.Konf.Linearizace->currentText().toStdString();
    Enter(entries);
    PressWrite();

    const Expected& x = row.expected;
    EXPECT_EQ(rig.wire(), WriteSequence(row.data));
    EXPECT_TRUE(rig.allRequestsValid());
    ASSERT_FALSE(rig.dialogs().events().empty());
    // The confirmation is the last dialog, so no message follows it. It is an event but not one of
    // Messages(), which holds nothing beyond the row's warnings.
    EXPECT_EQ(rig.dialogs().events().back().text, kConfirm);
    EXPECT_EQ(Messages(), row.warnings);
    EXPECT_EQ(rig.progress, row.progress);
    EXPECT_TRUE(w.Konf.Poslat->isEnabled());
    for (const bool enabled : poslatAtSends) EXPECT_FALSE(enabled);
    EXPECT_FALSE(rig.sim.stopped());
    EXPECT_EQ(w.Konf.Label14->text(), QString::number(kFirmware263));

    const Bytes b400{17, row.failureChoice, x.code, 2};
    const Bytes b339 = Cat({{x.rangeInputType}, Real(x.storedEnd), Real(x.storedStart), Real(x.fifth)});
    const Bytes b416 = Cat({Real(x.marginHigh), Real(x.marginLow)});
    const Bytes b354 = Cat({{x.rangeInputType}, Real(x.typedEnd), Real(x.typedStart), Real(2.5f)});
    EXPECT_EQ(Written(400), b400);
    EXPECT_EQ(Written(339), b339);
    EXPECT_EQ(Written(416), b416);
    EXPECT_EQ(Written(354), b354);
    // The bytes at 424 end with the source of the linearization: 2 for a sensor's spline, 4 for
    // straight segments from a point file, 0 when unlinearized.
    EXPECT_EQ(Written(424), x.typeBytes);
    EXPECT_EQ(Written(113), Bytes{row.failureMode});
    EXPECT_EQ(Written(606), Bytes{x.mode606});
    EXPECT_EQ(Written(363), Real(2.5f)) << "the damping time, as the last four bytes of 354/13";
    EXPECT_EQ(Written(68), Real(console::DampingFilterCoefficient(2.5L)));
    // The parentheses matter: Bytes(4, 0) is four zero bytes, while Bytes{4, 0} would be the two
    // bytes 4 and 0.
    EXPECT_EQ(Written(32), Bytes(4, 0));

    // What the transducer holds afterwards.
    EXPECT_EQ(rig.sim.eeprom(400, 4), b400);
    EXPECT_EQ(rig.sim.eeprom(339, 13), b339);
    EXPECT_EQ(rig.sim.eeprom(416, 8), b416);
    EXPECT_EQ(rig.sim.eeprom(354, 13), b354);
    EXPECT_EQ(rig.sim.eeprom(424, 4), x.typeBytes);
    EXPECT_EQ(rig.sim.eeprom(113, 1), Bytes{row.failureMode}) << "after the default image's 0";
    EXPECT_EQ(rig.sim.eeprom(606, 1), Bytes{x.mode606});
    // The expected image, scaling and filter coefficient come from the program's own functions.
    // This test therefore proves that the right values reach the right addresses, not that the
    // formulas are right.
    const link::DefaultImage image = *link::DefaultImageFor(x.code);
    EXPECT_EQ(EepromReals(448, 2), (std::vector<float>{image.InputLimitHigh, image.InputLimitLow}));
    const link::ScalingResult scaling = *link::ComputeOutputScaling(1000, 17000, 4, 20, x.typedStart, x.typedEnd);
    EXPECT_EQ(EepromReals(52, 4), (std::vector<float>{scaling.Offset4mA, scaling.Gain, x.typedStart, x.typedEnd}));
    if (row.data == LinData::Table) {
        // Compares what the transducer holds with the table the console built, so an error in
        // sending, ordering or encoding shows up here. The contents of the table are checked in
        // the two tests that follow the list of configurations.
        EXPECT_EQ(StoredTable(), w.Write.table);
    }
}

// Straight segments through (0, 0), (0.005, 50), (0.01, 100): the range 0 … 100
// after linearization needs at most 0.01 V at the input.
constexpr const char* kThreePoints = "0 0\n0.005 50\n0.01 100\n";

void FromPointFile(ConfigurationWrite& t) { t.ChoosePointFile(kThreePoints); }

// A sensor transducer, read before it is written. A source byte of 1 (a
// polynomial) reads as "linearizováno" too; the write's spline makes it 2.
std::function<void(ConfigurationWrite&)> ReadSensor(uint8_t spline, uint8_t characteristic, uint8_t source = 2) {
    // Captures by copy, because the returned function is called long after these parameters are
    // gone. The source byte is set between the image and the read, which fills the window from it.
    return [=](ConfigurationWrite& t) {
        SensorImage(t.rig, spline, characteristic);
        t.rig.sim.setEeprom(427, {source});
        t.PressRead();
        ASSERT_EQ(t.w.Konf.Linearizace->currentText(), QStringLiteral("linearizováno"));
    };
}

// An unlinearized voltage range.
ConfigurationCase Volts(const char* label, Entries entries, Expected expected, uint8_t choice = 1, uint8_t mode = 4) {
    return {label,   std::move(entries), std::move(expected), LinData::None, kUnlinearizedProgress,
            nullptr, choice,             mode};
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, ConfigurationWrites,
    ::testing::Values(
        Volts("Unlinearized10mV",
                          {"nelinearizováno", "0", "0.01"},
                          {25, 0, 0.01f, 0.002f, 0.0105f, -0.0005f, 0, 0.01f, {0, 16, 16, 0}, 0}),
        Volts("Bipolar",
                          {"nelinearizováno", "-0.3", "0.2"},
                          {52, -0.3f, 0.2f, 0.1f, 0.225f, -0.325f, -0.3f, 0.2f, {0, 16, 16, 0}, 0}),
        Volts("AtTheBoundOf25",
                          {"nelinearizováno", "0", "0.016"},
                          {25, 0, 0.016f, 0.0032f, 0.0168f, -0.0008f, 0, 0.016f, {0, 16, 16, 0}, 0}),
        Volts("JustAbove25",
                          {"nelinearizováno", "0", "0.0161"},
                          {26, 0, 0.0161f, 0.00322f, 0.016905f, -0.000805f, 0, 0.0161f, {0, 16, 16, 0}, 0}),
        Volts("WholeInput", {"nelinearizováno", "-0.5", "1.0", "2.5", "podproud"},
              {53, -0.5f, 1.0f, 0.3f, 1.075f, -0.575f, -0.5f, 1.0f, {0, 16, 16, 0}, 0}, 2, 8),
        Volts("Falling", {"nelinearizováno", "1", "0", "2.5", "vyřazen"},
              {53, 1.0f, 0, 0.2f, 1.05f, -0.05f, 1.0f, 0, {0, 16, 16, 0}, 0}, 3, 0),
        ConfigurationCase{"StraightSegmentsFromFile",
                          {"ze souboru", "0", "100"},
                          {25, 0, 100, 20, 105, -5, 0, 100, {0, 16, 14, 4}, 2, 0},
                          LinData::Table, kFromFileProgress, FromPointFile},
        ConfigurationCase{"ThermocoupleK",
                          {"", "0", "500"},
                          {26, 0, 500, 100, 525, -25, 0, 500, {0xFB, 1, 1, 2}, 2},
                          LinData::Table, kLinearizedProgress, ReadSensor(1, 1)},
        ConfigurationCase{"ThermocoupleKReadWithPolynomialSource",
                          {"", "0", "500"},
                          {26, 0, 500, 100, 525, -25, 0, 500, {0xFB, 1, 1, 2}, 2},
                          LinData::Table, kLinearizedProgress, ReadSensor(1, 1, 1)},
        ConfigurationCase{"Pt100",
                          {"", "0", "500"},
                          {25, 0, 500, 100, 525, -25, 0, 500, {0xFB, 9, 9, 2}, 2},
                          LinData::Table, kLinearizedProgress, ReadSensor(9, 9)}));

TEST_F(ConfigurationWrite, StraightSegmentsAreTheLinesThroughThePoints) {
    ChoosePointFile(kThreePoints);
    Enter({"ze souboru", "0", "100"});
    PressWrite();
    ASSERT_EQ(rig.wire().size(), 46u);
    // The slope is 50 / 0.005 = 10000 for both segments, and the second starts at 0.005 with the
    // value 50. At 0.01 it gives 50 + 10000 * 0.005 = 100, the last point of the file.
    const link::IntervalRecord first{0, 0, 0, 10000, 0};
    const link::IntervalRecord second{0.005f, 0, 0, 10000, 50};
    const link::IntervalTable stored = StoredTable();
    EXPECT_EQ(stored.Records[0], first);
    // Two segments need two records; the remaining 18 repeat the last one, and the last knot is
    // where that segment begins, not where it ends. A spline fills all 20 records and stores its
    // final knot, number 20.
    for (int k = 1; k < 20; ++k) EXPECT_EQ(stored.Records[static_cast<size_t>(k)], second) << k;
    EXPECT_EQ(stored.LastKnot, 0.005f);
}

// A modal box held open while the write waits runs the reply and the reply
// timer in its own event loop: with the program's own timings (1000 ms
// time-out) a box open for 3 s must not turn an answered exchange into a
// time-out, which would leave the transducer stopped.
class WriteWithABoxOpen : public ConfigurationWrite {
public:
    WriteWithABoxOpen() : ConfigurationWrite(link::LinkTimings{}) {}
};

TEST_F(WriteWithABoxOpen, LinearizedWriteCompletesAndTheTransducerRunsAgain) {
    ReadSensor(1, 1)(*this);
    if (HasFatalFailure()) return;
    Enter({"linearizováno", "0", "500"});
    bool held = false;
    rig.whileWaitingFor(10, [&] {  // the default input image: the transducer is stopped
        HoldModalBox(3000);
        held = true;
    });
    PressWrite();
    EXPECT_TRUE(held);
    EXPECT_EQ(rig.wire(), WriteSequence(LinData::Table));
    EXPECT_TRUE(rig.allRequestsValid());
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_EQ(rig.progress, kLinearizedProgress);
    EXPECT_FALSE(rig.sim.stopped());
    EXPECT_TRUE(w.Konf.Poslat->isEnabled());
}

TEST_F(ConfigurationWrite, SplineRecordsAreTheFitNarrowedToSingle) {
    SensorImage(rig, 1, 1);
    PressRead();
    Enter({"linearizováno", "0", "500"});
    PressWrite();
    ASSERT_EQ(rig.wire().size(), 46u);
    const lin::SplineTables& fit = w.splineTables();
    ASSERT_EQ(fit.SplineIntervalCount, 20);
    const link::IntervalTable stored = StoredTable();
    for (size_t i = 0; i < 20; ++i) {
        const auto single = [](long double value) { return static_cast<float>(value); };
        // The stored order is the knot, then D, C, B and A, from the highest power down to the
        // constant. The fit is computed in long double and narrowed once, here as in the write, so
        // exact equality can be asked for.
        const link::IntervalRecord expected{single(fit.SplineKnots[i]), single(fit.SplineD[i]),
                                               single(fit.SplineC[i]), single(fit.SplineB[i]), single(fit.SplineA[i])};
        EXPECT_EQ(stored.Records[i], expected) << i;
    }
    EXPECT_EQ(stored.LastKnot, static_cast<float>(fit.SplineKnots[20]));
    EXPECT_EQ(lin.FitCurveType, 1);
    EXPECT_EQ(lin.LinearizationSource, 2);
}

// --- A write followed by a read shows what was written ---------------------------

struct RoundTripCase {
    const char* label;
    Entries entries;
    std::function<void(ConfigurationWrite&)> before;
};
void PrintTo(const RoundTripCase& row, std::ostream* os) { *os << row.label; }

class ConfigurationRoundTrip : public ConfigurationWrite, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(ConfigurationRoundTrip, ReadShowsWhatWasWritten) {
    const RoundTripCase& row = GetParam();
    if (row.before) row.before(*this);
    if (HasFatalFailure()) return;
    Enter(row.entries);
    PressWrite();
    ASSERT_EQ(rig.wire().back(), kContinue);

    // The read refills the window from the EEPROM, so the comparisons below are with what the
    // transducer holds. They are made on the text: a value stored as a single, such as -0.1, has
    // to come back as "-0.1" and not with its rounding error.
    PressRead();
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_EQ(w.Konf.Pocatek->text().toStdString(), row.entries.pocatek);
    EXPECT_EQ(w.Konf.Konec->text().toStdString(), row.entries.konec);
    EXPECT_EQ(w.Konf.Linearizace->currentText().toStdString(), row.entries.linearizace);
    EXPECT_EQ(w.Konf.Tlumeni->text().toStdString(), row.entries.tlumeni);
    EXPECT_EQ(w.Konf.ChybProud->currentText().toStdString(), row.entries.chybProud);
}

INSTANTIATE_TEST_SUITE_P(
    RoundTrips, ConfigurationRoundTrip,
    ::testing::Values(RoundTripCase{"VoltsRising", {"nelinearizováno", "0", "0.5"}, nullptr},
                      RoundTripCase{"VoltsFalling", {"nelinearizováno", "0.8", "-0.1", "12.5", "podproud"}, nullptr},
                      RoundTripCase{"KStoredInCelsius", {"linearizováno", "-100", "500"}, ReadSensor(1, 1)},
                      RoundTripCase{"KStoredInVolts", {"linearizováno", "-100", "500"}, ReadSensor(16, 1)},
                      RoundTripCase{"KStoredInVoltsUpToItsLimits", {"linearizováno", "-200", "1370"},
                                    ReadSensor(16, 1)},
                      RoundTripCase{"Pt100StoredInCelsius", {"linearizováno", "0", "500"}, ReadSensor(9, 9)},
                      RoundTripCase{"Pt100StoredInOhms", {"linearizováno", "0", "500", "2.5", "vyřazen"},
                                    ReadSensor(16, 9)},
                      RoundTripCase{"PointFile", {"ze souboru", "0", "100"}, FromPointFile}));

}  // namespace
}  // namespace kr3::test

namespace kr3::test {
namespace {

// --- Where a write ends, and what it leaves ------------------------------------

const Entries kHalfVolt{"nelinearizováno", "0", "0.5"};

// Where a write ends: the exchanges that still took place, the messages in their order, the
// progress reached, and whether the transducer is left stopped. An empty wire means the entries
// were refused before the first request.
struct FailureCase {
    const char* label;
    Entries entries;
    std::function<void(ConfigurationWrite&)> arrange;  // the transducer, the operator's answers
    std::vector<Wire> wire;
    std::vector<std::string> messages;
    std::vector<int> progress;
    bool leftStopped = false;
};
void PrintTo(const FailureCase& row, std::ostream* os) { *os << row.label; }

class ConfigurationWriteFailures : public ConfigurationWrite, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ConfigurationWriteFailures, EndsWhereItShould) {
    const FailureCase& row = GetParam();
    Enter(row.entries);
    // Runs after the entries, unlike `before` in the tables above. An arrangement that reads the
    // transducer has to enter the values again, and faults set here do not affect the entry
    // checks.
    if (row.arrange) row.arrange(*this);
    if (HasFatalFailure()) return;
    // Taken after the arrangement, so changes it made to the EEPROM are part of the starting state
    // and do not count as the write's doing.
    const Bytes before = rig.sim.eeprom(0, sim::TransducerSimulator::kEepromSize);
    PressWrite();

    EXPECT_EQ(rig.wire(), row.wire);
    EXPECT_EQ(Messages(), row.messages);
    EXPECT_EQ(rig.progress, row.progress);
    EXPECT_TRUE(w.Konf.Poslat->isEnabled());
    EXPECT_EQ(rig.sim.stopped(), row.leftStopped);
    // Nothing but reads before "Stop"; after it, only the frames the wire shows.
    bool wrote = false;
    // A write that failed halfway has changed the EEPROM legitimately, so the comparison of the
    // whole memory is made for the rows whose wire holds no WriteEEPROM.
    for (const Wire& exchange : row.wire) wrote = wrote || exchange.command == "WriteEEPROM";
    if (!wrote) {
        EXPECT_EQ(rig.sim.eeprom(0, sim::TransducerSimulator::kEepromSize), before);
    }
}

void DropRepliesTo(ConfigurationWrite& t, uint32_t address) { t.rig.dropRepliesTo(address); }

const std::vector<Wire> kTwoReads{Read(268, 2), Read(262, 2)};
constexpr const char* kBadI1 = link::kBadI1Message;
constexpr const char* kBadI2 = link::kBadI2Message;
const std::string kSpan = "Povolené minimální rozpětí je 0.003 V";

// A sensor transducer read, then the operator's entries.
std::function<void(ConfigurationWrite&)> ReadSensorAndEnter(uint8_t spline, uint8_t characteristic, Entries entries) {
    return [=](ConfigurationWrite& t) {
        SensorImage(t.rig, spline, characteristic);
        t.PressRead();
        t.Enter(entries);
    };
}

std::vector<Wire> ContinueUnanswered() {
    // The sequence already ends with one Continue, so two more make the three attempts. The
    // simulator has acted on the request though its reply was lost: the row expects it running,
    // and the progress still complete.
    std::vector<Wire> wire = WriteSequence();
    wire.push_back(kContinue);
    wire.push_back(kContinue);
    return wire;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ConfigurationWriteFailures,
    ::testing::Values(
        FailureCase{"EntryMissing", {"nelinearizováno", "0", ""}, nullptr, {}, {"Není zadána horní mez rozsahu"}, {}},
        FailureCase{"Overdriven",
                    {"nelinearizováno", "0", "1.2"},
                    nullptr,
                    {},
                    {"Horní hodnota rozsahu musí být v intervalu -0.500 až 1.000 V", console::kOverdrivenInputMessage},
                    {}},
        FailureCase{"NotAKr3",
                    kHalfVolt,
                    [](ConfigurationWrite& t) { t.rig.sim.setEeprom(268, {13, 0xFA}); },
                    {Read(268, 2)},
                    {console::kNotKr3Message},
                    {}},
        FailureCase{"NoReplyToTheFilterCoefficient",
                    kHalfVolt,
                    [](ConfigurationWrite& t) { DropRepliesTo(t, 68); },
                    FailingAt(WriteSequence(), 6),
                    {kNoReply},
                    {0, 4},
                    true},
        // A single attempt, and the operator is told why the write stopped.
        FailureCase{"ReplyRejectedAtItsCheckByte",
                    kHalfVolt,
                    [](ConfigurationWrite& t) {
                        t.rig.sim.injectFaultWhen([](const sim::Exchange& e) { return e.address == 68; },
                                                  sim::Fault::WrongCheckByte);
                    },
                    FailingAt(WriteSequence(), 6, 1),
                    {link::kRejectedReplyText},
                    {0, 4},
                    true},
        FailureCase{"LinearizationFails",
                    {"ze souboru", "0", "100"},
                    [](ConfigurationWrite& t) {
                        t.ChoosePointFile("0 0\n0 50\n0.01 100\n");
                        t.rig.dialogs().clear();
                    },
                    kTwoReads,
                    {console::kSegmentFailureMessage},
                    {}},
        // The spline cannot be fitted beyond the thermocouple's table.
        FailureCase{"SplineFitFails",
                    {"linearizováno", "0", "2000"},
                    ReadSensorAndEnter(1, 1, {"linearizováno", "0", "2000"}),
                    kTwoReads,
                    {kEndOutsideK, "Prekrocena horni mez", lin::kSplineFitFailedMessage},
                    {}},
        // On a spline over another curve the fit knows no limits, but the
        // read would show the range cut at them: refused before anything is sent.
        FailureCase{"SensorRangeBelowItsLimitOnAnotherSpline",
                    {"linearizováno", "-250", "100"},
                    ReadSensorAndEnter(16, 1, {"linearizováno", "-250", "100"}),
                    {},
                    {kStartOutsideK, std::string(console::kRangeStartBeyondSensor) + "-200.000 až 1370.000 °C."},
                    {}},
        FailureCase{"SensorRangeAboveItsLimitOnAnotherSpline",
                    {"linearizováno", "0", "1500"},
                    ReadSensorAndEnter(16, 1, {"linearizováno", "0", "1500"}),
                    {},
                    {kEndOutsideK, std::string(console::kRangeEndBeyondSensor) + "-200.000 až 1370.000 °C."},
                    {}},
        FailureCase{"ConfirmationNo",
                    kHalfVolt,
                    [](ConfigurationWrite& t) { t.rig.dialogs().answerConfirm(false); },
                    kTwoReads,
                    {},
                    {}},
        FailureCase{"ContinueUnanswered",
                    kHalfVolt,
                    [](ConfigurationWrite& t) {
                        t.rig.dropRepliesWhen([](const sim::Exchange& e) { return e.name == "Continue"; });
                    },
                    ContinueUnanswered(),
                    {kNoReply},
                    kUnlinearizedProgress},
        // Nothing of what was typed may end the write after "Stop".
        FailureCase{"DampingTextIsNoNumber",
                    {"nelinearizováno", "0", "0.5", "1,5x"},
                    nullptr,
                    {},
                    {"špatně zadaná časová konstanta tlumení", "Povolená mez pro konstantu tlumení je 0.1 až 100 s",
                     console::kDampingTextRefused},
                    {}},
        // Nor may a value that no single holds.
        FailureCase{"DampingBeyondSingle",
                    {"nelinearizováno", "0", "0.5", "1e39"},
                    nullptr,
                    {},
                    {"Povolená mez pro konstantu tlumení je 0.1 až 100 s", console::kDampingNotStorable},
                    {}},
        // The line through the file's ends puts the start 1 at 1e39 at the input.
        FailureCase{"FileInputValueBeyondSingle",
                    {"ze souboru", "1", "0"},
                    [](ConfigurationWrite& t) {
                        t.ChoosePointFile("0 0\n1e39 1\n");
                        t.rig.dialogs().clear();
                    },
                    {},
                    {console::kOverdrivenInputMessage},
                    {}},
        // Pt100 at 1e25 °C would be a resistance far beyond a single, stored as
        // the range's end; the end is beyond the sensor's limits first.
        FailureCase{"SensorValueBeyondSingle",
                    {"linearizováno", "0", "1e25"},
                    [](ConfigurationWrite& t) {
                        SensorImage(t.rig, 16, 9);
                        t.PressRead();
                        t.Enter({"linearizováno", "0", "1e25"});
                    },
                    {},
                    {"Horní hodnota rozsahu musí být v intervalu -200.000 až 850.000 °C",
                     std::string(console::kRangeEndBeyondSensor) + "-200.000 až 850.000 °C."},
                    {}},
        FailureCase{"RangeTextIsNoNumber",
                    {"nelinearizováno", "abc", "0.5"},
                    nullptr,
                    {},
                    {"Špatně zadaná dolní mez.", console::kRangeStartTextRefused},
                    {}},
        FailureCase{"EqualRangeEnds",
                    {"nelinearizováno", "0.2", "0.2"},
                    nullptr,
                    {},
                    // The end's refusal takes the focus from the start, whose check runs once more.
                    {kSpan, kSpan, kSpan, console::kEqualRangeEndsRefused},
                    {}},
        FailureCase{"FaultCurrentNotAChoice",
                    {"nelinearizováno", "0", "0.5", "2.5", "nadproudx"},
                    nullptr,
                    {},
                    {console::kFailureCurrentRefused},
                    {}},
        // Constants read after "Stop" that give no scaling: nothing is written,
        // and the transducer goes on with its old configuration.
        FailureCase{"CalibrationErased",
                    kHalfVolt,
                    [](ConfigurationWrite& t) { t.rig.sim.setEeprom(36, Bytes(16, 0xFF)); },
                    {Read(268, 2), Read(262, 2), kStop, Read(36, 16), kReset, kContinue},
                    {kBadI1, kBadI2, link::kUnusableCalibrationMessage},
                    {0}},
        FailureCase{"CalibrationUnanswered",
                    kHalfVolt,
                    [](ConfigurationWrite& t) { DropRepliesTo(t, 36); },
                    FailingAt(WriteSequence(), 3),
                    {kNoReply},
                    {0},
                    true}));

// Erased bytes decode to a real of 2^126 or more, which the transducer cannot
// take back: the text converts, the value does not fit.
TEST_F(ConfigurationWrite, DampingReadFromAnErasedTransducerIsRefusedBeforeStop) {
    // Equal spline and characteristic numbers leave the range at plain 0 and 100, so the damping
    // time is the one erased value in this image that the read has to show.
    SensorImage(rig, 16, 16);
    rig.sim.setEeprom(363, Bytes(4, 0xFF));
    PressRead();
    // The damping text is taken from the window just as the read displayed it, so it is the
    // program's own output that gets refused and not a text made up for the test.
    Enter({"nelinearizováno", "0", "0.5", w.Konf.Tlumeni->text().toStdString()});
    PressWrite();
    EXPECT_EQ(rig.wire(), std::vector<Wire>{});
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), console::kDampingNotStorable);
    EXPECT_TRUE(w.Konf.Poslat->isEnabled());
}

// Without the range the input needs, a K thermocouple over 0 … 500 °C (20.6 mV)
// would take whatever the write before it chose; the range itself decides.
struct SensorRangeCase {
    const char* label;
    uint8_t spline, characteristic;
    uint8_t code;
};
void PrintTo(const SensorRangeCase& row, std::ostream* os) { *os << row.label; }

class SensorInputRange : public ConfigurationWrite, public ::testing::WithParamInterface<SensorRangeCase> {};

TEST_P(SensorInputRange, ComesFromTheRangeWhateverWasWrittenBefore) {
    const SensorRangeCase& row = GetParam();
    // Two different ranges come first, -0.5 to 1 V and -0.5 to 0.01 V. If the sensor's write
    // reused anything from the one before, its result could not be the same code in both passes.
    for (const char* end : {"1.0", "0.01"}) {
        Enter({"nelinearizováno", "-0.5", end});
        PressWrite();
        ASSERT_EQ(rig.wire(), WriteSequence());
        // Replaces the configuration just written with a sensor's. The read that follows brings it
        // into the window, which makes "linearizováno" the current choice.
        SensorImage(rig, row.spline, row.characteristic);
        PressRead();
        Enter({"linearizováno", "0", "500"});
        PressWrite();
        EXPECT_EQ(rig.wire(), WriteSequence(LinData::Table)) << end;
        EXPECT_EQ(Written(400), (Bytes{17, 1, row.code, 2})) << end;
        // Checks the input limit in the EEPROM as well as the code at 400, so the code and the
        // default image must both belong to the same input range.
        EXPECT_EQ(EepromReals(448, 2)[0], link::DefaultImageFor(row.code)->InputLimitHigh) << end;
    }
}

INSTANTIATE_TEST_SUITE_P(SensorRanges, SensorInputRange,
                         ::testing::Values(SensorRangeCase{"ThermocoupleK", 1, 1, 26},
                                           SensorRangeCase{"ThermocoupleKOnIdentitySpline", 16, 1, 26},
                                           SensorRangeCase{"Pt100GivesOhms", 9, 9, 25}));

// A range stored as the characteristic's values where the read inverts it.
TEST_F(ConfigurationWrite, SensorRangeOnAnotherSplineIsStoredAsTheSensorsValues) {
    SensorImage(rig, 16, 1);
    PressRead();
    Enter({"linearizováno", "-100", "500"});
    PressWrite();
    ASSERT_EQ(rig.wire(), WriteSequence(LinData::Table));
    // The two ends are in the sensor's values, but the third real stays in degrees: (500 - (-100))
    // / 5 = 120.
    EXPECT_EQ(Written(339), Cat({{0x3A}, Real(Sensor(1, 500)), Real(Sensor(1, -100)), Real(120.0f)}));
    EXPECT_EQ(Written(354), Cat({{0x3A}, Real(500), Real(-100), Real(2.5f)})) << "the typed range as typed";
    EXPECT_EQ(Written(424), (Bytes{0xFB, 16, 1, 2}));
}

// --- Other sequences while the write waits for the transducer ------------------

struct InterferenceCase {
    const char* label;
    std::function<void(console::TForm1&)> press;
};
void PrintTo(const InterferenceCase& row, std::ostream* os) { *os << row.label; }

class WriteWhileOthersPress : public ConfigurationWrite, public ::testing::WithParamInterface<InterferenceCase> {};

TEST_P(WriteWhileOthersPress, DisturbsNothing) {
    Enter(kHalfVolt);
    w.Konf.EditUzPozn->setText(QStringLiteral("poznámka"));
    bool pressed = false;
    // Send 5 is the damping time: the transducer is stopped by then.
    rig.whileWaitingFor(5, [&] {
        GetParam().press(w);
        pressed = true;
    });
    PressWrite();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(rig.wire(), WriteSequence()) << "no request of the other sequence reached the transducer";
    // No box opened above the wait: the write's confirmation is all the operator saw.
    using platform::ScriptedDialogs;
    const ScriptedDialogs::Event confirmation{ScriptedDialogs::Kind::Confirmation, kConfirm, {}};
    EXPECT_EQ(rig.dialogs().events(), std::vector<ScriptedDialogs::Event>{confirmation});
    EXPECT_EQ(rig.progress, kUnlinearizedProgress);
    // The fields show what the transducer now holds.
    EXPECT_EQ(w.Konf.Pocatek->text(), QStringLiteral("0"));
    EXPECT_EQ(w.Konf.Konec->text(), QStringLiteral("0.5"));
    EXPECT_EQ(w.Konf.Linearizace->currentText(), QStringLiteral("nelinearizováno"));
    EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet1);
    EXPECT_EQ(w.Konf.EditUzPozn->text(), QStringLiteral("poznámka"));
    EXPECT_EQ(rig.sim.eeprom(354, 13), Cat({{0x3A}, Real(0.5f), Real(0), Real(2.5f)}));
    for (QPushButton* button : {w.Konf.Poslat, w.Konf.Precist, w.Konf.Prec_Pozn, w.Konf.Uloz_Pozn, w.Konf.ButMeas})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
}

// The choice typed by its first letter, as the operator types it, is the one a
// pick of "ze souboru" during the wait goes back to.
TEST_F(ConfigurationWrite, PointFileChosenDuringTheWaitGoesBackToTheTypedChoice) {
    Enter(kHalfVolt);
    QLineEdit* typed = w.Konf.Linearizace->lineEdit();
    typed->clear();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_N, Qt::NoModifier, QStringLiteral("n"));
    QCoreApplication::sendEvent(typed, &press);
    ASSERT_EQ(w.Konf.Linearizace->currentText(), QStringLiteral("nelinearizováno"));
    rig.whileWaitingFor(5, [&] {
        const QString fromFile = QStringLiteral("ze souboru");
        w.Konf.Linearizace->setCurrentIndex(w.Konf.Linearizace->findText(fromFile));
        emit w.Konf.Linearizace->textActivated(fromFile);
    });
    PressWrite();
    EXPECT_EQ(rig.wire(), WriteSequence());
    EXPECT_EQ(w.Konf.Linearizace->currentText(), QStringLiteral("nelinearizováno"));
    EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// The fields stay live while the write waits; what was taken before "Stop" is
// what the transducer gets, all of it from the same entries.
TEST_F(ConfigurationWrite, EntriesChangedDuringTheWaitChangeNothingOfTheWrite) {
    // The changes below fall between Stop and the read of the calibration constants, before any of
    // these values is sent. A field read too late would show: with a start of 0.25 the gain would
    // be 16000 / 0.25 = 64000 and not 32000.
    Enter(kHalfVolt);
    rig.whileWaitingFor(2, [&] {  // "Stop"
        w.Konf.Pocatek->setText(QStringLiteral("0.25"));
        w.PocatekExit();
        w.Konf.Tlumeni->setText(QStringLiteral("7"));
        w.TlumeniExit();
        w.Konf.ChybProud->setEditText(QStringLiteral("vyřazen"));
    });
    PressWrite();
    ASSERT_EQ(rig.wire(), WriteSequence());
    EXPECT_EQ(Written(52), Cat({Real(1000), Real(32000), Real(0), Real(0.5f)}));
    EXPECT_EQ(Written(363), Real(2.5f));
    EXPECT_EQ(Written(68), Real(console::DampingFilterCoefficient(2.5L)));
    EXPECT_EQ(Written(113), Bytes{4});
    EXPECT_EQ(Written(400), (Bytes{17, 1, 52, 2}));
    EXPECT_EQ(Written(354), Cat({{0x3A}, Real(0.5f), Real(0), Real(2.5f)}));
}

INSTANTIATE_TEST_SUITE_P(
    Presses, WriteWhileOthersPress,
    ::testing::Values(InterferenceCase{"Read", [](console::TForm1& w) { w.Konf.Precist->click(); }},
                      InterferenceCase{"NoteRead", [](console::TForm1& w) { w.Konf.Prec_Pozn->click(); }},
                      InterferenceCase{"NoteWrite", [](console::TForm1& w) { w.Konf.Uloz_Pozn->click(); }},
                      InterferenceCase{"Measure", [](console::TForm1& w) { w.Konf.ButMeas->click(); }},
                      // The calibration tab's button runs the write itself.
                      InterferenceCase{"WriteAgain", [](console::TForm1& w) { w.PoslatClick(); }},
                      // The controls that open a box of their own start nothing.
                      InterferenceCase{"CalibrationWrite",
                                       [](console::TForm1& w) {
                                           w.Kal.EdLowLimV->setText(QStringLiteral("0.414"));
                                           w.Kal.EdHighLimV->setText(QStringLiteral("-0.434"));
                                           w.Kal.Button1->click();
                                       }},
                      InterferenceCase{"SaveConfigurationFile", [](console::TForm1& w) { w.Konf.Ulosoub->click(); }},
                      InterferenceCase{"LoadConfigurationFile", [](console::TForm1& w) { w.Konf.ctisoub->click(); }},
                      InterferenceCase{"PointFileChosen",
                                       [](console::TForm1& w) {
                                           const QString fromFile = QStringLiteral("ze souboru");
                                           w.Konf.Linearizace->setCurrentIndex(w.Konf.Linearizace->findText(fromFile));
                                           emit w.Konf.Linearizace->textActivated(fromFile);
                                       }},
                      InterferenceCase{"PointFileTyped",
                                       [](console::TForm1& w) {
                                           w.Konf.Linearizace->lineEdit()->setText(QStringLiteral("z"));
                                           emit w.Konf.Linearizace->lineEdit()->textEdited(QStringLiteral("z"));
                                       }},
                      InterferenceCase{"OtherPointFile", [](console::TForm1& w) { w.Form4->Jiny->click(); }}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kr3::test

namespace kr3::test {
namespace {

// After a read that found a linearization from a point file, the first press
// only offers the point file; the next one writes with it.
TEST_F(ConfigurationWrite, FirstPressAfterReadingAFileLinearizationOffersThePointFile) {
    ChoosePointFile(kThreePoints);
    Enter({"ze souboru", "0", "100"});
    PressWrite();
    ASSERT_EQ(rig.wire().size(), 46u);
    PressRead();
    ASSERT_EQ(w.Entry.LinearizationFileChosen, 0);
    ASSERT_EQ(w.Konf.Linearizace->currentText(), QStringLiteral("ze souboru"));

    // The answer must be in place before the press, because the press itself opens the file
    // dialog. That dialog is the single event: no confirmation is asked and nothing is sent,
    // though the progress has already been set to 0.
    rig.dialogs().answerFile(folder.filePath("body.txt").toStdString());
    PressWrite();
    EXPECT_EQ(rig.wire(), std::vector<Wire>{});
    ASSERT_EQ(rig.dialogs().events().size(), 1u);
    EXPECT_EQ(rig.dialogs().events()[0].kind, platform::ScriptedDialogs::Kind::OpenFile);
    EXPECT_EQ(rig.progress, std::vector<int>{0});
    EXPECT_EQ(w.Entry.LinearizationFileChosen, 1);
    EXPECT_TRUE(w.Konf.Poslat->isEnabled());

    PressWrite();
    EXPECT_EQ(rig.wire(), WriteSequence(LinData::Table));
    EXPECT_EQ(rig.progress, kFromFileProgress);
}

// The polynomial through the point file, behind the points dialog's hidden
// method choice: the degree and its coefficients instead of the table.
TEST_F(ConfigurationWrite, PolynomialFromThePointFile) {
    // 21 points on a gently bending curve.
    ChoosePointFile(
        "0 0\n0.0005 5.01\n0.001 10.04\n0.0015 15.09\n0.002 20.16\n0.0025 25.25\n"
        "0.003 30.36\n0.0035 35.49\n0.004 40.64\n0.0045 45.81\n0.005 51\n0.0055 56.21\n"
        "0.006 61.44\n0.0065 66.69\n0.007 71.96\n0.0075 77.25\n0.008 82.56\n"
        "0.0085 87.89\n0.009 93.24\n0.0095 98.61\n0.01 104\n");
    // Item 0 selects the polynomial, so the write sends a degree and coefficients where the
    // straight segments would send the table.
    w.Form4->Zpus_lin->setItemIndex(0);
    Enter({"ze souboru", "0", "104"});
    PressWrite();

    // The fit decides the degree, so the expected exchanges are built from its result. The points
    // lie on y = 10000 x + 40000 x², rounded: 0.01 gives 100 + 4 = 104.
    const int n = lin.PolynomialDegree;
    // The fit reports its deviation for "ze souboru", and nothing else is said.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("Max.odchylka", 0), 0u) << Messages()[0];
    ASSERT_GE(n, 0);
    std::vector<Wire> expected = WriteSequence();
    // One byte for the degree at 127, then n + 1 coefficients of four bytes from 128. A degree of
    // 2 would mean writes to 128, 132 and 136.
    std::vector<Wire> polynomial{Write(127, 1)};
    for (int k = 0; k <= n; ++k) polynomial.push_back(Write(static_cast<uint32_t>(128 + 4 * k), 4));
    // Position 15 lies between the write to 448 and the one to 606, the same place where the
    // table's records go in the other sequences.
    expected.insert(expected.begin() + 15, polynomial.begin(), polynomial.end());
    EXPECT_EQ(rig.wire(), expected);
    EXPECT_EQ(rig.progress, (std::vector<int>{0, 4, 9, 26, 61, 74, 83, 87, 91, 96, 100}));
    EXPECT_EQ(Written(606), Bytes{1});
    EXPECT_EQ(Written(127), Bytes{static_cast<uint8_t>(n)});
    EXPECT_EQ(lin.RequestedDegree, 6) << "no degree chosen in the dialog";
}

}  // namespace
}  // namespace kr3::test
