/*
 * Puts messages, yes/no questions and file choices to the operator as modal Qt dialogs. Each
 * dialog is run with exec(), so the caller gets its answer as a plain return value while Qt keeps
 * serving events meanwhile. Both file choices share ChooseFile and differ only in the accept mode.
 * Texts come in and paths go out as UTF-8 strings, converted to and from QString here.
 */
#include "platform/qt_operator_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace kr3::platform {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }

QString DialogTitle() {
    return QApplication::applicationDisplayName().isEmpty() ? QStringLiteral("KR3")
                                                            : QApplication::applicationDisplayName();
}
}  // namespace

void QtOperatorDialogs::showMessage(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, DialogTitle(), q(text), QMessageBox::Ok, parent_);
    box.exec();
}

bool QtOperatorDialogs::confirm(const std::string& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Potvrzení"), q(text), QMessageBox::NoButton, parent_);
    QPushButton* yes = box.addButton(QStringLiteral("&Ano"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("&Ne"), QMessageBox::NoRole);
    // Enter answers yes. Escape or closing the window counts as the only No-role button, so it
    // returns false.
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() == yes;
}

std::string QtOperatorDialogs::toQtFilter(const std::string& filter) {
    const QStringList parts = q(filter).split(QLatin1Char('|'));
    QStringList out;
    // Parts are taken in pairs of label and pattern: "Data|*.txt;*.csv|All|*.*" becomes "Data
    // (*.txt *.csv);;All (*)". A label left without a pattern is dropped, and an empty filter
    // gives an empty result.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Only a pattern that is exactly "*.*" is widened to "*", so that names without a dot
        // match too.
        if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
        out << QStringLiteral("%1 (%2)").arg(parts[i], pattern);
    }
    return out.join(QStringLiteral(";;")).toStdString();
}

namespace {

// The dialog lives on the stack for the one choice it serves.
std::optional<std::string> ChooseFile(QWidget* parent, const FileDialogOptions& o, QFileDialog::AcceptMode mode) {
    QFileDialog dlg(parent, q(o.title));
    dlg.setAcceptMode(mode);
    // Saving must accept a name that does not exist yet; opening must not.
    dlg.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!o.filter.empty()) dlg.setNameFilters(q(QtOperatorDialogs::toQtFilter(o.filter)).split(QStringLiteral(";;")));
    if (!o.defaultExtension.empty()) dlg.setDefaultSuffix(q(o.defaultExtension));
    // A folder that no longer exists is passed over, leaving the dialog's own starting directory.
    if (!o.initialFolder.empty() && QFileInfo(q(o.initialFolder)).isDir()) dlg.setDirectory(q(o.initialFolder));
    // Like a dialog that keeps its name, it offers the file chosen last.
    if (!o.fileName.empty()) dlg.selectFile(q(o.fileName));
    if (!o.confirmOverwrite) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    // Cancelling gives nothing, so callers must test the result before using the path.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(dlg.selectedFiles().first()).toStdString();
}

}  // namespace

std::optional<std::string> QtOperatorDialogs::chooseOpenFile(const FileDialogOptions& options) {
    return ChooseFile(parent_, options, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtOperatorDialogs::chooseSaveFile(const FileDialogOptions& options) {
    return ChooseFile(parent_, options, QFileDialog::AcceptSave);
}

}  // namespace kr3::platform
