#include "platform/text_1250.h"

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

namespace kr3::platform {

std::optional<std::string> EncodeWindows1250(const std::string& utf8) {
    QStringEncoder encoder("windows-1250", QStringConverter::Flag::Stateless);
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) return std::nullopt;
    // ICU replaces an unmappable character by the substitute 0x1A without always
    // flagging it; a 0x1A that the text did not hold means such a loss.
    if (bytes.count('\x1a') != text.count(QChar(0x1a))) return std::nullopt;
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::string DecodeWindows1250(const std::string& bytes) {
    QStringDecoder decoder("windows-1250", QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return text.toStdString();
}

}  // namespace kr3::platform
