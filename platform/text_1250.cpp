#include "platform/text_1250.h"

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

namespace kr3::platform {

namespace {

// The five codes the page leaves without a character. The converter lets them
// stand for the control characters of the same number; here they are no
// character at all, so nothing unreadable slips through either way.
bool isUnassigned(char16_t c) { return c == 0x81 || c == 0x83 || c == 0x88 || c == 0x90 || c == 0x98; }

}  // namespace

std::optional<std::string> EncodeWindows1250(const std::string& utf8) {
    QStringEncoder encoder("windows-1250", QStringConverter::Flag::Stateless);
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    for (const QChar c : text)
        if (isUnassigned(c.unicode())) return std::nullopt;
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) return std::nullopt;
    // ICU replaces an unmappable character by the substitute 0x1A without always
    // flagging it; a 0x1A that the text did not hold means such a loss.
    if (bytes.count('\x1a') != text.count(QChar(0x1a))) return std::nullopt;
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::string DecodeWindows1250(const std::string& bytes) {
    QStringDecoder decoder("windows-1250", QStringConverter::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // One character per byte in this code page, so positions correspond.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isUnassigned(text[i].unicode())) text[i] = QChar::ReplacementCharacter;
    return text.toStdString();
}

}  // namespace kr3::platform
