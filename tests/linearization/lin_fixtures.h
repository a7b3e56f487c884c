#pragma once
// A temporary folder for the fixture files of the linearization tests.
// (The QApplication of the dialog tests comes from qt_environment.cpp.)

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "linearization/spline_tables.h"

namespace kr3::lin::test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kr3-lin-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string p = file(name);
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Fills the spline's knots and pieces with a value no fit produces, so that a
// test can tell whether a failed fit touched them.
inline void FillSplineTables(SplineTables& tables, long double sentinel) {
    tables.SplineKnots.fill(sentinel);
    for (auto* t : {&tables.SplineA, &tables.SplineB, &tables.SplineC, &tables.SplineD}) t->fill(sentinel);
}

inline bool SplineTablesHold(const SplineTables& tables, long double sentinel) {
    for (long double v : tables.SplineKnots)
        if (v != sentinel) return false;
    for (const auto* t : {&tables.SplineA, &tables.SplineB, &tables.SplineC, &tables.SplineD})
        for (long double v : *t)
            if (v != sentinel) return false;
    return true;
}

}  // namespace kr3::lin::test
