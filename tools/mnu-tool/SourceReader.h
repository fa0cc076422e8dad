#pragma once

#include "MnuSource.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace mnutool {

// Reads the JSON source of a database (format in docs/mnu-source.md). Problems name the JSON
// path of the item; unknown members are refused so that a misspelt name is not silently lost.
class SourceReader
{
public:
    static std::optional<MnuSource> readFile(const QString &path, std::vector<std::string> &errors);
    static std::optional<MnuSource> parse(const std::string &json, std::vector<std::string> &errors);
};

} // namespace mnutool
