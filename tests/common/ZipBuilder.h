#pragma once

// Writes zip archives for tests with QuaZip, including what a hostile server could send:
// any entry name, symbolic links, and large runs of zeros that compress to almost nothing.

#include <QByteArray>
#include <QString>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <vector>

struct ZipEntry
{
    QString name;
    QByteArray data;
    quint32 mode = 0100644; // regular file; 0120777 a link (data is the target), 0100755 executable
};

inline bool WriteZip(const QString &_Path, const std::vector<ZipEntry> &_Entries)
{
    QuaZip zip(_Path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const ZipEntry &e : _Entries) {
        QuaZipNewInfo info(e.name);
        info.externalAttr = e.mode << 16;
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, info))
            return false;
        if (f.write(e.data) != e.data.size())
            return false;
        f.close();
        if (f.getZipError() != 0)
            return false;
    }
    zip.close();
    return zip.getZipError() == 0;
}
