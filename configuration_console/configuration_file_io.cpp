#include "configuration_console/configuration_file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "linearization/file_access.h"


namespace kr3::console {

namespace {

// A stdio stream as the reader's bytes. The first failed read is kept; after
// it the stream reads as ended.
class FileBytes : public ByteSource {
public:
    explicit FileBytes(std::FILE* f) : f_(f) {}
    int peek() override {
        const int c = get();
        if (c >= 0) std::ungetc(c, f_);
        return c;
    }
    int get() override {
        if (error_ != 0) return -1;
        errno = 0;
        const int c = std::getc(f_);
        if (c == EOF) {
            if (std::ferror(f_)) error_ = errno != 0 ? errno : EIO;
            return -1;
        }
        return c;
    }
    int error() const override { return error_; }

private:
    std::FILE* f_;
    int error_ = 0;
};

}  // namespace

ConfigurationReading ReadConfigurationFile(const std::string& fileName, char separator) {
    int openError = 0;
    lin::FileHandle file = lin::OpenFile(fileName, "rb", openError);
    if (!file) {
        ConfigurationReading refused;
        refused.end = ConfigurationReadEnd::CannotOpen;
        refused.errorNumber = openError;
        return refused;
    }
    FileBytes bytes(file.get());
    ConfigurationReading reading = ReadConfiguration(bytes, separator);
    errno = 0;
    const bool closed = std::fclose(file.release()) == 0;
    // A failed close matters only to a reading that went well so far.
    if (!closed && reading.end == ConfigurationReadEnd::EndOfFile) {
        reading.end = ConfigurationReadEnd::IoError;
        reading.errorNumber = errno != 0 ? errno : EIO;
    }
    return reading;
}


}  // namespace kr3::console
