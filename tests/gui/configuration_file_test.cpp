// "Konfigurace ze souboru" on the real main window: "Uložit" and "Přečíst"
// clicked as the operator clicks them, with a scripted operator choosing the
// files. The controls are found by their object names.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "configuration_console/main_window.h"
#include "console/configuration_file_example.h"
#include "platform/number_text.h"
#include "support/program_fixture.h"
#include "support/scripted_serial_port.h"

namespace kr3::test {
namespace {

using Messages = std::vector<std::string>;
using Kind = platform::ScriptedDialogs::Kind;

const std::string kDataError = "Chyba v datech souboru.";
const std::string kSpan = "Povolené minimální rozpětí je 0.003 V";
// Neither 0 nor 1: shows whether the operation touched the flag.
constexpr int32_t kFileOkUntouched = -1;

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The texts of the five fields the file holds, in the order of its lines.
struct Fields {
    std::string pocatek, konec, linearizace, tlumeni, chybProud;
    bool operator==(const Fields&) const = default;
};
void PrintTo(const Fields& f, std::ostream* os) {
    *os << '[' << f.pocatek << " | " << f.konec << " | " << f.linearizace << " | " << f.tlumeni << " | "
        << f.chybProud << ']';
}

class FileWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        app.start(port);
        ASSERT_TRUE(app.showMainWindow());
        // What the buttons look like while a dialog of theirs is open.
        app.dialogs.onDialog = [this](const platform::ScriptedDialogs::Event& e) {
            duringDialogs.push_back({e.kind, button("Ulosoub")->isEnabled(), button("ctisoub")->isEnabled()});
        };
    }
    void TearDown() override {
        app.dialogs.onDialog = nullptr;
        platform::ResetDecimalSeparator();
    }

    console::TForm1& w() { return app.form1(); }
    QPushButton* button(const char* name) { return FindChild<QPushButton>(&w(), QString::fromLatin1(name)); }
    QLineEdit* edit(const char* name) { return FindChild<QLineEdit>(&w(), QString::fromLatin1(name)); }
    QComboBox* combo(const char* name) { return FindChild<QComboBox>(&w(), QString::fromLatin1(name)); }

    Fields fields() {
        return {edit("Pocatek")->text().toStdString(), edit("Konec")->text().toStdString(),
                combo("Linearizace")->currentText().toStdString(), edit("Tlumeni")->text().toStdString(),
                combo("ChybProud")->currentText().toStdString()};
    }
    // As a read or the operator would have left them: texts with their numbers.
    void setFields(const Fields& f, long double start, long double end) {
        edit("Pocatek")->setText(QString::fromStdString(f.pocatek));
        edit("Konec")->setText(QString::fromStdString(f.konec));
        combo("Linearizace")->setEditText(QString::fromStdString(f.linearizace));
        edit("Tlumeni")->setText(QString::fromStdString(f.tlumeni));
        combo("ChybProud")->setEditText(QString::fromStdString(f.chybProud));
        w().Config.RangeStart = start;
        w().Config.RangeEnd = end;
    }

    void save(std::optional<std::string> answer) {
        app.dialogs.answerFile(std::move(answer));
        button("Ulosoub")->click();
        ProcessEvents();
    }
    void load(std::optional<std::string> answer) {
        app.dialogs.answerFile(std::move(answer));
        button("ctisoub")->click();
        ProcessEvents();
    }

    std::string path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    static void put(const std::string& file, const std::string& bytes) {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    static std::string contentOf(const std::string& file) {
        QFile f(QString::fromStdString(file));
        if (!f.open(QIODevice::ReadOnly)) return "<unreadable>";
        return f.readAll().toStdString();
    }
    QStringList entries(const std::string& folder) const {
        return QDir(QString::fromStdString(folder))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    const platform::ScriptedDialogs::Event* firstEvent(Kind kind) const {
        for (const auto& e : app.dialogs.events())
            if (e.kind == kind) return &e;
        return nullptr;
    }

    struct ButtonsDuring {
        Kind kind;
        bool ulosoub, ctisoub;
    };
    std::vector<ButtonsDuring> duringDialogs;

    QTemporaryDir dir;
    ScriptedSerialPort port;
    ProgramFixture app;
};

// --- The example file in both locales ---

class FileWindowLocale : public FileWindow, public ::testing::WithParamInterface<char> {
protected:
    void SetUp() override {
        platform::SetDecimalSeparator(GetParam());
        FileWindow::SetUp();
    }
};

std::string SeparatorName(const ::testing::TestParamInfo<char>& info) {
    return info.param == '.' ? "DotLocale" : "CommaLocale";
}

Fields ExampleFields(char separator) {
    const console::ConfigurationTexts t = ExampleTexts(separator);
    return {t.rangeStart, t.rangeEnd, t.linearization, t.damping, t.faultCurrent};
}

TEST_P(FileWindowLocale, ExampleSavedByteForByteAndLoadedBack) {
    const char sep = GetParam();
    const std::string file = path("kr3.txt");
    setFields(ExampleFields(sep), 0.414L, -0.434L);
    w().workArea().FileOk = 0;

    save(file);
    EXPECT_EQ(app.dialogs.messages(), Messages{});
    EXPECT_EQ(Hex(contentOf(file)), ExampleHex(sep));
    EXPECT_EQ(w().workArea().FileOk, 1);
    const auto* saveDialog = firstEvent(Kind::SaveFile);
    ASSERT_NE(saveDialog, nullptr);
    EXPECT_EQ(saveDialog->options.filter, "*.txt|*.txt|*.*|*.*");
    EXPECT_EQ(saveDialog->options.defaultExtension, "txt");
    EXPECT_FALSE(saveDialog->options.confirmOverwrite);
    EXPECT_EQ(saveDialog->options.initialFolder, w().SaveDialog1.initialFolder);
    EXPECT_TRUE(QString::fromStdString(saveDialog->options.initialFolder).endsWith(QStringLiteral("konfigurace")));
    EXPECT_EQ(w().SaveDialog1.fileName, file);

    setFields({"", "", "", "5", "podproud"}, 0, 0);
    w().workArea().FileOk = 0;
    app.dialogs.clear();
    load(file);
    EXPECT_EQ(app.dialogs.messages(), Messages{});
    EXPECT_EQ(fields(), ExampleFields(sep));
    EXPECT_EQ(w().Config.RangeStart, 0.414L);
    EXPECT_EQ(w().Config.RangeEnd, -0.434L);
    EXPECT_EQ(w().Config.DampingTime, 1.0L) << "the damping's check took the loaded time";
    EXPECT_EQ(w().Config.FilterCoefficient, 0.09658665f);
    EXPECT_EQ(w().workArea().FileOk, 1);
    const auto* openDialog = firstEvent(Kind::OpenFile);
    ASSERT_NE(openDialog, nullptr);
    EXPECT_EQ(openDialog->options.filter, "");
    EXPECT_EQ(openDialog->options.defaultExtension, "");
    EXPECT_EQ(openDialog->options.initialFolder, saveDialog->options.initialFolder);

    // Each button is off while its own operation runs (the load's only after
    // its file is chosen), and on again afterwards.
    ASSERT_EQ(duringDialogs.size(), 2u);
    EXPECT_FALSE(duringDialogs[0].ulosoub);
    EXPECT_TRUE(duringDialogs[0].ctisoub);
    EXPECT_TRUE(duringDialogs[1].ulosoub);
    EXPECT_TRUE(duringDialogs[1].ctisoub);
    EXPECT_TRUE(button("Ulosoub")->isEnabled());
    EXPECT_TRUE(button("ctisoub")->isEnabled());
}

// A file saved with the other separator loads with this locale's.
TEST_P(FileWindowLocale, FileOfTheOtherLocaleLoads) {
    const char sep = GetParam();
    const std::string file = path("other.txt");
    put(file, *console::ConfigurationFileBytes(ExampleTexts(sep == '.' ? ',' : '.')));
    load(file);
    EXPECT_EQ(app.dialogs.messages(), Messages{});
    EXPECT_EQ(fields(), ExampleFields(sep));
}

INSTANTIATE_TEST_SUITE_P(Locales, FileWindowLocale, ::testing::Values('.', ','), SeparatorName);

// --- Saving that does not happen or fails ---

// Whatever stops a save leaves the file that was there, nothing else in its
// folder, FileOk as it was and "Uložit" working again.
TEST_F(FileWindow, SaveThatStops) {
    struct Row {
        const char* name;
        std::function<void(Fields&)> change;  // of the example's fields
        std::optional<std::string> target;    // relative to the test folder; nothing: cancelled
        Messages messages;
        bool dialogShown = true;
        std::function<void()> around = {};  // set before the click, undone after it
    };
    struct rlimit savedLimit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &savedLimit), 0);
    const std::vector<Row> rows{
        {"entries incomplete", [](Fields& f) { f.pocatek.clear(); }, std::nullopt, {"Není zadána dolní mez rozsahu"},
         false},
        {"cancelled", {}, std::nullopt, {}},
        {"a folder chosen", {}, "folder", {"Chyba c. 21"}},
        {"a folder that does not exist", {}, "missing/kr3.txt", {"Chyba c. 2"}},
        {"a character without a code", [](Fields& f) { f.chybProud = "nadproudΩ"; }, "kr3.txt",
         {"Konfiguraci nelze uložit: pole obsahuje znak, který nelze do souboru zapsat."}},
        // The file size limit stops the writing after 100 bytes, as a full disk would.
        {"writing fails part way", {}, "kr3.txt", {"Chyba c. 27"}, true, [&savedLimit] {
             struct rlimit limited = savedLimit;
             limited.rlim_cur = 100;
             std::signal(SIGXFSZ, SIG_IGN);
             ::setrlimit(RLIMIT_FSIZE, &limited);
         }},
    };
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0755), 0);
    const std::string old = "the configuration saved before\r\n";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        put(path("kr3.txt"), old);
        const QStringList before = entries(dir.path().toStdString());
        Fields f = ExampleFields('.');
        if (row.change) row.change(f);
        setFields(f, 0.414L, -0.434L);
        w().workArea().FileOk = kFileOkUntouched;
        app.dialogs.clear();

        // Answered only when asked: a refusal before the dialog leaves no answer for the next row.
        if (row.dialogShown) app.dialogs.answerFile(row.target ? std::optional(path(*row.target)) : std::nullopt);
        if (row.around) row.around();
        button("Ulosoub")->click();
        ProcessEvents();
        ::setrlimit(RLIMIT_FSIZE, &savedLimit);
        std::signal(SIGXFSZ, SIG_DFL);

        EXPECT_EQ(app.dialogs.messages(), row.messages);
        EXPECT_EQ(firstEvent(Kind::SaveFile) != nullptr, row.dialogShown);
        EXPECT_EQ(contentOf(path("kr3.txt")), old);
        EXPECT_EQ(entries(dir.path().toStdString()), before) << "no file left behind";
        EXPECT_EQ(w().workArea().FileOk, kFileOkUntouched);
        EXPECT_TRUE(button("Ulosoub")->isEnabled());
    }
}

// A folder that takes no new file: a writable file in it is written where it
// lies, a write-protected one stays as it is there as in a folder that can be
// written, where the new file could be put in place of it but must not be.
TEST_F(FileWindow, SaveIntoFolderWithoutWriteAccess) {
    if (::geteuid() == 0) GTEST_SKIP() << "running as root, for whom every folder and file is writable";
    struct Row {
        const char* folder;
        mode_t folderMode, fileMode;
        int error;  // 0: saved
    };
    for (const Row& row : {Row{"locked", 0555, 0644, 0}, Row{"locked, protected file", 0555, 0444, EACCES},
                           Row{"protected file", 0755, 0444, EACCES}}) {
        SCOPED_TRACE(row.folder);
        const std::string folder = path(row.folder);
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        const std::string target = folder + "/kr3.txt";
        // Longer than the configuration: what is left over must not stay behind it.
        const std::string before(400, 'b');
        put(target, before);
        ASSERT_EQ(::chmod(target.c_str(), row.fileMode), 0);
        ASSERT_EQ(::chmod(folder.c_str(), row.folderMode), 0);
        setFields(ExampleFields('.'), 0.414L, -0.434L);
        w().workArea().FileOk = kFileOkUntouched;
        app.dialogs.clear();

        save(target);
        ::chmod(folder.c_str(), 0755);

        if (row.error == 0) {
            EXPECT_EQ(app.dialogs.messages(), Messages{});
            EXPECT_EQ(Hex(contentOf(target)), ExampleHex('.'));
            EXPECT_EQ(w().workArea().FileOk, 1);
        } else {
            EXPECT_EQ(app.dialogs.messages(), Messages{"Chyba c. " + std::to_string(row.error)});
            EXPECT_EQ(contentOf(target), before);
            EXPECT_EQ(w().workArea().FileOk, kFileOkUntouched);
        }
        EXPECT_EQ(entries(folder), QStringList{QStringLiteral("kr3.txt")});
        EXPECT_TRUE(button("Ulosoub")->isEnabled());
    }
}

// --- Loading damaged files ---

// Fields before every load of the table: all good, and different from the
// example's, so that each field shows whether the file reached it.
const Fields kBefore{"0.1", "0.5", "nelinearizováno", "2", "podproud"};

std::string RandomBytes(std::size_t count) {
    std::mt19937 generator(13);
    std::string bytes;
    for (std::size_t k = 0; k < count; ++k) bytes += static_cast<char>(generator() & 0xff);
    return bytes;
}

TEST_F(FileWindow, DamagedFiles) {
    const std::string example = ExampleBytes();
    const std::string header = "Konfigura\xe8n\xed data pro KR3:\r\n\r\n";
    const std::string noAccent = Replaced(Replaced(example, "doln\xed", "dolni"), "0.414", "0.5");
    std::string fiftyMore = noAccent;
    for (int k = 0; k < 50; ++k) fiftyMore += "x\r\n";
    // The damaged pass ends with both range checks, each too small a span
    // here; the lines after it check nothing again, and the data error is told
    // once at the end.
    const Messages spanOnce{kSpan, kSpan, kDataError};
    const Fields fromFile = ExampleFields('.');
    struct Row {
        const char* name;
        std::optional<std::string> bytes;  // nothing: `name` is no file
        Fields after;
        Messages messages;
        int32_t fileOk;
    };
    const std::vector<Row> rows{
        {"empty file", "", kBefore, {}, 1},
        {"only the first two lines", header, {"0", "0.5", kBefore.linearizace, "2", "podproud"}, {kDataError}, 1},
        // 0.5 to 0.5 is too small a span. The damaged line 3 is the first
        // pass; each of the 5 lines after it is one further pass.
        {"dolni without the accent", noAccent, {"0.5", "0.5", kBefore.linearizace, "2", "podproud"}, spanOnce, 1},
        {"the same with fifty lines more", fiftyMore, {"0.5", "0.5", kBefore.linearizace, "2", "podproud"},
         spanOnce, 1},
        {"damping 2 without its unit", Replaced(example, "1s", "2"),
         {"0.414", "-0.434", "nelinearizováno", "", "nadproud"}, {}, 1},
        {"an empty ninth line", example + "\r\n", fromFile, {kDataError}, 1},
        {"Linearizováno with a capital", Replaced(example, "nelinearizov\xe1no", "Linearizov\xe1no"),
         {"0.414", "-0.434", kBefore.linearizace, "1", "nadproud"}, {}, 1},
        {"a number of 65 characters", Replaced(example, "0.414", "0." + std::string(63, '1')), kBefore,
         {kDataError}, 0},
        {"a range start that is no number", Replaced(example, "0.414", "abc"), kBefore, {kDataError}, 0},
        {"1e13 as the range end", Replaced(example, "-0.434", "1e13"), {"0.414", "0.5", "nelinearizováno", "2",
         "podproud"}, {kDataError}, 0},
        {"random bytes", RandomBytes(4096), kBefore, {kDataError}, 1},
        {"UTF-8 with a byte-order mark",
         "\xef\xbb\xbf" "Konfigurační data pro KR3:\r\n\r\ndolní mez: 0.3\r\nhorní mez: 0.7\r\njednotka: V\r\n"
         "linearizace: nelinearizováno\r\ntlumení: 1s\r\nchybový proud: nadproud\r\n",
         kBefore, {kDataError}, 1},
        {"folder", std::nullopt, kBefore, {"Chyba c. " + std::to_string(EISDIR)}, kFileOkUntouched},
        {"pipe", std::nullopt, kBefore, {"Chyba c. " + std::to_string(ENXIO)}, kFileOkUntouched},
        {"missing", std::nullopt, kBefore, {"Chyba c. " + std::to_string(ENOENT)}, kFileOkUntouched},
    };
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0644), 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string file = path(row.name);
        if (row.bytes) put(file, *row.bytes);
        setFields(kBefore, 0.1L, 0.5L);
        w().workArea().FileOk = kFileOkUntouched;
        app.dialogs.clear();
        duringDialogs.clear();

        load(file);

        EXPECT_EQ(fields(), row.after);
        EXPECT_EQ(app.dialogs.messages(), row.messages);
        EXPECT_EQ(w().workArea().FileOk, row.fileOk);
        for (const ButtonsDuring& b : duringDialogs)
            EXPECT_TRUE(b.kind != Kind::Message || !b.ctisoub) << "off while its messages show";
        EXPECT_TRUE(button("ctisoub")->isEnabled());
    }
}

// Lines after a whole configuration, or a foreign file of any length: the
// range is checked by the pass that finds the damage and not again, so each
// warning shows once, then the data error. A second configuration in the file
// is checked as the first one was.
TEST_F(FileWindow, EachWarningOfALoadShowsOnce) {
    const std::string endOutside = "Horní hodnota rozsahu musí být v intervalu -0.500 až 1.000 V";
    const std::string startOutside = "Dolní hodnota rozsahu musí být v intervalu -0.500 až 1.000 V";
    const auto configuration = [](const char* start, const char* end) {
        return *console::ConfigurationFileBytes({start, end, "V", "nelinearizováno", "1", "nadproud"});
    };
    const auto foreignLines = [](int count) {
        std::string lines;
        for (int k = 1; k <= count; ++k) lines += "line " + std::to_string(k) + " of another file\r\n";
        return lines;
    };
    // The range end outside the input's span, so that every range check warns.
    const Fields before{"0.1", "5", "nelinearizováno", "2", "podproud"};
    const Fields zeroToFive{"0", "5", "nelinearizováno", "1", "nadproud"};
    struct Row {
        const char* name;
        std::string bytes;
        Fields after;
        Messages messages;
    };
    const std::vector<Row> rows{
        {"0 … 5 V, then forty foreign lines", configuration("0", "5") + foreignLines(40), zeroToFive,
         {endOutside, kDataError}},
        // The fields as they stood are checked, as the operator would have them.
        {"one foreign line", foreignLines(1), before, {endOutside, kDataError}},
        {"forty foreign lines", foreignLines(40), before, {endOutside, kDataError}},
        {"0 … 5 V, then -1 … 0.5 V", configuration("0", "5") + configuration("-1", "0.5"),
         {"-1", "0.5", "nelinearizováno", "1", "nadproud"}, {endOutside, startOutside}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = path("load.txt");
        put(file, row.bytes);
        setFields(before, 0.1L, 5.0L);
        app.dialogs.clear();

        load(file);

        EXPECT_EQ(app.dialogs.messages(), row.messages);
        EXPECT_EQ(fields(), row.after);
        EXPECT_EQ(w().workArea().FileOk, 1);
        EXPECT_TRUE(button("ctisoub")->isEnabled());
    }
}

// The range start of a file with its first two lines alone reads as 0, and
// the number follows the text.
TEST_F(FileWindow, MissingRangeValueIsZero) {
    put(path("short.txt"), "Konfigura\xe8n\xed data pro KR3:\r\n\r\n");
    setFields(kBefore, 0.1L, 0.5L);
    load(path("short.txt"));
    EXPECT_EQ(w().Config.RangeStart, 0.0L);
    EXPECT_EQ(w().Config.RangeEnd, 0.5L);
}

TEST_F(FileWindow, CancelledLoadChangesNothing) {
    setFields(kBefore, 0.1L, 0.5L);
    w().workArea().FileOk = kFileOkUntouched;
    load(std::nullopt);
    EXPECT_EQ(fields(), kBefore);
    EXPECT_EQ(app.dialogs.messages(), Messages{});
    EXPECT_EQ(w().workArea().FileOk, kFileOkUntouched);
    EXPECT_TRUE(button("ctisoub")->isEnabled());
}

// A loaded text meets its field's check as a typed one would: a fault current
// the check refuses is emptied, and the linearization's check runs on the text
// the combo box kept when the file's one is not taken.
TEST_F(FileWindow, LoadedTextsMeetTheirChecks) {
    struct Row {
        const char* name;
        const char *from, *to;
        Fields before, after;
        Messages messages;
    };
    const std::vector<Row> rows{
        {"fault current with a capital", "nadproud", "Nadproud", kBefore,
         {"0.414", "-0.434", "nelinearizováno", "1", ""}, {"Špatně zadaná volba chybového proudu"}},
        {"linearization not taken, the kept text refused", "nelinearizov\xe1no", "Linearizov\xe1no",
         {"0.1", "0.5", "x", "2", "podproud"}, {"0.414", "-0.434", "", "1", "nadproud"},
         {"špatně zadaný způsob linearizace"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = path(row.name);
        put(file, Replaced(ExampleBytes(), row.from, row.to));
        setFields(row.before, 0.1L, 0.5L);
        app.dialogs.clear();
        load(file);
        EXPECT_EQ(fields(), row.after);
        EXPECT_EQ(app.dialogs.messages(), row.messages);
        EXPECT_EQ(w().workArea().FileOk, 1);
    }
}

// A "linearizováno" range of a K transducer, as a read leaves the program, is
// checked in °C against the thermocouple's limits when the file loads.
TEST_F(FileWindow, LinearizedSensorRangeLoadsInCelsius) {
    struct Row {
        const char* end;
        Messages messages;
    };
    const std::vector<Row> rows{
        {"500", {}},
        {"1500", {"Horní hodnota rozsahu musí být v intervalu -200.000 až 1370.000 °C"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.end);
        const std::string file = path(std::string("k_") + row.end + ".txt");
        std::string bytes = Replaced(ExampleBytes(), "nelinearizov\xe1no", "linearizov\xe1no");
        bytes = Replaced(Replaced(bytes, "0.414", "0"), "-0.434", row.end);
        put(file, bytes);
        setFields(kBefore, 0.1L, 0.5L);
        w().workArea().CharacteristicType = 1;
        app.dialogs.clear();
        load(file);
        EXPECT_EQ(fields(), (Fields{"0", row.end, "linearizováno", "1", "nadproud"}));
        EXPECT_EQ(app.dialogs.messages(), row.messages);
        EXPECT_EQ(w().Entry.RangeUnitText, "°C");
    }
}

// "ze souboru" in the file asks for the point file right when its line is
// read, before the damping is taken; the load then goes on.
TEST_F(FileWindow, LinearizationFromFileAsksForThePointFile) {
    const std::string file = path("ze_souboru.txt");
    put(file, Replaced(Replaced(ExampleBytes(), "nelinearizov\xe1no", "ze souboru"), "1s", "3s"));
    setFields(kBefore, 0.1L, 0.5L);
    load(file);  // the point file's dialog is cancelled
    const auto& events = app.dialogs.events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::OpenFile);
    EXPECT_EQ(events[1].kind, Kind::OpenFile);
    EXPECT_EQ(events[1].text, "Linearizační soubor");
    EXPECT_EQ(FindChild<QLabel>(&w(), QStringLiteral("Label8"))->text(), QString());
    EXPECT_EQ(edit("Tlumeni")->text(), QStringLiteral("3"));
    EXPECT_EQ(w().workArea().FileOk, 1);
}

}  // namespace
}  // namespace kr3::test
