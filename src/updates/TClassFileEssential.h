#pragma once

#include <QString>

// A file fetched from the update server: its name, the local folder it goes to and the
// server folder it comes from.
class TClassFileEssential
{
public:
    TClassFileEssential() = default;
    TClassFileEssential(QString _FileName, QString _LocalPath, QString _ServerPath)
        : FFileName(std::move(_FileName)), FLocalPath(std::move(_LocalPath)), FServerPath(std::move(_ServerPath))
    {
    }

    QString FFileName;
    QString FLocalPath;
    QString FServerPath;
};
